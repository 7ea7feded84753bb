#include "platform/render/skinned_mesh.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"

void SkinnedMesh::Awake() { Bind(); }

bool SkinnedMesh::Bind() {
  if (posed_) return true;
  auto* filter = gameObject()->GetComponent<MeshFilter>();
  Mesh* model = filter ? filter->sharedMesh() : nullptr;
  if (model && model->posedFrom) model = model->posedFrom.Get();
  if (!model || !model->skin) {
    world().log().Once("skinned-mesh:" + gameObject()->Path(), LogLevel::Warning,
                       "SkinnedMesh on '" + gameObject()->Path() + "': its MeshFilter names no rigged model");
    return false;
  }
  const MeshSkin& skin = *model->skin;
  // A rigged part under another rigged model (eyes, a jaw) bends with that
  // model's joints of the same path; any other model gets joints of its own.
  Transform* parent = transform()->parent();
  SkinnedMesh* owner = parent ? parent->gameObject()->GetComponent<SkinnedMesh>() : nullptr;
  joints_.clear();
  shared_ = owner && owner->Bind();
  if (shared_) {
    owner_ = Ref<SkinnedMesh>(owner);
    ownerJoint_.clear();
    const MeshSkin* theirs = owner->sourceMesh() ? owner->sourceMesh()->skin.get() : nullptr;
    for (const MeshSkin::Joint& j : skin.joints) {
      joints_.push_back(Ref<Transform>(parent->Find(j.path)));
      int found = -1;
      for (size_t k = 0; theirs && k < theirs->joints.size() && found < 0; ++k)
        if (theirs->joints[k].path == j.path) found = static_cast<int>(k);
      ownerJoint_.push_back(found);
    }
  } else {
    for (const MeshSkin::Joint& j : skin.joints) {
      Transform* t = transform()->Find(j.path);
      if (!t) {
        Transform* up = j.parent >= 0 ? joints_[j.parent].Get() : transform();
        t = world().CreateGameObject(j.name, up)->transform();
        t->SetLocalPosition(j.position);
        t->SetLocalRotation(j.rotation);
        t->SetLocalScale(j.scale);
      }
      joints_.push_back(Ref<Transform>(t));
    }
  }
  auto copy = std::make_unique<Mesh>();
  copy->name = model->name + " (posed)";
  copy->vertices = model->vertices;
  copy->normals = model->normals;
  copy->uv = model->uv;
  copy->colors = model->colors;
  copy->triangles = model->triangles;
  copy->skin = model->skin;
  copy->clips = model->clips;
  copy->posedFrom = Ref<Mesh>(model);
  copy->UploadMeshData();
  source_ = Ref<Mesh>(model);
  posed_ = Ref<Mesh>(world().assets().Add(std::move(copy)));
  sortSeed_ = posed_->sortId();
  filter->mesh = posed_;
  Pose();
  return true;
}

void SkinnedMesh::OnDestroy() {
  if (Mesh* posed = posed_.Get()) world().assets().Release(posed);
}

namespace {
// Far from the camera a model is posed every few frames: on a phone the
// skinning of monsters across the level is the cost, and at that distance
// a step of motion is too small to see.
int PoseInterval(float distance) {
  if (distance < 15) return 1;
  if (distance < 30) return 2;
  return 4;
}
}  // namespace

void SkinnedMesh::StandUpright() {
  Transform* parent = transform()->parent();
  if (!parent) return;
  if (!uprightReady_) {
    uprightReady_ = true;
    const Vector3 s = parent->lossyScale();
    const Vector3 local = transform()->localPosition();
    uprightOffset_ = Vector3(local.x * s.x, local.y * s.y, local.z * s.z);
    facing_ = Quaternion::Euler(0, transform()->rotation().eulerAngles().y, 0);
    lastPosition_ = parent->position();
  }
  // The model faces the way its body has gone over the last few centimetres, not
  // the last frame: a body all but at rest jitters by fractions of a millimetre,
  // and turning on that would spin the model on noise.
  Vector3 moved = parent->position() - lastPosition_;
  moved.y = 0;
  if (moved.SqrMagnitude() > kFacingStep * kFacingStep) {
    facing_ = Quaternion::LookRotation(moved.Normalized());
    lastPosition_ = parent->position();
  }
  transform()->SetPositionAndRotation(parent->position() + uprightOffset_, facing_);
}

