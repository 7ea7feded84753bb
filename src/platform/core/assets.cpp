#include "platform/core/assets.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/core/game_object.h"
#include "platform/core/world.h"

namespace fs = std::filesystem;

bool AssetReader::Normalize(const std::string& path, std::string& normalized, std::string& error) {
  if (path.empty()) {
    error = "empty path";
    return false;
  }
  if (path.front() == '/' || path.front() == '\\' || (path.size() > 1 && path[1] == ':')) {
    error = "absolute paths are not allowed";
    return false;
  }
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
  std::error_code ec;
  fs::path rootCanon = fs::weakly_canonical(fs::path(root_), ec);
  fs::path canon = fs::weakly_canonical(candidate, ec);
  if (!ec) {
    auto r = rootCanon.native(), c = canon.native();
    if (c.compare(0, r.size(), r) != 0) {
      error = "the path leaves the assets folder";
      return false;
    }
  }
  full = candidate.string();
  return true;
}

bool AssetReader::Exists(const std::string& path) const {
  std::string full, error;
  std::error_code ec;
  return Resolve(path, full, error) && fs::is_regular_file(full, ec);
}

bool AssetReader::ReadBytes(const std::string& path, std::vector<unsigned char>& out, std::string& error) const {
  std::string full;
  if (!Resolve(path, full, error)) return false;
  std::ifstream f(full, std::ios::binary);
  if (!f) {
    error = "file not found";
    return false;
  }
  out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  return true;
}

bool AssetReader::ReadText(const std::string& path, std::string& out, std::string& error) const {
  std::vector<unsigned char> bytes;
  if (!ReadBytes(path, bytes, error)) return false;
  out.assign(bytes.begin(), bytes.end());
  return true;
}

bool AssetReader::ReadJson(const std::string& path, nlohmann::json& out, std::string& error) const {
  std::string text;
  if (!ReadText(path, text, error)) return false;
  out = nlohmann::json::parse(text, nullptr, false);
  if (out.is_discarded()) {
    error = "not valid JSON";
    return false;
  }
  return true;
}

std::vector<std::string> AssetReader::List(const std::string& folder, const std::string& suffix) const {
  std::vector<std::string> out;
  std::string full, error;
  if (!Resolve(folder, full, error)) return out;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(full, ec); !ec && it != fs::recursive_directory_iterator(); ++it) {
    if (!it->is_regular_file()) continue;
    std::string rel = fs::relative(it->path(), root_, ec).generic_string();
    if (rel.size() >= suffix.size() && rel.compare(rel.size() - suffix.size(), suffix.size(), suffix) == 0)
      out.push_back(rel);
  }
  std::sort(out.begin(), out.end());
  return out;
}

AssetDatabase::AssetDatabase(World& world, std::string root) : world_(world), reader_(std::move(root)) {}
AssetDatabase::~AssetDatabase() { Clear(); }

void AssetDatabase::Clear() {
  templates_.clear();
  prefabs_.clear();
  cache_.clear();
  owned_.clear();
}

bool AssetDatabase::Release(Asset* asset) {
  if (!asset) return false;
  auto it = std::find_if(owned_.begin(), owned_.end(), [asset](const auto& a) { return a.get() == asset; });
  if (it == owned_.end()) return false;
  owned_.erase(it);
  return true;
}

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
  prefabs_[normalized] = nullptr;  // guards against a prefab that contains itself
  GameObject* root = prefabBuilder_ ? prefabBuilder_(world_, normalized) : nullptr;
  prefabs_[normalized] = root;
  return root;
}
