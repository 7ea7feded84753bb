/*
 * Shrinks or copies textures at run time, trims a scene for weak phones, adds a blur pass to a
 * camera and reads lists of shader names from JSON. The two components that shrink go through
 * ShrinkMaterials, which has ResizeTexture draw a scaled copy and ReplaceMainTexture put it into
 * the shared material. Both steps use one record per world of the textures made this way, and that
 * record decides what may be freed. TextureReducer stays apart: it copies pixels unscaled into its
 * renderer's own material and frees both itself.
 */
#include "settings/texture_reduction.h"

#include <nlohmann/json.hpp>
#include <set>

#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/reflect/registration.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_settings.h"

namespace {

constexpr int kMaxSide = 8192;

// The textures a shrink made in this world, so a second shrink of the same
// material can free the first copy.
struct ShrunkTextures {
  // ResizeTexture adds each texture it makes and ReplaceMainTexture takes out the ones it frees.
  // The pointers serve as keys for comparison and are not followed from here.
  std::set<const Texture*> made;
};

// Shrinks every main texture of a renderer's shared materials.
void ShrinkMaterials(World& world, RendererBase& renderer, int side) {
  for (const Ref<Material>& ref : renderer.materials) {
    Material* material = ref.Get();
    // Empty slots and materials without a main texture are ordinary here, so they are passed over
    // before ResizeTexture would log a warning.
    if (!material || !material->mainTexture.Get()) continue;
    // On null the reason is already logged and the material keeps the texture it had. The result
    // is square whatever the source: with side 512 a 2048x1024 picture becomes 512x512.
    if (Texture2D* made = TextureResize::ResizeTexture(world, material->mainTexture.Get(), side, side))
      TextureResize::ReplaceMainTexture(world, *material, made);
  }
}

}  // namespace

Texture2D* TextureResize::ResizeTexture(World& world, Texture* texture, int width, int height) {
  if (!texture) {
    world.log().Warning("ResizeTexture: no texture to resize");
    return nullptr;
  }
  // Both limits are inclusive: a side of 8192 passes, 0 and 8193 are refused before any render
  // target is taken.
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) {
    world.log().Warning("ResizeTexture: " + std::to_string(width) + "x" + std::to_string(height) + " for " +
                        texture->name + " is not a usable size; the texture keeps its own");
    return nullptr;
  }
  RenderTexture* target = RenderTexture::GetTemporary(world, width, height, 0);
  if (!target) {
    world.log().Warning("ResizeTexture: this world has no renderer; " + texture->name + " keeps its size");
    return nullptr;
  }
  // ReadPixels reads the active render target, so target must stay active until the read is done.
  // The one active before is put back ahead of the release, so later drawing does not go to a
  // temporary that has been handed back.
  RenderTexture* previous = RenderTexture::active(world);
  RenderTexture::SetActive(world, target);
  Graphics::Blit(world, texture, target);
  Texture2D* made = Texture2D::Create(world, width, height);
  made->name = texture->name + " " + std::to_string(width) + "x" + std::to_string(height);
  made->filterMode = texture->filterMode;
  made->wrapMode = texture->wrapMode;
  made->ReadPixels(Rect(0, 0, static_cast<float>(width), static_cast<float>(height)), 0, 0);
  made->Apply();
  RenderTexture::SetActive(world, previous);
  RenderTexture::ReleaseTemporary(target);
  world.Shared<ShrunkTextures>().made.insert(made);
  return made;
}

void TextureResize::ReplaceMainTexture(World& world, Material& material, Texture2D* made) {
  Texture* old = material.mainTexture.Get();
  material.mainTexture = made;
  auto& shrunk = world.Shared<ShrunkTextures>().made;
  // Runs after the material has moved on to the new texture. The old one is released only if it
  // differs from the new one, has no file path and is in the shrunk set; erase answers that last
  // test and drops the entry at once, so no released pointer stays in the set.
  if (old && old != made && old->path.empty() && shrunk.erase(old)) world.assets().Release(old);
}

void potato::Start() { ReduceTextureResolution(); }

void potato::ReduceTextureResolution() {
  // A material shared by two renderers here is shrunk twice, the second time
  // from the first copy; the first copy is freed then.
  for (RendererBase* renderer : GetComponentsInChildren<RendererBase>(true))
    ShrinkMaterials(world(), *renderer, targetResolution);
}

Texture2D* potato::ResizeTexture(Texture* texture, int width, int height) {
  return TextureResize::ResizeTexture(world(), texture, width, height);
}