void SkinnedMesh::LateUpdate() {
  if (!Bind()) return;
  if (upright) StandUpright();
  if (Camera* cam = MainCamera(world())) {
    const float d = Vector3::Distance(cam->transform()->position(), transform()->position());
    const int every = PoseInterval(d);
    // Spread over the frames so models far away do not all pose in one.
    if (every > 1 && (world().frame() + static_cast<int>(sortSeed_)) % every != 0) return;
  }
  Pose();
}

void SkinnedMesh::Pose() {
  Mesh* src = source_.Get();
  Mesh* out = posed_.Get();
  if (!src || !out || !src->skin) return;
  const MeshSkin& skin = *src->skin;
  const size_t n = skin.joints.size();
  if (joints_.size() != n) return;
  // Joints in the object's own space: the mesh is drawn under its matrix.
  // Own joints hang under this object as the skeleton does, so their
  // matrices build down the chain; shared ones go through the world.
  palette_.resize(n);
  // A shared part takes its owner's poses, moved into its own space.
  SkinnedMesh* owner = shared_ ? owner_.Get() : nullptr;
  const bool fromOwner = owner && owner->poses_.size() == owner->joints_.size() && ownerJoint_.size() == n;
  const Matrix4x4 toObject = !shared_
                                 ? Matrix4x4::identity
                                 : (fromOwner ? Matrix4x4::TRS(transform()->localPosition(),
                                                               transform()->localRotation(), transform()->localScale())
                                                    .Inverse()
                                              : transform()->worldToLocalMatrix());
  for (size_t j = 0; j < n; ++j) {
    Transform* t = joints_[j].Get();
    Matrix4x4 at = Matrix4x4::identity;
    if (t && fromOwner && ownerJoint_[j] >= 0) {
      at = toObject * owner->poses_[ownerJoint_[j]];
    } else if (t && shared_) {
      at = (fromOwner ? transform()->worldToLocalMatrix() : toObject) * t->localToWorldMatrix();
    } else if (t) {
      at = Matrix4x4::TRS(t->localPosition(), t->localRotation(), t->localScale());
      const int parent = skin.joints[j].parent;
      if (parent >= 0) at = palette_[parent] * at;  // still the parent's pose, before its bind
    }
    palette_[j] = at;
  }
  poses_ = palette_;
  for (size_t j = n; j-- > 0;) palette_[j] = palette_[j] * skin.joints[j].inverseBind;
  // A still skeleton leaves the posed mesh as it is.
  if (posed_palette_.size() == n &&
      std::equal(palette_.begin(), palette_.end(), posed_palette_.begin(),
                 [](const Matrix4x4& a, const Matrix4x4& b) { return std::equal(a.m, a.m + 16, b.m); }))
    return;
  posed_palette_ = palette_;
  const size_t count = src->vertices.size();
  if (out->vertices.size() != count || skin.vertexJoints.size() != count || count == 0) return;
  Vector3 lo, hi;
  for (size_t v = 0; v < count; ++v) {
    const auto& ji = skin.vertexJoints[v];
    const auto& wi = skin.vertexWeights[v];
    Vector3 p, nrm;
    for (int k = 0; k < 4; ++k) {
      if (wi[k] <= 0) continue;
      const Matrix4x4& m = palette_[ji[k] < n ? ji[k] : 0];
      p += m.MultiplyPoint3x4(src->vertices[v]) * wi[k];
      nrm += m.MultiplyVector(src->normals[v]) * wi[k];
    }
    out->vertices[v] = p;
    out->normals[v] = nrm.Normalized();
    lo = v ? Vector3::Min(lo, p) : p;
    hi = v ? Vector3::Max(hi, p) : p;
  }
  Bounds b;
  b.SetMinMax(lo, hi);
  out->VerticesMoved(b);
}
