/*
 * Gathers world-space triangles, runs them through Recast's voxel stages and hands the polygons to
 * Detour, which yields one self-contained block of tile data. The same geometry and settings also
 * feed a 64-bit hash that both names the cache file and is stored in its header. Reading goes
 * through the header, the key, the size and a checksum before data is handed out; writing goes
 * through a temporary and a rename. Built and cached blocks both come from Detour's allocator, so
 * the caller releases either with dtFree. Failures are reported as false plus an error text.
 * Pruning recognises files by the name pattern that the naming and writing functions produce, so
 * the three must change together.
 */
#include "platform/nav/nav_builder.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/core/world.h"
#include "platform/nav/nav_mesh.h"
#include "platform/prefs/prefs.h"

void NavSource::Append(const NavSource& other) {
  // Taken before the insert, so it is the index of the first appended vertex. Appending a quad to
  // one box (8 vertices) turns its triangle 0, 2, 1 into 8, 10, 9.
  int base = static_cast<int>(verts.size() / 3);
  verts.insert(verts.end(), other.verts.begin(), other.verts.end());
  for (int i : other.tris) tris.push_back(base + i);
}

void NavSource::AddBox(const Vector3& center, const Vector3& size, const Quaternion& rotation) {
  int base = static_cast<int>(verts.size() / 3);
  Vector3 h = size * 0.5f;
  for (int i = 0; i < 8; ++i) {
    // The bits of i choose the signs: bit 0 for x, bit 1 for y, bit 2 for z. Corner 6 (binary 110)
    // is -x, +y, +z. The face table relies on this numbering.
    Vector3 corner((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
    Vector3 p = center + rotation * corner;
    verts.insert(verts.end(), {p.x, p.y, p.z});
  }
  // Counter-clockwise seen from outside, as Recast's walkable test expects
  // (the top face's normal must point up).
  static const int kFaces[12][3] = {{2, 6, 7}, {2, 7, 3}, {0, 1, 5}, {0, 5, 4}, {0, 2, 3}, {0, 3, 1},
                                    {4, 5, 7}, {4, 7, 6}, {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}};
  for (const auto& f : kFaces) tris.insert(tris.end(), {base + f[0], base + f[1], base + f[2]});
}

void NavSource::AddQuad(const Vector3& center, const Vector3& size, const Quaternion& rotation) {
  int base = static_cast<int>(verts.size() / 3);
  // size.y is ignored; the quad has no thickness.
  Vector3 h(size.x * 0.5f, 0, size.z * 0.5f);
  const Vector3 corners[4] = {{-h.x, 0, -h.z}, {h.x, 0, -h.z}, {h.x, 0, h.z}, {-h.x, 0, h.z}};
  for (const Vector3& c : corners) {
    Vector3 p = center + rotation * c;
    verts.insert(verts.end(), {p.x, p.y, p.z});
  }
  // The order 0, 2, 1 rather than 0, 1, 2 makes the cross product of the edges point to +y; the
  // other winding would face down and count as unwalkable.
  tris.insert(tris.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
}

// Only the four agent values are read. The cell sizes stay 0, so the build derives them itself. A
// section that is not an object gives plain defaults with no problem reported.
NavBuildSettings NavBuildSettings::FromJson(const nlohmann::json& nav, std::vector<std::string>& problems) {
  NavBuildSettings s;
  if (!nav.is_object()) return s;
  // A missing key is silent. A rejected value leaves out untouched, which is why the message can
  // print it as the default in use.
  auto read = [&](const char* key, float& out, float min, float max) {
    auto it = nav.find(key);
    if (it == nav.end()) return;
    if (!it->is_number() || !std::isfinite(it->get<double>()) || it->get<double>() < min || it->get<double>() > max) {
      problems.push_back(Str("project.json: navigation.", key, " must be a number in [", min, ", ", max, "], got ",
                             it->dump(), "; using ", out));
      return;
    }
    out = it->get<float>();
  };
  read("agentRadius", s.agentRadius, 0.01f, 50);
  read("agentHeight", s.agentHeight, 0.05f, 100);
  read("agentClimb", s.agentClimb, 0, 50);
  read("agentSlope", s.agentSlope, 0, 89.9f);
  return s;
}

namespace {

// Owns the intermediate Recast objects, so each early return in the build frees whatever was
// allocated by then. Pointers of stages not reached are still null, which Recast's free functions
// accept.
struct RecastParts {
  rcHeightfield* solid = nullptr;
  rcCompactHeightfield* chf = nullptr;
  rcContourSet* cset = nullptr;
  rcPolyMesh* pmesh = nullptr;
  rcPolyMeshDetail* dmesh = nullptr;
  ~RecastParts() {
    rcFreeHeightField(solid);
    rcFreeCompactHeightfield(chf);
    rcFreeContourSet(cset);
    rcFreePolyMesh(pmesh);
    rcFreePolyMeshDetail(dmesh);
  }
};

// Keeps a huge level from asking a phone for a voxel grid it cannot hold.
constexpr long long kMaxGridCells = 4'000'000;
// Walkable geometry must lie within this distance of the origin and within
// this span across: beyond them Recast's grids overflow.
constexpr float kMaxCoordinate = 100'000.0f;
constexpr float kMaxSpan = 2'000.0f;

}  // namespace

bool BuildNavMeshData(const NavSource& src, const NavBuildSettings& s, unsigned char*& data, int& size,
                      std::string& error) {
  data = nullptr;
  size = 0;
  int nv = static_cast<int>(src.verts.size() / 3);
  int nt = static_cast<int>(src.tris.size() / 3);
  if (nt == 0) {
    error = "no static geometry to walk on";
    return false;
  }
  // Recast indexes the vertex array without checking. Since there is at least one triangle here,
  // passing this loop also proves there is a vertex for rcCalcBounds to start from.
  for (int i : src.tris)
    if (i < 0 || i >= nv) {
      error = "geometry has a triangle index out of range";
      return false;
    }
  for (float f : src.verts)
    if (!std::isfinite(f)) {
      error = "geometry has a vertex that is not a finite number";
      return false;
    } else if (std::fabs(f) > kMaxCoordinate) {
      error = Str("static geometry lies more than ", kMaxCoordinate, " m from the origin");
      return false;
    }

  rcConfig cfg{};
  // An agent radius of 0.5 gives 0.25 m cells 0.125 m high; a radius of 2 would give 1 m and is
  // capped at 0.3.
  cfg.cs = s.cellSize > 0 ? s.cellSize : std::clamp(s.agentRadius / 2.0f, 0.05f, 0.3f);
  cfg.ch = s.cellHeight > 0 ? s.cellHeight : std::max(0.02f, cfg.cs / 2.0f);
  rcCalcBounds(src.verts.data(), nv, cfg.bmin, cfg.bmax);
  for (int axis = 0; axis < 3; ++axis)
    if (cfg.bmax[axis] - cfg.bmin[axis] > kMaxSpan) {
      error = Str("static geometry spans more than ", kMaxSpan, " m; navigation covers one area of play");
      return false;
    }
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
  // Coarsens only the horizontal cell size, leaving cfg.ch alone. A 2000 m square at 0.25 m is
  // 8000 x 8000 cells, and takes four steps to about 1.27 m and 1580 x 1580. The cast keeps the
  // product from overflowing int. This must finish before the conversions to cells below, which
  // divide by cfg.cs.
  while (static_cast<long long>(cfg.width) * cfg.height > kMaxGridCells) {
    cfg.cs *= 1.5f;
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
  }
  cfg.walkableSlopeAngle = s.agentSlope;
  // Rounding is against the agent: height and radius go up, climb goes down. The defaults with
  // cells of 0.25 by 0.125 give height 16, climb 3 (from 3.2) and radius 2. Recast requires a
  // height of at least 3.
  cfg.walkableHeight = std::max(3, static_cast<int>(std::ceil(s.agentHeight / cfg.ch)));
  cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / cfg.ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
  cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
  cfg.maxSimplificationError = 1.3f;
  // Region areas count cells, not square metres: at 0.25 m cells, 64 cells are 4 square metres and
  // 400 are 25. Isolated regions below the first size are dropped; those below the second are
  // merged into neighbours where possible.
  cfg.minRegionArea = 8 * 8;
  cfg.mergeRegionArea = 20 * 20;
  cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
  cfg.detailSampleDist = cfg.cs * 6;
  cfg.detailSampleMaxError = cfg.ch;

  rcContext ctx(false);
  RecastParts p;
  p.solid = rcAllocHeightfield();
  if (!p.solid || !rcCreateHeightfield(&ctx, *p.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
    error = "out of memory for the height field";
    return false;
  }
  // Zero is Recast's unwalkable area. The marking call only sets triangles that are flat enough,
  // so the rest depend on this initial value.
  std::vector<unsigned char> areas(nt, 0);
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, src.verts.data(), nv, src.tris.data(), nt, areas.data());
  if (!rcRasterizeTriangles(&ctx, src.verts.data(), nv, src.tris.data(), areas.data(), nt, *p.solid,
                            cfg.walkableClimb)) {
    error = "could not rasterise the geometry";
    return false;
  }
  // This filter can make spans walkable again, such as low kerbs, so it runs before the two that
  // take away ledges and spots without headroom.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *p.solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *p.solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *p.solid);

  p.chf = rcAllocCompactHeightfield();
  // Each call needs the result of the one before it, and the chain stops at the first failure.
  // Erosion pulls the surface back from walls and edges by the agent radius, so paths can treat
  // the agent as a point. The 0 is the border size: there is one tile and no neighbour to overlap.
  if (!p.chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *p.solid, *p.chf) ||
      !rcErodeWalkableArea(&ctx, cfg.walkableRadius, *p.chf) || !rcBuildDistanceField(&ctx, *p.chf) ||
      !rcBuildRegions(&ctx, *p.chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) {
    error = "could not build walkable regions";
    return false;
  }
  p.cset = rcAllocContourSet();
  if (!p.cset || !rcBuildContours(&ctx, *p.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *p.cset)) {
    error = "could not trace region contours";
    return false;
  }
  p.pmesh = rcAllocPolyMesh();
  if (!p.pmesh || !rcBuildPolyMesh(&ctx, *p.cset, cfg.maxVertsPerPoly, *p.pmesh)) {
    error = "could not build polygons";
    return false;
  }
  p.dmesh = rcAllocPolyMeshDetail();
  if (!p.dmesh ||
      !rcBuildPolyMeshDetail(&ctx, *p.pmesh, *p.chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *p.dmesh)) {
    error = "could not build the detail mesh";
    return false;
  }
  // The Recast stages succeed even when nothing is left, for example when erosion consumed a
  // narrow floor, so emptiness is tested separately.
  if (p.pmesh->npolys == 0) {
    error = "no walkable surface (is the floor static, flat enough and wide enough for the agent?)";
    return false;
  }
  // Polygons hold 16-bit vertex indices, with 0xffff reserved as the null index.
  if (p.pmesh->nverts >= 0xffff) {
    error = "the walkable surface has too many vertices for one tile";
    return false;
  }
  for (int i = 0; i < p.pmesh->npolys; ++i) {
    // The remap must precede the shift: Recast's walkable value is 63, too far to shift a 32-bit
    // number. Each polygon then carries one flag bit for its area, so area 3 would give flag 8.
    // Detour's query filters match on these flags and skip a polygon whose flags are 0.
    if (p.pmesh->areas[i] == RC_WALKABLE_AREA) p.pmesh->areas[i] = NavMesh::kWalkableArea;
    p.pmesh->flags[i] = static_cast<unsigned short>(1u << p.pmesh->areas[i]);
  }

  // Zero initialisation leaves off-mesh links out and puts the tile at 0, 0. The pointers borrow
  // from p; Detour copies what it needs before p is destroyed.
  dtNavMeshCreateParams params{};
  params.verts = p.pmesh->verts;
  params.vertCount = p.pmesh->nverts;
  params.polys = p.pmesh->polys;
  params.polyAreas = p.pmesh->areas;
  params.polyFlags = p.pmesh->flags;
  params.polyCount = p.pmesh->npolys;
  params.nvp = p.pmesh->nvp;
  params.detailMeshes = p.dmesh->meshes;
  params.detailVerts = p.dmesh->verts;
  params.detailVertsCount = p.dmesh->nverts;
  params.detailTris = p.dmesh->tris;
  params.detailTriCount = p.dmesh->ntris;
  // These three are in world units, unlike the cell counts in cfg.
  params.walkableHeight = s.agentHeight;
  params.walkableRadius = s.agentRadius;
  params.walkableClimb = s.agentClimb;
  rcVcopy(params.bmin, p.pmesh->bmin);
  rcVcopy(params.bmax, p.pmesh->bmax);
  // Has to be the possibly coarsened size, because the polygon vertices are stored in multiples of
  // it.
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;
  if (!dtCreateNavMeshData(&params, &data, &size)) {
    error = "Detour refused the built polygons";
    return false;
  }
  return true;
}

namespace {
constexpr uint64_t kFnvOffset = 1469598103934665603ull, kFnvPrime = 1099511628211ull;
// Folds bytes into a running state, so consecutive calls hash the same as one call over the joined
// bytes.
void Mix(uint64_t& h, const void* bytes, size_t n) {
  const auto* b = static_cast<const unsigned char*>(bytes);
  for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * kFnvPrime;
}
uint64_t Checksum(const unsigned char* data, int size) {
  uint64_t h = kFnvOffset;
  Mix(h, data, static_cast<size_t>(size));
  return h;
}
constexpr char kMagic[4] = {'G', 'N', 'A', 'V'};
// Goes into the hash as well as the header. Raise it when the header layout or a fixed build
// parameter changes, such as region sizes or the automatic cell size, since those are not hashed
// and old meshes would otherwise still match.
constexpr uint32_t kCacheVersion = 1;
// Written and read as raw memory in native byte order; the fields add up to 32 bytes with no
// padding.
struct CacheHeader {
  char magic[4];
  uint32_t version;
  uint64_t key;
  uint64_t checksum;
  uint32_t size;
  uint32_t detourVersion;
};
}  // namespace

uint64_t NavInputHash(const NavSource& src, const NavBuildSettings& s) {
  uint64_t h = kFnvOffset;
  Mix(h, &kCacheVersion, sizeof kCacheVersion);
  // A new setting that affects the mesh must be added here, or changing it would keep finding the
  // old cached mesh.
  const float settings[6] = {s.agentRadius, s.agentHeight, s.agentClimb, s.agentSlope, s.cellSize, s.cellHeight};
  Mix(h, settings, sizeof settings);
  // The counts mark where vertices end and indices begin in the byte stream.
  uint64_t counts[2] = {src.verts.size(), src.tris.size()};
  Mix(h, counts, sizeof counts);
  Mix(h, src.verts.data(), src.verts.size() * sizeof(float));
  Mix(h, src.tris.data(), src.tris.size() * sizeof(int));
  return h;
}

std::string NavCacheDir(World& world) {
  namespace fs = std::filesystem;
  if (const char* env = std::getenv("GAME_NAV_CACHE_DIR"); env && *env) return env;
  // A prefs folder that could not be used (the game then keeps prefs in memory) holds no cache either.
  if (!world.options().prefsDir.empty() && !world.prefs().FilePath().empty())
    return (fs::path(world.options().prefsDir) / "navcache").string();
  // Runs without a prefs folder share the temp folder with every user of the machine:
  // each user gets a folder of their own.
  std::error_code ec;
  fs::path tmp = fs::temp_directory_path(ec);
  if (ec) tmp = "/tmp";
  return (tmp / ("game-navcache-" + std::to_string(::getuid()))).string();
}

std::string NavCacheFile(const std::string& dir, uint64_t key) {
  char name[32];
  // Sixteen zero-padded hex digits plus the extension make 20 characters: key 255 becomes
  // 00000000000000ff.nav. PruneNavCache tests for that length.
  std::snprintf(name, sizeof name, "%016llx.nav", static_cast<unsigned long long>(key));
  return (std::filesystem::path(dir) / name).string();
}

bool ReadNavCache(const std::string& file, uint64_t key, unsigned char*& data, int& size, std::string& error) {
  data = nullptr;
  size = 0;
  std::error_code ec;
  // Does not follow links, so a symbolic link is refused below even if it points to a regular
  // file.
  const auto status = std::filesystem::symlink_status(file, ec);
  if (ec || status.type() == std::filesystem::file_type::not_found) {
    error = "no cached mesh";
    return false;
  }
  if (status.type() != std::filesystem::file_type::regular) {
    error = "the cache entry is not a regular file";
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "no cached mesh";
    return false;
  }
  CacheHeader h{};
  if (!in.read(reinterpret_cast<char*>(&h), sizeof h) || std::memcmp(h.magic, kMagic, 4) != 0 ||
      h.version != kCacheVersion || h.detourVersion != DT_NAVMESH_VERSION) {
    error = "the cache file is not ours or from another version";
    return false;
  }
  // The key in the header catches a file that was renamed or copied under another hash.
  if (h.key != key) {
    error = "the cache file belongs to other geometry";
    return false;
  }
  // Checked before allocating, so a damaged header cannot request a huge buffer. The 256 MiB limit
  // also keeps the later casts to int in range.
  if (h.size == 0 || h.size > (256u << 20)) {
    error = "the cache file has an implausible size";
    return false;
  }
  auto* buf = static_cast<unsigned char*>(dtAlloc(h.size, DT_ALLOC_PERM));
  if (!buf) {
    error = "out of memory reading the cache";
    return false;
  }
  if (!in.read(reinterpret_cast<char*>(buf), h.size) || Checksum(buf, static_cast<int>(h.size)) != h.checksum) {
    dtFree(buf);
    error = "the cache file is truncated or damaged";
    return false;
  }
  data = buf;
  size = static_cast<int>(h.size);
  return true;
}

namespace {
// The cache folder is made for this user alone; one that exists must be a real folder
// of this user's that nobody else may write, or nothing is cached in it.
bool UsableCacheFolder(const std::string& dir, std::string& error) {
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);  // a prefs folder's navcache may need its parents
    if (ec || (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)) {
      error = "cannot create " + dir + ": " + (ec ? ec.message() : std::string(std::strerror(errno)));
      return false;
    }
  }
  struct stat st = {};
  // lstat looks at the entry itself, so a link to a folder fails here. The check is needed because
  // mkdir's EEXIST only says that something has that name.
  if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    error = dir + " is not a folder";
    return false;
  }
  // 022 covers the write bits of group and others: mode 0755 passes, 0775 is refused.
  if (st.st_uid != ::getuid() || (st.st_mode & 022) != 0) {
    error = dir + " belongs to someone else or others may write it";
    return false;
  }
  return true;
}
}  // namespace

