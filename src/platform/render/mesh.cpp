/*
 * Makes triangle meshes from built-in generators or glTF files and keeps their arrays consistent
 * for drawing. LoadAsset picks the source by path: generators append vertices and triangles that
 * Orient then winds correctly, while a glTF model is walked node by node, its transforms baked
 * into the vertices and its z axis flipped. Both ways end in UploadMeshData, which drops bad
 * triangles, fills missing arrays, refreshes the bounds and raises the version. Code that edits
 * the arrays later must call it again.
 */
#include "platform/render/mesh.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string_view>

#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#include <tiny_gltf.h>

#include "platform/core/error_text.h"
#include "platform/core/json_limits.h"
#include "platform/core/world.h"
#include "platform/math/matrix4x4.h"

namespace {
std::atomic<uint32_t> gNextMeshId{1};
constexpr float kPi = 3.14159265358979f;

// Front faces wind so that Cross(b - a, c - a) points against the outward
// normal: counter-clockwise on screen in our left-handed world. Generators
// emit triangles in any order and this puts each one right.
void Orient(Mesh& m) {
  for (size_t t = 0; t + 2 < m.triangles.size(); t += 3) {
    uint32_t a = m.triangles[t], b = m.triangles[t + 1], c = m.triangles[t + 2];
    Vector3 n = m.normals[a] + m.normals[b] + m.normals[c];
    Vector3 cr = Vector3::Cross(m.vertices[b] - m.vertices[a], m.vertices[c] - m.vertices[a]);
    if (Vector3::Dot(cr, n) > 0) std::swap(m.triangles[t + 1], m.triangles[t + 2]);
  }
}

void AddVertex(Mesh& m, Vector3 p, Vector3 n, Vector2 uv) {
  m.vertices.push_back(p);
  m.normals.push_back(n);
  m.uv.push_back(uv);
}

// The corners must go round the edge of the quad, in either direction; it is split along a to c. A
// crossed order would give overlapping triangles that Orient cannot repair.
void AddQuad(Mesh& m, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  m.triangles.insert(m.triangles.end(), {a, b, c, a, c, d});
}

void MakeCube(Mesh& m) {
  const Vector3 axes[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  // Each face gets four vertices of its own, 24 in all, because corners shared between faces could
  // not carry flat normals.
  for (const Vector3& n : axes) {
    // Any axis perpendicular to n will do: x for the top and bottom faces, y for the others. Using
    // y for all would make the cross product zero on top and bottom.
    Vector3 u = std::fabs(n.y) > 0.5f ? Vector3(1, 0, 0) : Vector3(0, 1, 0);
    Vector3 v = Vector3::Cross(n, u);
    uint32_t base = static_cast<uint32_t>(m.vertices.size());
    AddVertex(m, (n - u - v) * 0.5f, n, {0, 0});
    AddVertex(m, (n + u - v) * 0.5f, n, {1, 0});
    AddVertex(m, (n + u + v) * 0.5f, n, {1, 1});
    AddVertex(m, (n - u + v) * 0.5f, n, {0, 1});
    AddQuad(m, base, base + 1, base + 2, base + 3);
  }
}

// A latitude-longitude sphere of the radius, its two halves moved apart by
// stretch along y (a capsule when stretch > 0).
void MakeSphere(Mesh& m, float radius, float stretch, int segments, int rings) {
  for (int r = 0; r <= rings; ++r) {
    float phi = kPi * r / rings;  // 0 at the top
    float y = std::cos(phi), s = std::sin(phi);
    // The ring at rings / 2 goes with the upper half. Rings should be even, so that this ring lies
    // exactly on the equator: with 16, ring 8 has phi at half of pi.
    float offset = stretch * 0.5f * (r <= rings / 2 ? 1.0f : -1.0f);
    // One column more than segments: the first and last share a position but carry u = 0 and u =
    // 1, so the texture does not run backwards across the seam.
    for (int i = 0; i <= segments; ++i) {
      float theta = 2 * kPi * i / segments;
      Vector3 n(s * std::cos(theta), y, s * std::sin(theta));
      AddVertex(m, n * radius + Vector3(0, offset, 0), n,
                {static_cast<float>(i) / segments, 1.0f - static_cast<float>(r) / rings});
    }
    // A capsule repeats its equator ring so the straight part has its own normals.
    if (stretch > 0 && r == rings / 2) {
      // This second equator ring sits at the lower end of the straight part, directly after the
      // upper one. The index loop relies on that order to join the two like any other pair of
      // rings.
      for (int i = 0; i <= segments; ++i) {
        float theta = 2 * kPi * i / segments;
        Vector3 n(std::cos(theta), 0, std::sin(theta));
        AddVertex(m, n * radius - Vector3(0, stretch * 0.5f, 0), n, {static_cast<float>(i) / segments, 0.5f});
      }
    }
  }
  // Sphere with 16 rings: 17 rows of vertices. Capsule: 18, with the repeated equator.
  int ringCount = rings + 1 + (stretch > 0 ? 1 : 0);
  for (int r = 0; r + 1 < ringCount; ++r)
    for (int i = 0; i < segments; ++i) {
      // b is the next column, c the same column one row down, d its neighbour. They are passed as
      // a, b, d, c to go round the cell.
      uint32_t a = r * (segments + 1) + i, b = a + 1, c = a + segments + 1, d = c + 1;
      AddQuad(m, a, b, d, c);
    }
}

void MakeCylinder(Mesh& m, int segments) {
  // The wall, radius 0.5 and y from -1 to 1, has outward normals. The caps below repeat the rim
  // positions with vertical normals, which keeps the edge sharp.
  for (int side = 0; side < 2; ++side) {
    float y = side ? 1.0f : -1.0f;
    for (int i = 0; i <= segments; ++i) {
      float theta = 2 * kPi * i / segments;
      Vector3 n(std::cos(theta), 0, std::sin(theta));
      AddVertex(m, Vector3(n.x * 0.5f, y, n.z * 0.5f), n, {static_cast<float>(i) / segments, static_cast<float>(side)});
    }
  }
  // The upper ring starts at segments + 1, so with 24 segments the first wall quad is 0, 1, 26,
  // 25.
  for (int i = 0; i < segments; ++i) AddQuad(m, i, i + 1, segments + 2 + i, segments + 1 + i);
  for (int side = 0; side < 2; ++side) {
    float y = side ? 1.0f : -1.0f;
    Vector3 n(0, y, 0);
    uint32_t center = static_cast<uint32_t>(m.vertices.size());
    AddVertex(m, Vector3(0, y, 0), n, {0.5f, 0.5f});
    for (int i = 0; i <= segments; ++i) {
      float theta = 2 * kPi * i / segments;
      AddVertex(m, Vector3(std::cos(theta) * 0.5f, y, std::sin(theta) * 0.5f), n,
                {0.5f + std::cos(theta) * 0.5f, 0.5f + std::sin(theta) * 0.5f});
    }
    // A fan around the centre vertex. The rim follows it directly and has segments + 1 vertices,
    // so the last triangle ends on center + segments + 1.
    for (int i = 0; i < segments; ++i) m.triangles.insert(m.triangles.end(), {center, center + 1 + i, center + 2 + i});
  }
}

void MakePlane(Mesh& m, int cells) {
  for (int z = 0; z <= cells; ++z)
    for (int x = 0; x <= cells; ++x)
      AddVertex(m, Vector3(-5.0f + 10.0f * x / cells, 0, -5.0f + 10.0f * z / cells), Vector3(0, 1, 0),
                {static_cast<float>(x) / cells, static_cast<float>(z) / cells});
  for (int z = 0; z < cells; ++z)
    for (int x = 0; x < cells; ++x) {
      // Rows are cells + 1 vertices long. With 10 cells the first quad is 0, 1, 12, 11.
      uint32_t a = z * (cells + 1) + x;
      AddQuad(m, a, a + 1, a + cells + 2, a + cells + 1);
    }
}

void MakeQuad(Mesh& m) {
  // The quad faces -z, so it is seen from the front when looking along +z.
  Vector3 n(0, 0, -1);
  AddVertex(m, {-0.5f, -0.5f, 0}, n, {0, 0});
  AddVertex(m, {0.5f, -0.5f, 0}, n, {1, 0});
  AddVertex(m, {0.5f, 0.5f, 0}, n, {1, 1});
  AddVertex(m, {-0.5f, 0.5f, 0}, n, {0, 1});
  AddQuad(m, 0, 1, 2, 3);
}

// --- glTF --------------------------------------------------------------------

struct GltfFiles {
  // Handed to the callbacks below as an untyped pointer, so it must stay alive until the glTF
  // loader has finished.
  World* world;
};

bool GltfExists(const std::string& path, void* user) {
  return static_cast<GltfFiles*>(user)->world->assets().reader().Exists(path);
}
std::string GltfExpand(const std::string& path, void*) { return path; }
// Buffers kept in separate files are read through the world's asset reader, the same way as the
// model itself.
bool GltfRead(std::vector<unsigned char>* out, std::string* err, const std::string& path, void* user) {
  std::string error;
  bool ok = static_cast<GltfFiles*>(user)->world->assets().reader().ReadBytes(path, *out, error);
  if (!ok && err) *err = error;
  return ok;
}
bool GltfWrite(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
  if (err) *err = "models are read-only";
  return false;
}
// Reporting success without decoding lets models with embedded or linked images load; a failure
// here would reject the whole model.
bool GltfNoImages(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int, void*) {
  return true;  // materials come from our own material files
}

// A file's double as a float: non-finite values become 0, huge ones the
// largest float, so no conversion is undefined.
float FileFloat(double d) {
  if (!std::isfinite(d)) return 0.0f;
  return static_cast<float>(std::clamp(d, -static_cast<double>(std::numeric_limits<float>::max()),
                                       static_cast<double>(std::numeric_limits<float>::max())));
}

Matrix4x4 NodeMatrix(const tinygltf::Node& node) {
  // A full matrix takes precedence over separate translation, rotation and scale. Parts that are
  // absent or of the wrong length keep their identity values.
  if (node.matrix.size() == 16) {
    Matrix4x4 m;
    for (int i = 0; i < 16; ++i) m.m[i] = FileFloat(node.matrix[i]);
    return m;
  }
  Vector3 t, s(1, 1, 1);
  Quaternion r = Quaternion::identity;
  if (node.translation.size() == 3)
    t = Vector3(FileFloat(node.translation[0]), FileFloat(node.translation[1]), FileFloat(node.translation[2]));
  if (node.scale.size() == 3) s = Vector3(FileFloat(node.scale[0]), FileFloat(node.scale[1]), FileFloat(node.scale[2]));
  if (node.rotation.size() == 4)
    r = Quaternion(FileFloat(node.rotation[0]), FileFloat(node.rotation[1]), FileFloat(node.rotation[2]),
                   FileFloat(node.rotation[3]));
  return Matrix4x4::TRS(t, r, s);
}

// A model may bring at most this many vertices and indices in all: far more
// than a phone draws, and a bound on what a small file can make us allocate
// by listing one big accessor many times.
constexpr size_t kMaxModelVertices = 1u << 21;
// Three indices for each of 2,097,152 triangles: 6,291,456.
constexpr size_t kMaxModelIndices = 3u << 21;

// Reads accessor element i as up to four floats; false if the accessor is unusable.
struct AccessorView {
  // Points into the model's own buffer, so a view is usable only while the model is alive and
  // unchanged.
  const unsigned char* data = nullptr;
  size_t stride = 0, count = 0;
  int components = 0, componentType = 0;
  bool normalized = false;
  // Finds the bytes through accessor, buffer view and buffer, and proves that every element lies
  // inside both view and buffer; Get and Index rely on that and check nothing. More components
  // than wanted are accepted: a four-part accessor serves a request for three.
  bool Open(const tinygltf::Model& model, int index, int wantComponents) {
    if (index < 0 || index >= static_cast<int>(model.accessors.size())) return false;
    const auto& acc = model.accessors[index];
    // An accessor that names no buffer view is refused, not read as zeros.
    if (acc.bufferView < 0 || acc.bufferView >= static_cast<int>(model.bufferViews.size())) return false;
    const auto& view = model.bufferViews[acc.bufferView];
    if (view.buffer < 0 || view.buffer >= static_cast<int>(model.buffers.size())) return false;
    const auto& buf = model.buffers[view.buffer].data;
    components = tinygltf::GetNumComponentsInType(acc.type);
    int size = tinygltf::GetComponentSizeInBytes(acc.componentType);
    if (components <= 0 || size <= 0 || (wantComponents && components < wantComponents)) return false;
    const int byteStride = acc.ByteStride(view);
    if (byteStride < 0) return false;
    const size_t element = static_cast<size_t>(components) * static_cast<size_t>(size);
    stride = byteStride > 0 ? static_cast<size_t>(byteStride) : element;
    // Every size and offset comes from the file: each step is checked
    // against the buffer before the next is computed, so none can wrap.
    const size_t total = buf.size();
    if (view.byteOffset > total || acc.byteOffset > total - view.byteOffset) return false;
    const size_t start = view.byteOffset + acc.byteOffset;
    if (view.byteLength > total - view.byteOffset) return false;
    const size_t end = view.byteOffset + view.byteLength;
    count = acc.count;
    if (count == 0 || start > end || end - start < element) return false;
    const size_t room = end - start - element;  // bytes after the first element
    // The last element needs only its own bytes, not a full stride. Three 12-byte elements at
    // stride 16 in 44 bytes: room is 32, 32 / 16 = 2, and count - 1 = 2 passes. Dividing instead
    // of multiplying count by stride keeps a huge count from overflowing.
    if (stride == 0 || count - 1 > room / stride) return false;
    data = buf.data() + start;
    componentType = acc.componentType;
    normalized = acc.normalized;
    return true;
  }
  // Needs i below count and c below components. Values are copied with memcpy because file data
  // need not be aligned. Normalized bytes and shorts map their full range to 0..1, so byte 255
  // gives 1. Types without a case read as 0.
  float Get(size_t i, int c) const {
    const unsigned char* p = data + i * stride;
    switch (componentType) {
      case TINYGLTF_COMPONENT_TYPE_FLOAT: {
        float f;
        std::memcpy(&f, p + 4 * c, 4);
        return f;
      }
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
        return p[c] / (normalized ? 255.0f : 1.0f);
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
        uint16_t v;
        std::memcpy(&v, p + 2 * c, 2);
        return v / (normalized ? 65535.0f : 1.0f);
      }
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
        uint32_t v;
        std::memcpy(&v, p + 4 * c, 4);
        return static_cast<float>(v);
      }
      default:
        return 0;
    }
  }
  // Kept apart from Get because a float holds whole numbers exactly only up to 16,777,216, and a
  // 32-bit index may be larger.
  uint32_t Index(size_t i) const {
    const unsigned char* p = data + i * stride;
    switch (componentType) {
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
        return p[0];
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
      }
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
      }
      default:
        return 0;
    }
  }
};

