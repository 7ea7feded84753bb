/*
 * Keeps texture pixels on the CPU, builds their mip chains, loads images and render-target
 * descriptions, and passes target and blit requests to the world's renderer. Pixel edits change
 * only the CPU levels; Apply, a successful LoadImage or Reinitialize raises the version that the
 * GPU copy must follow. So the usual order is to write with SetPixel, SetPixels32 or ReadPixels
 * and then call Apply. Render textures hold little state here, since the active target and the
 * pool of temporaries belong to the renderer found through the world.
 */
#include "platform/render/texture.h"

#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>

#include "platform/core/error_text.h"
#include "platform/core/world.h"
#include "platform/render/renderer.h"

void ClearImageFailureReason();  // next to the image decoder

namespace {
// Bounds each side, so a level has at most 8192 * 8192 = 67,108,864 pixels and the int index y * w
// + x cannot overflow.
constexpr int kMaxTextureSize = 8192;
}

// Names the texture by its name, else its path, else the plain word "texture"; without a world the
// message goes to stderr.
void Texture::Complain(const std::string& text) const {
  std::string where = name.empty() ? (path.empty() ? std::string("texture") : path) : name;
  if (world_)
    world_->log().Error(where + ": " + text);
  else
    std::fprintf(stderr, "[error] %s: %s\n", where.c_str(), text.c_str());
}

// --- Texture2D -------------------------------------------------------------

Texture2D::Texture2D(int width, int height, bool mipChain) : mipChain_(mipChain) {
  // Clamping both sides to at least 1 means level 0 always holds a pixel, even when 0 or a
  // negative size is asked for.
  width_ = std::clamp(width, 1, kMaxTextureSize);
  height_ = std::clamp(height, 1, kMaxTextureSize);
  mips_.assign(1, std::vector<Color32>(static_cast<size_t>(width_) * height_, Color32(205, 205, 205, 255)));
  BuildMips();
}

Texture2D* Texture2D::Create(World& world, int width, int height, bool mipChain) {
  auto t = std::make_unique<Texture2D>(width, height, mipChain);
  t->world_ = &world;
  // Tests the arguments, not the texture, because the constructor has already clamped its own size
  // and would hide the bad request.
  if (width < 1 || height < 1 || width > kMaxTextureSize || height > kMaxTextureSize)
    t->Complain("size " + std::to_string(width) + "x" + std::to_string(height) + " is out of range; clamped");
  return world.assets().Add(std::move(t));
}

std::unique_ptr<Texture2D> Texture2D::LoadAsset(World& world, const std::string& path, std::string& error) {
  std::vector<unsigned char> bytes;
  if (!world.assets().reader().ReadBytes(path, bytes, error)) return nullptr;
  auto t = std::make_unique<Texture2D>();
  t->world_ = &world;
  t->name = path;
  if (!t->LoadImage(bytes, error)) return nullptr;
  return t;
}

bool Texture2D::LoadImage(const std::vector<unsigned char>& bytes, std::string& error) {
  int w = 0, h = 0, channels = 0;
  // The decoder takes the length as an int, so anything above 0x7fffffff bytes has to be refused
  // before the cast.
  if (bytes.empty() || bytes.size() > 0x7fffffff) {
    error = "empty or oversized image file";
    return false;
  }
  stbi_set_flip_vertically_on_load_thread(1);  // bottom row first, as the GPU samples it
  // Must come before the decode: the reason read after a failure could otherwise be left from an
  // earlier image.
  ClearImageFailureReason();
  // The final 4 asks for RGBA whatever the file holds; channels receives the file's own count and
  // is not used.
  unsigned char* data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
  if (!data) {
    error = std::string("not a readable PNG or JPEG image: ") + ErrorText(stbi_failure_reason(), "damaged image data");
    return false;
  }
  if (w < 1 || h < 1 || w > kMaxTextureSize || h > kMaxTextureSize) {
    stbi_image_free(data);
    error = "image size " + std::to_string(w) + "x" + std::to_string(h) + " is out of range";
    return false;
  }
  // The texture is first touched here, after every check, so a failed load leaves the former size,
  // pixels and version in place.
  width_ = w;
  height_ = h;
  mips_.assign(1, std::vector<Color32>(static_cast<size_t>(w) * h));
  std::memcpy(mips_[0].data(), data, static_cast<size_t>(w) * h * 4);
  stbi_image_free(data);
  BuildMips();
  ++version_;
  return true;
}

// A shift halves and rounds down, and the floor of 1 keeps the short side alive: a 5x2 texture has
// levels 5x2, 2x1 and 1x1.
int Texture2D::levelWidth(int mip) const { return std::max(1, width_ >> mip); }
int Texture2D::levelHeight(int mip) const { return std::max(1, height_ >> mip); }

