/*
 * Holds one Detour tile as the walkable surface and answers path, nearest-point and straight-walk
 * queries on it. Adopt takes a block of tile data, has ValidateTileData check it from header to
 * off-mesh links, and only then gives it to Detour and creates the query object. The queries share
 * one pattern: stop if there is no mesh, turn the area mask into a filter, snap the given points
 * to polygons, then ask Detour. They write their results into the caller's path or hit, which is
 * reset first, so a failed query leaves no old answer behind.
 */
#include "platform/nav/nav_mesh.h"

#include <DetourAlloc.h>
#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace {

// Our meshes are one tile at the grid's origin; counts far beyond what the
// builder can make mean the data is not a mesh of ours.
constexpr int kMaxTileItems = 1 << 22;
constexpr float kMaxCoordinate = 1e7f;

// True when all n floats are finite and no larger in size than the limit. NaN needs the isfinite
// test, since a comparison with the limit alone would let it through.
bool Finite(const float* v, int n, float limit = kMaxCoordinate) {
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(v[i]) || std::fabs(v[i]) > limit) return false;
  return true;
}

// Rounds up to the next multiple of 4: 5 becomes 8, and 8 stays 8.
long long Align4(long long n) { return (n + 3) & ~3ll; }

// Views the bytes at an offset as a T without checking anything; the caller must know that the
// offset is inside the data and suitably aligned.
template <class T>
const T* At(const unsigned char* data, long long offset) {
  return reinterpret_cast<const T*>(data + offset);
}

}  // namespace

namespace {
// A ground polygon seen from above: convex (no corner turns the other way) and
// wound the same way as every other polygon of the tile (windingSign, 0 until
// the first polygon sets it), with an area to speak of.
bool ConvexAndWound(const float* verts, const dtPoly& p, int& windingSign) {
  // The sum of cross products over the edges is twice the signed area in the x-z plane. For the
  // corners (0,0), (0,1), (1,1), (1,0) it comes to -2, so the sign is -1. Doubles are needed
  // because coordinates may reach 1e7 and their products 1e14, where a float can no longer tell
  // small differences apart.
  double area = 0;
  for (int j = 0; j < p.vertCount; ++j) {
    const float* a = verts + 3 * p.verts[j];
    const float* b = verts + 3 * p.verts[(j + 1) % p.vertCount];
    area += static_cast<double>(a[0]) * b[2] - static_cast<double>(b[0]) * a[2];
  }
  // Written as a negated comparison so that a NaN area is refused as well as a tiny one.
  if (!(std::fabs(area) > 1e-6)) return false;
  const int sign = area > 0 ? 1 : -1;
  if (windingSign == 0) windingSign = sign;
  if (sign != windingSign) return false;
  for (int j = 0; j < p.vertCount; ++j) {
    const float* a = verts + 3 * p.verts[j];
    const float* b = verts + 3 * p.verts[(j + 1) % p.vertCount];
    const float* c = verts + 3 * p.verts[(j + 2) % p.vertCount];
    // The cross product of two successive edges. In the square above the first corner gives -1,
    // which times the sign -1 is 1, a turn the right way. Corners on a straight line give about 0
    // and are let through by the small tolerance.
    const double turn = (static_cast<double>(b[0]) - a[0]) * (static_cast<double>(c[2]) - b[2]) -
                        (static_cast<double>(b[2]) - a[2]) * (static_cast<double>(c[0]) - b[0]);
    if (turn * sign < -1e-6) return false;
  }
  return true;
}
}  // namespace