bool WriteNavCache(const std::string& file, uint64_t key, const unsigned char* data, int size, std::string& error) {
  namespace fs = std::filesystem;
  const std::string dir = fs::path(file).parent_path().string();
  if (!UsableCacheFolder(dir.empty() ? "." : dir, error)) return false;
  CacheHeader h{};
  std::memcpy(h.magic, kMagic, 4);
  h.version = kCacheVersion;
  h.key = key;
  h.checksum = Checksum(data, size);
  h.size = static_cast<uint32_t>(size);
  h.detourVersion = DT_NAVMESH_VERSION;
  // Written to a fresh temporary (made exclusively, so a planted name or link is never
  // written through) and renamed, so a reader never sees half a file.
  std::string tmp = file + ".tmpXXXXXX";
  // Replaces the six X characters in tmp itself, so tmp then holds the real name. Being in the
  // target's folder keeps the rename on one file system, where it replaces the old file in one
  // step.
  const int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) {
    error = "cannot write in " + dir + ": " + std::strerror(errno);
    return false;
  }
  // write may accept only part of the buffer, so this loops over the remainder and retries when a
  // signal interrupts it.
  auto writeAll = [fd](const void* bytes, size_t n) {
    const auto* p = static_cast<const char*>(bytes);
    while (n > 0) {
      const ssize_t w = ::write(fd, p, n);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return false;
      p += w;
      n -= static_cast<size_t>(w);
    }
    return true;
  };
  const bool written = writeAll(&h, sizeof h) && writeAll(data, static_cast<size_t>(size));
  // close comes first in the condition so that the descriptor is released even after a failed
  // write; its own error can also reveal a write that did not complete.
  if (::close(fd) != 0 || !written) {
    error = "cannot write " + tmp;
    ::unlink(tmp.c_str());
    return false;
  }
  if (::rename(tmp.c_str(), file.c_str()) != 0) {
    error = std::string("cannot move the cache into place: ") + std::strerror(errno);
    ::unlink(tmp.c_str());
    return false;
  }
  return true;
}