// Appends one primitive to the mesh, already moved to model space, so all parts of a model end up
// in one set of arrays. A primitive whose positions cannot be used is skipped, and the rest of the
// model still loads.
void AppendPrimitive(Mesh& out, const tinygltf::Model& model, const tinygltf::Primitive& prim, const Matrix4x4& world) {
  // A mode of -1 means none was given, for which glTF prescribes triangles. Strips, fans, lines
  // and points are skipped.
  if (prim.mode != TINYGLTF_MODE_TRIANGLES && prim.mode != -1) return;
  auto pos = prim.attributes.find("POSITION");
  if (pos == prim.attributes.end()) return;
  AccessorView p;
  if (!p.Open(model, pos->second, 3)) return;
  AccessorView n, t;
  // Normals and texture coordinates are used only if there is exactly one per position; reading by
  // vertex number could otherwise run past their end.
  bool hasN = prim.attributes.count("NORMAL") && n.Open(model, prim.attributes.at("NORMAL"), 3) && n.count == p.count;
  bool hasT =
      prim.attributes.count("TEXCOORD_0") && t.Open(model, prim.attributes.at("TEXCOORD_0"), 2) && t.count == p.count;
  // The min keeps the subtraction from going below zero. With 2,000,000 vertices already in place,
  // 97,152 more fit, and a larger primitive is left out whole before anything is appended.
  if (p.count > kMaxModelVertices - std::min(kMaxModelVertices, out.vertices.size())) return;
  // A primitive's indices count from its own first vertex, so they are shifted by the vertices
  // already present: after 100 vertices, index 2 becomes 102.
  uint32_t base = static_cast<uint32_t>(out.vertices.size());
  // glTF is right-handed with +z towards the viewer; ours is left-handed, so z flips.
  for (size_t i = 0; i < p.count; ++i) {
    Vector3 v = world.MultiplyPoint3x4(Vector3(p.Get(i, 0), p.Get(i, 1), p.Get(i, 2)));
    out.vertices.push_back(Vector3(v.x, v.y, -v.z));
    // A vertex without a normal gets a zero one as a marker; LoadAsset looks for these and
    // recalculates.
    Vector3 nn = hasN ? world.MultiplyVector(Vector3(n.Get(i, 0), n.Get(i, 1), n.Get(i, 2))).Normalized() : Vector3();
    out.normals.push_back(Vector3(nn.x, nn.y, -nn.z));
    // glTF measures v from the top of the image, the meshes here from the bottom, so 0.25 becomes
    // 0.75.
    out.uv.push_back(hasT ? Vector2(t.Get(i, 0), 1.0f - t.Get(i, 1)) : Vector2(0, 0));
  }
  if (prim.indices >= 0) {
    AccessorView idx;
    if (!idx.Open(model, prim.indices, 1)) return;
    if (idx.count > kMaxModelIndices - std::min(kMaxModelIndices, out.triangles.size())) return;
    // One or two indices left at the end make no triangle: eight give two triangles. Range is not
    // checked here; UploadMeshData does that.
    for (size_t i = 0; i + 2 < idx.count; i += 3)
      for (int k = 0; k < 3; ++k) out.triangles.push_back(base + idx.Index(i + k));
  } else {
    for (uint32_t i = 0; i + 2 < p.count; i += 3)
      out.triangles.insert(out.triangles.end(), {base + i, base + i + 1, base + i + 2});
  }
}

