#pragma once
// Reading scene and prefab files into objects. A file is built whole
// (objects, components, fields, references) before anything is registered
// with the world or woken, and can be built in slices over several frames.

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

class World;
class GameObject;
class Transform;

class SceneBuilder {
 public:
  SceneBuilder(World& world, std::string file, bool asTemplate);
  ~SceneBuilder();

  // Parses the file's text; false (logged) if it is not a scene at all.
  bool Parse(const std::string& text);
  bool ParseJson(const nlohmann::json& j);
  // Creates up to maxObjects more objects (all when <= 0); true when every
  // object exists. Fields are read once all objects exist.
  bool BuildSome(int maxObjects);
  void ReadAllFields();
  float progress() const;  // 0..1 over creating objects and reading fields
  bool done() const { return fieldsRead_; }

  // Hands the objects to the world in file order under the given scene and
  // wakes what is active. Returns the objects in file order.
  std::vector<GameObject*> Register(int sceneHandle);
  // Keeps the objects as templates in the asset database; returns the first root.
  GameObject* KeepAsTemplate();

  int problems() const { return problems_; }
  // Reports every object-template field that names an inactive scene object:
  // each copy made from it would come out inactive too.
  void CheckTemplates();

 private:
  struct Entry;
  void CreateObject(size_t index);
  void AddComponents(Entry& e, const nlohmann::json& add);
  void RemoveComponents(Entry& e, const nlohmann::json& remove);
  GameObject* InnerObject(Entry& e, const std::string& inner, const std::string& where);
  void LinkParents();
  void ReadFields(Entry& e);
  GameObject* Resolve(const nlohmann::json& refJson, std::string& error);
  void Problem(const std::string& objectPath, const std::string& key, const std::string& what);

  World& world_;
  std::string file_;
  bool asTemplate_;
  nlohmann::json objects_;
  std::vector<Entry> entries_;
  std::map<long long, size_t> byId_;
  std::vector<std::unique_ptr<GameObject>> owned_;
  std::vector<GameObject*> order_;  // every object in file order (prefab contents after their root)
  size_t nextToCreate_ = 0;
  bool parentsLinked_ = false;
  bool fieldsRead_ = false;
  int problems_ = 0;
};

// The template tree of a prefab file, kept by the asset database.
GameObject* LoadPrefabTemplate(World& world, const std::string& path);
// Counts the problems of a scene or prefab file (for --validate).
int ValidateSceneFile(World& world, const std::string& path);
