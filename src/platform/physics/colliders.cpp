// Collider components and the Bullet shapes made from them.

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/core/assets.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_impl.h"
#include "platform/physics/rigidbody.h"

namespace {

// Null when the component has no world or its world has no Physics. Callers then skip the physics
// work, so a setter called that early just stores its value.
PhysicsImpl* ImplOf(World* w) {
  if (!w) return nullptr;
  Physics* p = w->Get<Physics>();
  return p ? &p->impl() : nullptr;
}

// A mesh file loaded once per world through the asset reader.
class PhysicsMesh : public Asset {
 public:
  // BuildShape copies this pointer into the MeshCollider, so colliders naming the same file share
  // one set of vertices, which lives as long as one of them holds it.
  std::shared_ptr<const PhysicsMeshData> data;

  // Returns null with the reason in error at the first malformed entry, dropping what was read so
  // far. Index range is not checked here: BuildShape leaves triangles with a negative or too large
  // index out of a static mesh.
  static std::unique_ptr<PhysicsMesh> LoadAsset(World& world, const std::string& path, std::string& error) {
    nlohmann::json j;
    if (!world.assets().reader().ReadJson(path, j, error)) return nullptr;
    if (j.is_discarded() || !j.is_object()) {
      error = "not a JSON mesh";
      return nullptr;
    }
    auto mesh = std::make_shared<PhysicsMeshData>();
    auto vs = j.find("vertices");
    auto is = j.find("indices");
    if (vs == j.end() || !vs->is_array() || is == j.end() || !is->is_array()) {
      error = "a mesh needs \"vertices\" and \"indices\" lists";
      return nullptr;
    }
    for (const auto& v : *vs) {
      if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number()) {
        error = "each vertex must be [x, y, z]";
        return nullptr;
      }
      mesh->vertices.emplace_back(v[0].get<float>(), v[1].get<float>(), v[2].get<float>());
    }
    for (const auto& i : *is) {
      // An index written as 1.0 parses as floating point and is refused, while vertex coordinates
      // may be written either way.
      if (!i.is_number_integer()) {
        error = "indices must be integers";
        return nullptr;
      }
      mesh->indices.push_back(i.get<int>());
    }
    auto out = std::make_unique<PhysicsMesh>();
    out->data = std::move(mesh);
    return out;
  }
};

// Turns every triangle of a closed shape around the origin to face outwards.
void FaceOutwards(PhysicsMeshData& m) {
  for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
    const Vector3& a = m.vertices[m.indices[t]];
    const Vector3& b = m.vertices[m.indices[t + 1]];
    const Vector3& c = m.vertices[m.indices[t + 2]];
    Vector3 n = Vector3::Cross(b - a, c - a);
    // The centroid serves as the outward direction, which holds only for convex shapes around the
    // origin. For the cube's first triangle 0, 1, 3 the normal is (0, 0, 1) but the centroid has z
    // = -0.5, so the dot product is negative and two corners are swapped.
    if (Vector3::Dot(n, (a + b + c) / 3.0f) < 0) std::swap(m.indices[t + 1], m.indices[t + 2]);
  }
}

// Corners must run around the edge of the quad, since both triangles share the diagonal a-c.
// Winding may be either way if FaceOutwards runs afterwards.
void AddQuad(PhysicsMeshData& m, int a, int b, int c, int d) { m.indices.insert(m.indices.end(), {a, b, c, a, c, d}); }

// Rings of a sphere of radius r whose upper half is raised by lift and lower half lowered by it.
std::shared_ptr<PhysicsMeshData> Rounded(float r, float lift, int segments, int rings) {
  auto m = std::make_shared<PhysicsMeshData>();
  for (int i = 0; i <= rings; ++i) {
    float phi = Mathf::PI * i / rings;
    float y = r * std::cos(phi);
    float ring = r * std::sin(phi);
    // The equator ring counts as upper half. With 12 rings, 0 to 6 go up and 7 to 12 go down, so
    // the band between rings 6 and 7 stretches into the capsule's side. For r = 0.5 and lift = 0.5
    // the poles end at y = 1 and -1.
    y += (i <= rings / 2) ? lift : -lift;
    for (int s = 0; s < segments; ++s) {
      float th = 2 * Mathf::PI * s / segments;
      m->vertices.emplace_back(ring * std::cos(th), y, ring * std::sin(th));
    }
  }
  for (int i = 0; i < rings; ++i)
    for (int s = 0; s < segments; ++s) {
      // The modulo closes the ring: with 16 segments, s = 15 joins back to vertex 0 of the same
      // ring. Adding segments to an index gives the vertex straight below.
      int a = i * segments + s, b = i * segments + (s + 1) % segments;
      AddQuad(*m, a, b, b + segments, a + segments);
    }
  return m;
}

