/*
 * Draws a world's frame. Render gathers the lights and post settings once, then takes the enabled
 * cameras in depth order: each one collects its visible meshes, prepares a shadow map, draws the
 * scene and runs its image effects. Add and Remove keep the lists this works from, with static
 * meshes binned in a grid that PrepareView updates, so it has to run before PrepareShadow. The
 * item and run lists are refilled for each camera and hold pointers into renderers and meshes.
 * Without a GL device the same lists and counts are made, nothing is drawn, and Blit and
 * ReadTarget work on CPU pixels.
 */
#include "platform/render/renderer.h"

#include <stb_image_write.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "platform/core/game_object.h"
#include "platform/core/output_file.h"
#include "platform/render/camera.h"
#include "platform/render/effects.h"
#include "platform/render/gl_device.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/texture.h"

namespace {

// For the short lists whose order matters: cameras of equal depth draw in list order, and the last
// volume with bloom sets the threshold. The search is linear, and a second Add of the same item
// does nothing.
template <class T>
void AddOnce(std::vector<T*>& list, T* item) {
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}
template <class T>
void RemoveKeepOrder(std::vector<T*>& list, T* item) {
  list.erase(std::remove(list.begin(), list.end(), item), list.end());
}
// Swap-remove for the long lists, with each item remembering its slot.
template <class T>
void AddSlot(std::vector<T*>& list, T* item) {
  // A slot of 0 or more means the item is already listed, so adding it twice is harmless.
  if (item->slot >= 0) return;
  item->slot = static_cast<int>(list.size());
  list.push_back(item);
}
template <class T>
void RemoveSlot(std::vector<T*>& list, T* item) {
  int s = item->slot;
  // The slot is checked against the list itself, so an item that was not added, or was already
  // removed, leaves the list untouched.
  if (s < 0 || s >= static_cast<int>(list.size()) || list[s] != item) return;
  // The last item fills the hole: removing A from A, B, C leaves C, B with C's slot now 0. The
  // removed item's slot is cleared last because it may itself be the last item, whose slot has
  // just been rewritten.
  list[s] = list.back();
  list[s]->slot = s;
  list.pop_back();
  item->slot = -1;
}

// The half space a*x + b*y + c*z + d >= 0, with the inside on the positive side. The normal need
// not have unit length.
struct Plane {
  float a, b, c, d;
};

// A point is inside the clip volume when -w <= x <= w, and likewise for y and z. The left side of
// that is w + x >= 0, which is row 3 plus row 0 applied to the point; the other five planes follow
// in the same way.
void FrustumPlanes(const Matrix4x4& m, Plane out[6]) {
  Vector4 r0 = m.GetRow(0), r1 = m.GetRow(1), r2 = m.GetRow(2), r3 = m.GetRow(3);
  Vector4 p[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
  for (int i = 0; i < 6; ++i) out[i] = {p[i].x, p[i].y, p[i].z, p[i].w};
}

// Rejects a box only when it lies wholly behind one plane, so a large box near a corner of the
// view may pass while unseen, which costs a draw but loses nothing.
bool BoxInFrustum(const Plane planes[6], const Bounds& b) {
  for (int i = 0; i < 6; ++i) {
    const Plane& p = planes[i];
    float dist = p.a * b.center.x + p.b * b.center.y + p.c * b.center.z + p.d;
    // The box's half size measured along the normal. For a plane facing +x through the origin and
    // an extent of 2, a centre at x = -3 gives -3 + 2 = -1 and is rejected, while x = -1 gives 1
    // and is kept. Both terms scale with the normal, so it needs no normalising.
    float radius = std::fabs(p.a) * b.extents.x + std::fabs(p.b) * b.extents.y + std::fabs(p.c) * b.extents.z;
    if (dist + radius < 0) return false;
  }
  return true;
}

// Turns a float into an unsigned number that sorts the same way. Positive values get the top bit
// set (1.0 is 0x3f800000 and becomes 0xbf800000); negative ones are inverted (-1.0 becomes
// 0x407fffff), since their raw bits grow as the value falls.
uint32_t FloatKey(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return (u & 0x80000000u) ? ~u : (u | 0x80000000u);
}

DynVertex MakeVertex(const Vector3& p, float u, float v, const Color& c) {
  Color32 k(c);
  return DynVertex{p.x, p.y, p.z, u, v, k.r, k.g, k.b, k.a};
}

}  // namespace

Renderer::Renderer(World& world) : WorldSystem(world) {}

Renderer::~Renderer() {
  // Pool textures hold GPU copies; drop them while the device still lives.
  pool_.clear();
  device_.reset();
}

Screen& Renderer::screen() { return Screen::Of(world_); }

void Renderer::EnsureDevice() {
  if (deviceTried_) return;
  // Set before the attempt, so a failed creation is logged once and not tried again each frame;
  // GraphicsContextRestored clears it for an off-screen run.
  deviceTried_ = true;
  if (!world_.options().renderOffscreen) return;
  std::string error;
  device_ = GlDevice::Create(true, error);
  if (!device_) {
    world_.log().Error("renderer: no off-screen GL device (" + error + "); drawing nothing");
    return;
  }
  SystemInfo& info = SystemInfo::Of(world_);
  info.graphicsDeviceName = device_->description();
  info.graphicsMemorySize = device_->videoMemoryMB();
  world_.log().Info("renderer: " + device_->description());
}

bool Renderer::UseWindowContext(std::string& error) {
  // Marks the device as tried, so that EnsureDevice does not replace the window's device with an
  // off-screen one, nor make one if this fails.
  deviceTried_ = true;
  windowMode_ = true;
  device_ = GlDevice::Create(false, error);
  if (!device_) return false;
  SystemInfo& info = SystemInfo::Of(world_);
  info.graphicsDeviceName = device_->description();
  info.graphicsMemorySize = device_->videoMemoryMB();
  world_.log().Info("renderer: " + device_->description());
  return true;
}

long long Renderer::TextureMemoryBytes() const { return device_ ? device_->TextureBytes() : 0; }

void Renderer::LowMemory() {
  if (!device_) return;
  // GL calls act on whichever context is current, so this one must be made current before its
  // objects are released.
  device_->MakeCurrent();
  GlDevice::Freed freed = device_->ReleaseCopies();
  world_.log().Info("renderer: low memory: freed the GPU copies of " + std::to_string(freed.meshes) + " meshes and " +
                    std::to_string(freed.textures) + " textures (remade when next drawn)");
}

void Renderer::GraphicsContextLost() {
  if (!device_) return;
  // The device is told that the context is gone before its destructor runs, because its GL objects
  // went with that context.
  device_->Abandon();
  device_.reset();
  // ReadFrame and Screenshot then fail until a new frame has been drawn.
  frameDrawn_ = false;
  world_.log().Info("renderer: the GPU context was lost");
}

void Renderer::GraphicsContextRestored() {
  if (device_) return;
  // The new context may be able to draw into a depth texture where the old one failed, so shadows
  // get another try.
  shadowFailed_ = false;
  if (!windowMode_) {
    deviceTried_ = false;  // an off-screen device is made again at the next use
    return;
  }
  std::string error;
  if (!UseWindowContext(error)) world_.log().Error("renderer: no device for the new GPU context: " + error);
}

Material* Renderer::DefaultMaterial() {
  // Made on first need and kept for later. PrepareView uses it for a renderer with no materials
  // and for null entries in its list.
  if (!defaultMaterial_) {
    auto m = std::make_unique<Material>();
    m->name = "Default-Material";
    m->SetOwnerWorld(&world_);
    defaultMaterial_ = world_.assets().Add(std::move(m));
  }
  return defaultMaterial_.Get();
}

// --- lists -----------------------------------------------------------------------

void Renderer::Add(Camera* c) { AddOnce(cameras_, c); }
void Renderer::Remove(Camera* c) { RemoveKeepOrder(cameras_, c); }
void Renderer::Add(Light* l) { AddSlot(lights_, l); }
void Renderer::Remove(Light* l) { RemoveSlot(lights_, l); }
void Renderer::Add(MeshRenderer* r) {
  // Static objects are binned where they stand; the rest are walked every view.
  if (r->gridCell >= 0 || r->slot >= 0) return;
  // Insert refuses a box that is not finite or a transform that already has a watcher; such a
  // static object falls through to the walked list and is still drawn.
  if (r->gameObject()->isStatic && grid_.Insert(r)) return;
  AddSlot(meshRenderers_, r);
}
void Renderer::Remove(MeshRenderer* r) {
  // A renderer is in the grid or in the walked list, not both, and gridCell tells which.
  if (r->gridCell >= 0)
    grid_.Remove(r);
  else
    RemoveSlot(meshRenderers_, r);
}
void Renderer::Moved(MeshRenderer* r) { grid_.Moved(r); }

// Visits the walked renderers first and then the members of the grid cells that pass cellTest. The
// test covers whole cells only, and walked renderers come untested, so visit must check each box
// itself.
template <class CellTest, class Visit>
void Renderer::ForCandidates(CellTest&& cellTest, Visit&& visit) {
  for (MeshRenderer* r : meshRenderers_) visit(r, r->cachedBounds());
  grid_.Query(cellTest, visit);
}
void Renderer::Add(LineRenderer* r) { AddSlot(lines_, r); }
void Renderer::Remove(LineRenderer* r) { RemoveSlot(lines_, r); }
void Renderer::Add(TextMesh* t) { AddSlot(texts_, t); }
void Renderer::Remove(TextMesh* t) { RemoveSlot(texts_, t); }
void Renderer::Add(ParticleSystem* p) { AddSlot(particles_, p); }
void Renderer::Remove(ParticleSystem* p) { RemoveSlot(particles_, p); }
void Renderer::Add(PostProcessVolume* v) { AddOnce(volumes_, v); }
void Renderer::Remove(PostProcessVolume* v) { RemoveKeepOrder(volumes_, v); }

void Renderer::AddOverlay(std::function<void()> draw) { overlays_.push_back(std::move(draw)); }
void Renderer::AddCameraPass(std::function<void(Camera&, CameraStage)> draw) {
  cameraPasses_.push_back(std::move(draw));
}

void Renderer::RunCameraPasses(Camera& camera, CameraStage stage) {
  if (cameraPasses_.empty()) return;
  // DrawWorldTriangles and DrawViewportPicture do nothing unless this is set, which keeps them to
  // the time when a camera's target and view are bound.
  inCameraPass_ = true;
  for (auto& pass : cameraPasses_) pass(camera, stage);
  inCameraPass_ = false;
}

void Renderer::DrawWorldTriangles(const std::vector<DynVertex>& vertices, unsigned int texture) {
  if (!device_ || !inCameraPass_ || vertices.size() < 3) return;
  int calls = 0;
  device_->DrawTriangles(vertices, texture, calls);
  stats_.drawCalls += calls;
}

void Renderer::DrawViewportPicture(Texture* texture, const Color& tint) {
  if (!device_ || !inCameraPass_ || !texture || tint.a <= 0) return;
  device_->DrawPicture(texture, tint);
  ++stats_.drawCalls;
}

unsigned int Renderer::TextureName(Texture* texture) {
  // May be called before the first frame, so the device is made here if needed. The result is 0,
  // GL's name for no texture, when there is no device or no texture.
  EnsureDevice();
  if (!device_ || !texture) return 0;
  device_->MakeCurrent();
  return device_->TextureName(texture);
}

// --- frame -------------------------------------------------------------------------

void Renderer::Advance(float dt) {
  for (ParticleSystem* p : particles_) p->Simulate(dt);
}

void Renderer::GatherLights() {
  frameLights_.clear();
  hasSun_ = false;
  shadowLight_ = nullptr;
  shadowLightIndex_ = -1;
  float sunStrength = -1;
  float spotStrength = -1;
  // Once the GPU has refused to draw a shadow map, shadowFailed_ keeps shadows off until the
  // context is replaced.
  bool shadows = QualitySettings::Of(world_).shadows() && !shadowFailed_;
  for (Light* l : lights_) {
    if (l->intensity <= 0) continue;
    Transform* t = l->transform();
    FrameLight f;
    f.light = l;
    f.color = l->color * l->intensity;
    f.direction = t->forward();
    bool casts = shadows && l->shadows != LightShadows::None;
    if (casts && l->type == LightType::Point)
      world_.log().Once("point-shadows:" + std::to_string(l->GetInstanceID()), LogLevel::Warning,
                        "Light on '" + l->Path() + "': point lights cast no shadows here; use a spot light");
    if (l->type == LightType::Directional) {
      // Brightness is intensity times the colour's sum: a white light at 1 scores 3, a light of
      // (0.5, 0.5, 0.2) at 2 scores 2.4, so the white one is the sun. The start at -1 lets even a
      // black light qualify, and the first of equals stays.
      float strength = l->intensity * (l->color.r + l->color.g + l->color.b);
      if (strength > sunStrength) {
        sunStrength = strength;
        sun_ = f;
        hasSun_ = true;
      }
      // Directional lights take no place in frameLights_; the strongest is kept in sun_ and the
      // others are not shaded.
      continue;
    }
    f.position = t->position();
    // The floor keeps the division by the range in PrepareView finite.
    f.range = std::max(0.01f, l->range);
    if (l->type == LightType::Spot) {
      float half = std::clamp(l->spotAngle, 1.0f, 179.0f) * 0.5f * 3.14159265f / 180.0f;
      // The cone fades between the two angles. A spot angle of 60 has a half angle of 30 degrees:
      // cosOuter is 0.866, and cosInner, at 24 degrees, is 0.914.
      f.cosOuter = std::cos(half);
      f.cosInner = std::cos(half * 0.8f);
    }
    // Past the limit, lights are dropped in list order, whatever their strength. This stands
    // before the choice of a shadow light so that the chosen index refers to a light that is
    // really stored.
    if (frameLights_.size() >= static_cast<size_t>(kMaxFrameLights)) continue;
    // Without a shadowed sun, the brightest spot light that asks casts (a flashlight, as a rule).
    if (casts && l->type == LightType::Spot && l->intensity > spotStrength) {
      spotStrength = l->intensity;
      // The size before the push is the index this light is about to get.
      shadowLightIndex_ = static_cast<int>(frameLights_.size());
    }
    frameLights_.push_back(f);
  }
  // One shadow map a frame: the sun's when it asks for one (only the
  // strongest directional light is shaded at all), else the spot light's.
  if (hasSun_ && shadows && sun_.light->shadows != LightShadows::None) {
    shadowLight_ = sun_.light;
    // An index of -1 tells PrepareShadow that the light is the sun, and it overrides a spot light
    // chosen in the loop.
    shadowLightIndex_ = -1;
  } else if (shadowLightIndex_ >= 0) {
    shadowLight_ = frameLights_[shadowLightIndex_].light;
  }
  // The map's memory is given back when the quality setting turns shadows off, not merely when no
  // light in the scene asks for them.
  if (device_ && !QualitySettings::Of(world_).shadows()) device_->ReleaseShadowMap();
}

namespace {

bool CastsShadow(MeshRenderer* r) {
  if (r->shadowCastingMode == ShadowCastingMode::Off) return false;
  // A renderer whose every material is see-through casts nothing.
  if (r->materials.empty()) return true;
  // A null entry counts as opaque, in line with the empty list above.
  for (const auto& m : r->materials)
    if (!m.Get() || !m->isTransparent()) return true;
  return false;
}

}  // namespace

// Fills out with the light's matrix and biases and shadowItems_ with the casters for this camera.
// Returns false when there is no shadow light or nothing casts, and the camera is then drawn
// without a shadow map. The grid must be up to date, which PrepareView sees to.
bool Renderer::PrepareShadow(Camera& camera, ShadowView& out) {
  shadowItems_.clear();
  Light* light = shadowLight_;
  if (!light) return false;
  QualitySettings& q = QualitySettings::Of(world_);
  Transform* lt = light->transform();
  out = ShadowView();
  out.size = q.shadowResolution();
  out.soft = light->shadows == LightShadows::Soft && q.softShadows();
  out.lightIndex = shadowLightIndex_;
  // The camera's mask applies to casters too: an object on a layer this camera does not draw
  // throws no shadow in its view.
  int mask = camera.cullingMask.value;
  Plane planes[6];
  if (shadowLightIndex_ < 0) {
    // The sun: an orthographic map around the sphere that holds the part of
    // the view within the shadow distance. The sphere keeps its size as the
    // camera turns, and its centre moves in whole texels, so shadow edges
    // stay still on screen.
    float nearD = std::max(0.01f, camera.nearClipPlane);
    // With a near plane of 0.3, a far plane of 1000 and a shadow distance of 40, the part covered
    // runs from 0.3 to 40. The 0.1 keeps the depth from collapsing when the shadow distance lies
    // in front of the near plane.
    float farD = std::max(nearD + 0.1f, std::min(camera.farClipPlane, q.shadowDistance()));
    Vector3 corners[8];
    Vector3 centre;
    // The bits of i pick the corner: bit 0 is right, bit 1 is top and bit 2 is far. So 5 is the
    // bottom right corner on the far side.
    for (int i = 0; i < 8; ++i) {
      corners[i] = camera.ViewportToWorldPoint(
          Vector3(static_cast<float>(i & 1), static_cast<float>((i >> 1) & 1), (i & 4) ? farD : nearD));
      centre += corners[i];
    }
    centre = centre * 0.125f;
    float radius = 0;
    for (const Vector3& c : corners) radius = std::max(radius, (c - centre).Magnitude());
    radius = std::max(radius, 0.5f);
    // The view is placed at the world's origin with the light's rotation alone, so the sun's
    // position has no effect and the texel grid below stays put when the camera moves.
    Matrix4x4 view = Matrix4x4::LookAtView(Vector3(), lt->rotation());
    Vector3 c = view.MultiplyPoint3x4(centre);
    // World size of one texel: a radius of 40 on a 1024 map gives 80 / 1024 = 0.078. A centre at x
    // = 1 is then floored to 12 texels, 0.9375.
    float texel = 2 * radius / out.size;
    c.x = std::floor(c.x / texel) * texel;
    c.y = std::floor(c.y / texel) * texel;
    // Eye space looks along -z: distances from the light's plane are -z.
    float receiverNear = -c.z - radius, farPlane = -c.z + radius;
    // Casters between the light and the view cast into it too, as far back
    // as the map's depth precision allows.
    constexpr float kCasterReach = 200;
    // Starts at the sphere and is pulled towards the light only as far as the casters found below
    // require, which keeps the depth range short and its precision high.
    float nearPlane = receiverNear;
    // In the light's view: beside the map's square, beyond its far plane or
    // further towards the light than casters reach.
    auto outside = [&](const Bounds& b, float& front) {
      // The box is taken into the light's view, where front and back become its nearest and
      // farthest distances along the light.
      Bounds lb = TransformBounds(view, b);
      front = -lb.center.z - lb.extents.z;
      float back = -lb.center.z + lb.extents.z;
      return std::fabs(lb.center.x - c.x) > radius + lb.extents.x ||
             std::fabs(lb.center.y - c.y) > radius + lb.extents.y || front > farPlane ||
             back < receiverNear - kCasterReach;
    };
    ForCandidates(
        [&](const Bounds& cell) {
          float front;
          return !outside(cell, front);
        },
        [&](MeshRenderer* r, const Bounds& b) {
          if (!(mask & (1 << (r->gameObject()->layer & 31))) || !CastsShadow(r)) return;
          Mesh* mesh = r->cachedMesh();  // refreshed with the bounds
          float front;
          if (!mesh || mesh->triangles.empty() || outside(b, front)) return;
          // With receiverNear at 50, a caster whose front is at 30 pulls the plane to 30; one
          // whose front is at -180 pulls it no further than -150.
          nearPlane = std::min(nearPlane, std::max(front, receiverNear - kCasterReach));
          shadowItems_.push_back({mesh, &r->worldMatrix(), r->shadowCastingMode == ShadowCastingMode::TwoSided});
        });
    // A small margin, so that the foremost caster does not lie exactly on the clip plane.
    nearPlane -= 0.1f;
    out.viewProj = Matrix4x4::Ortho(c.x - radius, c.x + radius, c.y - radius, c.y + radius, nearPlane, farPlane) * view;
    // The offset is one and a half texels in world units, and the depth bias is half a texel as a
    // fraction of the map's depth range, so both follow the map's resolution and the shadow
    // distance.
    out.normalOffset = texel * 1.5f;
    out.depthBias = 0.5f * texel / (farPlane - nearPlane);
  } else {
    // A spot light: a perspective map along its cone.
    const FrameLight& f = frameLights_[shadowLightIndex_];
    // Held to 170 degrees, below the 179 allowed for shading, as the projection's tangent grows
    // without limit towards 180.
    float fov = std::clamp(light->spotAngle, 1.0f, 170.0f);
    // A range of 10 gives planes at 0.1 and 10. For very short ranges the near plane stays at
    // 0.02, and the far plane is at least twice the near one so that the projection stays valid.
    float nearPlane = std::clamp(f.range * 0.01f, 0.02f, 0.5f), farPlane = std::max(f.range, nearPlane * 2);
    out.lightPosition = f.position;
    out.viewProj =
        Matrix4x4::Perspective(fov, 1, nearPlane, farPlane) * Matrix4x4::LookAtView(f.position, lt->rotation());
    // One and a half texels as measured at a distance of 1 from the light: for 90 degrees and a
    // 1024 map, 3 / 1024 = 0.0029.
    out.normalOffset = 1.5f * 2 * std::tan(fov * 0.5f * 3.14159265f / 180.0f) / out.size;
    out.depthBias = 0.0002f;
    FrustumPlanes(out.viewProj, planes);
    ForCandidates(
        [&](const Bounds& cell) { return BoxInFrustum(planes, cell); },
        [&](MeshRenderer* r, const Bounds& b) {
          if (!(mask & (1 << (r->gameObject()->layer & 31))) || !CastsShadow(r)) return;
          Mesh* mesh = r->cachedMesh();
          if (!mesh || mesh->triangles.empty() || !BoxInFrustum(planes, b)) return;
          shadowItems_.push_back({mesh, &r->worldMatrix(), r->shadowCastingMode == ShadowCastingMode::TwoSided});
        });
  }
  // Fewer buffer and cull-state changes in the map's pass.
  std::sort(shadowItems_.begin(), shadowItems_.end(), [](const ShadowItem& a, const ShadowItem& b) {
    // Two-sided items go last, and equal meshes end up side by side, which MakeShadowRuns relies
    // on to join them.
    return a.twoSided != b.twoSided ? a.twoSided < b.twoSided : a.mesh->sortId() < b.mesh->sortId();
  });
  stats_.shadowCasters += static_cast<int>(shadowItems_.size());
  MakeShadowRuns();
  return !shadowItems_.empty();
}

// Fills items_ with one entry for each material of each visible mesh, sorted for drawing, and
// builds the runs from them. The entries point at matrices cached in the renderers, so no renderer
// may be destroyed between this call and DrawItems, camera passes included.
void Renderer::PrepareView(Camera& camera, const Matrix4x4& viewProj, const Vector3& eye) {
  items_.clear();
  Plane planes[6];
  FrustumPlanes(viewProj, planes);
  int mask = camera.cullingMask.value;
  Material* fallback = nullptr;
  // Lights an object is lit by, nearest first (a phone tier keeps fewer).
  const int maxLights = std::clamp(QualitySettings::Of(world_).pixelLightCount(), 0, kMaxObjectLights);
  // Static objects that moved are binned again before the grid is asked anything; PrepareShadow
  // uses the result without updating it.
  grid_.Update();
  ForCandidates([&](const Bounds& cell) { return BoxInFrustum(planes, cell); },
                [&](MeshRenderer* r, const Bounds& b) {
                  if (!r->isVisibleKind() || !(mask & (1 << (r->gameObject()->layer & 31)))) return;
                  Mesh* mesh = r->cachedMesh();
                  if (!mesh || mesh->triangles.empty()) return;
                  // Members of a cell that failed its own test do not get here, so culled counts
                  // only objects tested one by one.
                  if (!BoxInFrustum(planes, b)) {
                    ++stats_.culled;
                    return;
                  }
                  ++stats_.visible;
                  DrawItem it;
                  it.mesh = mesh;
                  it.model = &r->worldMatrix();
                  it.receiveShadows = r->receiveShadows;
                  Vector3 d = b.center - eye;
                  // The square orders objects just as the distance does and saves a root.
                  it.distance = d.SqrMagnitude();
                  // The point and spot lights that reach the object, the
                  // strongest at its nearest point first: nearer wins among
                  // like lights, and a large room lit from inside by several
                  // keeps its lamp before its fill lights.
                  float best[kMaxObjectLights];
                  for (size_t li = 0; li < frameLights_.size(); ++li) {
                    const FrameLight& l = frameLights_[li];
                    float reach = l.range;
                    // Measured to the nearest point of the box, so it is 0 for a light inside it.
                    float sq = b.SqrDistance(l.position);
                    if (sq > reach * reach || maxLights == 0) continue;
                    // For a range of 10 and a distance of 5 the falloff is 0.5; squared and
                    // multiplied by a colour sum of 6 it gives a rank of -1.5, which comes before
                    // a weaker light's -0.4.
                    const float falloff = 1 - std::sqrt(sq) / reach;
                    // Ranked low to high, as the strongest comes first.
                    const float rank = -(l.color.r + l.color.g + l.color.b) * falloff * falloff;
                    int n = it.lightCount;
                    // When the list is full, a light no stronger than the weakest one kept is
                    // passed over. A limit of zero has already been ruled out above, so n - 1 is a
                    // valid index.
                    if (n == maxLights && rank >= best[n - 1]) continue;
                    // A new light takes the free place at the end or, in a full list, that of the
                    // weakest, and then moves up past the lights it outranks.
                    int pos = n < maxLights ? n : n - 1;
                    while (pos > 0 && best[pos - 1] > rank) {
                      best[pos] = best[pos - 1];
                      it.lights[pos] = it.lights[pos - 1];
                      --pos;
                    }
                    best[pos] = rank;
                    // Stored as a byte, so the frame's light limit must not exceed 256.
                    it.lights[pos] = static_cast<uint8_t>(li);
                    if (n < maxLights) ++it.lightCount;
                  }
                  // A renderer without materials still yields one item, drawn with the default
                  // material.
                  size_t count = r->materials.empty() ? 1 : r->materials.size();
                  for (size_t m = 0; m < count; ++m) {
                    Material* mat = m < r->materials.size() ? r->materials[m].Get() : nullptr;
                    if (!mat) mat = fallback ? fallback : (fallback = DefaultMaterial());
                    it.material = mat;
                    // Bit 63 sorts see-through items after the opaque ones, and the inverted depth
                    // key puts the farther first: squared distances of 9 and 4 give 0x3eefffff and
                    // 0x3f7fffff, so 9 is drawn before 4.
                    if (mat->isTransparent()) {
                      // Back to front after every opaque item.
                      it.key = (1ull << 63) | (static_cast<uint64_t>(~FloatKey(it.distance)) << 16);
                    } else {
                      // The opaque key groups by lit or unlit, then material, then mesh. Material
                      // 5 with mesh 7 gives 0x500000700. The ids are cut to 24 bits; a clash would
                      // only split runs, as MakeRuns compares the pointers.
                      it.key = (static_cast<uint64_t>(mat->isUnlit()) << 62) |
                               (static_cast<uint64_t>(mat->sortId() & 0xffffff) << 32) |
                               (static_cast<uint64_t>(mesh->sortId() & 0xffffff) << 8);
                    }
                    items_.push_back(it);
                  }
                });
  std::sort(items_.begin(), items_.end(), [](const DrawItem& a, const DrawItem& b) { return a.key < b.key; });
  MakeRuns();
}

// Both devices report the same work: what the GPU draws, the null device counts.
void Renderer::MakeRuns() {
  runs_.clear();
  // Starting from null makes the first item open a run, since items have neither a null material
  // nor a null mesh; runs_.back() is therefore not reached on an empty list.
  const Material* material = nullptr;
  const Mesh* mesh = nullptr;
  for (uint32_t i = 0; i < items_.size(); ++i) {
    const DrawItem& it = items_[i];
    bool sameMaterial = it.material == material, sameMesh = it.mesh == mesh;
    if (!sameMaterial) ++stats_.materialChanges;
    if (!sameMesh) ++stats_.meshChanges;
    // A run is a start index and a count. Items of material A with meshes X, X and Y become the
    // runs {0, 2} and {2, 1}, counted as two draw calls.
    if (sameMaterial && sameMesh)
      ++runs_.back().count;
    else
      runs_.push_back({i, 1});
    material = it.material;
    mesh = it.mesh;
    stats_.triangles += static_cast<long long>(it.mesh->triangles.size() / 3);
  }
  stats_.drawCalls += static_cast<int>(runs_.size());
}

// Joins neighbours that share a mesh and a cull state, so the list must already be sorted. The
// counts are added to those of the colour pass.
void Renderer::MakeShadowRuns() {
  shadowRuns_.clear();
  for (uint32_t i = 0; i < shadowItems_.size(); ++i) {
    const ShadowItem& it = shadowItems_[i];
    if (i > 0 && it.mesh == shadowItems_[i - 1].mesh && it.twoSided == shadowItems_[i - 1].twoSided) {
      ++shadowRuns_.back().count;
    } else {
      shadowRuns_.push_back({i, 1});
      ++stats_.meshChanges;
    }
    stats_.triangles += static_cast<long long>(it.mesh->triangles.size() / 3);
  }
  stats_.drawCalls += static_cast<int>(shadowRuns_.size());
}

void Renderer::Render() {
  EnsureDevice();
  QualitySettings& quality = QualitySettings::Of(world_);
  Screen& scr = screen();
  int drawCallsBefore = 0;
  // Reset once a frame; the cameras then add to it, so an object seen by two cameras counts twice
  // in visible.
  stats_ = Stats();
  if (device_) {
    device_->MakeCurrent();
    device_->BeginFrame(scr.width(), scr.height(), quality.antiAliasing(), quality.masterTextureLimit());
    device_->BindTarget(nullptr);
    device_->Viewport(Rect(0, 0, static_cast<float>(device_->width()), static_cast<float>(device_->height())));
    // The whole frame is cleared to black first, so parts that no camera's viewport covers do not
    // show an older picture.
    device_->Clear(true, Color(0, 0, 0, 1), true);
  }
  // Has to precede the cameras: each of them reads the sun, the frame's lights and the chosen
  // shadow light.
  GatherLights();
  // The phone tiers shade the post look as the cameras draw, so it is known first.
  const PostParams post = GatherPost();
  if (device_) device_->SetFrameLook(post);
  order_.clear();
  for (Camera* c : cameras_)
    if (c->isActiveAndEnabled()) order_.push_back(c);
  // A lower depth is drawn first and a higher one over it. The stable sort leaves cameras of equal
  // depth in the order they were added.
  std::stable_sort(order_.begin(), order_.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
  for (Camera* c : order_) {
    ++stats_.cameras;
    DrawCamera(*c);
  }
  (void)drawCallsBefore;
  // The interface writes the notice over the empty frame; the log says it once.
  if (order_.empty() && device_) world_.log().Once("renderer-no-camera", LogLevel::Info, "No cameras rendering");
  if (device_) device_->FinishFrame(post);
  frameDrawn_ = true;
}

void Renderer::DrawCamera(Camera& camera) {
  Matrix4x4 viewProj = camera.projectionMatrix() * camera.worldToCameraMatrix();
  Vector3 eye = camera.transform()->position();
  // Comes before the size check and before PrepareShadow, which needs the updated grid.
  PrepareView(camera, viewProj, eye);
  Rect viewport = camera.pixelRect();
  if (viewport.width < 1 || viewport.height < 1) return;
  RenderTexture* target = camera.targetTexture.Get();
  RenderTexture* picture = nullptr;
  bool effects = !camera.imageEffects().empty();
  // A camera with image effects draws into a pooled picture of its viewport's size, which the
  // effects then carry to the real target.
  if (effects) picture = GetTemporary(static_cast<int>(viewport.width), static_cast<int>(viewport.height), 24);
  ShadowView shadow;
  bool shadowed = PrepareShadow(camera, shadow);
  if (device_) {
    // The device keeps a running total, so the difference across the call is this camera's share.
    const long long keptBefore = device_->shadowMapsKept();
    // A refusal leaves this camera without a shadow and stops GatherLights from choosing a shadow
    // light in later frames.
    if (shadowed && !device_->RenderShadowMap(shadow, shadowItems_, shadowRuns_)) {
      shadowed = false;
      shadowFailed_ = true;
      world_.log().Error("renderer: this GPU cannot draw into a depth texture; shadows are off");
    }
    stats_.shadowMapsKept += static_cast<int>(device_->shadowMapsKept() - keptBefore);
    // Bound after the shadow map has been drawn, as that pass draws into a target of its own.
    device_->BindTarget(picture ? picture : target);
    // The picture is exactly as large as the viewport, so drawing into it starts at its corner and
    // not at the viewport's place on the screen.
    Rect vp = picture ? Rect(0, 0, viewport.width, viewport.height) : viewport;
    device_->Viewport(vp);
    bool clearColor =
        camera.clearFlags == CameraClearFlags::Skybox || camera.clearFlags == CameraClearFlags::SolidColor;
    bool clearDepth = camera.clearFlags != CameraClearFlags::Nothing;
    Color bg = camera.backgroundColor;
    bg.a = 1;
    // A pooled picture may still hold what an earlier user drew, so it is cleared whatever the
    // camera's clear flags say.
    device_->Clear(clearColor || picture, bg, clearDepth || picture);
    device_->SetView(viewProj, eye, RenderSettings::Of(world_), hasSun_ ? &sun_ : nullptr, frameLights_,
                     shadowed ? &shadow : nullptr);
    // The order of drawing here is fixed: passes behind the scene, sorted meshes, then lines,
    // texts and particles, then passes over the scene.
    RunCameraPasses(camera, CameraStage::AfterClear);
    device_->DrawItems(items_, runs_);
    DrawDynamic(camera, viewProj, eye);
    RunCameraPasses(camera, CameraStage::AfterScene);
    if (picture) picture->MarkChanged();
  }
  if (effects) {
    RunImageEffects(camera, picture);
    ReleasedTemporary(picture);
  }
}

// Builds lines, texts and particles as world-space triangles on the CPU for each camera, since
// lines and particles turn to face it. It uses device_ unchecked, so call it only when there is a
// device.
void Renderer::DrawDynamic(Camera& camera, const Matrix4x4& viewProj, const Vector3& eye) {
  int calls = 0;
  // Kept between calls so that its memory is reused from object to object and frame to frame.
  static thread_local std::vector<DynVertex> verts;
  Vector3 camForward = camera.transform()->forward();
  Vector3 camUp = camera.transform()->up(), camRight = camera.transform()->right();
  int mask = camera.cullingMask.value;
  for (LineRenderer* line : lines_) {
    if (!(mask & (1 << (line->gameObject()->layer & 31))) || line->positionCount() < 2) continue;
    line->WorldPoints(scratchPoints_);
    // Repeating the first point adds the closing segment, and the width and colour ramps then run
    // across it as well.
    if (line->loop && scratchPoints_.size() > 2) scratchPoints_.push_back(scratchPoints_.front());
    verts.clear();
    size_t n = scratchPoints_.size();
    for (size_t i = 0; i + 1 < n; ++i) {
      // Progress goes by point index, not by length: with 5 points, the second segment runs from
      // 0.25 to 0.5.
      float t0 = static_cast<float>(i) / (n - 1), t1 = static_cast<float>(i + 1) / (n - 1);
      Vector3 a = scratchPoints_[i], b = scratchPoints_[i + 1];
      Vector3 along = b - a;
      // A direction across both the line and the ray from the eye, so the ribbon shows its broad
      // side to the camera.
      Vector3 side = Vector3::Cross(along, a - eye).Normalized();
      // A usable direction has length 1. When the segment points straight at the eye, the cross
      // product vanishes and the camera's right stands in.
      if (side.SqrMagnitude() < 0.5f) side = camRight;
      float w0 = (line->startWidth + (line->endWidth - line->startWidth) * t0) * 0.5f;
      float w1 = (line->startWidth + (line->endWidth - line->startWidth) * t1) * 0.5f;
      Color c0 = Color::Lerp(line->startColor, line->endColor, t0),
            c1 = Color::Lerp(line->startColor, line->endColor, t1);
      DynVertex q[4] = {MakeVertex(a - side * w0, t0, 0, c0), MakeVertex(a + side * w0, t0, 1, c0),
                        MakeVertex(b + side * w1, t1, 1, c1), MakeVertex(b - side * w1, t1, 0, c1)};
      // Corners 0, 1, 2 and 0, 2, 3 make the quad's two triangles.
      verts.insert(verts.end(), {q[0], q[1], q[2], q[0], q[2], q[3]});
    }
    device_->DrawDynamic(verts, line->sharedMaterial(), false, calls);
  }
  for (TextMesh* text : texts_) {
    if (!(mask & (1 << (text->gameObject()->layer & 31))) || text->text.empty()) continue;
    text->BuildTriangles(scratchPoints_);
    Matrix4x4 m = text->transform()->localToWorldMatrix();
    verts.clear();
    for (const Vector3& p : scratchPoints_) verts.push_back(MakeVertex(m.MultiplyPoint3x4(p), 0, 0, text->color));
    device_->DrawDynamic(verts, nullptr, false, calls);
  }
  for (ParticleSystem* ps : particles_) {
    if (!(mask & (1 << (ps->gameObject()->layer & 31))) || ps->particles().empty()) continue;
    verts.clear();
    for (const auto& p : ps->particles()) {
      // The particle's age as a share of its lifetime, from 0 to 1, drives the blend from start to
      // end colour.
      float t = p.age / p.lifetime;
      Color c = Color::Lerp(ps->startColor, ps->endColor, t);
      float h = p.size * 0.5f;
      // Half-size steps along the camera's right and up axes make a square that faces the camera.
      Vector3 r = camRight * h, u = camUp * h;
      DynVertex q[4] = {MakeVertex(p.position - r - u, 0, 0, c), MakeVertex(p.position + r - u, 1, 0, c),
                        MakeVertex(p.position + r + u, 1, 1, c), MakeVertex(p.position - r + u, 0, 1, c)};
      verts.insert(verts.end(), {q[0], q[1], q[2], q[0], q[2], q[3]});
    }
    device_->DrawDynamic(verts, ps->sharedMaterial(), true, calls);
  }
  (void)camForward;
  (void)viewProj;
  stats_.drawCalls += calls;
}

// Passes the picture along the chain of effects: with three effects it goes from picture to T1,
// from T1 to T2, and from T2 to a null destination, which Blit resolves to the camera's own target
// or the frame.
void Renderer::RunImageEffects(Camera& camera, RenderTexture* picture) {
  // Copy the list: an effect may add or remove effects while it runs.
  std::vector<Camera::EffectEntry> effects = camera.imageEffects();
  RenderTexture* source = picture;
  std::vector<RenderTexture*> temps;
  inEffects_ = true;
  // Blit reads these two when an effect gives it no destination, so they must be set before the
  // first effect runs.
  effectDest_ = camera.targetTexture.Get();
  effectViewport_ = camera.pixelRect();
  for (size_t i = 0; i < effects.size(); ++i) {
    RenderTexture* dest = nullptr;
    if (i + 1 < effects.size()) {
      dest = GetTemporary(picture->width(), picture->height(), 0);
      temps.push_back(dest);
    }
    // An effect that meets a missing reference is logged with the camera's path, and the chain
    // goes on with the next one.
    try {
      effects[i].effect(source, dest);
    } catch (const MissingReferenceError& e) {
      world_.log().Error(camera.Path() + ": image effect: " + e.what());
    }
    if (dest) source = dest;
  }
  inEffects_ = false;
  effectDest_ = nullptr;
  // Released only after the chain ends; given back earlier, a texture could be handed out again by
  // GetTemporary while a later effect still reads it.
  for (RenderTexture* t : temps) ReleasedTemporary(t);
}

// Adds up the enabled volumes, each scaled by its weight capped at 1. A vignette of 0.8 at weight
// 1 plus 0.5 at weight 0.5 makes 1.05, which is then held at 1.
PostParams Renderer::GatherPost() {
  PostParams p;
  float total = 0;
  for (PostProcessVolume* v : volumes_) {
    if (!v->isActiveAndEnabled() || v->weight <= 0) continue;
    float w = std::min(1.0f, v->weight);
    total += w;
    if (v->vignette) p.vignette += v->vignetteIntensity * w;
    if (v->grain) p.grain += v->grainIntensity * w;
    if (v->bloom) {
      p.bloom += v->bloomIntensity * w;
      // The threshold is not blended: the last volume in the list with bloom on decides it.
      p.bloomThreshold = v->bloomThreshold;
    }
  }
  p.enabled = total > 0 && (p.vignette > 0 || p.grain > 0 || p.bloom > 0);
  p.vignette = std::min(p.vignette, 1.0f);
  // Wrapped at 100 seconds while still a double, so that the float keeps fine steps however long
  // the program runs.
  p.time = static_cast<float>(std::fmod(world_.time().unscaledTime, 100.0));
  p.cheap = QualitySettings::Of(world_).cheapPostProcessing();
  return p;
}

void Renderer::EndFrame() {
  if (device_) {
    device_->MakeCurrent();
    // The overlays draw onto the finished frame, so it must be bound first. They are also called
    // without a device.
    device_->BindFinal();
  }
  for (auto& draw : overlays_) draw();
}

// --- render targets -------------------------------------------------------------------

RenderTexture* Renderer::GetTemporary(int width, int height, int depth) {
  width = std::clamp(width, 1, 8192);
  height = std::clamp(height, 1, 8192);
  // A pooled texture fits when its size matches and both have depth or both have none; the number
  // of depth bits is not compared.
  for (auto& t : pool_)
    if (!t->inUse && t->width() == width && t->height() == height && (t->depth() > 0) == (depth > 0)) {
      t->inUse = true;
      // Drops the former user's CPU copy. The GPU picture is not cleared here, so a new user must
      // draw over all of it or clear it.
      t->cpuPixels.clear();
      return t.get();
    }
  auto t = std::make_unique<RenderTexture>(width, height, depth);
  t->temporary = true;
  t->inUse = true;
  t->name = "TempBuffer " + std::to_string(pool_.size() + 1);
  t->SetOwnerWorld(&world_);
  // The pool owns the texture through a pointer of its own, so the address returned stays valid
  // when the vector grows.
  pool_.push_back(std::move(t));
  return pool_.back().get();
}

void Renderer::ReleasedTemporary(RenderTexture* texture) {
  texture->inUse = false;
  // A released texture must not remain the active target, or a later Blit without a destination
  // would write into one that someone else may hold.
  if (active_ == texture) active_ = nullptr;
}

// Copies source to dest. A null dest means the camera's target or the frame while effects run, and
// the active texture otherwise. Only the GPU path uses the material.
void Renderer::Blit(Texture* source, RenderTexture* dest, Material* material) {
  if (!source) {
    world_.log().Warning("Graphics.Blit: no source texture");
    return;
  }
  // A copy made before the first frame still goes to the GPU when there is one.
  EnsureDevice();
  RenderTexture* target = dest;
  bool toFrame = false;
  Rect viewport;
  if (!target) {
    if (inEffects_) {
      target = effectDest_;
      // During effects, a camera without a target texture draws to the frame itself, within the
      // camera's viewport.
      toFrame = !target;
      viewport = effectViewport_;
    } else {
      target = active_;
      toFrame = false;
    }
  }
  if (device_) {
    device_->MakeCurrent();
    device_->Blit(source, target, toFrame, viewport, material);
    if (target) target->MarkChanged();
    return;
  }
  // The null device copies on the CPU, scaled to fill the target.
  if (!target) return;
  auto* rtSource = dynamic_cast<RenderTexture*>(source);
  auto* texSource = dynamic_cast<Texture2D*>(source);
  // A source without CPU pixels empties the target's too, so an old picture does not pass for the
  // new one.
  if ((rtSource && rtSource->cpuPixels.empty()) || (!rtSource && !texSource)) {
    target->cpuPixels.clear();
    target->MarkChanged();
    return;
  }
  int tw = target->width(), th = target->height();
  if (texSource && texSource->width() == tw && texSource->height() == th) {
    // Same size: a straight copy (a video frame each frame must stay cheap).
    target->cpuPixels = texSource->level(0);
    target->MarkChanged();
    return;
  }
  std::vector<Color32> out(static_cast<size_t>(tw) * th);
  for (int y = 0; y < th; ++y)
    for (int x = 0; x < tw; ++x) {
      // Samples at pixel centres: in a target 4 wide, x = 0 reads u = 0.125, which in a source 8
      // wide is column 1. The min below keeps a rounded-up value inside the source.
      float u = (x + 0.5f) / tw, v = (y + 0.5f) / th;
      if (texSource) {
        out[y * tw + x] = Color32(texSource->GetPixelBilinear(u, v));
      } else {
        int sx = std::min(rtSource->width() - 1, static_cast<int>(u * rtSource->width()));
        int sy = std::min(rtSource->height() - 1, static_cast<int>(v * rtSource->height()));
        out[y * tw + x] = rtSource->cpuPixels[sy * rtSource->width() + sx];
      }
    }
  // The result is built aside and moved in at the end, so a texture can be copied onto itself.
  target->cpuPixels = std::move(out);
  target->MarkChanged();
}

bool Renderer::ReadTarget(RenderTexture* target, int x, int y, int w, int h, std::vector<Color32>& out, int& outW,
                          int& outH) {
  int tw = target ? target->width() : screen().width(), th = target ? target->height() : screen().height();
  // Clip the rectangle to the target; what lies outside is not read.
  int x0 = std::max(0, x), y0 = std::max(0, y), x1 = std::min(tw, x + w), y1 = std::min(th, y + h);
  // For x = -10 and w = 50, columns 0 to 39 are read and outW is 40. When nothing overlaps, the
  // call returns false and leaves the outputs as they were.
  if (x1 <= x0 || y1 <= y0) return false;
  outW = x1 - x0;
  outH = y1 - y0;
  EnsureDevice();
  if (device_) {
    device_->MakeCurrent();
    return device_->Read(target, x0, y0, outW, outH, out);
  }
  // Without a device, a target that has no CPU pixels, or the screen itself, reads as transparent
  // black and still counts as a success.
  out.assign(static_cast<size_t>(outW) * outH, Color32(0, 0, 0, 0));
  if (target && !target->cpuPixels.empty())
    for (int row = 0; row < outH; ++row)
      for (int col = 0; col < outW; ++col) out[row * outW + col] = target->cpuPixels[(y0 + row) * tw + x0 + col];
  return true;
}

bool Renderer::ReadFrame(std::vector<Color32>& out, int& width, int& height) {
  if (!device_ || !frameDrawn_) return false;
  width = device_->width();
  height = device_->height();
  device_->MakeCurrent();
  return device_->Read(nullptr, 0, 0, width, height, out);
}

bool Renderer::Screenshot(const std::string& file) {
  std::vector<Color32> pixels;
  int w = 0, h = 0;
  if (!ReadFrame(pixels, w, h)) {
    if (!device_)
      world_.log().Error("screenshot " + file + ": this run has no GPU (headless without off-screen rendering)");
    return false;
  }
  // PNG rows run top to bottom; GL's bottom to top.
  std::vector<Color32> flipped(pixels.size());
  // Row 0 of the output takes row h - 1 of what was read, and so on down.
  for (int y = 0; y < h; ++y)
    std::copy_n(&pixels[static_cast<size_t>(h - 1 - y) * w], w, &flipped[static_cast<size_t>(y) * w]);
  // The frame's alpha is whatever the drawing left there; the saved picture is made opaque.
  for (Color32& c : flipped) c.a = 255;
  std::string png, error;
  // The encoder hands over its output through this callback, in one or more pieces, so it appends.
  // It captures nothing because a plain function pointer is expected.
  auto append = [](void* out, void* data, int size) {
    static_cast<std::string*>(out)->append(static_cast<const char*>(data), static_cast<size_t>(size));
  };
  // The file is written only if encoding succeeded. An empty error therefore points to the
  // encoder, and the message below is chosen by that.
  if (!stbi_write_png_to_func(append, &png, w, h, 4, flipped.data(), w * 4) || !WriteOutputFile(file, png, error)) {
    world_.log().Error("screenshot: " + (error.empty() ? "cannot encode " + file : error));
    return false;
  }
  world_.log().Info("screenshot: " + file + " (" + std::to_string(w) + "x" + std::to_string(h) + ")");
  return true;
}

// A snapshot for inspection. The camera and visible counts are those of the last Render, while
// quality, screen and light values are read now.
nlohmann::json Renderer::Dump() const {
  QualitySettings& q = QualitySettings::Of(world_);
  Screen& s = Screen::Of(world_);
  return {{"render",
           {{"device", device_ ? "gles3" : "null"},
            {"quality", q.GetQualityLevel()},
            {"qualityName", q.names()[q.GetQualityLevel()]},
            {"screen", {s.width(), s.height()}},
            {"fullScreen", s.fullScreen()},
            {"ambientLight",
             {RenderSettings::Of(world_).ambientLight.r, RenderSettings::Of(world_).ambientLight.g,
              RenderSettings::Of(world_).ambientLight.b, RenderSettings::Of(world_).ambientLight.a}},
            {"cameras", stats_.cameras},
            {"visible", stats_.visible}}}};
}