// Works from the outside in, because each check relies on the ones before it: the header must be
// readable before its counts are used, the counts must be in range before section offsets are
// computed, and the sections must fit before their contents are read. The first problem ends the
// check and is described in error.
bool NavMesh::ValidateTileData(const unsigned char* data, int size, std::string& error) {
  auto fail = [&](const std::string& why) {
    error = "the mesh data is damaged: " + why;
    return false;
  };
  if (!data || size < static_cast<int>(sizeof(dtMeshHeader))) return fail("shorter than its header");
  if (reinterpret_cast<uintptr_t>(data) % alignof(dtMeshHeader) != 0) return fail("misaligned");
  const dtMeshHeader& h = *At<dtMeshHeader>(data, 0);
  // The magic number and version must match the Detour headers this is built with, since the
  // structures below are read directly from the bytes.
  if (h.magic != DT_NAVMESH_MAGIC || h.version != DT_NAVMESH_VERSION) return fail("not a navigation tile");
  if (h.x != 0 || h.y != 0 || h.layer != 0) return fail("the tile is not at the origin");
  const int counts[] = {h.polyCount,       h.vertCount,      h.maxLinkCount, h.detailMeshCount,
                        h.detailVertCount, h.detailTriCount, h.bvNodeCount,  h.offMeshConCount};
  // Besides catching nonsense, the upper limit keeps the later arithmetic in range: three floats
  // for each of 4194304 vertices is about 12.6 million, well inside an int.
  for (int c : counts)
    if (c < 0 || c > kMaxTileItems) return fail("a count out of range");
  if (h.polyCount == 0 || h.vertCount < 3) return fail("no polygons");
  // Ground polygons come first and off-mesh ones fill the rest. With 10 polygons and offMeshBase 8
  // there must be exactly 2 connections.
  if (h.offMeshBase < 0 || h.offMeshBase > h.polyCount || h.polyCount - h.offMeshBase != h.offMeshConCount)
    return fail("off-mesh connections do not add up");
  // The tile needs some extent in x and z, but its height may be zero, as for a single flat floor.
  if (!Finite(h.bmin, 3) || !Finite(h.bmax, 3) || !(h.bmax[0] > h.bmin[0]) || !(h.bmax[2] > h.bmin[2]) ||
      !(h.bmax[1] >= h.bmin[1]))
    return fail("bad bounds");
  const float agent[] = {h.walkableHeight, h.walkableRadius, h.walkableClimb};
  if (!Finite(agent, 3) || h.walkableHeight < 0 || h.walkableRadius < 0 || h.walkableClimb < 0)
    return fail("bad agent sizes");
  if (!std::isfinite(h.bvQuantFactor) || !(h.bvQuantFactor > 0)) return fail("bad bounding-volume scale");
  // Detail meshes are looked up by the index of their ground polygon, so there must be at least
  // one for each.
  if (h.detailMeshCount < h.offMeshBase) return fail("polygons without detail meshes");

  // The sections follow the header in Detour's order, each padded to 4 bytes.
  long long offset = Align4(sizeof(dtMeshHeader));
  // Returns where the next section starts and moves offset past it. The calls below must therefore
  // stay in the order of the data: 3 vertices take 36 bytes, so the polygons start 36 bytes after
  // the vertices.
  auto section = [&](long long bytes) {
    long long start = offset;
    offset += Align4(bytes);
    return start;
  };
  const long long verts = section(12ll * h.vertCount);
  const long long polys = section(static_cast<long long>(sizeof(dtPoly)) * h.polyCount);
  // The links are skipped but their room still counts. Detour fills them in itself when the tile
  // is added, so their contents are not checked.
  section(static_cast<long long>(sizeof(dtLink)) * h.maxLinkCount);
  const long long details = section(static_cast<long long>(sizeof(dtPolyDetail)) * h.detailMeshCount);
  const long long detailVerts = section(12ll * h.detailVertCount);
  const long long detailTris = section(4ll * h.detailTriCount);
  const long long bvNodes = section(static_cast<long long>(sizeof(dtBVNode)) * h.bvNodeCount);
  const long long offMesh = section(static_cast<long long>(sizeof(dtOffMeshConnection)) * h.offMeshConCount);
  // By now offset is the end of the last section, so this one comparison covers them all. Extra
  // bytes behind the last section are accepted.
  if (offset > size) return fail("shorter than its counts say");

  if (!Finite(At<float>(data, verts), 3 * h.vertCount) || !Finite(At<float>(data, detailVerts), 3 * h.detailVertCount))
    return fail("a vertex that is not a usable number");
  const auto* poly = At<dtPoly>(data, polys);
  int windingSign = 0;
  for (int i = 0; i < h.polyCount; ++i) {
    const dtPoly& p = poly[i];
    const bool offMeshPoly = i >= h.offMeshBase;
    if (p.getType() != (offMeshPoly ? DT_POLYTYPE_OFFMESH_CONNECTION : DT_POLYTYPE_GROUND))
      return fail("polygon " + std::to_string(i) + " has the wrong type");
    // Area masks are 16 bits wide, one bit per area.
    if (p.getArea() >= 16) return fail("polygon " + std::to_string(i) + " has an unknown area");
    // An off-mesh connection is a polygon with just its two end points; a ground polygon has from
    // 3 corners up to Detour's limit.
    if (offMeshPoly ? p.vertCount != 2 : (p.vertCount < 3 || p.vertCount > DT_VERTS_PER_POLYGON))
      return fail("polygon " + std::to_string(i) + " has a bad corner count");
    for (int j = 0; j < p.vertCount; ++j) {
      if (p.verts[j] >= h.vertCount) return fail("polygon " + std::to_string(i) + " names a missing vertex");
      const unsigned short n = p.neis[j];
      // Neighbours are stored as index plus one: 0 is an open edge and 5 means polygon 4. Values
      // with DT_EXT_LINK set mark a tile border and are not indices, so they are left out of the
      // range check.
      if (n != 0 && !(n & DT_EXT_LINK) && n - 1 >= h.polyCount)
        return fail("polygon " + std::to_string(i) + " names a missing neighbour");
    }
    if (offMeshPoly) continue;
    // Must follow the loop above, which proves that the vertex indices used here exist.
    if (!ConvexAndWound(At<float>(data, verts), p, windingSign))
      return fail("polygon " + std::to_string(i) + " is not a convex polygon wound like the rest");
    const dtPolyDetail& d = *At<dtPolyDetail>(data, details + static_cast<long long>(sizeof(dtPolyDetail)) * i);
    // The sums are made in 64 bits; in 32 bits a huge base could wrap round to a small number and
    // pass.
    if (static_cast<long long>(d.vertBase) + d.vertCount > h.detailVertCount ||
        static_cast<long long>(d.triBase) + d.triCount > h.detailTriCount)
      return fail("polygon " + std::to_string(i) + " has detail past the data");
    // Detour's nearest-point search needs at least one proper triangle per
    // polygon: it takes the closest triangle edge without checking one exists.
    if (d.triCount == 0) return fail("polygon " + std::to_string(i) + " has no detail triangles");
    const unsigned char* tris = data + detailTris + 4ll * d.triBase;
    for (int t = 0; t < d.triCount; ++t) {
      const unsigned char* tri = tris + 4 * t;
      // A detail index below vertCount names a corner of the polygon, and one from there on a
      // detail vertex of its own. With 4 corners and 2 detail vertices the valid indices are 0 to
      // 5.
      for (int k = 0; k < 3; ++k)
        if (tri[k] >= p.vertCount + d.vertCount)
          return fail("polygon " + std::to_string(i) + " has a detail triangle past its vertices");
      if (tri[0] == tri[1] || tri[1] == tri[2] || tri[0] == tri[2])
        return fail("polygon " + std::to_string(i) + " has a degenerate detail triangle");
    }
  }
  // Neighbours must agree: a walk across the surface (a ray, a path) goes from a
  // polygon to the one behind an edge, and the one behind must share that edge
  // and name the first back, or the walk can circle for ever.
  for (int i = 0; i < h.offMeshBase; ++i) {
    const dtPoly& p = poly[i];
    for (int j = 0; j < p.vertCount; ++j) {
      const unsigned short n = p.neis[j];
      if (n == 0 || (n & DT_EXT_LINK)) continue;
      // Reading q is possible only because the first loop has checked the neighbour indices and
      // corner counts of the whole tile; this is why the test needs a second pass.
      const dtPoly& q = poly[n - 1];
      const unsigned short a = p.verts[j], b = p.verts[(j + 1) % p.vertCount];
      bool back = false;
      // Polygons wound the same way run along a shared edge in opposite directions. If polygon 0
      // goes from vertex 1 to 2, its neighbour must have an edge from 2 to 1 whose stored
      // neighbour is 1, that is, polygon 0 plus one.
      for (int k = 0; k < q.vertCount && !back; ++k)
        back = q.neis[k] == i + 1 && q.verts[k] == b && q.verts[(k + 1) % q.vertCount] == a;
      if (!back || n - 1 >= h.offMeshBase)
        return fail("polygon " + std::to_string(i) + " and its neighbour do not share their edge");
    }
  }
  const auto* node = At<dtBVNode>(data, bvNodes);
  for (int i = 0; i < h.bvNodeCount; ++i) {
    // A node with i of 0 or more is a leaf naming a polygon. A negative i says how many nodes to
    // skip when the box is not touched: in a tree of 7 nodes, node 4 may hold -3, which lands just
    // past the end, but not -4. The smallest int is refused because it has no positive
    // counterpart.
    if (node[i].i >= 0) {
      if (node[i].i >= h.offMeshBase) return fail("a bounding volume names a missing polygon");
    } else if (node[i].i == std::numeric_limits<int>::min() || -static_cast<long long>(node[i].i) > h.bvNodeCount - i) {
      return fail("a bounding volume skips past the tree");
    }
  }
  const auto* con = At<dtOffMeshConnection>(data, offMesh);
  for (int i = 0; i < h.offMeshConCount; ++i) {
    if (con[i].poly < h.offMeshBase || con[i].poly >= h.polyCount) return fail("an off-mesh link names a bad polygon");
    // The six floats are the two end points of the connection.
    if (!Finite(con[i].pos, 6) || !Finite(&con[i].rad, 1) || con[i].rad < 0) return fail("a bad off-mesh link");
  }
  return true;
}

