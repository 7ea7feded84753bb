#pragma once
// The renderer: a world system that draws every enabled camera in depth
// order at the render step (each after its view's shadow map, when a light
// casts one), then the post-processing volume, then the overlays (the
// interface pass) at the end of the frame. A headless world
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
#include "platform/render/render_grid.h"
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
struct PostParams;

// A vertex of triangles built on the CPU each frame (cables, 3D text,
// particles, the world-space interface): world position, uv, colour.
struct DynVertex {
  float x, y, z;
  float u, v;
  uint8_t r, g, b, a;
};

// Per-frame lighting handed to the device: one directional light and the
// point and spot lights of the frame, indexed by draw items.
struct FrameLight {
  Vector3 position;
  Vector3 direction;
  Color color;  // colour × intensity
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
  bool receiveShadows = true;
};

// Consecutive items of a sorted list drawn by one instanced call: they share
// mesh and material (and, in the shadow pass, culling).
struct DrawRun {
  uint32_t first = 0;
  uint32_t count = 0;
};

// The frame's one shadow map as the device draws and samples it.
struct ShadowView {
  Matrix4x4 viewProj;      // world to the light's clip space
  int size = 0;            // map width and height in texels
  int lightIndex = -1;     // the shadowed point of frameLights, or -1 for the sun
  Vector3 lightPosition;   // spot lights: where the map is seen from
  float normalOffset = 0;  // receiver offset along its normal: world units (sun) or per unit of distance (spot)
  float depthBias = 0;     // in the map's depth units
  bool soft = false;       // four filtered taps instead of one
};

// A mesh drawn into the shadow map.
struct ShadowItem {
  Mesh* mesh = nullptr;
  const Matrix4x4* model = nullptr;
  bool twoSided = false;
};
class Renderer : public WorldSystem {
 public:
  static constexpr int kMaxObjectLights = 4;
  // Point and spot lights a frame can hold (items name them by a byte).
  static constexpr int kMaxFrameLights = 255;

  explicit Renderer(World& world);
  ~Renderer() override;

  void Advance(float dt) override;
  void Render() override;
  void EndFrame() override;
  bool Screenshot(const std::string& file) override;
  nlohmann::json Dump() const override;
  void LowMemory() override;
  void GraphicsContextLost() override;
  void GraphicsContextRestored() override;

  // Drawn after the 3D frame and post-processing, before present and before a
  // screenshot's read-back (the immediate-mode interface draws here).
  void AddOverlay(std::function<void()> draw);
  // Drawing of other facilities inside each camera's view (the world-space
  // interface, a video on a camera's planes): called with the camera's
  // target and view bound, once right after its clear and once after its
  // scene. Only a world with a GPU calls them.
  enum class CameraStage { AfterClear, AfterScene };
  void AddCameraPass(std::function<void(Camera&, CameraStage)> draw);
  // Inside a camera pass: world-space triangles (three vertices each) with a
  // GL texture name (0: white), alpha-blended and depth-tested against the
  // scene without writing depth.
  void DrawWorldTriangles(const std::vector<DynVertex>& vertices, unsigned int texture);
  // Inside a camera pass: a picture stretched over the camera's viewport,
  // alpha-blended with the tint, ignoring depth.
  void DrawViewportPicture(Texture* texture, const Color& tint);
  // The GL name of a texture's GPU copy, uploaded first if it changed (0
  // without a GPU). Pictures of the interface are drawn by this name.
  unsigned int TextureName(Texture* texture);
  Screen& screen();
  bool hasGpu() const { return device_ != nullptr; }
  // The window layer's context is current: draw into its default framebuffer.
  bool UseWindowContext(std::string& error);
  // Bytes of GPU memory in pictures, render textures and the shadow map (0 without a GPU).
  long long TextureMemoryBytes() const;
  // The last finished frame, RGBA bottom row first (false without a GPU).
  bool ReadFrame(std::vector<Color32>& out, int& width, int& height);

  struct Stats {
    int drawCalls = 0;  // GPU draw calls (or what the null device would issue)
    int visible = 0;    // mesh renderers that passed culling
    int culled = 0;     // tested one by one and outside the view (whole cells skipped are not counted)
    int materialChanges = 0;
    int meshChanges = 0;
    long long triangles = 0;  // of the mesh items, shadow maps included
    int cameras = 0;
    int shadowCasters = 0;   // meshes drawn into shadow maps
    int shadowMapsKept = 0;  // maps not drawn again: nothing in them had moved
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
  // A static renderer's transform moved (it is re-binned before the next view).
  void Moved(MeshRenderer* r);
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
  const std::vector<DrawRun>& drawRuns() const { return runs_; }
  // The last view's point and spot lights (what draw items' lights index).
  const std::vector<FrameLight>& frameLights() const { return frameLights_; }
  const RenderGrid& grid() const { return grid_; }

 private:
  void EnsureDevice();
  // Calls visit(renderer, bounds) for each mesh renderer a view may see:
  // every moving one, and the static ones in cells that pass cellTest.
  template <class CellTest, class Visit>
  void ForCandidates(CellTest&& cellTest, Visit&& visit);
  // Splits a sorted list into runs and counts their work in the stats.
  void MakeRuns();
  void MakeShadowRuns();
  void GatherLights();
  // Fits the shadow light's map to a camera's view and lists its casters
  // (false when this camera sees no shadow).
  bool PrepareShadow(Camera& camera, ShadowView& out);
  void RunCameraPasses(Camera& camera, CameraStage stage);
  void DrawCamera(Camera& camera);
  void DrawDynamic(Camera& camera, const Matrix4x4& viewProj, const Vector3& eye);
  void RunImageEffects(Camera& camera, RenderTexture* picture);
  // What the frame's post-processing volumes add up to.
  PostParams GatherPost();
  Material* DefaultMaterial();
  Ref<Material> defaultMaterial_;

  std::unique_ptr<GlDevice> device_;
  bool deviceTried_ = false;
  bool windowMode_ = false;
  std::vector<std::function<void()>> overlays_;
  std::vector<std::function<void(Camera&, CameraStage)>> cameraPasses_;
  bool inCameraPass_ = false;
  Stats stats_;

  std::vector<Camera*> cameras_;
  std::vector<Light*> lights_;
  std::vector<MeshRenderer*> meshRenderers_;  // the moving ones
  RenderGrid grid_;                           // the static ones
  std::vector<LineRenderer*> lines_;
  std::vector<TextMesh*> texts_;
  std::vector<ParticleSystem*> particles_;
  std::vector<PostProcessVolume*> volumes_;

  // Reused every frame, so drawing allocates nothing once warm.
  std::vector<Camera*> order_;
  std::vector<FrameLight> frameLights_;
  FrameLight sun_;
  bool hasSun_ = false;
  // The frame's shadow-casting light: the sun, or a spot light (its index in frameLights_).
  Light* shadowLight_ = nullptr;
  int shadowLightIndex_ = -1;
  std::vector<ShadowItem> shadowItems_;
  std::vector<DrawRun> shadowRuns_;
  bool shadowFailed_ = false;
  std::vector<DrawItem> items_;
  std::vector<DrawRun> runs_;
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
