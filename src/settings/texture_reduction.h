#pragma once
// Run-time savings for weak phones, each done once when its object starts:
// shrinking material textures (potato, TextureReducer), turning static
// scenery into shadow-only casters and dropping colliders nothing visible
// needs (MobileMapOptimization), and a cheap full-screen blur on the camera
// (MotionBlurMobile). Nothing here is saved; the changes last for the scene.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/assets.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/render/material.h"
#include "platform/render/texture.h"

class Registry;
class World;

// The shared shrink: a GPU copy of a picture scaled to fill width x height,
// read back into a new texture (aspect not kept, the source untouched).
struct TextureResize {
  // Null (logged) for a missing source or a size outside 1..8192.
  static Texture2D* ResizeTexture(World& world, Texture* texture, int width, int height);
  // Puts a picture in as a material's main texture. The one it replaces is
  // freed when it was itself made by a shrink (shrinking twice leaves no
  // orphan); textures loaded from files are never freed.
  static void ReplaceMainTexture(World& world, Material& material, Texture2D* made);
};

// Shrinks the main texture of every material used by the renderers on this
// object and below (inactive ones too) to a square of targetResolution. The
// materials are the shared assets, so everything using them gets the copy.
class potato : public Behaviour {
 public:
  int targetResolution = 512;

  void Start() override;
  void ReduceTextureResolution();
  Texture2D* ResizeTexture(Texture* texture, int width, int height);
};

// Gives this object's renderer its own copy of textureToReduce as a square
// texture without mip maps. The pixels are copied, not resampled: the source
// must already be newTextureSize x newTextureSize and readable.
class TextureReducer : public Behaviour {
 public:
  Ref<Texture2D> textureToReduce;
  int newTextureSize = 256;

  void Start() override;
  void OnDestroy() override;
  void ReduceTextureSize();

 private:
  // What the reduction made for this object, freed with it: the picture and the
  // renderer's own material that shows it.
  Ref<Texture2D> copy_;
  Ref<Material> ownMaterial_;
};

// Over the active scene: static renderers only cast shadows, static colliders
// without a renderer are switched off, and moving things farther than
// distanceThreshold from the main camera get targetResolution textures.
class MobileMapOptimization : public Behaviour {
 public:
  float distanceThreshold = 50;  // metres from the main camera at start
  int targetResolution = 64;

  void Start() override;
  void OptimizeMapForMobile();
  Texture2D* ResizeTexture(Texture* texture, int width, int height);
};

// A blur between the camera on this object and the screen: the picture goes
// through blurMaterial (its "_BlurAmount" set to blurAmount) each frame.
class MotionBlurMobile : public Behaviour {
 public:
  Ref<Material> blurMaterial;
  float blurAmount = 0.2f;

  void OnEnable() override;
  void OnDisable() override;

 private:
  void Filter(RenderTexture* source, RenderTexture* destination);
  int effectId_ = 0;
};

// A list of shader names kept together so a build keeps them; nothing reads it.
// File (*.shaders.json): {"_shaders": ["Standard", "Unlit"]}.
class ShaderLibrary : public Asset {
 public:
  std::vector<std::string> _shaders;

  static std::unique_ptr<ShaderLibrary> LoadAsset(World& world, const std::string& path, std::string& error);
};

void RegisterTextureReduction(Registry& r);
