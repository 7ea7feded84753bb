#pragma once
// Turns world-space triangles into Detour navigation data with Recast, and
// keeps built data in an on-disk cache keyed by a hash of everything that
// went into it, so loading the same level again skips the build.

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "platform/math/quaternion.h"
#include "platform/math/vector3.h"

class World;

// Triangles in world space: verts is x, y, z triples, tris index triples.
struct NavSource {
  std::vector<float> verts;
  std::vector<int> tris;

  void Append(const NavSource& other);
  // An oriented box (centre and full size in world units).
  void AddBox(const Vector3& center, const Vector3& size, const Quaternion& rotation = Quaternion::identity);
  // A flat rectangle facing up, size.x by size.z.
  void AddQuad(const Vector3& center, const Vector3& size, const Quaternion& rotation = Quaternion::identity);
  bool empty() const { return tris.empty(); }
};

struct NavBuildSettings {
  float agentRadius = 0.5f;
  float agentHeight = 2.0f;
  float agentClimb = 0.4f;
  float agentSlope = 45.0f;  // degrees
  // Voxel size; 0 picks one from the agent radius.
  float cellSize = 0;
  float cellHeight = 0;

  // Reads agentRadius, agentHeight, agentClimb and agentSlope; bad values
  // are reported through `problems` and keep their defaults.
  static NavBuildSettings FromJson(const nlohmann::json& navigation, std::vector<std::string>& problems);
};

// Detour tile data (dtAlloc'ed, caller owns it) for the given geometry.
bool BuildNavMeshData(const NavSource& source, const NavBuildSettings& settings, unsigned char*& data, int& size,
                      std::string& error);

// A stable 64-bit hash of the geometry and settings.
uint64_t NavInputHash(const NavSource& source, const NavBuildSettings& settings);

// The cache folder: $GAME_NAV_CACHE_DIR, else "<prefs dir>/navcache", else
// "<temp dir>/game-navcache-<uid>".
std::string NavCacheDir(World& world);
// File names are the hash in hex and nothing else, so no input can steer the path.
std::string NavCacheFile(const std::string& dir, uint64_t key);
// Reads cached data back (dtAlloc'ed); false for a missing, foreign or damaged file.
bool ReadNavCache(const std::string& file, uint64_t key, unsigned char*& data, int& size, std::string& error);
// Writes through a fresh temporary in a folder of this user's alone (made 0700 if missing).
bool WriteNavCache(const std::string& file, uint64_t key, const unsigned char* data, int size, std::string& error);
// Removes the oldest meshes until the folder holds at most maxBytes of them, and
// temporaries left by runs that were cut off.
constexpr std::uintmax_t kNavCacheMaxBytes = 16u << 20;
void PruneNavCache(const std::string& dir, std::uintmax_t maxBytes = kNavCacheMaxBytes);