// Rebuilds every smaller level from level 0, so pixels written directly into a lower level are
// lost. Without a mip chain only level 0 remains.
void Texture2D::BuildMips() {
  mips_.resize(1);
  if (!mipChain_) return;
  for (int level = 1; levelWidth(level - 1) > 1 || levelHeight(level - 1) > 1; ++level) {
    // This reference is good only until the push_back below, which may move the outer vector's
    // storage; each pass takes it anew.
    const std::vector<Color32>& src = mips_[level - 1];
    int sw = levelWidth(level - 1), sh = levelHeight(level - 1);
    int dw = levelWidth(level), dh = levelHeight(level);
    std::vector<Color32> dst(static_cast<size_t>(dw) * dh);
    for (int y = 0; y < dh; ++y)
      for (int x = 0; x < dw; ++x) {
        // The clamp matters once a side is down to 1: both samples then read index 0. With an odd
        // side of 5 the two outputs read columns 0 to 3, and column 4 has no part in the result.
        int x0 = std::min(x * 2, sw - 1), x1 = std::min(x * 2 + 1, sw - 1);
        int y0 = std::min(y * 2, sh - 1), y1 = std::min(y * 2 + 1, sh - 1);
        const Color32* p[4] = {&src[y0 * sw + x0], &src[y0 * sw + x1], &src[y1 * sw + x0], &src[y1 * sw + x1]};
        Color32& out = dst[y * dw + x];
        for (int c = 0; c < 4; ++c)
          out[c] = static_cast<uint8_t>(((*p[0])[c] + (*p[1])[c] + (*p[2])[c] + (*p[3])[c] + 2) / 4);
      }
    mips_.push_back(std::move(dst));
  }
}

std::vector<Color32> Texture2D::GetPixels32(int mip) const {
  if (mip < 0 || mip >= mipmapCount()) {
    Complain("GetPixels32: no mip level " + std::to_string(mip) + " (the texture has " + std::to_string(mipmapCount()) +
             ")");
    return {};
  }
  return mips_[mip];
}

// Replaces one whole level and leaves the version alone. After writing a level other than 0, call
// Apply with updateMipmaps false, or the rebuild overwrites it.
bool Texture2D::SetPixels32(const std::vector<Color32>& pixels, int mip) {
  if (mip < 0 || mip >= mipmapCount()) {
    Complain("SetPixels32: no mip level " + std::to_string(mip));
    return false;
  }
  size_t expected = static_cast<size_t>(levelWidth(mip)) * levelHeight(mip);
  if (pixels.size() != expected) {
    Complain("SetPixels32: " + std::to_string(pixels.size()) + " pixels given for a " +
             std::to_string(levelWidth(mip)) + "x" + std::to_string(levelHeight(mip)) + " level (" +
             std::to_string(expected) + " needed); nothing copied");
    return false;
  }
  mips_[mip] = pixels;
  return true;
}

Color Texture2D::GetPixel(int x, int y, int mip) const {
  if (mips_.empty()) return Color::clear;
  mip = std::clamp(mip, 0, mipmapCount() - 1);
  int w = levelWidth(mip), h = levelHeight(mip);
  return mips_[mip][std::clamp(y, 0, h - 1) * w + std::clamp(x, 0, w - 1)];
}

// Coordinates or levels out of range are ignored silently, whereas GetPixel clamps them to the
// nearest valid one.
void Texture2D::SetPixel(int x, int y, const Color& color, int mip) {
  if (mip < 0 || mip >= mipmapCount()) return;
  int w = levelWidth(mip), h = levelHeight(mip);
  if (x < 0 || y < 0 || x >= w || y >= h) return;
  mips_[mip][y * w + x] = Color32(color);
}

Color Texture2D::GetPixelBilinear(float u, float v) const {
  if (mips_.empty()) return Color::clear;
  // Texel centres lie at half steps, hence the 0.5: with width 4, u = 0.5 gives 1.5, an even mix
  // of texels 1 and 2.
  float fx = std::clamp(u, 0.0f, 1.0f) * width_ - 0.5f, fy = std::clamp(v, 0.0f, 1.0f) * height_ - 0.5f;
  // Floor, not a bare cast, because u = 0 gives -0.5: floor makes it -1 with a weight of 0.5, and
  // GetPixel clamps both neighbours to texel 0.
  int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
  float tx = fx - x0, ty = fy - y0;
  Color a = Color::Lerp(GetPixel(x0, y0), GetPixel(x0 + 1, y0), tx);
  Color b = Color::Lerp(GetPixel(x0, y0 + 1), GetPixel(x0 + 1, y0 + 1), tx);
  return Color::Lerp(a, b, ty);
}

void Texture2D::ReadPixels(const Rect& source, int destX, int destY, bool recalculateMipMaps) {
  Renderer* renderer = world_ ? world_->Get<Renderer>() : nullptr;
  if (!renderer) {
    Complain("ReadPixels: the texture belongs to no world with a renderer");
    return;
  }
  int sx = static_cast<int>(source.x), sy = static_cast<int>(source.y);
  int sw = static_cast<int>(source.width), sh = static_cast<int>(source.height);
  if (sw <= 0 || sh <= 0) return;
  std::vector<Color32> read;
  int readW = 0, readH = 0;
  if (!renderer->ReadTarget(RenderTexture::active(*world_), sx, sy, sw, sh, read, readW, readH)) {
    Complain("ReadPixels: nothing to read from");
    return;
  }
  // What falls outside this texture is dropped, as a partial copy is more
  // useful to a caller than none.
  for (int y = 0; y < readH; ++y)
    for (int x = 0; x < readW; ++x) {
      // With destX = -2, columns 0 and 1 of the read are skipped and column 2 lands at x = 0.
      int tx = destX + x, ty = destY + y;
      if (tx < 0 || ty < 0 || tx >= width_ || ty >= height_) continue;
      mips_[0][ty * width_ + tx] = read[y * readW + x];
    }
  if (recalculateMipMaps) BuildMips();
}

