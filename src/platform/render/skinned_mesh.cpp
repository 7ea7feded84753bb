#include "platform/render/skinned_mesh.h"

#include "platform/core/game_object.h"
#include "platform/core/world.h"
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
  if (owner && owner->Bind()) {
    for (const MeshSkin::Joint& j : skin.joints) joints_.push_back(Ref<Transform>(parent->Find(j.path)));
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
  filter->mesh = posed_;
  Pose();
  return true;
}

void SkinnedMesh::OnDestroy() {
  if (Mesh* posed = posed_.Get()) world().assets().Release(posed);
}

void SkinnedMesh::LateUpdate() {
  if (Bind()) Pose();
}

void SkinnedMesh::Pose() {
  Mesh* src = source_.Get();
  Mesh* out = posed_.Get();
  if (!src || !out || !src->skin) return;
  const MeshSkin& skin = *src->skin;
  const size_t n = skin.joints.size();
  if (joints_.size() != n) return;
  // Joints in the object's own space: the mesh is drawn under its matrix.
  const Matrix4x4 toObject = transform()->worldToLocalMatrix();
  palette_.resize(n);
  for (size_t j = 0; j < n; ++j) {
    Transform* t = joints_[j].Get();
    palette_[j] = t ? toObject * t->localToWorldMatrix() * skin.joints[j].inverseBind : Matrix4x4::identity;
  }
  const size_t count = src->vertices.size();
  if (out->vertices.size() != count || skin.vertexJoints.size() != count) return;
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
  }
  out->UploadMeshData();
}
