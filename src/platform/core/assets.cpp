/*
 * Turns relative asset paths into checked file reads and keeps what was loaded. A read runs from
 * text clean-up in Normalize through the link check in Resolve to the shared file source gFiles,
 * and text and JSON build on the byte read. The database keys its caches by normalized path, so
 * different spellings of one path share an entry, and it remembers failures as null. The file
 * source must be in place before loading threads start, since nothing here locks it.
 */
#include "platform/core/assets.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/core/game_object.h"
#include "platform/core/json_limits.h"
#include "platform/core/world.h"

namespace fs = std::filesystem;

namespace {
// No asset of ours comes near this; a bigger file is a mistake or an attack
// and is refused before anything is allocated for it.
constexpr std::uintmax_t kMaxAssetBytes = 256u << 20;

// True when `path` is `root` or lies under it, compared whole component by
// whole component (so "assets_evil" is not inside "assets").
bool Within(const fs::path& root, const fs::path& path) {
  // Iterating "assets/" yields "assets" and then an empty component. Comparing that empty one with
  // the "a.png" of "assets/a.png" would fail, so the walk stops there.
  auto r = root.begin(), p = path.begin();
  for (; r != root.end(); ++r, ++p) {
    if (r->empty() && std::next(r) == root.end()) break;  // a trailing separator
    if (p == path.end() || *p != *r) return false;
  }
  return true;
}

bool ReadWithStreams(const std::string& file, std::uintmax_t limit, std::vector<unsigned char>& out,
                     std::string& error) {
  // Opening at the end makes tellg report the size, which is checked against the limit before out
  // grows.
  std::ifstream f(file, std::ios::binary | std::ios::ate);
  if (!f) {
    error = "cannot open the file";
    return false;
  }
  const std::streamoff size = f.tellg();
  if (size < 0 || static_cast<std::uintmax_t>(size) > limit) {
    error = size < 0 ? "cannot read the file size" : "the file is larger than " + std::to_string(limit >> 20) + " MB";
    return false;
  }
  f.seekg(0);
  out.resize(static_cast<size_t>(size));
  f.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(size));
  // A file that shrank after it was measured gives a short count and fails. An empty file succeeds
  // with no bytes.
  if (f.bad() || f.gcount() != size) {
    out.clear();
    error = "could not read the whole file";
    return false;
  }
  return true;
}

bool OpensWithStreams(const std::string& file) { return std::ifstream(file, std::ios::binary).is_open(); }

AssetReader::FileSource gFiles{ReadWithStreams, OpensWithStreams};
}  // namespace

// An incomplete source is ignored. Setting the current one again writes nothing, so a repeated
// call does not disturb threads reading gFiles.
void AssetReader::SetFileSource(FileSource source) {
  // Set once as the first world is made, before any loading thread reads it.
  if (source.read && source.opens && (gFiles.read != source.read || gFiles.opens != source.opens)) gFiles = source;
}