void Texture2D::Apply(bool updateMipmaps, bool makeNoLongerReadable) {
  if (updateMipmaps) BuildMips();
  if (makeNoLongerReadable) readable_ = false;
  ++version_;
}

// Refuses a bad size and changes nothing, unlike the constructor, which clamps it.
bool Texture2D::Reinitialize(int width, int height) {
  if (width < 1 || height < 1 || width > kMaxTextureSize || height > kMaxTextureSize) {
    Complain("Reinitialize: size " + std::to_string(width) + "x" + std::to_string(height) + " is out of range");
    return false;
  }
  width_ = width;
  height_ = height;
  mips_.assign(1, std::vector<Color32>(static_cast<size_t>(width) * height));
  BuildMips();
  ++version_;
  return true;
}

int Texture2D::LimitedLevel(int masterTextureLimit) const {
  if (!mipChain_ || masterTextureLimit <= 0) return 0;
  // A 256x256 texture has nine levels, so a limit of 3 gives level 3 and a limit of 20 stops at
  // level 8.
  return std::min(masterTextureLimit, mipmapCount() - 1);
}

// --- RenderTexture ---------------------------------------------------------

RenderTexture::RenderTexture(int width, int height, int depth) : depth_(depth) {
  width_ = std::clamp(width, 1, kMaxTextureSize);
  height_ = std::clamp(height, 1, kMaxTextureSize);
}

std::unique_ptr<RenderTexture> RenderTexture::LoadAsset(World& world, const std::string& path, std::string& error) {
  nlohmann::json j;
  if (!world.assets().reader().ReadJson(path, j, error)) return nullptr;
  // A missing key or a value that is not an integer takes the fallback, so a width of 512.5
  // becomes 256.
  auto number = [&](const char* key, int fallback) {
    return j.is_object() && j.contains(key) && j[key].is_number_integer() ? j[key].get<int>() : fallback;
  };
  int w = number("width", 256), h = number("height", 256);
  // The object test is needed because a JSON array would otherwise pass with the default size.
  if (!j.is_object() || w < 1 || h < 1 || w > kMaxTextureSize || h > kMaxTextureSize) {
    error = "expected {\"width\": 1..8192, \"height\": 1..8192, \"depth\": 0|16|24}";
    return nullptr;
  }
  auto t = std::make_unique<RenderTexture>(w, h, number("depth", 24));
  t->world_ = &world;
  return t;
}

void RenderTexture::Release() {
  created_ = false;
  cpuPixels.clear();
  // clear alone keeps the capacity; this asks for the memory back. The size and depth stay as they
  // were.
  cpuPixels.shrink_to_fit();
  gpu.reset();
}

RenderTexture* RenderTexture::GetTemporary(World& world, int width, int height, int depth) {
  Renderer* r = world.Get<Renderer>();
  if (!r) return nullptr;
  return r->GetTemporary(width, height, depth);
}

void RenderTexture::ReleaseTemporary(RenderTexture* texture) {
  if (!texture) return;
  if (!texture->temporary) {
    texture->Complain("ReleaseTemporary: not a temporary render texture");
    return;
  }
  // Cleared before the renderer is told, so the texture is already marked free when
  // ReleasedTemporary runs.
  texture->inUse = false;
  if (Renderer* r = texture->world_ ? texture->world_->Get<Renderer>() : nullptr) r->ReleasedTemporary(texture);
}

RenderTexture* RenderTexture::active(World& world) {
  Renderer* r = world.Get<Renderer>();
  return r ? r->activeTexture() : nullptr;
}

void RenderTexture::SetActive(World& world, RenderTexture* texture) {
  if (Renderer* r = world.Get<Renderer>()) r->SetActiveTexture(texture);
}

// --- Graphics --------------------------------------------------------------

void Graphics::Blit(Texture* source, RenderTexture* dest, Material* material) {
  // The destination's world wins over the source's; with a null destination the source alone must
  // supply it.
  World* world = nullptr;
  if (dest && dest->ownerWorld())
    world = dest->ownerWorld();
  else if (source && source->ownerWorld())
    world = source->ownerWorld();
  if (!world) {
    std::fprintf(stderr, "[error] Graphics.Blit: neither texture belongs to a world\n");
    return;
  }
  Blit(*world, source, dest, material);
}

void Graphics::Blit(World& world, Texture* source, RenderTexture* dest, Material* material) {
  if (Renderer* r = world.Get<Renderer>()) r->Blit(source, dest, material);
}
