#pragma once
// What draws an object: RendererBase holds the materials and shadow options
// every drawn thing shares; MeshFilter names the mesh and MeshRenderer draws
// it. A renderer's materials are shared assets until material() is first
// read, which gives the renderer a copy of its own (other objects keep the
// shared one).

#include <vector>

#include "platform/core/component.h"
#include "platform/core/transform.h"
#include "platform/math/bounds.h"
#include "platform/math/matrix4x4.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/render_types.h"

class RendererBase : public Behaviour {
 public:
  std::vector<Ref<Material>> materials;
  ShadowCastingMode shadowCastingMode = ShadowCastingMode::On;
  bool receiveShadows = true;

  // The renderer's own copy of the first material, made on first access.
  Material* material();
  void SetMaterial(Material* m);  // becomes the renderer's own material as it is
  Material* sharedMaterial() const { return materials.empty() ? nullptr : materials[0].Get(); }
  void SetSharedMaterial(Material* m);
  // Copies of every material (made on first access, as material()).
  std::vector<Material*> GetMaterials();
  // Whether the renderer is drawn in the colour pass.
  bool isVisibleKind() const { return shadowCastingMode != ShadowCastingMode::ShadowsOnly; }
  virtual Bounds bounds() const { return Bounds(); }

 protected:
  Ref<Material> ownMaterial_;
  std::vector<Ref<Material>> ownCopies_;
};

class Renderer;

class MeshFilter : public Component {
 public:
  Ref<Mesh> mesh;
  Mesh* sharedMesh() const { return mesh.Get(); }
};

class MeshRenderer : public RendererBase, public TransformWatcher {
 public:
  void OnEnable() override;
  void OnDisable() override;
  // World-space box around the mesh (empty at the object's position without one).
  Bounds bounds() const override;
  std::vector<std::string> materialNames() const;

  // Renderer's cache of the object's matrix, refreshed when the transform moves.
  const Matrix4x4& worldMatrix();
  Bounds cachedBounds();  // world bounds from the cached matrix
  Mesh* cachedMesh() const { return meshCache_.Get(); }
  int slot = -1;  // place in the renderer's list of moving renderers
  // Place in the renderer's grid of static ones.
  int gridCell = -1, gridSlot = -1;
  bool movedQueued = false;
  void TransformMoved(Transform& t) override;

 private:
  void Refresh();
  Matrix4x4 matrix_;
  Bounds worldBounds_;
  uint64_t stamp_ = ~0ull;
  uint64_t meshVersion_ = 0;
  Ref<Mesh> meshCache_;
  Ref<MeshFilter> filter_;
  Renderer* renderer_ = nullptr;  // the one it is listed with, while enabled
};

// World-space box of a local box under a matrix.
Bounds TransformBounds(const Matrix4x4& m, const Bounds& local);
