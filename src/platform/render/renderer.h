#pragma once
// The renderer: a world system that draws every enabled camera in depth
// order at the render step, then the post-processing volume, then the
// overlays (the interface pass) at the end of the frame. A headless world
// without off-screen rendering gets the null device: no GL, but cameras,
// culling, sorting, render textures (on the CPU) and all component state
// behave the same. Off-screen and in a window it drives a GLES3 device.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/world.h"
#include "platform/math/color.h"
#include "platform/math/matrix4x4.h"
#include "platform/math/rect.h"
#include "platform/render/render_settings.h"

class Camera;
class Light;
class MeshRenderer;
class LineRenderer;
class TextMesh;
class ParticleSystem;
class PostProcessVolume;
class Texture;
class RenderTexture;
class Material;
class Mesh;
class GlDevice;
struct Color32;

// Per-frame lighting handed to the device: one directional light and the
// point and spot lights of the frame, indexed by draw items.
struct FrameLight {
  Vector3 position;
  Vector3 direction;
  Color color;          // colour × intensity
  float range = 10;
  float cosOuter = -2;  // spot cone (point lights: -2)
  float cosInner = -2;
  Light* light = nullptr;
};

struct DrawItem {
  uint64_t key = 0;
  Mesh* mesh = nullptr;
  Material* material = nullptr;
  const Matrix4x4* model = nullptr;
  float distance = 0;
  uint8_t lightCount = 0;
  uint8_t lights[4] = {0, 0, 0, 0};
};

class Renderer : public WorldSystem {
 public:
  static constexpr int kMaxObjectLights = 4;

  explicit Renderer(World& world);
  ~Renderer() override;

  void Advance(float dt) override;
  void Render() override;
  void EndFrame() override;
  bool Screenshot(const std::string& file) override;
  nlohmann::json Dump() const override;

  // Drawn after the 3D frame and post-processing, before present and before a
  // screenshot's read-back (the immediate-mode interface draws here).
  void AddOverlay(std::function<void()> draw);
  Screen& screen();
  bool hasGpu() const { return device_ != nullptr; }
  // The window layer's context is current: draw into its default framebuffer.
  bool UseWindowContext(std::string& error);
  // The last finished frame, RGBA bottom row first (false without a GPU).
  bool ReadFrame(std::vector<Color32>& out, int& width, int& height);

  struct Stats {
    int drawCalls = 0;      // GPU draw calls (or what the null device would issue)
    int visible = 0;        // mesh renderers that passed culling
    int culled = 0;
    int materialChanges = 0;
    int cameras = 0;
  };
  const Stats& stats() const { return stats_; }

  // Render targets.
  RenderTexture* GetTemporary(int width, int height, int depth);
  void ReleasedTemporary(RenderTexture* texture);
  RenderTexture* activeTexture() const { return active_; }
  void SetActiveTexture(RenderTexture* texture) { active_ = texture; }
  void Blit(Texture* source, RenderTexture* dest, Material* material);
  bool ReadTarget(RenderTexture* target, int x, int y, int w, int h, std::vector<Color32>& out, int& outW, int& outH);

  // Component lists (the components add and remove themselves).
  void Add(Camera* c);
  void Remove(Camera* c);
  void Add(Light* l);
  void Remove(Light* l);
  void Add(MeshRenderer* r);
  void Remove(MeshRenderer* r);
  void Add(LineRenderer* r);
  void Remove(LineRenderer* r);
  void Add(TextMesh* t);
  void Remove(TextMesh* t);
  void Add(ParticleSystem* p);
  void Remove(ParticleSystem* p);
  void Add(PostProcessVolume* v);
  void Remove(PostProcessVolume* v);
  const std::vector<Camera*>& cameras() const { return cameras_; }

  // The culling and sorting of one camera's view, without drawing (run by
  // Render for every camera; public so the CPU cost can be measured alone).
  void PrepareView(Camera& camera, const Matrix4x4& viewProj, const Vector3& eye);
  const std::vector<DrawItem>& drawList() const { return items_; }

 private:
  void EnsureDevice();
  void GatherLights();
  void DrawCamera(Camera& camera);
  void DrawDynamic(Camera& camera, const Matrix4x4& viewProj, const Vector3& eye);
  void RunImageEffects(Camera& camera, RenderTexture* picture);
  void PostProcess();
  Material* DefaultMaterial();
  Ref<Material> defaultMaterial_;

  std::unique_ptr<GlDevice> device_;
  bool deviceTried_ = false;
  bool windowMode_ = false;
  std::vector<std::function<void()>> overlays_;
  Stats stats_;

  std::vector<Camera*> cameras_;
  std::vector<Light*> lights_;
  std::vector<MeshRenderer*> meshRenderers_;
  std::vector<LineRenderer*> lines_;
  std::vector<TextMesh*> texts_;
  std::vector<ParticleSystem*> particles_;
  std::vector<PostProcessVolume*> volumes_;

  // Reused every frame, so drawing allocates nothing once warm.
  std::vector<Camera*> order_;
  std::vector<FrameLight> frameLights_;
  FrameLight sun_;
  bool hasSun_ = false;
  std::vector<DrawItem> items_;
  std::vector<Vector3> scratchPoints_;
  std::vector<float> scratchVerts_;

  std::vector<std::unique_ptr<RenderTexture>> pool_;
  RenderTexture* active_ = nullptr;
  // Where Blit(…, nullptr) goes during a camera's image effects.
  bool inEffects_ = false;
  RenderTexture* effectDest_ = nullptr;
  Rect effectViewport_;
  bool frameDrawn_ = false;
  unsigned qualityStamp_ = 0;
};