float NavMeshPath::Length() const {
  float total = 0;
  // Starting at 1 makes the length 0 for an empty path and for a single corner.
  for (size_t i = 1; i < corners.size(); ++i) total += Vector3::Distance(corners[i - 1], corners[i]);
  return total;
}

NavMesh::NavMesh() = default;
NavMesh::~NavMesh() { Clear(); }

void NavMesh::Clear() {
  // The query goes first because it refers to the mesh. Both free functions accept null, so
  // clearing an empty mesh does nothing, and the pointers are reset so that valid() turns false.
  dtFreeNavMeshQuery(query_);
  dtFreeNavMesh(mesh_);
  query_ = nullptr;
  mesh_ = nullptr;
  boundsMin = boundsMax = Vector3::zero;
}

// The caller gives up the data whatever the result: it ends up owned by the mesh or is freed here.
// The old mesh is dropped before the new data is checked, so a failure leaves this object empty
// and not with its former surface.
bool NavMesh::Adopt(unsigned char* data, int size, std::string& error) {
  Clear();
  if (!ValidateTileData(data, size, error)) {
    dtFree(data);
    return false;
  }
  dtNavMesh* mesh = dtAllocNavMesh();
  if (!mesh) {
    dtFree(data);
    error = "out of memory";
    return false;
  }
  // DT_TILE_FREE_DATA makes the mesh free the data, but only once init has succeeded. That is why
  // the data is freed by hand on failure here and not in the later failure branch, where a second
  // free would hit the same block.
  if (dtStatusFailed(mesh->init(data, size, DT_TILE_FREE_DATA))) {
    dtFreeNavMesh(mesh);
    dtFree(data);
    error = "Detour could not read the mesh data";
    return false;
  }
  dtNavMeshQuery* query = dtAllocNavMeshQuery();
  // 4096 is the size of the node pool a search may use.
  if (!query || dtStatusFailed(query->init(mesh, 4096))) {
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
    error = "out of memory for the path finder";
    return false;
  }
  // The members are set only after both objects are ready, so a valid mesh also has a query.
  mesh_ = mesh;
  query_ = query;
  // The const cast picks Detour's public getTile; the non-const overload is private.
  const dtMeshTile* tile = static_cast<const dtNavMesh*>(mesh_)->getTile(0);
  if (tile && tile->header) {
    boundsMin = Vector3(tile->header->bmin[0], tile->header->bmin[1], tile->header->bmin[2]);
    boundsMax = Vector3(tile->header->bmax[0], tile->header->bmax[1], tile->header->bmax[2]);
  }
  return true;
}

