#pragma once
// The walkable surface of the active scene and the queries game code asks of
// it: whole paths between two points, the nearest walkable point, and a
// straight walk along the surface. One NavMesh belongs to a world's
// navigation system; it is rebuilt (or read back from the cache) whenever a
// scene loads.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/math/vector3.h"
#include "platform/reflect/enum_names.h"

class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;
class World;

enum class NavMeshPathStatus { PathComplete = 0, PathPartial = 1, PathInvalid = 2 };
GAME_ENUM_NAMES(NavMeshPathStatus, PathComplete, PathPartial, PathInvalid)

// The corners of a path from its start to its end, both included.
class NavMeshPath {
 public:
  NavMeshPathStatus status = NavMeshPathStatus::PathInvalid;
  std::vector<Vector3> corners;
  void ClearCorners() {
    corners.clear();
    status = NavMeshPathStatus::PathInvalid;
  }
  float Length() const;
};

struct NavMeshHit {
  Vector3 position;
  Vector3 normal = Vector3(0, 1, 0);
  float distance = 0;
  int mask = 0;  // area bits of the polygon hit
  bool hit = false;
};

class NavMesh {
 public:
  static constexpr int AllAreas = -1;
  static constexpr int kWalkableArea = 0;  // the only area the builder marks

  NavMesh();
  ~NavMesh();
  NavMesh(const NavMesh&) = delete;
  NavMesh& operator=(const NavMesh&) = delete;

  bool valid() const { return mesh_ != nullptr; }
  // Takes ownership of Detour tile data (allocated with dtAlloc); false if
  // the data is damaged or Detour refuses it (the mesh stays empty).
  bool Adopt(unsigned char* data, int size, std::string& error);
  // Checks tile data section by section before Detour trusts it (a cache file
  // can be edited by anyone who can write the player's data folder); false
  // with the first problem found.
  static bool ValidateTileData(const unsigned char* data, int size, std::string& error);
  void Clear();

  // A path from the nearest walkable point to `from` to the nearest one to
  // `to`. Partial when `to` cannot be reached (the path then ends as close to
  // it as the surface allows); invalid when either end is off the mesh.
  bool CalculatePath(const Vector3& from, const Vector3& to, int areaMask, NavMeshPath& path) const;
  // The nearest walkable point within maxDistance of `point`.
  bool SamplePosition(const Vector3& point, NavMeshHit& hit, float maxDistance, int areaMask) const;
  // Walks the surface from source towards target; true (with the wall hit)
  // when something blocks the straight line.
  bool Raycast(const Vector3& source, const Vector3& target, NavMeshHit& hit, int areaMask) const;

  dtNavMesh* detourMesh() const { return mesh_; }
  dtNavMeshQuery* query() const { return query_; }
  // The bounds of the built surface (for tools and tests).
  Vector3 boundsMin, boundsMax;

  static constexpr int kMaxPathPolys = 512;

 private:
  void FilterFor(int areaMask, dtQueryFilter& filter) const;
  dtNavMesh* mesh_ = nullptr;
  dtNavMeshQuery* query_ = nullptr;
};