// Nodes form a tree: each is visited once, so a node listed as its own
// child, in a loop or under two parents adds nothing more.
void AppendNode(Mesh& out, const tinygltf::Model& model, int nodeIndex, const Matrix4x4& parent, int depth,
                std::vector<bool>& visited) {
  // The depth limit bounds the recursion for long chains of nodes. The visited list must have one
  // entry per node of the model.
  if (nodeIndex < 0 || nodeIndex >= static_cast<int>(model.nodes.size()) || depth > 64) return;
  if (visited[nodeIndex]) return;
  // Marked before descending, so a loop back to this node stops at the check above.
  visited[nodeIndex] = true;
  const auto& node = model.nodes[nodeIndex];
  // The node's own transform applies first, then its parent's. A node without a mesh still passes
  // the result on to its children.
  Matrix4x4 world = parent * NodeMatrix(node);
  if (node.mesh >= 0 && node.mesh < static_cast<int>(model.meshes.size()))
    for (const auto& prim : model.meshes[node.mesh].primitives) AppendPrimitive(out, model, prim, world);
  for (int child : node.children) AppendNode(out, model, child, world, depth + 1, visited);
}

// The JSON of a model, text or the first chunk of a binary one.
std::string_view ModelJson(const std::vector<unsigned char>& bytes, bool binary) {
  const char* text = reinterpret_cast<const char*>(bytes.data());
  if (!binary) return {text, bytes.size()};
  // A binary model has a 12-byte header, then the first chunk's length at byte 12, its type at 16
  // and its content from 20. Anything shorter holds no JSON.
  if (bytes.size() < 20) return {};
  uint32_t length = 0;
  std::memcpy(&length, bytes.data() + 12, 4);
  // The stated length is cut to what is there: a 1000-byte file claiming 5000 yields 980 bytes.
  // The view points into bytes, which must outlive it.
  return {text + 20, std::min<size_t>(length, bytes.size() - 20)};
}

}  // namespace

