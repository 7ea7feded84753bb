#pragma once
// Scene loading: by build-list name, build index or a scene file path under
// the assets folder. A load asked for during a frame happens at its end (the
// first request of the frame wins). Background loads spread their work over
// frames; with activation held they wait at progress 0.9.

#include <functional>
#include <memory>
#include <string>
#include <vector>

class World;
class SceneBuilder;

struct Scene {
  int handle = 0;
  std::string name;
  std::string path;
  int buildIndex = -1;
  bool isLoaded = false;
  bool IsValid() const { return handle != 0; }
};

class AsyncOperation {
 public:
  float progress() const { return progress_; }
  bool isDone() const { return isDone_; }
  bool allowSceneActivation = true;
  int priority = 0;

 private:
  friend class SceneManager;
  float progress_ = 0;
  bool isDone_ = false;
  bool failed_ = false;
  int stage_ = 0;
  std::string path;
  std::string name;
  int buildIndex = -1;
  std::string text;
  std::unique_ptr<SceneBuilder> builder;
};

class SceneManager {
 public:
  explicit SceneManager(World& world);
  ~SceneManager();

  int sceneCountInBuildSettings() const;
  int sceneCount() const;  // loaded scenes
  Scene GetActiveScene() const { return active_; }
  int activeSceneHandle() const { return active_.handle; }
  std::string SceneNameAt(int buildIndex) const;    // "" when out of range
  int BuildIndexOf(const std::string& name) const;  // -1 when unknown

  // Deferred to the end of the frame.
  void LoadScene(const std::string& nameOrPath);
  void LoadScene(int buildIndex);
  std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& nameOrPath);
  std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
  // Loads at once (start-up, tools and tests). False when it could not load.
  bool LoadSceneNow(const std::string& nameOrPath);
  bool LoadSceneFromJson(const std::string& name, const std::string& text);

  // Called by the world at the end of each frame.
  void ProcessPending();

  // Told after a scene has become active.
  std::vector<std::function<void(const Scene&)>> sceneLoaded;

 private:
  bool ResolveTarget(const std::string& nameOrPath, std::string& path, std::string& name, int& buildIndex) const;
  bool Activate(SceneBuilder& builder, const std::string& name, const std::string& path, int buildIndex);

  World& world_;
  Scene active_;
  int nextHandle_ = 1;
  bool hasPending_ = false;
  std::string pendingPath_, pendingName_;
  int pendingIndex_ = -1;
  std::vector<std::shared_ptr<AsyncOperation>> async_;
};
