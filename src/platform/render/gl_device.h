#pragma once
// The GLES3 device behind the renderer (internal to the render folder): the
// context (its own off-screen one, or the window's), shaders, GPU copies of
// meshes and textures, the frame targets and the draw calls. Only the
// renderer talks to it; nothing outside this folder sees a GL type.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/math/color.h"
#include "platform/math/matrix4x4.h"
#include "platform/math/rect.h"
#include "platform/render/render_settings.h"
#include "platform/render/renderer.h"

// Sanitizer builds keep the GL driver loaded to the end, so the leak checker can name
// (and skip) what the driver itself keeps; elsewhere this does nothing. Call with a
// context made.
void KeepDriverLoaded();

class Texture;
class RenderTexture;
class Material;
class Mesh;

struct PostParams {
  bool enabled = false;
  float vignette = 0;
  float grain = 0;
  float bloom = 0;
  float bloomThreshold = 0.8f;
  float time = 0;
  bool cheap = false;  // a phone's look: the glow of the pixel itself, shaded in place by the surfaces
};

class GlDevice {
 public:
  ~GlDevice();
  // offscreen: a context of our own (SDL's off-screen video driver); else the
  // caller's current context (the window's).
  static std::unique_ptr<GlDevice> Create(bool offscreen, std::string& error);
  bool MakeCurrent();
  const std::string& description() const { return description_; }
  int videoMemoryMB() const { return videoMemoryMB_; }
  bool offscreen() const { return offscreen_; }

  // Frame targets sized for the screen, remade when the size or samples change.
  void BeginFrame(int width, int height, int msaa, int textureLimit);
  // Binds a render texture (null: the frame's scene target) for drawing.
  void BindTarget(RenderTexture* target);
  void Viewport(const Rect& pixels);
  void Clear(bool color, const Color& clearColor, bool depth);
  // Draws the casters into the shadow map (sized as asked, remade when the
  // size changes). False when the map cannot be made here.
  // Each run of casters is one instanced draw.
  bool RenderShadowMap(const ShadowView& view, const std::vector<ShadowItem>& casters,
                       const std::vector<DrawRun>& runs);
  // Shadow maps not drawn again because nothing they show had changed.
  long long shadowMapsKept() const { return shadowMapsKept_; }
  // Frees the shadow map (the quality level turned shadows off).
  void ReleaseShadowMap();
  // Frees the GPU copies of every mesh and picture (not render textures,
  // whose pixels exist only there) and the shadow map; each is made again
  // from its asset when next drawn.
  struct Freed {
    int meshes = 0;
    int textures = 0;
  };
  Freed ReleaseCopies();
  // What pictures, render textures and the shadow map hold on the GPU.
  long long TextureBytes() const;
  // The context was lost with everything in it: this device makes no GL call
  // from now on, and is destroyed without freeing what it made.
  void Abandon();
  // shadow: the map this view's surfaces sample (null: no shadows); lights:
  // the frame's point and spot lights, at most Renderer::kMaxFrameLights.
  void SetView(const Matrix4x4& viewProj, const Vector3& eye, const RenderSettings& settings, const FrameLight* sun,
               const std::vector<FrameLight>& lights, const ShadowView* shadow);
  // Each run of the sorted items is one instanced draw; the items' lights
  // index the view's lights.
  void DrawItems(const std::vector<DrawItem>& items, const std::vector<DrawRun>& runs);
  // Camera-facing strips, text and particles: triangles in world space.
  void DrawDynamic(const std::vector<DynVertex>& vertices, Material* material, bool additive, int& drawCalls);
  // World-space triangles with a GL texture name (0: white), blended over the scene.
  void DrawTriangles(const std::vector<DynVertex>& vertices, unsigned int texture, int& drawCalls);
  // A texture over the current viewport, blended with the tint, no depth.
  void DrawPicture(Texture* texture, const Color& tint);
  // The GL name of a texture's GPU copy, uploaded if it changed.
  unsigned int TextureName(Texture* texture);
  // The frame's post look, before any camera draws: on the phone tiers
  // (post.cheap) the surfaces drawn into the frame shade it themselves and
  // FinishFrame only copies; otherwise FinishFrame's pass draws it.
  void SetFrameLook(const PostParams& post);
  // Resolves the scene target and draws it, post-processed, into the final target.
  void FinishFrame(const PostParams& post);
  // Binds the final target (window framebuffer or our own) over its whole size.
  void BindFinal();
  void Blit(Texture* source, RenderTexture* dest, bool destIsFrame, const Rect& viewport, Material* material);
  // Reads pixels of a render texture, or of the final target when null.
  bool Read(RenderTexture* target, int x, int y, int w, int h, std::vector<Color32>& out);
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  GlDevice() = default;
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string description_;
  int videoMemoryMB_ = 0;
  bool offscreen_ = false;
  bool abandoned_ = false;
  long long shadowMapsKept_ = 0;
  int width_ = 0, height_ = 0;
};