Mesh::Mesh() : sortId_(gNextMeshId++) {}

// The order at the end matters: Orient needs the generated normals, and UploadMeshData then takes
// the bounds of the finished mesh.
std::unique_ptr<Mesh> Mesh::MakeBuiltin(const std::string& kind) {
  auto m = std::make_unique<Mesh>();
  if (kind == "cube")
    MakeCube(*m);
  else if (kind == "sphere")
    MakeSphere(*m, 0.5f, 0, 24, 16);
  else if (kind == "capsule")
    MakeSphere(*m, 0.5f, 1.0f, 24, 16);
  else if (kind == "cylinder")
    MakeCylinder(*m, 24);
  else if (kind == "plane")
    MakePlane(*m, 10);
  else if (kind == "quad")
    MakeQuad(*m);
  else
    return nullptr;
  m->name = kind;
  Orient(*m);
  m->UploadMeshData();
  return m;
}

std::unique_ptr<Mesh> Mesh::LoadAsset(World& world, const std::string& path, std::string& error) {
  if (path.rfind("builtin/", 0) == 0) {
    auto m = MakeBuiltin(path.substr(8));
    if (!m) error = "no built-in mesh \"" + path.substr(8) + "\" (cube, sphere, capsule, cylinder, plane, quad)";
    return m;
  }
  bool binary = path.size() > 4 && path.compare(path.size() - 4, 4, ".glb") == 0;
  bool text = path.size() > 5 && path.compare(path.size() - 5, 5, ".gltf") == 0;
  if (!binary && !text) {
    error = "meshes are built-in names or .gltf/.glb files";
    return nullptr;
  }
  std::vector<unsigned char> bytes;
  if (!world.assets().reader().ReadBytes(path, bytes, error)) return nullptr;
  // The loader takes the length as unsigned, so a larger size would be cut short by the casts
  // below.
  if (bytes.size() > std::numeric_limits<unsigned>::max()) {
    error = "the model file is too large";
    return nullptr;
  }
  // The glTF reader walks nested "extras" recursively: bound the nesting first.
  if (json_limits::NestingDepth(ModelJson(bytes, binary)) > json_limits::kMaxDepth) {
    error = "not a readable glTF model: nested deeper than " + std::to_string(json_limits::kMaxDepth) + " levels";
    return nullptr;
  }
  GltfFiles files{&world};
  tinygltf::TinyGLTF loader;
  loader.SetFsCallbacks({GltfExists, GltfExpand, GltfRead, GltfWrite, &files});
  loader.SetImageLoader(GltfNoImages, nullptr);
  tinygltf::Model model;
  std::string err, warn;
  // The folder against which the loader resolves buffer files: "models/tree.gltf" gives "models",
  // a path without a slash gives an empty one.
  std::string dir = path.find('/') == std::string::npos ? "" : path.substr(0, path.find_last_of('/'));
  bool ok =
      binary ? loader.LoadBinaryFromMemory(&model, &err, &warn, bytes.data(), static_cast<unsigned>(bytes.size()), dir)
             : loader.LoadASCIIFromString(&model, &err, &warn, reinterpret_cast<const char*>(bytes.data()),
                                          static_cast<unsigned>(bytes.size()), dir);
  if (!ok) {
    error = "not a readable glTF model: " + ErrorText(err);
    return nullptr;
  }
  auto m = std::make_unique<Mesh>();
  m->name = path;
  // No default scene, or one out of range, falls back to the first. The index is used only once
  // the scene list is known not to be empty.
  int scene =
      model.defaultScene >= 0 && model.defaultScene < static_cast<int>(model.scenes.size()) ? model.defaultScene : 0;
  if (!model.scenes.empty()) {
    // One list serves all root nodes, so a node reachable from two roots is added once.
    std::vector<bool> visited(model.nodes.size(), false);
    for (int node : model.scenes[scene].nodes) AppendNode(*m, model, node, Matrix4x4::identity, 0, visited);
  } else {
    // Without scenes nothing places the meshes, so each is taken once, untransformed.
    for (size_t i = 0; i < model.meshes.size(); ++i)
      for (const auto& prim : model.meshes[i].primitives) AppendPrimitive(*m, model, prim, Matrix4x4::identity);
  }
  // Unusable primitives were skipped without a message, so a model made only of those is first
  // noticed here.
  if (m->vertices.empty()) {
    error = "the model has no triangle meshes";
    return nullptr;
  }
  // Mirroring z turns glTF's counter-clockwise front faces into ours, so the
  // winding stays as it is. Indices may still point past the vertices.
  bool missingNormals = false;
  // Normals were normalized on reading, so squared lengths are about 1, or 0 where missing; 0.5
  // separates the two. A single missing one causes all to be recalculated.
  for (const Vector3& n : m->normals) missingNormals = missingNormals || n.SqrMagnitude() < 0.5f;
  m->UploadMeshData();
  if (missingNormals) m->RecalculateNormals();
  return m;
}