void NavMesh::FilterFor(int areaMask, dtQueryFilter& filter) const {
  // Poly flags carry one bit per area, so an area mask is an include mask.
  filter.setIncludeFlags(static_cast<unsigned short>(areaMask & 0xffff));
  filter.setExcludeFlags(0);
}

namespace {
// How far up and down a point may sit from the surface and still count as on it.
constexpr float kSnapExtents[3] = {1.0f, 2.0f, 1.0f};
}  // namespace

bool NavMesh::CalculatePath(const Vector3& from, const Vector3& to, int areaMask, NavMeshPath& path) const {
  path.ClearCorners();
  if (!valid()) return false;
  dtQueryFilter filter;
  FilterFor(areaMask, filter);
  const float a[3] = {from.x, from.y, from.z}, b[3] = {to.x, to.y, to.z};
  dtPolyRef startRef = 0, endRef = 0;
  float start[3], end[3];
  query_->findNearestPoly(a, kSnapExtents, &filter, &startRef, start);
  query_->findNearestPoly(b, kSnapExtents, &filter, &endRef, end);
  // A zero reference means that no polygon passing the filter was near enough, so the path stays
  // invalid.
  if (!startRef || !endRef) return false;

  dtPolyRef polys[kMaxPathPolys];
  int npolys = 0;
  dtStatus st = query_->findPath(startRef, endRef, start, end, &filter, polys, &npolys, kMaxPathPolys);
  if (dtStatusFailed(st) || npolys == 0) return false;
  // The path is partial when Detour says so or when the last polygon is not the one asked for,
  // which also covers a route cut off at kMaxPathPolys.
  bool partial = dtStatusDetail(st, DT_PARTIAL_RESULT) || polys[npolys - 1] != endRef;
  float goal[3];
  dtVcopy(goal, end);
  // The end point lies outside the last polygon reached, so the goal is moved to the nearest point
  // on that polygon.
  if (polys[npolys - 1] != endRef) query_->closestPointOnPoly(polys[npolys - 1], end, goal, nullptr);

  float straight[kMaxPathPolys * 3];
  int ncorners = 0;
  query_->findStraightPath(start, goal, polys, npolys, straight, nullptr, nullptr, &ncorners, kMaxPathPolys);
  path.corners.reserve(ncorners);
  for (int i = 0; i < ncorners; ++i)
    path.corners.emplace_back(straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]);
  path.status = partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
  return !path.corners.empty();
}

