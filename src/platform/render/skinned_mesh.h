#pragma once
// Poses a rigged model. On an object whose MeshFilter names a glTF model
// with a skin, it gives each joint a child object (found by the joint's path
// if one is there already, so copies of a posed object reuse theirs), and
// every LateUpdate bends a copy of the mesh to where those joints stand
// (every second or fourth frame once it is 15 or 30 units from the camera).
// Animator clips from the model ("model.gltf#walk") move the joint objects;
// the renderer then draws the posed copy like any mesh, shadows included.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/transform.h"
#include "platform/render/mesh.h"

class SkinnedMesh : public Behaviour {
 public:
  // Stands upright under a parent that rolls (a ball with a body of its own),
  // at its offset below the parent's centre, facing the way it travels.
  bool upright = false;

  void Awake() override;
  void LateUpdate() override;
  void OnDestroy() override;  // frees the posed copy

  // Bends the posed copy to the joints as they stand now.
  void Pose();
  Mesh* posedMesh() const { return posed_.Get(); }
  Mesh* sourceMesh() const { return source_.Get(); }
  int jointCount() const { return static_cast<int>(joints_.size()); }
  Transform* joint(int i) const { return i >= 0 && i < jointCount() ? joints_[i].Get() : nullptr; }

 private:
  bool Bind();
  Ref<Mesh> source_;
  Ref<Mesh> posed_;
  std::vector<Ref<Transform>> joints_;
  std::vector<Matrix4x4> palette_, posed_palette_;
  std::vector<Matrix4x4> poses_;  // each joint in this object's space, as last posed
  Ref<SkinnedMesh> owner_;        // whose joints a shared part bends with
  std::vector<int> ownerJoint_;   // each joint's index in the owner's skeleton
  bool shared_ = false;           // the joints are a parent model's
  uint32_t sortSeed_ = 0;         // staggers the frames far models pose in
  void StandUpright();
  static constexpr float kFacingStep = 0.05f;  // metres gone before an upright model turns to face the way
  Vector3 uprightOffset_, lastPosition_;
  Quaternion facing_ = Quaternion::identity;
  bool uprightReady_ = false;
};
