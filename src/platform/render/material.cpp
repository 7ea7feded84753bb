/*
 * Holds what a surface is drawn with and fills it from a material file, an inline scene object or
 * calls by shader property name. LoadAsset and the scene codec both make an empty material, give
 * it its world, then hand the JSON to ReadJson, which reports problems through the load context.
 * The lookups by name send a few well-known names to the plain fields and keep the rest in maps by
 * type.
 */
#include "platform/render/material.h"

#include <atomic>

#include "platform/core/world.h"
#include "platform/reflect/registry.h"

namespace {
// Atomic, so materials constructed on different threads still get different ids.
std::atomic<uint32_t> gNextSortId{1};
}  // namespace

Material::Material() : sortId_(gNextSortId++) {}

// The id is drawn fresh rather than copied, so a material and its copy never tie in draw sorting.
Material::Material(const Material& other) : MaterialProperties(other), sortId_(gNextSortId++) {
  name = other.name;
  world_ = other.world_;
}

std::unique_ptr<Material> Material::LoadAsset(World& world, const std::string& path, std::string& error) {
  nlohmann::json j;
  if (!world.assets().reader().ReadJson(path, j, error)) return nullptr;
  if (j.is_discarded() || !j.is_object()) {
    error = "not a material (expected a JSON object)";
    return nullptr;
  }
  auto m = std::make_unique<Material>();
  m->world_ = &world;
  // With no slash, find_last_of gives npos and adding 1 wraps to 0, so the whole path is kept. The
  // name then ends at the first dot: "props/wood.material.json" becomes "wood".
  std::string base = path.substr(path.find_last_of('/') + 1);
  m->name = base.substr(0, base.find('.'));
  LoadContext ctx;
  ctx.world = &world;
  ctx.file = path;
  m->ReadJson(j, ctx);
  return m;
}

void Material::ReadJson(const nlohmann::json& j, LoadContext& ctx) {
  if (!j.is_object()) {
    ctx.Problem("", "a material must be a JSON object");
    return;
  }
  // Inline materials sit among scene keys; these carry no material data.
  nlohmann::json keys = j;
  keys.erase("component");
  keys.erase("comment");
  try {
    // Matches the keys against the registered fields. A FieldError that escapes is turned into a
    // problem below, so the caller still gets a material with whatever was read before it.
    codec_detail::ReadRecord(typeid(Material), this, keys, ctx);
  } catch (const FieldError& e) {
    ctx.Problem("", e.what());
  }
}

void Material::SetFloat(const std::string& property, float value) { floats_[property] = value; }

// Merges: names missing from values keep what they had.
void Material::SetFloats(const std::map<std::string, float>& values) {
  for (const auto& [k, v] : values) floats_[k] = v;
}

void Material::SetColors(const std::map<std::string, Color>& values) {
  for (const auto& [k, v] : values) colors_[k] = v;
}

// The slot can hold any kind of texture; one that is not a Texture2D, or an empty slot, comes back
// as an empty reference.
Ref<Texture2D> Material::mainTexture2D() const { return Ref<Texture2D>(dynamic_cast<Texture2D*>(mainTexture.Get())); }

void Material::SetMainTexture2D(const Ref<Texture2D>& texture) { mainTexture = texture.Get(); }

Ref<Texture2D> Material::normalMap2D() const { return Ref<Texture2D>(dynamic_cast<Texture2D*>(normalMap.Get())); }

void Material::SetNormalMap2D(const Ref<Texture2D>& texture) { normalMap = texture.Get(); }

float Material::GetFloat(const std::string& property) const {
  auto it = floats_.find(property);
  return it == floats_.end() ? 0.0f : it->second;
}

// The two names with fields of their own must go there, since drawing state such as isTransparent
// reads the field and not the map.
void Material::SetColor(const std::string& property, const Color& value) {
  if (property == "_Color")
    color = value;
  else if (property == "_EmissionColor")
    emission = value;
  else
    colors_[property] = value;
}

Color Material::GetColor(const std::string& property) const {
  if (property == "_Color") return color;
  if (property == "_EmissionColor") return emission;
  auto it = colors_.find(property);
  // An unset name reads as transparent black, so use HasProperty to tell it from a colour that was
  // set to that.
  return it == colors_.end() ? Color(0, 0, 0, 0) : it->second;
}

void Material::SetTexture(const std::string& property, Texture* texture) {
  if (property == "_MainTex")
    mainTexture = texture;
  else if (property == "_BumpMap")
    normalMap = texture;
  else
    textures_[property] = texture;
}

Texture* Material::GetTexture(const std::string& property) const {
  if (property == "_MainTex") return mainTexture.Get();
  if (property == "_BumpMap") return normalMap.Get();
  auto it = textures_.find(property);
  return it == textures_.end() ? nullptr : it->second.Get();
}

// Built-in names answer by shader, not by content: "_BumpMap" is true on a lit material even with
// no normal map. Other names count once set, even to a null texture.
bool Material::HasProperty(const std::string& property) const {
  if (property == "_Color" || property == "_MainTex") return true;
  if (property == "_BumpMap") return !isUnlit();
  if (property == "_EmissionColor") return !isUnlit();
  return floats_.count(property) || colors_.count(property) || textures_.count(property);
}

bool Material::isTransparent() const {
  // An explicit queue overrides colour and shader: queue 2000 with alpha 0.5 is opaque, queue 3000
  // with alpha 1 is transparent.
  if (renderQueue >= 0) return renderQueue >= 2500;
  return color.a < 0.999f || shader.find("Transparent") != std::string::npos;
}

// --- scene fields ------------------------------------------------------------

void Codec<Ref<Material>>::Read(Ref<Material>& out, const nlohmann::json& v, LoadContext& ctx) {
  if (v.is_null()) {
    out.Reset();
    return;
  }
  // An object without a "live" key is an inline material. The world's assets take ownership, and
  // the field keeps only a reference.
  if (v.is_object() && !v.contains("live")) {
    if (!ctx.world) throw FieldError("materials cannot be made here");
    auto m = std::make_unique<Material>();
    m->SetOwnerWorld(ctx.world);
    m->name = v.value("name", ctx.objectPath.empty() ? std::string("Material") : ctx.objectPath + " (inline)");
    m->ReadJson(v, ctx);
    out = ctx.world->assets().Add(std::move(m));
    return;
  }
  // A missing material leaves its slot empty rather than losing the whole list.
  try {
    Asset* a = codec_detail::LoadAssetFor(
        v, ctx, [](World& w, const std::string& path) -> Asset* { return w.assets().Load<Material>(path); });
    out = Ref<Material>(dynamic_cast<Material*>(a));
  } catch (const FieldError& e) {
    ctx.Problem("", e.what());
    out.Reset();
  }
}

nlohmann::json Codec<Ref<Material>>::Write(const Ref<Material>& in, WriteContext& ctx) {
  return codec_detail::WriteAssetRef(in.Get(), ctx);
}