bool NavMesh::SamplePosition(const Vector3& point, NavMeshHit& hit, float maxDistance, int areaMask) const {
  hit = NavMeshHit{};
  // A miss leaves position and distance infinite, so a caller that ignores the result cannot
  // mistake it for a nearby point.
  hit.position = Vector3(INFINITY, INFINITY, INFINITY);
  hit.distance = INFINITY;
  // The negated comparison refuses NaN as well as zero and negative distances.
  if (!valid() || !(maxDistance > 0)) return false;
  dtQueryFilter filter;
  FilterFor(areaMask, filter);
  const float p[3] = {point.x, point.y, point.z};
  const float ext[3] = {maxDistance, maxDistance, maxDistance};
  dtPolyRef ref = 0;
  float nearest[3];
  if (dtStatusFailed(query_->findNearestPoly(p, ext, &filter, &ref, nearest)) || !ref) return false;
  Vector3 found(nearest[0], nearest[1], nearest[2]);
  float d = Vector3::Distance(found, point);
  // The query searches a box; the promise is a sphere.
  if (d > maxDistance) return false;
  hit.position = found;
  hit.distance = d;
  hit.hit = true;
  unsigned char area = 0;
  mesh_->getPolyArea(ref, &area);
  // Area 0 gives mask 1 and area 3 gives mask 8, the same bits that areaMask uses.
  hit.mask = area < 16 ? 1 << area : 0;
  return true;
}

bool NavMesh::Raycast(const Vector3& source, const Vector3& target, NavMeshHit& hit, int areaMask) const {
  hit = NavMeshHit{};
  if (!valid()) return false;
  dtQueryFilter filter;
  FilterFor(areaMask, filter);
  const float a[3] = {source.x, source.y, source.z}, b[3] = {target.x, target.y, target.z};
  dtPolyRef startRef = 0;
  float start[3];
  query_->findNearestPoly(a, kSnapExtents, &filter, &startRef, start);
  // A source that is off the mesh counts as blocked where it stands, at distance 0.
  if (!startRef) {
    hit.position = source;
    hit.hit = true;
    return true;
  }
  float t = 0, normal[3] = {0, 0, 0};
  dtPolyRef polys[kMaxPathPolys];
  int npolys = 0;
  query_->raycast(startRef, start, b, &filter, &t, normal, polys, &npolys, kMaxPathPolys);
  Vector3 s(start[0], start[1], start[2]);
  if (t > 1) {  // FLT_MAX: reached the target
    hit.position = target;
    hit.distance = Vector3::Distance(s, target);
    return false;
  }
  // Here t is the fraction of the way covered before the wall: with t 0.3, a walk from x 0 to x 10
  // stops at x 3. Distances are measured from the snapped start, not from the source as given.
  hit.position = Vector3::Lerp(s, target, t);
  hit.normal = Vector3(normal[0], normal[1], normal[2]);
  hit.distance = Vector3::Distance(s, hit.position);
  hit.hit = true;
  return true;
}