void TextureReducer::Start() { ReduceTextureSize(); }

// Every check comes before anything is created or assigned, so a refusal leaves the renderer as it
// was. It may be called again: the new copy takes over and the previous one is freed.
void TextureReducer::ReduceTextureSize() {
  Texture2D* source = textureToReduce.Get();
  if (!source) {
    log().Error("TextureReducer on " + Path() + ": textureToReduce is not set");
    return;
  }
  const int side = newTextureSize;
  if (side < 1 || side > kMaxSide) {
    log().Error("TextureReducer on " + Path() + ": newTextureSize " + std::to_string(side) + " is not a usable size");
    return;
  }
  // The pixels are taken as they are, so the source must be exactly that size.
  if (source->width() != side || source->height() != side) {
    log().Error("TextureReducer on " + Path() + ": " + source->name + " is " + std::to_string(source->width()) + "x" +
                std::to_string(source->height()) + ", not " + std::to_string(side) + "x" + std::to_string(side) +
                "; the renderer keeps its texture");
    return;
  }
  if (!source->isReadable()) {
    log().Error("TextureReducer on " + Path() + ": " + source->name +
                " is not readable; the renderer keeps its texture");
    return;
  }
  RendererBase* renderer = GetComponent<RendererBase>();
  if (!renderer) {
    log().Error("TextureReducer on " + Path() + ": no renderer on this object");
    return;
  }
  Texture2D* copy = Texture2D::Create(world(), side, side, false);
  copy->name = source->name + " (copy)";
  copy->filterMode = source->filterMode;
  copy->wrapMode = source->wrapMode;
  // Level 0 is the full-size picture, so the pixel count matches the copy: 256 x 256 = 65536 at
  // the default size. This is why the size check above must be exact.
  copy->SetPixels32(source->GetPixels32(0));
  copy->Apply();
  // The renderer's own material, so other objects keep the shared texture.
  if (Material* own = renderer->material()) {
    own->mainTexture = copy;
    ownMaterial_ = own;
  }
  // Freed after the swap above, so that the material is not left showing a released texture.
  if (Texture2D* old = copy_.Get()) world().assets().Release(old);
  copy_ = copy;
}

void TextureReducer::OnDestroy() {
  // Both were made at run time for this object alone; a scene loaded a
  // thousand times must not keep a thousand copies.
  if (Material* own = ownMaterial_.Get()) world().assets().Release(own);
  if (Texture2D* copy = copy_.Get()) world().assets().Release(copy);
}

void MobileMapOptimization::Start() { OptimizeMapForMobile(); }

// Works in two passes over one list of renderers: the static ones are handled first, without a
// camera, and the others afterwards by their distance from it.
void MobileMapOptimization::OptimizeMapForMobile() {
  const std::vector<RendererBase*> renderers = FindObjectsOfType<RendererBase>();
  for (RendererBase* r : renderers)
    if (r->gameObject()->isStatic) r->shadowCastingMode = ShadowCastingMode::ShadowsOnly;
  // A static object with a renderer of its own keeps its collider; only those without one on the
  // same object lose it.
  for (Collider* c : FindObjectsOfType<Collider>())
    if (c->gameObject()->isStatic && !c->GetComponent<RendererBase>()) c->SetEnabled(false);

  // The static pass is already applied by now, so returning here skips nothing but the texture
  // shrinking.
  Camera* camera = MainCamera(world());
  if (!camera) {
    log().Warning("MobileMapOptimization on " + Path() + ": no main camera; distant objects keep their textures");
    return;
  }
  const Vector3 eye = camera->transform()->position();
  for (RendererBase* r : renderers) {
    if (r->gameObject()->isStatic) continue;
    // Strictly farther: at the default 50 an object exactly 50 away keeps its textures, and one 51
    // away gets 64x64. The materials are shared, so a nearer object using the same one changes
    // too. Distances are taken once per call and not followed afterwards.
    if (Vector3::Distance(r->transform()->position(), eye) > distanceThreshold)
      ShrinkMaterials(world(), *r, targetResolution);
  }
}

Texture2D* MobileMapOptimization::ResizeTexture(Texture* texture, int width, int height) {
  return TextureResize::ResizeTexture(world(), texture, width, height);
}

