#pragma once
// Pictures: Texture2D (pixels kept on the CPU, uploaded to the GPU when
// drawn after a change) and RenderTexture (a target cameras and full-screen
// passes draw into). With the null device a render texture holds its pixels
// on the CPU, so copies, read-backs and resizes behave the same headless.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/assets.h"
#include "platform/math/color.h"
#include "platform/math/rect.h"
#include "platform/render/render_types.h"

class World;
class Material;
class Renderer;

class Texture : public Asset {
 public:
  FilterMode filterMode = FilterMode::Bilinear;
  TextureWrapMode wrapMode = TextureWrapMode::Repeat;

  int width() const { return width_; }
  int height() const { return height_; }
  // The world whose log and renderer this texture uses (null for a free texture).
  World* ownerWorld() const { return world_; }
  void SetOwnerWorld(World* world) { world_ = world; }
  // Rises with every change of the pixels the GPU copy must follow.
  uint64_t version() const { return version_; }
  // Device-side resource (made and read by the GL device only).
  std::shared_ptr<void> gpu;
  uint64_t gpuVersion = 0;
  int gpuLimit = -1;      // mip limit the GPU copy was made with
  int uploadedWidth = 0;  // size of the GPU copy's top level
  int uploadedHeight = 0;

 protected:
  // Logs through the owning world when there is one.
  void Complain(const std::string& text) const;
  int width_ = 0;
  int height_ = 0;
  uint64_t version_ = 1;
};

// RGBA32 pixels, bottom row first (texture coordinate v = 0 at the bottom).
class Texture2D : public Texture {
 public:
  Texture2D() = default;
  Texture2D(int width, int height, bool mipChain = true);
  // A texture kept by the world's asset database, logging through it.
  static Texture2D* Create(World& world, int width, int height, bool mipChain = true);
  static std::unique_ptr<Texture2D> LoadAsset(World& world, const std::string& path, std::string& error);

  // Decodes PNG or JPEG bytes into this texture (mip maps made when it has a chain).
  bool LoadImage(const std::vector<unsigned char>& bytes, std::string& error);
  bool hasMipChain() const { return mipChain_; }
  int mipmapCount() const { return static_cast<int>(mips_.size()); }

  // Pixel access to one mip level; copies are size-checked (logged, ignored).
  std::vector<Color32> GetPixels32(int mip = 0) const;
  bool SetPixels32(const std::vector<Color32>& pixels, int mip = 0);
  Color GetPixel(int x, int y, int mip = 0) const;  // clamped to the edge
  void SetPixel(int x, int y, const Color& color, int mip = 0);
  // Sampled at normalised coordinates (bilinear, clamped).
  Color GetPixelBilinear(float u, float v) const;
  // Copies a rectangle of the active render target (or the last frame) into
  // the texture at (destX, destY); call Apply to upload.
  void ReadPixels(const Rect& source, int destX, int destY, bool recalculateMipMaps = true);
  // Rebuilds the mip chain and marks the texture for upload. A texture made
  // no longer readable tells pixel copies that its CPU pixels are not to be used.
  void Apply(bool updateMipmaps = true, bool makeNoLongerReadable = false);
  bool isReadable() const { return readable_; }
  // Changes the size; the pixels are cleared.
  bool Reinitialize(int width, int height);

  // Mip level the GPU uses under a global mip limit (never below 1x1; a
  // texture without mip maps always uses its full size).
  int LimitedLevel(int masterTextureLimit) const;
  const std::vector<Color32>& level(int mip) const { return mips_[mip]; }
  int levelWidth(int mip) const;
  int levelHeight(int mip) const;

 private:
  void BuildMips();
  bool mipChain_ = true;
  bool readable_ = true;
  std::vector<std::vector<Color32>> mips_;  // level 0 is the full size
};

class RenderTexture : public Texture {
 public:
  RenderTexture() = default;
  RenderTexture(int width, int height, int depth = 24);
  // A *.renderTexture.json file: {"width": 256, "height": 256, "depth": 24}.
  static std::unique_ptr<RenderTexture> LoadAsset(World& world, const std::string& path, std::string& error);
  int depth() const { return depth_; }
  bool IsCreated() const { return created_; }
  void Create() { created_ = true; }
  void Release();

  // Temporary targets come from a pool of the world's renderer and go back to it.
  static RenderTexture* GetTemporary(World& world, int width, int height, int depth = 0);
  static void ReleaseTemporary(RenderTexture* texture);
  // The target that Blit(…, nullptr) without a camera and ReadPixels use.
  static RenderTexture* active(World& world);
  static void SetActive(World& world, RenderTexture* texture);

  // CPU pixels (null device only); empty means cleared to transparent black.
  std::vector<Color32> cpuPixels;
  void MarkChanged() { ++version_; }
  bool temporary = false;
  bool inUse = false;

 private:
  friend class Renderer;
  int depth_ = 24;
  bool created_ = false;
};

// Full-screen copies through a material (the blit shader of the material, or
// a plain copy). A null destination is the camera's destination during an
// image effect, else the active render target, else the frame.
struct Graphics {
  static void Blit(Texture* source, RenderTexture* dest, Material* material = nullptr);
  static void Blit(World& world, Texture* source, RenderTexture* dest, Material* material = nullptr);
};
