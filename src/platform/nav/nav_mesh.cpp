#include "platform/nav/nav_mesh.h"

#include <DetourAlloc.h>
#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

float NavMeshPath::Length() const {
  float total = 0;
  for (size_t i = 1; i < corners.size(); ++i) total += Vector3::Distance(corners[i - 1], corners[i]);
  return total;
}

NavMesh::NavMesh() = default;
NavMesh::~NavMesh() { Clear(); }

void NavMesh::Clear() {
  dtFreeNavMeshQuery(query_);
  dtFreeNavMesh(mesh_);
  query_ = nullptr;
  mesh_ = nullptr;
  boundsMin = boundsMax = Vector3::zero;
}

bool NavMesh::Adopt(unsigned char* data, int size, std::string& error) {
  Clear();
  dtNavMesh* mesh = dtAllocNavMesh();
  if (!mesh) {
    dtFree(data);
    error = "out of memory";
    return false;
  }
  if (dtStatusFailed(mesh->init(data, size, DT_TILE_FREE_DATA))) {
    dtFreeNavMesh(mesh);
    dtFree(data);
    error = "Detour could not read the mesh data";
    return false;
  }
  dtNavMeshQuery* query = dtAllocNavMeshQuery();
  if (!query || dtStatusFailed(query->init(mesh, 4096))) {
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
    error = "out of memory for the path finder";
    return false;
  }
  mesh_ = mesh;
  query_ = query;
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
  if (!startRef || !endRef) return false;

  dtPolyRef polys[kMaxPathPolys];
  int npolys = 0;
  dtStatus st = query_->findPath(startRef, endRef, start, end, &filter, polys, &npolys, kMaxPathPolys);
  if (dtStatusFailed(st) || npolys == 0) return false;
  bool partial = dtStatusDetail(st, DT_PARTIAL_RESULT) || polys[npolys - 1] != endRef;
  float goal[3];
  dtVcopy(goal, end);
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
  hit.position = Vector3(INFINITY, INFINITY, INFINITY);
  hit.distance = INFINITY;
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
  hit.mask = 1 << area;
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
  hit.position = Vector3::Lerp(s, target, t);
  hit.normal = Vector3(normal[0], normal[1], normal[2]);
  hit.distance = Vector3::Distance(s, hit.position);
  hit.hit = true;
  return true;
}
