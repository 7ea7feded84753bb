#pragma once
// Every file the game reads goes through the asset reader, rooted at the
// assets folder (a phone's packaged assets can stand in for it). Paths are
// relative to the root and may not leave it.

#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/core/object.h"

class World;
class GameObject;

// Base of loaded assets (clips, textures, materials, controllers, …).
class Asset : public Object {
 public:
  std::string path;  // relative to the assets folder; empty for run-time assets
};

class AssetReader {
 public:
  // How whole files are opened and read: straight from the file system by
  // default; the engine plugs in SDL's reader, which reaches a phone's
  // packaged assets as well. read fails past `limit` bytes.
  struct FileSource {
    bool (*read)(const std::string& file, std::uintmax_t limit, std::vector<unsigned char>& out,
                 std::string& error) = nullptr;
    bool (*opens)(const std::string& file) = nullptr;
  };
  static void SetFileSource(FileSource source);

  explicit AssetReader(std::string root) : root_(std::move(root)) {}
  const std::string& root() const { return root_; }
  // Normalises a relative path ("a/./b/../c" → "a/c"); false (with a reason)
  // for empty, absolute or escaping paths.
  static bool Normalize(const std::string& path, std::string& normalized, std::string& error);
  bool Resolve(const std::string& path, std::string& full, std::string& error) const;
  bool Exists(const std::string& path) const;
  bool ReadText(const std::string& path, std::string& out, std::string& error) const;
  bool ReadBytes(const std::string& path, std::vector<unsigned char>& out, std::string& error) const;
  // Reads and parses a JSON file; false with "not valid JSON" for bad text.
  bool ReadJson(const std::string& path, nlohmann::json& out, std::string& error) const;
  // Files under a folder, relative to the root, sorted.
  std::vector<std::string> List(const std::string& folder, const std::string& suffix) const;

 private:
  std::string root_;
};

class AssetDatabase {
 public:
  AssetDatabase(World& world, std::string root);
  ~AssetDatabase();
  AssetReader& reader() { return reader_; }

  // Loads (once) an asset of type T, which provides
  //   static std::unique_ptr<T> LoadAsset(World&, const std::string& path, std::string& error);
  // A failure is logged once with the path and returns null.
  template <class T>
  T* Load(const std::string& path);
  // Keeps an asset made at run time (material copies, render textures).
  template <class T>
  T* Add(std::unique_ptr<T> asset) {
    T* raw = asset.get();
    owned_.push_back(std::move(asset));
    return raw;
  }
  // Frees an asset kept by Add (a run-time picture replaced by a smaller
  // one); references to it read as null from then on. Assets loaded from
  // files are never freed here: false.
  bool Release(Asset* asset);
  // The template object tree of a prefab file (never active, never found).
  GameObject* LoadPrefab(const std::string& path);
  // Prefab files are built by scene loading, which stands on this database;
  // the world plugs it in.
  using PrefabBuilder = GameObject* (*)(World& world, const std::string& path);
  void SetPrefabBuilder(PrefabBuilder builder) { prefabBuilder_ = builder; }
  void KeepTemplate(std::unique_ptr<GameObject> go);
  void Clear();

 private:
  Asset* Cached(std::type_index type, const std::string& path, bool& found);
  void Store(std::type_index type, const std::string& path, std::unique_ptr<Asset> asset, const std::string& error);

  World& world_;
  AssetReader reader_;
  std::map<std::pair<std::type_index, std::string>, std::unique_ptr<Asset>> cache_;
  std::vector<std::unique_ptr<Asset>> owned_;
  PrefabBuilder prefabBuilder_ = nullptr;
  std::map<std::string, GameObject*> prefabs_;
  std::vector<std::unique_ptr<GameObject>> templates_;
};

template <class T>
T* AssetDatabase::Load(const std::string& path) {
  std::string normalized, error;
  if (!AssetReader::Normalize(path, normalized, error)) {
    Store(typeid(T), path, nullptr, error);
    return nullptr;
  }
  bool found = false;
  if (Asset* a = Cached(typeid(T), normalized, found); found) return static_cast<T*>(a);
  std::unique_ptr<T> loaded = T::LoadAsset(world_, normalized, error);
  T* raw = loaded.get();
  if (loaded) loaded->path = normalized;
  Store(typeid(T), normalized, std::move(loaded), error);
  return raw;
}

// Loads the target of an asset field (the reference codec calls this; W is
// always World, left generic so this header need not include world.h).
template <class T, class W>
Asset* LoadAssetOfType(W& world, const std::string& path) {
  return world.assets().template Load<T>(path);
}