void MotionBlurMobile::OnEnable() {
  Camera* camera = GetComponent<Camera>();
  if (!camera) {
    log().Once("MotionBlurMobile-no-camera-" + std::to_string(GetInstanceID()), LogLevel::Error,
               "MotionBlurMobile on " + Path() + ": no camera on this object; nothing is blurred");
    return;
  }
  // The callback holds a Ref instead of a bare this, so a call that comes after the component is
  // gone finds null and does nothing.
  Ref<MotionBlurMobile> self(this);
  effectId_ = camera->AddImageEffect([self](RenderTexture* source, RenderTexture* destination) {
    if (MotionBlurMobile* m = self.Get()) m->Filter(source, destination);
  });
}

void MotionBlurMobile::OnDisable() {
  // An id of 0 means no effect was added, as when OnEnable found no camera. Clearing it below
  // keeps a second call from removing the same effect twice.
  if (effectId_ == 0) return;
  if (Camera* camera = GetComponent<Camera>()) camera->RemoveImageEffect(effectId_);
  effectId_ = 0;
}

void MotionBlurMobile::Filter(RenderTexture* source, RenderTexture* destination) {
  if (!source) return;
  Material* material = blurMaterial.Get();
  if (!material) {
    // Without the blur the picture still has to reach the screen.
    log().Once("MotionBlurMobile-no-material-" + std::to_string(GetInstanceID()), LogLevel::Error,
               "MotionBlurMobile on " + Path() + ": blurMaterial is not set; the picture passes unblurred");
    Graphics::Blit(world(), source, destination);
    return;
  }
  RenderTexture* temp = RenderTexture::GetTemporary(world(), source->width(), source->height(), 0);
  // Set on every pass, so a change to blurAmount shows in the next picture.
  material->SetFloat("_BlurAmount", blurAmount);
  // The material draws into a temporary of the source's size, and a plain blit then carries the
  // result to the destination. The temporary is given back each time, so none pile up from frame
  // to frame.
  Graphics::Blit(world(), source, temp, material);
  Graphics::Blit(world(), temp, destination);
  RenderTexture::ReleaseTemporary(temp);
}

// Gives null when the file cannot be read, the root is not an object or "_shaders" is not a list.
// A file without "_shaders" is accepted and gives an empty library. A wrong entry costs only
// itself: ["Standard", 5] loads one name and logs a warning for 5.
std::unique_ptr<ShaderLibrary> ShaderLibrary::LoadAsset(World& world, const std::string& path, std::string& error) {
  nlohmann::json j;
  if (!world.assets().reader().ReadJson(path, j, error)) return nullptr;
  auto library = std::make_unique<ShaderLibrary>();
  const auto it = j.is_object() ? j.find("_shaders") : j.end();
  if (!j.is_object() || (it != j.end() && !it->is_array())) {
    error = "expected {\"_shaders\": [shader names]}";
    return nullptr;
  }
  if (it != j.end())
    for (const nlohmann::json& s : *it) {
      if (s.is_string())
        library->_shaders.push_back(s.get<std::string>());
      else
        world.log().Warning(path + ": _shaders entry " + s.dump() + " is not a shader name; skipped");
    }
  return library;
}

// The strings are the names each class and field is registered under, so they must match the data
// that uses them. State made at run time, such as copy_, ownMaterial_ and effectId_, is left out.
void RegisterTextureReduction(Registry& r) {
  r.Class<potato, Behaviour>("potato")
      .Field("targetResolution", &potato::targetResolution)
      .Op("ReduceTextureResolution", &potato::ReduceTextureResolution);
  r.Class<TextureReducer, Behaviour>("TextureReducer")
      .Field("textureToReduce", &TextureReducer::textureToReduce)
      .Field("newTextureSize", &TextureReducer::newTextureSize)
      .Op("ReduceTextureSize", &TextureReducer::ReduceTextureSize);
  r.Class<MobileMapOptimization, Behaviour>("MobileMapOptimization")
      .Field("distanceThreshold", &MobileMapOptimization::distanceThreshold)
      .Field("targetResolution", &MobileMapOptimization::targetResolution)
      .Op("OptimizeMapForMobile", &MobileMapOptimization::OptimizeMapForMobile);
  r.Class<MotionBlurMobile, Behaviour>("MotionBlurMobile")
      .Field("blurMaterial", &MotionBlurMobile::blurMaterial)
      .Field("blurAmount", &MotionBlurMobile::blurAmount);
  r.Class<ShaderLibrary>("ShaderLibrary").Field("_shaders", &ShaderLibrary::_shaders);
}
