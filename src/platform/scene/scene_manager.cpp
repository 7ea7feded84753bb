/*
 * Turns scene names, paths and build indexes into scene files and swaps the active scene for a
 * newly built one. LoadScene stores a single pending request and LoadSceneAsync queues an
 * operation; neither swaps anything until ProcessPending runs. That call carries out the pending
 * request in one go, or else moves the front operation on by one step: read text, parse, build
 * objects, activate. Both routes, like LoadSceneNow and LoadSceneFromJson, end in Activate.
 */
#include "platform/scene/scene_manager.h"

#include "platform/core/world.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/project_settings.h"
#include "platform/scene/scene_loader.h"

namespace {
const char* kSceneSuffix = ".scene.json";

// Strips the folders and the scene suffix, so "levels/Cave.scene.json" gives "Cave". A file called
// just ".scene.json" keeps its name, since the size test is strict and the result would otherwise
// be empty.
std::string NameOfPath(const std::string& path) {
  std::string base = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
  std::string suffix = kSceneSuffix;
  if (base.size() > suffix.size() && base.compare(base.size() - suffix.size(), suffix.size(), suffix) == 0)
    base.resize(base.size() - suffix.size());
  return base;
}
// Objects made per frame by a background load.
constexpr int kObjectsPerFrame = 64;
}  // namespace

SceneManager::SceneManager(World& world) : world_(world) {}
SceneManager::~SceneManager() = default;

int SceneManager::sceneCountInBuildSettings() const { return static_cast<int>(world_.project().scenes.size()); }
int SceneManager::sceneCount() const { return active_.IsValid() ? 1 : 0; }

std::string SceneManager::SceneNameAt(int buildIndex) const {
  const auto& scenes = world_.project().scenes;
  if (buildIndex < 0 || buildIndex >= static_cast<int>(scenes.size())) return "";
  return NameOfPath(scenes[buildIndex]);
}

// Matches either the short name or the full listed path. When two entries share a short name, the
// lower index wins; the full path still reaches the other.
int SceneManager::BuildIndexOf(const std::string& name) const {
  const auto& scenes = world_.project().scenes;
  for (size_t i = 0; i < scenes.size(); ++i)
    if (NameOfPath(scenes[i]) == name || scenes[i] == name) return static_cast<int>(i);
  return -1;
}

// The build list is tried before the file system. A file outside the list needs the full suffix
// and must exist, and gets build index -1. On false the outputs are left untouched.
bool SceneManager::ResolveTarget(const std::string& nameOrPath, std::string& path, std::string& name,
                                 int& buildIndex) const {
  if (nameOrPath.empty()) return false;
  int index = BuildIndexOf(nameOrPath);
  if (index >= 0) {
    buildIndex = index;
    path = world_.project().scenes[index];
    name = NameOfPath(path);
    return true;
  }
  std::string suffix = kSceneSuffix;
  if (nameOrPath.size() > suffix.size() &&
      nameOrPath.compare(nameOrPath.size() - suffix.size(), suffix.size(), suffix) == 0 &&
      world_.assets().reader().Exists(nameOrPath)) {
    path = nameOrPath;
    name = NameOfPath(path);
    buildIndex = -1;
    return true;
  }
  return false;
}

void SceneManager::LoadScene(const std::string& nameOrPath) {
  std::string path, name;
  int index = -1;
  if (!ResolveTarget(nameOrPath, path, name, index)) {
    world_.log().Error("Scene '" + nameOrPath +
                       "' couldn't be loaded because it has not been added to the build settings or does not exist");
    return;
  }
  // Tested after resolving, so a bad name is still logged while another request waits, and a
  // failed request never takes the slot.
  if (hasPending_) return;  // the first request of the frame wins
  hasPending_ = true;
  pendingPath_ = path;
  pendingName_ = name;
  pendingIndex_ = index;
}

void SceneManager::LoadScene(int buildIndex) {
  std::string name = SceneNameAt(buildIndex);
  if (name.empty()) {
    world_.log().Error("Cannot load scene: invalid scene build index " + std::to_string(buildIndex) + " (build has " +
                       std::to_string(sceneCountInBuildSettings()) + " scenes)");
    return;
  }
  if (hasPending_) return;
  hasPending_ = true;
  pendingPath_ = world_.project().scenes[buildIndex];
  pendingName_ = name;
  pendingIndex_ = buildIndex;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& nameOrPath) {
  auto op = std::make_shared<AsyncOperation>();
  if (!ResolveTarget(nameOrPath, op->path, op->name, op->buildIndex)) {
    world_.log().Error("Scene '" + nameOrPath +
                       "' couldn't be loaded because it has not been added to the build settings or does not exist");
    // A failed operation is returned already done and is never queued, so a caller polling
    // isDone() does not wait forever.
    op->failed_ = true;
    op->isDone_ = true;
    return op;
  }
  async_.push_back(op);
  return op;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) {
  std::string name = SceneNameAt(buildIndex);
  if (name.empty()) {
    world_.log().Error("Cannot load scene: invalid scene build index " + std::to_string(buildIndex));
    auto op = std::make_shared<AsyncOperation>();
    op->failed_ = true;
    op->isDone_ = true;
    return op;
  }
  return LoadSceneAsync(world_.project().scenes[buildIndex]);
}