// Closed shapes are built with careless winding and then fixed by FaceOutwards. The plane and quad
// are flat through the origin, where that test gives zero, so their index order must be right as
// written.
std::shared_ptr<PhysicsMeshData> MakeBuiltin(const std::string& name) {
  auto m = std::make_shared<PhysicsMeshData>();
  if (name == "builtin/cube") {
    // The bits of i choose the sign of x, y and z: i = 5 is binary 101 and gives (0.5, -0.5, 0.5).
    // The quads below rely on this numbering.
    for (int i = 0; i < 8; ++i)
      m->vertices.emplace_back((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f);
    AddQuad(*m, 0, 1, 3, 2);
    AddQuad(*m, 4, 5, 7, 6);
    AddQuad(*m, 0, 1, 5, 4);
    AddQuad(*m, 2, 3, 7, 6);
    AddQuad(*m, 0, 2, 6, 4);
    AddQuad(*m, 1, 3, 7, 5);
    FaceOutwards(*m);
  } else if (name == "builtin/plane") {
    m->vertices = {{-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}};
    m->indices = {0, 1, 2, 0, 2, 3};  // faces +y
  } else if (name == "builtin/quad") {
    m->vertices = {{-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}};
    m->indices = {0, 1, 2, 0, 2, 3};  // faces -z
  } else if (name == "builtin/sphere") {
    m = Rounded(0.5f, 0, 16, 12);
    FaceOutwards(*m);
  } else if (name == "builtin/capsule") {
    m = Rounded(0.5f, 0.5f, 16, 12);
    FaceOutwards(*m);
  } else if (name == "builtin/cylinder") {
    const int n = 16;
    for (int s = 0; s < n; ++s) {
      float th = 2 * Mathf::PI * s / n;
      m->vertices.emplace_back(0.5f * std::cos(th), -1.0f, 0.5f * std::sin(th));
      m->vertices.emplace_back(0.5f * std::cos(th), 1.0f, 0.5f * std::sin(th));
    }
    for (int s = 0; s < n; ++s) {
      // Even vertices form the bottom circle and odd ones the top, so a + 1 lies directly above a.
      int a = 2 * s, b = 2 * ((s + 1) % n);
      AddQuad(*m, a, b, b + 1, a + 1);
      // Each cap is a fan from its first vertex. Segments 0 and n - 1 touch that vertex already
      // and would give triangles without area, which leaves 14 triangles per cap for n = 16.
      if (s > 0 && s < n - 1) {
        m->indices.insert(m->indices.end(), {0, a, b});
        m->indices.insert(m->indices.end(), {1, a + 1, b + 1});
      }
    }
    FaceOutwards(*m);
  } else {
    return nullptr;
  }
  return m;
}

}  // namespace

std::shared_ptr<const PhysicsMeshData> BuiltinPhysicsMesh(const std::string& name) {
  // A new primitive needs its name both here and in MakeBuiltin: a name not listed here returns
  // null before MakeBuiltin is tried.
  static const char* const kNames[] = {"builtin/cube",   "builtin/plane",   "builtin/quad",
                                       "builtin/sphere", "builtin/capsule", "builtin/cylinder"};
  // Built once per process: the geometry never changes and is shared read-only.
  static std::vector<std::shared_ptr<const PhysicsMeshData>> cache(std::size(kNames));
  for (size_t i = 0; i < std::size(kNames); ++i)
    if (name == kNames[i]) {
      if (!cache[i]) cache[i] = MakeBuiltin(name);
      return cache[i];
    }
  return nullptr;
}

