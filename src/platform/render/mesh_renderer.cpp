/*
 * Works out what an object is drawn with and where it stands, and lists mesh renderers and lights
 * with the world's Renderer while they are enabled. Private material copies come from CopyOf, and
 * ownMaterial_ and ownCopies_ remember which slots already hold one. Refresh keeps matrix and
 * world box in step behind the cached getters, while bounds() works them out afresh.
 */
#include "platform/render/mesh_renderer.h"

#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/render/light.h"
#include "platform/render/renderer.h"

namespace {
Material* CopyOf(World& world, Material* shared) {
  auto copy = shared ? std::make_unique<Material>(*shared) : std::make_unique<Material>();
  // An empty path marks the copy as made at run time, so materialNames falls back to its
  // "(Instance)" name.
  copy->path.clear();
  copy->name = (shared ? shared->name : std::string("Default-Material")) + " (Instance)";
  copy->SetOwnerWorld(&world);
  return world.assets().Add(std::move(copy));
}
}  // namespace

// Each world extent sums the local extents weighted by the absolute values of one matrix row, so
// the box stays axis-aligned and still encloses the turned one. Extents (1, 2, 3) turned 90
// degrees about Y become (3, 2, 1).
Bounds TransformBounds(const Matrix4x4& m, const Bounds& local) {
  Vector3 c = m.MultiplyPoint3x4(local.center);
  const Vector3& e = local.extents;
  Vector3 ext(std::fabs(m.m[0]) * e.x + std::fabs(m.m[4]) * e.y + std::fabs(m.m[8]) * e.z,
              std::fabs(m.m[1]) * e.x + std::fabs(m.m[5]) * e.y + std::fabs(m.m[9]) * e.z,
              std::fabs(m.m[2]) * e.x + std::fabs(m.m[6]) * e.y + std::fabs(m.m[10]) * e.z);
  Bounds b;
  b.center = c;
  b.extents = ext;
  return b;
}

// --- RendererBase ------------------------------------------------------------

Material* RendererBase::material() {
  if (materials.empty()) materials.emplace_back();
  Material* first = materials[0].Get();
  // SetSharedMaterial leaves ownMaterial_ alone, so a different material put in the slot fails
  // this test and is copied on the next read.
  if (first && first == ownMaterial_.Get()) return first;
  Material* copy = CopyOf(world(), first);
  materials[0] = copy;
  ownMaterial_ = copy;
  return copy;
}

void RendererBase::SetMaterial(Material* m) {
  if (materials.empty()) materials.emplace_back();
  materials[0] = m;
  ownMaterial_ = m;
}

void RendererBase::SetSharedMaterial(Material* m) {
  if (materials.empty()) materials.emplace_back();
  materials[0] = m;
}

std::vector<Material*> RendererBase::GetMaterials() {
  std::vector<Material*> out;
  if (ownCopies_.size() < materials.size()) ownCopies_.resize(materials.size());
  for (size_t i = 0; i < materials.size(); ++i) {
    Material* m = materials[i].Get();
    // Slot 0 may be owned through material() or SetMaterial, which do not fill ownCopies_.
    // Ownership is kept per slot, so one shared material in two slots yields two copies.
    bool own = (i == 0 && m && m == ownMaterial_.Get()) || (m && m == ownCopies_[i].Get());
    if (!own) {
      m = CopyOf(world(), m);
      materials[i] = m;
      ownCopies_[i] = m;
      if (i == 0) ownMaterial_ = m;
    }
    out.push_back(m);
  }
  return out;
}

// --- MeshRenderer ------------------------------------------------------------

void MeshRenderer::OnEnable() {
  renderer_ = world().Get<Renderer>();
  if (renderer_) renderer_->Add(this);
}

void MeshRenderer::OnDisable() {
  if (renderer_) renderer_->Remove(this);
  renderer_ = nullptr;
}

void MeshRenderer::TransformMoved(Transform&) {
  if (renderer_) renderer_->Moved(this);
}

void MeshRenderer::Refresh() {
  MeshFilter* f = filter_.Get();
  if (!f) {
    f = GetComponent<MeshFilter>();
    filter_ = f;
  }
  Mesh* mesh = f ? f->mesh.Get() : nullptr;
  uint64_t stamp = transform()->changeStamp();
  uint64_t mv = mesh ? mesh->version() : 0;
  // The mesh version is compared too, because a mesh edited in place keeps its address while its
  // bounds change.
  if (stamp == stamp_ && mesh == meshCache_.Get() && mv == meshVersion_) return;
  stamp_ = stamp;
  meshCache_ = mesh;
  meshVersion_ = mv;
  matrix_ = transform()->localToWorldMatrix();
  worldBounds_ = mesh ? TransformBounds(matrix_, mesh->bounds()) : Bounds(transform()->position(), Vector3());
}

const Matrix4x4& MeshRenderer::worldMatrix() {
  Refresh();
  return matrix_;
}

Bounds MeshRenderer::cachedBounds() {
  Refresh();
  return worldBounds_;
}

Bounds MeshRenderer::bounds() const {
  MeshFilter* f = GetComponent<MeshFilter>();
  Mesh* mesh = f ? f->mesh.Get() : nullptr;
  if (!mesh) return Bounds(transform()->position(), Vector3());
  return TransformBounds(transform()->localToWorldMatrix(), mesh->bounds());
}

std::vector<std::string> MeshRenderer::materialNames() const {
  std::vector<std::string> out;
  // An empty slot gives an empty string, so names keep the same indices as materials.
  for (const auto& m : materials) out.push_back(m.Get() ? (m->path.empty() ? m->name : m->path) : "");
  return out;
}

// --- Light ---------------------------------------------------------------------

void Light::OnEnable() {
  if (auto* r = world().Get<Renderer>()) r->Add(this);
}

void Light::OnDisable() {
  if (auto* r = world().Get<Renderer>()) r->Remove(this);
}