// The new scene's fields are read while the old scene still exists; then the old one is unloaded,
// and active_ and the level clock are set before Register wakes objects, so code run on waking
// sees the new scene. Systems are told before the sceneLoaded listeners.
bool SceneManager::Activate(SceneBuilder& builder, const std::string& name, const std::string& path, int buildIndex) {
  builder.ReadAllFields();
  int oldHandle = active_.handle;
  if (oldHandle) world_.UnloadScene(oldHandle);
  // Handles count up from 1 and are not reused, which leaves 0 to mean no scene.
  active_.handle = nextHandle_++;
  active_.name = name;
  active_.path = path;
  active_.buildIndex = buildIndex;
  active_.isLoaded = true;
  world_.time().timeSinceLevelLoad = 0;
  world_.RestartFixedStepPhase();
  world_.prefs().Save();
  builder.Register(active_.handle);
  for (auto& s : world_.systems()) s->SceneLoaded();
  // Iterates over a copy, so a listener may add or remove listeners without upsetting this loop.
  auto listeners = sceneLoaded;
  for (auto& l : listeners) l(active_);
  return true;
}

bool SceneManager::LoadSceneNow(const std::string& nameOrPath) {
  std::string path, name;
  int index = -1;
  if (!ResolveTarget(nameOrPath, path, name, index)) {
    // A plain number names a build index.
    bool numeric = !nameOrPath.empty() && nameOrPath.size() <= 9 &&
                   nameOrPath.find_first_not_of("0123456789") == std::string::npos;
    // Nine digits at most keeps the value below the 32-bit int limit (999999999 against
    // 2147483647), so stoi cannot throw here.
    if (numeric) {
      int i = std::stoi(nameOrPath);
      // The recursion goes one level deep, because a path taken from the build list resolves at
      // once.
      if (!SceneNameAt(i).empty()) return LoadSceneNow(world_.project().scenes[i]);
    }
    world_.log().Error("Scene '" + nameOrPath + "' couldn't be loaded: not in the build list and no such scene file");
    return false;
  }
  std::string text, error;
  if (!world_.assets().reader().ReadText(path, text, error)) {
    world_.log().Error("Scene '" + path + "' couldn't be loaded: " + error);
    return false;
  }
  SceneBuilder builder(world_, path, false);
  if (!builder.Parse(text)) return false;
  return Activate(builder, name, path, index);
}

bool SceneManager::LoadSceneFromJson(const std::string& name, const std::string& text) {
  SceneBuilder builder(world_, name, false);
  if (!builder.Parse(text)) return false;
  return Activate(builder, name, "", -1);
}

void SceneManager::ProcessPending() {
  if (hasPending_) {
    // Cleared before loading, so a LoadScene call made while the new scene wakes is kept for the
    // next ProcessPending.
    hasPending_ = false;
    LoadSceneNow(pendingPath_);
    // A direct load replaces whatever was loading in the background.
    for (auto& op : async_) {
      op->failed_ = true;
      op->isDone_ = true;
    }
    async_.clear();
    return;
  }
  if (async_.empty()) return;
  // Holds its own reference, so the operation outlives its removal from async_. Only the front one
  // advances; later requests wait their turn.
  auto op = async_.front();
  switch (op->stage_) {
    case 0: {
      std::string error;
      if (!world_.assets().reader().ReadText(op->path, op->text, error)) {
        world_.log().Error("Scene '" + op->path + "' couldn't be loaded: " + error);
        op->failed_ = op->isDone_ = true;
        async_.erase(async_.begin());
        return;
      }
      op->progress_ = 0.05f;
      op->stage_ = 1;
      return;
    }
    case 1: {
      op->builder = std::make_unique<SceneBuilder>(world_, op->path, false);
      if (!op->builder->Parse(op->text)) {
        op->failed_ = op->isDone_ = true;
        async_.erase(async_.begin());
        return;
      }
      op->text.clear();
      op->progress_ = 0.1f;
      op->stage_ = 2;
      return;
    }
    case 2: {
      if (op->builder->BuildSome(kObjectsPerFrame)) {
        op->builder->ReadAllFields();
        op->stage_ = 3;
        op->progress_ = 0.9f;
      } else {
        // Maps the builder's 0..1 onto 0.1..0.9, so 0.5 becomes 0.5 and 0.25 becomes 0.3. The cap
        // at 0.89 keeps 0.9 as the sign that the scene is ready to activate.
        op->progress_ = 0.1f + 0.8f * op->builder->progress();
        if (op->progress_ > 0.89f) op->progress_ = 0.89f;
      }
      return;
    }
    case 3: {
      // A held operation stays at the front, so it also holds back every background load queued
      // behind it.
      if (!op->allowSceneActivation) return;  // held at 0.9
      Activate(*op->builder, op->name, op->path, op->buildIndex);
      op->builder.reset();
      op->progress_ = 1;
      op->isDone_ = true;
      async_.erase(async_.begin());
      return;
    }
  }
}