// --- components -------------------------------------------------------------------------

void Collider::SetIsTrigger(bool value) {
  if (isTrigger_ == value) return;
  isTrigger_ = value;
  ShapeChanged();
}

void Collider::SetCenter(const Vector3& value) {
  // A NaN or infinite center is refused and the old one kept, unlike sizes and radii, which are
  // stored as given and corrected in BuildShape.
  if (!IsFinite(value)) {
    if (world_) world_->log().Warning(TypeName() + " on " + Path() + ": center is not a number; kept");
    return;
  }
  center_ = value;
  ShapeChanged();
}

void Collider::ShapeChanged() {
  // An unregistered collider has no shape to rebuild; BuildShape reads the current fields whenever
  // it runs.
  if (slot_ < 0) return;
  if (PhysicsImpl* p = ImplOf(world_)) p->MarkDirty(this);
}

void Collider::OnEnable() {
  if (PhysicsImpl* p = ImplOf(world_)) p->AddCollider(this);
}

void Collider::OnDisable() {
  // Destruction also comes through here, so a collider that already left the world must not be
  // removed twice.
  if (slot_ < 0) return;
  if (PhysicsImpl* p = ImplOf(world_)) p->RemoveCollider(this);
}

void Collider::OnDestroyComponent() { OnDisable(); }

Rigidbody* Collider::attachedRigidbody() const {
  PhysicsImpl* p = ImplOf(world_);
  if (!p || slot_ < 0) return nullptr;
  int body = p->colliders[slot_].body;
  return body >= 0 ? p->bodies[body].rb : nullptr;
}

Bounds Collider::bounds() const {
  PhysicsImpl* p = ImplOf(world_);
  // Without a built shape, as for a mesh collider that has no mesh, the result is a box of zero
  // size at the object's position, not at center.
  if (!p || slot_ < 0 || !p->colliders[slot_].shape) return Bounds(transform()->position(), Vector3::zero);
  const ColliderRec& rec = p->colliders[slot_];
  btVector3 lo, hi;
  btTransform t = rec.object ? rec.object->getWorldTransform() : p->ColliderWorldTransform(rec);
  rec.shape->getAabb(t, lo, hi);
  Bounds b;
  b.SetMinMax(FromBt(lo), FromBt(hi));
  return b;
}

void BoxCollider::SetSize(const Vector3& value) {
  size_ = value;
  ShapeChanged();
}

void SphereCollider::SetRadius(float value) {
  radius_ = value;
  ShapeChanged();
}

void CapsuleCollider::SetRadius(float value) {
  radius_ = value;
  ShapeChanged();
}

void CapsuleCollider::SetHeight(float value) {
  height_ = value;
  ShapeChanged();
}

void CapsuleCollider::SetDirection(int value) {
  direction_ = value;
  ShapeChanged();
}

void MeshCollider::SetMeshName(const std::string& name) {
  // Setting the same name again is a no-op once geometry is present, but after a failed load it
  // falls through and allows another try.
  if (name == meshName_ && data_) return;
  meshName_ = name;
  data_.reset();
  // Lets BuildShape load again; the load itself waits until the shape is rebuilt.
  loadTried_ = false;
  ShapeChanged();
}

void MeshCollider::SetMesh(std::vector<Vector3> vertices, std::vector<int> indices) {
  auto d = std::make_shared<PhysicsMeshData>();
  d->vertices = std::move(vertices);
  d->indices = std::move(indices);
  data_ = std::move(d);
  loadTried_ = true;
  ShapeChanged();
}

void MeshCollider::SetConvex(bool value) {
  if (convex_ == value) return;
  convex_ = value;
  ShapeChanged();
}

// --- shapes -----------------------------------------------------------------------------

namespace {
constexpr float kMinHalfExtent = 0.0005f;
constexpr float kMinRadius = 0.001f;

float Positive(float v, float fallback, bool& bad) {
  // Written as !(v > 0) so that NaN is caught too. The flag is only ever set, so one flag can
  // gather several checks.
  if (!(v > 0) || !std::isfinite(v)) {
    bad = true;
    return fallback;
  }
  return v;
}
}  // namespace

