#include "platform/render/material.h"

#include <atomic>

#include "platform/core/world.h"
#include "platform/reflect/registry.h"

namespace {
std::atomic<uint32_t> gNextSortId{1};

bool ReadColor(const nlohmann::json& v, Color& out) { return ColorFromJson(v, out); }
}  // namespace

Material::Material() : sortId_(gNextSortId++) {}

Material::Material(const Material& other) : MaterialProperties(other), sortId_(gNextSortId++) {
  name = other.name;
  world_ = other.world_;
}

std::unique_ptr<Material> Material::LoadAsset(World& world, const std::string& path, std::string& error) {
  std::string text;
  if (!world.assets().reader().ReadText(path, text, error)) return nullptr;
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    error = "not a material (expected a JSON object)";
    return nullptr;
  }
  auto m = std::make_unique<Material>();
  m->world_ = &world;
  std::string base = path.substr(path.find_last_of('/') + 1);
  m->name = base.substr(0, base.find('.'));
  m->ReadJson(&world, j, [&](const std::string& what) { world.log().Warning(path + ": " + what); });
  return m;
}

void Material::ReadJson(World* world, const nlohmann::json& j, const std::function<void(const std::string&)>& problem) {
  if (!j.is_object()) {
    problem("a material must be a JSON object");
    return;
  }
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& key = it.key();
    const nlohmann::json& v = it.value();
    if (key == "shader") {
      if (v.is_string())
        shader = v.get<std::string>();
      else
        problem("shader: expected a name");
    } else if (key == "color" || key == "emission") {
      Color c;
      if (ReadColor(v, c))
        (key == "color" ? color : emission) = c;
      else
        problem(key + ": expected [r, g, b] or [r, g, b, a]");
    } else if (key == "mainTexture") {
      if (v.is_null()) {
        mainTexture.Reset();
      } else if (!v.is_string()) {
        problem("mainTexture: expected a texture path");
      } else if (world) {
        Texture2D* t = world->assets().Load<Texture2D>(v.get<std::string>());
        if (t)
          mainTexture = t;
        else
          problem("mainTexture: missing texture \"" + v.get<std::string>() + "\"");
      }
    } else if (key == "mainTextureScale" || key == "mainTextureOffset") {
      if (v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number())
        (key == "mainTextureScale" ? mainTextureScale : mainTextureOffset) =
            Vector2(v[0].get<float>(), v[1].get<float>());
      else
        problem(key + ": expected [x, y]");
    } else if (key == "renderQueue") {
      if (v.is_number_integer())
        renderQueue = v.get<int>();
      else
        problem("renderQueue: expected an integer");
    } else if (key == "name") {
      if (v.is_string()) name = v.get<std::string>();
    } else if (key == "floats" && v.is_object()) {
      for (auto f = v.begin(); f != v.end(); ++f)
        if (f.value().is_number())
          floats_[f.key()] = f.value().get<float>();
        else
          problem("floats: " + f.key() + ": expected a number");
    } else if (key == "colors" && v.is_object()) {
      for (auto f = v.begin(); f != v.end(); ++f) {
        Color c;
        if (ReadColor(f.value(), c))
          colors_[f.key()] = c;
        else
          problem("colors: " + f.key() + ": expected a colour");
      }
    } else if (key == "component" || key == "comment") {
      // Inline materials sit among scene keys; these carry no material data.
    } else {
      problem("unknown material key \"" + key + "\"");
    }
  }
}

void Material::SetFloat(const std::string& property, float value) { floats_[property] = value; }

float Material::GetFloat(const std::string& property) const {
  auto it = floats_.find(property);
  return it == floats_.end() ? 0.0f : it->second;
}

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
  return it == colors_.end() ? Color(0, 0, 0, 0) : it->second;
}

void Material::SetTexture(const std::string& property, Texture* texture) {
  if (property == "_MainTex")
    mainTexture = texture;
  else
    textures_[property] = texture;
}

Texture* Material::GetTexture(const std::string& property) const {
  if (property == "_MainTex") return mainTexture.Get();
  auto it = textures_.find(property);
  return it == textures_.end() ? nullptr : it->second.Get();
}

bool Material::HasProperty(const std::string& property) const {
  if (property == "_Color" || property == "_MainTex") return true;
  if (property == "_EmissionColor") return !isUnlit();
  return floats_.count(property) || colors_.count(property) || textures_.count(property);
}

bool Material::isTransparent() const {
  if (renderQueue >= 0) return renderQueue >= 2500;
  return color.a < 0.999f || shader.find("Transparent") != std::string::npos;
}

// --- scene fields ------------------------------------------------------------

void Codec<Ref<Material>>::Read(Ref<Material>& out, const nlohmann::json& v, LoadContext& ctx) {
  if (v.is_null()) {
    out.Reset();
    return;
  }
  if (v.is_object() && !v.contains("live")) {
    if (!ctx.world) throw FieldError("materials cannot be made here");
    auto m = std::make_unique<Material>();
    m->SetOwnerWorld(ctx.world);
    m->name = v.value("name", ctx.objectPath.empty() ? std::string("Material") : ctx.objectPath + " (inline)");
    m->ReadJson(ctx.world, v, [&](const std::string& what) { ctx.Problem("", what); });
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