// Works on the text alone and never touches the disk. The output is written only on success.
bool AssetReader::Normalize(const std::string& path, std::string& normalized, std::string& error) {
  if (path.empty()) {
    error = "empty path";
    return false;
  }
  if (path.front() == '/' || path.front() == '\\' || (path.size() > 1 && path[1] == ':')) {
    error = "absolute paths are not allowed";
    return false;
  }
  // C file functions stop at a NUL, so the name opened could differ from the name checked.
  if (path.find('\0') != std::string::npos) {
    error = "bad character in path";
    return false;
  }
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(path);
  while (std::getline(in, part, '/')) {
    if (part.find('\\') != std::string::npos) {
      error = "backslashes are not allowed in asset paths";
      return false;
    }
    if (part.empty() || part == ".") continue;
    // Each ".." removes the part before it. In "a/../../b" the first one removes "a" and the
    // second finds nothing left, so the path is refused even though it goes on to "b".
    if (part == "..") {
      if (parts.empty()) {
        error = "the path leaves the assets folder";
        return false;
      }
      parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  // Paths such as "." or "a/.." end here, so the root folder itself cannot be named.
  if (parts.empty()) {
    error = "empty path";
    return false;
  }
  normalized.clear();
  for (size_t i = 0; i < parts.size(); ++i) normalized += (i ? "/" : "") + parts[i];
  return true;
}

bool AssetReader::Resolve(const std::string& path, std::string& full, std::string& error) const {
  std::string normalized;
  if (!Normalize(path, normalized, error)) return false;
  fs::path candidate = fs::path(root_) / normalized;
  // A link inside the assets folder may not lead outside it either.
  // When the check itself cannot be made, the path is refused.
  std::error_code ec;
  // The root is resolved as well, because it may be reached through a link itself and both sides
  // must be in the same form for Within. The weak variant accepts missing trailing parts, so an
  // absent file still resolves and ReadBytes can report it as not found.
  fs::path rootCanon = fs::weakly_canonical(fs::path(root_), ec);
  if (ec) {
    error = "cannot resolve the assets folder (" + ec.message() + ")";
    return false;
  }
  fs::path canon = fs::weakly_canonical(candidate, ec);
  if (ec) {
    error = "cannot resolve the path (" + ec.message() + ")";
    return false;
  }
  if (!Within(rootCanon, canon)) {
    error = "the path leaves the assets folder";
    return false;
  }
  // Callers get the path as joined to the root, not the link-free form used for the check.
  full = candidate.string();
  return true;
}

bool AssetReader::Exists(const std::string& path) const {
#ifdef __ANDROID__
  // Packaged assets are no files: whether one opens is all there is to know.
  if (root_.empty()) {
    std::string normalized, error;
    if (!Normalize(path, normalized, error)) return false;
    return gFiles.opens(normalized);
  }
#endif
  std::string full, error;
  std::error_code ec;
  // Folders and paths that fail to resolve count as absent; the reason is dropped.
  return Resolve(path, full, error) && fs::is_regular_file(full, ec);
}

bool AssetReader::ReadBytes(const std::string& path, std::vector<unsigned char>& out, std::string& error) const {
#ifdef __ANDROID__
  // An empty root is the package's assets folder, which SDL reads by relative path.
  if (root_.empty()) {
    std::string normalized;
    return Normalize(path, normalized, error) && gFiles.read(normalized, kMaxAssetBytes, out, error);
  }
#endif
  std::string full;
  if (!Resolve(path, full, error)) return false;
  std::error_code ec;
  const auto status = fs::status(full, ec);
  if (ec || status.type() == fs::file_type::not_found) {
    error = "file not found";
    return false;
  }
  if (status.type() == fs::file_type::directory) {
    error = "is a folder, not a file";
    return false;
  }
  // Pipes and devices are turned away before opening, since they have no fixed size and opening
  // one could block.
  if (status.type() != fs::file_type::regular) {
    error = "not a regular file";
    return false;
  }
  const std::uintmax_t size = fs::file_size(full, ec);
  if (ec) {
    error = "cannot read the file size (" + ec.message() + ")";
    return false;
  }
  if (size > kMaxAssetBytes) {
    error = "the file is larger than " + std::to_string(kMaxAssetBytes >> 20) + " MB";
    return false;
  }
  // The limit is passed along again because the file can grow between the size check and the read.
  return gFiles.read(full, kMaxAssetBytes, out, error);
}

// Bytes are copied unchanged, with no conversion of encoding or line endings. On failure out keeps
// its old content.
bool AssetReader::ReadText(const std::string& path, std::string& out, std::string& error) const {
  std::vector<unsigned char> bytes;
  if (!ReadBytes(path, bytes, error)) return false;
  out.assign(bytes.begin(), bytes.end());
  return true;
}

// A failed read leaves out untouched, while text that fails to parse sets it to null.
bool AssetReader::ReadJson(const std::string& path, nlohmann::json& out, std::string& error) const {
  std::string text;
  if (!ReadText(path, text, error)) return false;
  return json_limits::Parse(text, out, error);
}

std::vector<std::string> AssetReader::List(const std::string& folder, const std::string& suffix) const {
  std::vector<std::string> out;
  std::string full, error;
  if (!Resolve(folder, full, error)) return out;
  std::error_code ec;
  // A missing folder or an error while stepping ends the walk, and what was found so far is
  // returned.
  for (auto it = fs::recursive_directory_iterator(full, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    std::string rel = fs::relative(it->path(), root_, ec).generic_string();
    // For "levels/a.json" and ".json" the comparison starts at 13 - 5 = 8. An empty suffix matches
    // every file.
    if (rel.size() >= suffix.size() && rel.compare(rel.size() - suffix.size(), suffix.size(), suffix) == 0)
      out.push_back(rel);
  }
  // Directory order is unspecified, so sorting gives the same list on each platform.
  std::sort(out.begin(), out.end());
  return out;
}

AssetDatabase::AssetDatabase(World& world, std::string root) : world_(world), reader_(std::move(root)) {}
AssetDatabase::~AssetDatabase() { Clear(); }

// Templates go first, so the assets still exist while their objects are destroyed. Forgetting the
// cache also forgets failures, so a later load tries the file again.
void AssetDatabase::Clear() {
  templates_.clear();
  prefabs_.clear();
  cache_.clear();
  owned_.clear();
}

// Searches by address among run-time assets only, so a cached asset gives false. On success the
// asset is destroyed and the caller's pointer is dead.
bool AssetDatabase::Release(Asset* asset) {
  if (!asset) return false;
  auto it = std::find_if(owned_.begin(), owned_.end(), [asset](const auto& a) { return a.get() == asset; });
  if (it == owned_.end()) return false;
  owned_.erase(it);
  return true;
}

// A null return has two meanings, told apart by found: true means an earlier load failed, false
// means none was tried. The type in the key keeps one file loaded as two types apart.
Asset* AssetDatabase::Cached(std::type_index type, const std::string& path, bool& found) {
  auto it = cache_.find({type, path});
  found = it != cache_.end();
  return found ? it->second.get() : nullptr;
}

void AssetDatabase::Store(std::type_index type, const std::string& path, std::unique_ptr<Asset> asset,
                          const std::string& error) {
  if (!asset) world_.log().Error("Could not load asset \"" + path + "\": " + (error.empty() ? "unknown error" : error));
  cache_[{type, path}] = std::move(asset);
}

void AssetDatabase::KeepTemplate(std::unique_ptr<GameObject> go) { templates_.push_back(std::move(go)); }

GameObject* AssetDatabase::LoadPrefab(const std::string& path) {
  std::string normalized, error;
  if (!AssetReader::Normalize(path, normalized, error)) {
    world_.log().Error("Could not load prefab \"" + path + "\": " + error);
    return nullptr;
  }
  if (auto it = prefabs_.find(normalized); it != prefabs_.end()) return it->second;
  // While "a" is being built, a nested request for "a" finds this null and returns instead of
  // recursing forever.
  prefabs_[normalized] = nullptr;  // guards against a prefab that contains itself
  GameObject* root = prefabBuilder_ ? prefabBuilder_(world_, normalized) : nullptr;
  // A null result is kept too, so the builder must be set before a path is first loaded; that path
  // is not tried again until Clear.
  prefabs_[normalized] = root;
  return root;
}