// Builds rec.shape from the collider's current fields and rec.scale. Bad sizes are replaced and
// reported rather than refused; false, with rec.shape left null, is returned for a mesh without
// usable geometry.
bool PhysicsImpl::BuildShape(ColliderRec& rec) {
  Collider* c = rec.collider;
  // The shape goes first because a triangle mesh shape points into meshArrays, which in turn
  // points into the record's vertex and index vectors.
  rec.shape.reset();
  rec.meshArrays.reset();
  Vector3 signedScale = rec.scale;
  if (!IsFinite(signedScale)) signedScale = Vector3::one;
  // Boxes, spheres and capsules need sizes without sign; meshes use signedScale so that a negative
  // scale really mirrors them.
  Vector3 s(std::fabs(signedScale.x), std::fabs(signedScale.y), std::fabs(signedScale.z));
  auto warn = [&](const std::string& what) { world.log().Warning(c->TypeName() + " on " + c->Path() + ": " + what); };
  bool bad = false;
  switch (c->kind_) {
    case Collider::Kind::Box: {
      Vector3 size = static_cast<BoxCollider*>(c)->size();
      btVector3 half;
      for (int a = 0; a < 3; ++a) {
        float h = std::fabs(size[a]) * s[a] * 0.5f;
        if (!(size[a] > 0) || !std::isfinite(h)) bad = true;
        // Keeps a flat side at least 0.001 thick. A side of 2 at scale 3 gives a half extent of 3.
        half[a] = std::isfinite(h) ? std::max(h, kMinHalfExtent) : kMinHalfExtent;
      }
      if (bad) warn("size has a zero, negative or invalid side; using a thin box instead");
      auto box = std::make_unique<btBoxShape>(half);
      float smallest = std::min({half.x(), half.y(), half.z()});
      // The margin lives inside the box; it must stay smaller than the thinnest side.
      box->setMargin(std::min(0.04f, smallest * 0.5f));
      rec.shape = std::move(box);
      break;
    }
    case Collider::Kind::Sphere: {
      float r = Positive(static_cast<SphereCollider*>(c)->radius(), kMinRadius, bad);
      if (bad) warn("radius must be positive; using a tiny sphere");
      // A sphere cannot be stretched, so the largest axis wins: radius 0.5 at scale (1, 2, 3)
      // becomes 1.5.
      rec.shape = std::make_unique<btSphereShape>(std::max(kMinRadius, r * std::max({s.x, s.y, s.z})));
      break;
    }
    case Collider::Kind::Capsule:
    case Collider::Kind::Character: {
      float radius, height;
      int dir = 1;
      if (c->kind_ == Collider::Kind::Capsule) {
        auto* cap = static_cast<CapsuleCollider*>(c);
        radius = cap->radius();
        height = cap->height();
        dir = cap->direction();
        if (dir < 0 || dir > 2) {
          warn("direction must be 0, 1 or 2; using 1 (y)");
          dir = 1;
        }
      } else {
        auto* cc = static_cast<CharacterController*>(c);
        radius = cc->radius();
        height = cc->height();
      }
      radius = Positive(radius, kMinRadius, bad);
      height = std::isfinite(height) ? std::max(0.0f, height) : 0.0f;
      if (bad) warn("radius must be positive; using a tiny capsule");
      // The larger scale of the two axes across the capsule sets its radius; for dir = 1 those are
      // z and x.
      float across = std::max(s[(dir + 1) % 3], s[(dir + 2) % 3]);
      float r = std::max(kMinRadius, radius * across);
      // height spans the whole capsule, while Bullet wants only the distance between the cap
      // centres. Radius 0.5 and height 2 give 1; at scale (3, 1, 1) the radius is 1.5, 2 - 3 is
      // clamped to 0 and a sphere remains.
      float cylinder = std::max(0.0f, height * s[dir] - 2 * r);
      if (dir == 0)
        rec.shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
      else if (dir == 2)
        rec.shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
      else
        rec.shape = std::make_unique<btCapsuleShape>(r, cylinder);
      break;
    }
    case Collider::Kind::Mesh: {
      auto* mc = static_cast<MeshCollider*>(c);
      if (!mc->data_ && !mc->loadTried_ && !mc->meshName_.empty()) {
        // Set before trying, so a missing file or unknown name is not looked up again on each
        // rebuild.
        mc->loadTried_ = true;
        if (auto builtin = BuiltinPhysicsMesh(mc->meshName_)) {
          mc->data_ = builtin;
        } else if (mc->meshName_.rfind("builtin/", 0) == 0) {
          warn("unknown built-in mesh \"" + mc->meshName_ + "\"");
        } else if (PhysicsMesh* asset = world.assets().Load<PhysicsMesh>(mc->meshName_)) {
          mc->data_ = asset->data;
        }
      }
      const PhysicsMeshData* data = mc->data_.get();
      if (!data || data->vertices.empty()) {
        warn("has no mesh; it takes no part in physics");
        return false;
      }
      bool onBody = rec.body >= 0;
      if (mc->convex_ || onBody) {
        // bodies[rec.body] is a valid index here: a mesh that is not convex enters this branch
        // only when it has a body. A kinematic body gets the hull as well, just without the
        // message.
        if (!mc->convex_ && !bodies[rec.body].rb->isKinematic())
          warn("a Rigidbody can only carry a convex mesh; using the mesh's convex hull");
        auto hull = std::make_unique<btConvexHullShape>();
        // Passing false puts off the bounding box update, which recalcLocalAabb then does once for
        // all points.
        for (const Vector3& v : data->vertices)
          if (IsFinite(v)) hull->addPoint(ToBt(Vector3::Scale(v, signedScale)), false);
        if (hull->getNumPoints() == 0) {
          warn("has no usable vertices; it takes no part in physics");
          return false;
        }
        hull->recalcLocalAabb();
        hull->setMargin(0.005f);
        rec.shape = std::move(hull);
        break;
      }
      rec.meshVertices.clear();
      rec.meshIndices.clear();
      for (const Vector3& v : data->vertices) {
        // A bad vertex is moved to the origin instead of skipped, because skipping would shift the
        // indices of those after it.
        Vector3 p = IsFinite(v) ? Vector3::Scale(v, signedScale) : Vector3::zero;
        rec.meshVertices.insert(rec.meshVertices.end(), {p.x, p.y, p.z});
      }
      const int nv = static_cast<int>(data->vertices.size());
      int dropped = 0;
      for (size_t t = 0; t + 2 < data->indices.size(); t += 3) {
        int a = data->indices[t], b = data->indices[t + 1], d = data->indices[t + 2];
        if (a < 0 || b < 0 || d < 0 || a >= nv || b >= nv || d >= nv) {
          ++dropped;
          continue;
        }
        // A mirrored scale turns the triangles inside out; keep them facing out.
        bool mirrored = signedScale.x * signedScale.y * signedScale.z < 0;
        // Scale (-1, 1, 1) has a negative product, so b and d trade places; (-1, -1, 1) is a plain
        // rotation and keeps the order.
        rec.meshIndices.insert(rec.meshIndices.end(), {a, mirrored ? d : b, mirrored ? b : d});
      }
      if (dropped) warn(std::to_string(dropped) + " triangles refer to missing vertices and were left out");
      if (rec.meshIndices.empty()) {
        warn("has no triangles; it takes no part in physics");
        return false;
      }
      // Bullet keeps these pointers without copying the data, so meshVertices and meshIndices must
      // not change or move while the shape exists.
      rec.meshArrays = std::make_unique<btTriangleIndexVertexArray>(
          static_cast<int>(rec.meshIndices.size() / 3), rec.meshIndices.data(), 3 * static_cast<int>(sizeof(int)), nv,
          rec.meshVertices.data(), 3 * static_cast<int>(sizeof(btScalar)));
      rec.shape = std::make_unique<btBvhTriangleMeshShape>(rec.meshArrays.get(), true);
      break;
    }
  }
  return rec.shape != nullptr;
}