void Mesh::RecalculateBounds() {
  if (vertices.empty()) {
    bounds_ = Bounds();
    return;
  }
  // Starts from the first vertex, not from zero, so a mesh spanning x 5 to 7 does not get bounds
  // reaching back to the origin.
  Vector3 mn = vertices[0], mx = vertices[0];
  for (const Vector3& v : vertices) {
    mn = Vector3::Min(mn, v);
    mx = Vector3::Max(mx, v);
  }
  bounds_.SetMinMax(mn, mx);
}

void Mesh::RecalculateNormals() {
  normals.assign(vertices.size(), Vector3());
  for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
    uint32_t a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
    // May be called on edited arrays before UploadMeshData has removed bad indices, so they are
    // skipped here too.
    if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
    // The sign turns the cross product outward under the winding that Orient sets. Its length is
    // twice the triangle's area and is kept, so large triangles weigh more at shared vertices.
    // Vertices repeated along an edge are summed separately and stay sharp.
    Vector3 n = Vector3::Cross(vertices[b] - vertices[a], vertices[c] - vertices[a]) * -1.0f;
    normals[a] += n;
    normals[b] += n;
    normals[c] += n;
  }
  for (Vector3& n : normals) n = n.Normalized();
  ++version_;
}

void Mesh::UploadMeshData() {
  size_t n = vertices.size();
  size_t kept = 0;
  // Leaves out one or two trailing indices. With four vertices and ten indices whose second
  // triangle names vertex 9, whole is 9, two triangles are kept, and four indices are reported and
  // cut.
  size_t whole = triangles.size() - triangles.size() % 3;
  for (size_t t = 0; t < whole; t += 3) {
    if (triangles[t] >= n || triangles[t + 1] >= n || triangles[t + 2] >= n) continue;
    // Packs in place: kept never passes t, so no index is overwritten before it has been read.
    for (int k = 0; k < 3; ++k) triangles[kept + k] = triangles[t + k];
    kept += 3;
  }
  if (kept != triangles.size()) {
    std::fprintf(stderr, "[warning] mesh %s: %zu index(es) dropped (out of range or an incomplete triangle)\n",
                 name.c_str(), triangles.size() - kept);
    triangles.resize(kept);
  }
  // Runs after the bad triangles are gone. Arrays of the wrong length are brought to one entry per
  // vertex: normals are recomputed, texture coordinates padded or cut, colours padded with white.
  // An empty colour array stays empty.
  if (normals.size() != n) RecalculateNormals();
  if (uv.size() != n) uv.resize(n);
  if (!colors.empty() && colors.size() != n) colors.resize(n, Color::white);
  RecalculateBounds();
  ++version_;
}