void PruneNavCache(const std::string& dir, std::uintmax_t maxBytes) {
  namespace fs = std::filesystem;
  struct Entry {
    fs::path path;
    fs::file_time_type time;
    std::uintmax_t bytes;
  };
  std::vector<Entry> entries;
  std::uintmax_t total = 0;
  std::error_code ec;
  const auto now = fs::file_time_type::clock::now();
  // A folder that is missing or unreadable sets ec, so the loop is skipped and nothing is removed.
  for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    // Separate from ec, so trouble with one entry skips that entry without ending the scan.
    std::error_code e;
    // is_regular_file follows links, hence the second test.
    if (!it->is_regular_file(e) || it->is_symlink(e)) continue;
    const std::string name = it->path().filename().string();
    const auto time = it->last_write_time(e);
    if (e) continue;
    // Temporaries of a run that was cut off, once surely nobody is still writing them.
    if (name.find(".nav.tmp") != std::string::npos) {
      if (now - time > std::chrono::minutes(10)) fs::remove(it->path(), e);
      continue;
    }
    // Files with other names are neither counted nor deleted.
    if (name.size() != 20 || name.compare(16, 4, ".nav") != 0) continue;
    const auto bytes = it->file_size(e);
    if (e) continue;
    entries.push_back({it->path(), time, bytes});
    total += bytes;
  }
  if (total <= maxBytes) return;
  // Ordered by write time; loading a mesh does not renew it. With a 16 MB limit and files of 7, 6
  // and 5 MB from oldest to newest, only the 7 MB one goes, leaving 11.
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.time < b.time; });
  for (const Entry& e : entries) {
    if (total <= maxBytes) break;
    std::error_code re;
    // Only a successful removal lowers the total; otherwise the loop moves on to the next oldest
    // file.
    if (fs::remove(e.path, re)) total -= e.bytes;
  }
}
