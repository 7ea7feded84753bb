#pragma once
// A World is one running game: the loaded scenes, every object, and every
// service (time, input, prefs, log, random, scenes and the engine systems).
// It runs the frame in a fixed order (see Step) that all game code relies on:
// input, time, Start and the fixed steps, Update, routines and delayed calls,
// animation and agents, pointer events, LateUpdate, rendering and the
// interface pass, then the end of the frame (destroys, scene changes).
// There is no global game state: two worlds never share anything mutable.

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/arg.h"
#include "platform/core/assets.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/routine.h"
#include "platform/core/time.h"
#include "platform/math/random.h"

class Input;
class Prefs;
class SceneManager;
class ProjectSettings;
class Registry;
struct ClassInfo;
class World;

struct WorldOptions {
  std::string assetsDir = "assets";
  std::string prefsDir;  // empty: preferences stay in memory
  bool headless = true;
  bool renderOffscreen = false;  // headless but with a real GL context
  bool audioDevice = false;      // open a real audio device
  uint64_t seed = 0;
  int screenWidth = 1280;
  int screenHeight = 720;
  bool echoLog = true;
  Registry* registry = nullptr;  // classes and systems; null: Registry::Default()
};

// An engine facility run by the world at fixed points of the frame. Systems
// are registered on the Registry with their order and made for each world
// built on it.
class WorldSystem {
 public:
  explicit WorldSystem(World& world) : world_(world) {}
  virtual ~WorldSystem() = default;

  virtual void BeginFrame() {}         // at the frame's start, after input
  virtual void FixedStep(float dt) {}  // each fixed step, after FixedUpdate
  virtual void Advance(float dt) {}    // after routines: animators, agents
  virtual void DispatchEvents() {}     // pointer dispatch, before LateUpdate
  virtual void Render() {}             // after LateUpdate
  virtual bool RunsGuiPass() const { return false; }
  virtual void GuiPass() {}      // after rendering: calls World::CallOnGUI
  virtual void EndFrame() {}     // at the frame's end, after destroys
  virtual void SceneLoaded() {}  // a scene became active
  virtual void ObjectDestroyed(GameObject* go) {}
  virtual void Pause(bool paused) {}
  // The system is short of memory: free what can be made again when needed.
  virtual void LowMemory() {}
  // The GPU context went away with everything in it (a phone's app in the
  // background), and later a new one is current: remake GPU state from what
  // the game keeps.
  virtual void GraphicsContextLost() {}
  virtual void GraphicsContextRestored() {}
  virtual nlohmann::json Dump() const;  // extra dump state; null for none
  virtual bool Screenshot(const std::string& file) { return false; }

 protected:
  World& world_;
};

// What a world is composed with from the layers above the object model:
// input, preferences, the project's settings and the scene manager. The
// factory handed to World makes them once the world's own parts (log,
// assets, registry) stand, and before its systems; the frame calls them at
// the points Step names.
class WorldServices {
 public:
  virtual ~WorldServices() = default;

  virtual Input& input() = 0;
  virtual Prefs& prefs() = 0;
  virtual ProjectSettings& project() = 0;
  virtual SceneManager& scenes() = 0;

  virtual void BeginFrame(float realDelta, double realtime) = 0;  // input's frame starts
  virtual void EndFrame() = 0;                                    // a pending scene load
  virtual void Paused() = 0;                                      // the app went to the background
  virtual void Shutdown() = 0;  // the scenes go: after the objects, before assets and systems

  virtual int activeSceneHandle() const = 0;  // where CreateGameObject puts new objects
  virtual GameObject* Instantiate(GameObject* original, Transform* parent) = 0;
  virtual int NameToLayer(const std::string& name) const = 0;  // -1 if unknown
  virtual std::string LayerToName(int layer) const = 0;        // "" if unnamed
};

using WorldServicesFactory = std::unique_ptr<WorldServices> (*)(World& world);

class World {
 public:
  static constexpr int kDontDestroyOnLoadScene = -1;

  World(WorldOptions options, WorldServicesFactory makeServices);
  ~World();
  World(const World&) = delete;

  const WorldOptions& options() const { return options_; }
  Registry& registry() const { return *registry_; }
  Time& time() { return time_; }
  Input& input() { return *input_; }
  Prefs& prefs() { return *prefs_; }
  Log& log() { return log_; }
  Random& random() { return random_; }
  AssetDatabase& assets() { return *assets_; }
  SceneManager& scenes() { return *scenes_; }
  ProjectSettings& project() { return *project_; }
  WorldServices& services() { return *services_; }

  template <class T>
  T* Get() const {
    auto it = systemsByType_.find(typeid(T));
    return it == systemsByType_.end() ? nullptr : static_cast<T*>(it->second);
  }
  const std::vector<std::unique_ptr<WorldSystem>>& systems() const { return systems_; }
  // Where the last frame's time went (seconds, wall clock): the whole Step,
  // and each system's share of it, in the order of systems().
  double lastFrameSeconds() const { return lastFrameSeconds_; }
  double SystemSeconds(size_t index) const { return index < lastSystemSeconds_.size() ? lastSystemSeconds_[index] : 0; }

  // Class-wide state of a behaviour family, one instance per world.
  template <class S>
  S& Shared() {
    auto& slot = shared_[typeid(S)];
    if (!slot) slot = std::shared_ptr<void>(new S(), [](void* p) { delete static_cast<S*>(p); });
    return *static_cast<S*>(slot.get());
  }

  // One frame of the loop; realDelta is the real (or scripted) frame time.
  void Step(float realDelta);
  int frame() const { return time_.frameCount; }
  // A scene just loaded starts its fixed steps in phase with its first frame, so a
  // level plays the same whatever was played before it.
  void RestartFixedStepPhase() { fixedAccumulator_ = 0; }

  // Objects.
  GameObject* CreateGameObject(const std::string& name, Transform* parent = nullptr);
  GameObject* Instantiate(GameObject* original, Transform* parent = nullptr);
  void Destroy(Object* target, float delay = 0);
  void DontDestroyOnLoad(GameObject* go);
  GameObject* Find(std::string_view nameOrPath) const;  // active objects only
  GameObject* FindWithTag(std::string_view tag) const;
  std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
  // Every live, registered object in creation order.
  std::vector<GameObject*> AllObjects() const;
  // Root objects in creation order (optionally of one scene).
  std::vector<GameObject*> RootObjects(int sceneHandle = 0) const;
  int objectCount() const { return static_cast<int>(objects_.size()); }

  // Calls by name.
  bool CallOperation(Object* target, const std::string& operation, const Arg& arg, bool logMissing = true);
  void SendMessage(GameObject* go, const std::string& operation, const Arg& arg);
  void BroadcastMessage(GameObject* go, const std::string& operation, const Arg& arg);

  // Routines and delayed calls (Behaviour's methods forward here).
  Coroutine StartRoutine(Behaviour* owner, Routine routine, const std::string& name = "");
  void StopRoutine(Behaviour* owner, int id);
  void StopRoutines(Behaviour* owner, const std::string& name = "");
  int RunningRoutineCount(const Behaviour* owner = nullptr) const;
  void AddInvoke(Behaviour* owner, const std::string& operation, float delay, float repeatRate);
  void CancelInvokes(Behaviour* owner, const std::string& operation = "");
  bool HasInvoke(const Behaviour* owner, const std::string& operation = "") const;
  void WatchDestroy(Behaviour* watcher, GameObject* target);
  void UnwatchDestroy(Behaviour* watcher, GameObject* target);

  // The interface pass: the gui system calls this once per frame.
  void CallOnGUI();

  // Application state.
  void RequestQuit();
  bool quitRequested() const { return quitRequested_; }
  void SetPaused(bool paused);  // focus loss / app pause
  // Runs one callback on a behaviour, catching and logging missing references.
  template <class F>
  void Guard(Behaviour* b, const char* callback, F&& fn);
  void ReportError(Behaviour* b, const char* callback, const std::string& what);
  // Counts every time a behaviour became or stopped being runnable (active,
  // enabled and started), so systems can keep what they found out about
  // listeners until the count moves.
  uint64_t behaviourStateChanges() const { return behaviourStateChanges_; }

 private:
  // The engine's own object model and scene building reach the internals;
  // behaviours see only the calls above.
  friend class GameObject;
  friend class Transform;
  friend class Behaviour;
  friend class SceneManager;
  friend class SceneBuilder;
  friend GameObject* CloneObjectTree(World& world, GameObject* src, Transform* parent);

  // Hands objects built off-world (in file or copy order) to the world.
  void AdoptStaged(const std::vector<GameObject*>& order, std::vector<std::unique_ptr<GameObject>>& owned);
  void RegisterObject(GameObject* go, std::unique_ptr<GameObject> owned);
  void RegisterBehaviour(Behaviour* b);
  void ActivateTree(GameObject* root);  // Awake/OnEnable for a freshly built tree
  void UpdateActiveState(GameObject* go, bool notify);
  void OnBehaviourEnabledChanged(Behaviour* b);
  void ComponentAdded(Component* c);
  void UnloadScene(int sceneHandle);  // destroys its objects now
  void DestroyNow(GameObject* go);
  void DestroyComponentNow(Component* c);
  bool IsBuildingScene() const { return buildingDepth_ > 0; }
  void BeginBuild() { ++buildingDepth_; }
  void EndBuild() { --buildingDepth_; }
  int nextCreationIndex() { return ++creationCounter_; }

  struct RunningRoutine;
  struct PendingInvoke;
  struct PendingDestroy;
  struct Watch;

  void FixedSteps();
  template <class F>
  void Dispatch(std::vector<Behaviour*>& list, const char* name, F call);
  void RunStarts();
  void ResumeRoutines(WaitKind kind);
  void ResumeOne(RunningRoutine& r);
  void StopOne(RunningRoutine& r);
  void RunInvokes();
  void ProcessDestroys();
  void CompactLists();
  void StopObjectWork(GameObject* go);
  void CollectSubtree(GameObject* go, std::vector<GameObject*>& out) const;
  void SetActiveRecursive(GameObject* go, bool parentActive, std::vector<Behaviour*>& enabled,
                          std::vector<Behaviour*>& disabled, std::vector<Behaviour*>& awake);

  WorldOptions options_;
  Registry* registry_;
  Time time_;
  std::unique_ptr<WorldServices> services_;
  Input* input_ = nullptr;
  Prefs* prefs_ = nullptr;
  ProjectSettings* project_ = nullptr;
  SceneManager* scenes_ = nullptr;
  Log log_;
  Random random_;
  std::unique_ptr<AssetDatabase> assets_;
  std::vector<std::unique_ptr<WorldSystem>> systems_;
  std::unordered_map<std::type_index, WorldSystem*> systemsByType_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> shared_;

  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Behaviour*> behaviours_;  // creation order
  // Per callback, the behaviours that may implement it (creation order).
  std::vector<Behaviour*> updateList_, lateUpdateList_, fixedUpdateList_, guiList_;
  std::vector<Behaviour*> startQueue_;
  std::vector<std::unique_ptr<RunningRoutine>> routines_;
  std::vector<PendingInvoke> invokes_;
  std::vector<PendingDestroy> destroys_;
  std::vector<Watch> watches_;
  int nextRoutineId_ = 1;
  int stepCounter_ = 0;
  uint64_t behaviourStateChanges_ = 0;  // frames begun; routine waits compare against it
  double lastFrameSeconds_ = 0;
  std::vector<double> systemSeconds_;      // this frame's, while it runs
  std::vector<double> lastSystemSeconds_;  // the last whole frame's
  template <class F>
  void ForEachSystemTimed(F&& call);
  int creationCounter_ = 0;
  int instanceCounter_ = 0;
  int buildingDepth_ = 0;
  double fixedAccumulator_ = 0;
  bool fixedStepsDropped_ = false;  // the warning is given once
  bool listsDirty_ = false;
  bool stepping_ = false;
  bool quitRequested_ = false;
  bool inGuiPass_ = false;
  long long invokeSeq_ = 0;  // orders delayed calls due at the same time
};

template <class F>
void World::Guard(Behaviour* b, const char* callback, F&& fn) {
  try {
    fn();
  } catch (const MissingReferenceError& e) {
    ReportError(b, callback, e.what());
  }
}

// Calls one frame callback on every runnable behaviour of its list.
template <class F>
void World::Dispatch(std::vector<Behaviour*>& list, const char* name, F call) {
  const size_t n = list.size();
  size_t i = 0;
  // The handler sits outside the loop so the loop itself stays a plain run
  // of calls; after a missing reference it resumes with the next behaviour.
  while (i < n) {
    try {
      for (; i < n; ++i) {
        Behaviour* b = list[i];
        if (!(b->runFlags_ & Behaviour::kRunnableBit)) continue;
        call(b);
      }
    } catch (const MissingReferenceError& e) {
      ReportError(list[i], name, e.what());
      ++i;
    }
  }
}

template <class T>
T* World::FindObjectOfType(bool includeInactive) const {
  for (const auto& go : objects_) {
    if (!go->registered_ || go->destroyRequested()) continue;
    if (!includeInactive && !go->activeInHierarchy()) continue;
    for (const auto& c : go->components())
      if (auto* t = dynamic_cast<T*>(c.get()))
        if (!c->destroyRequested()) return t;
  }
  return nullptr;
}

template <class T>
std::vector<T*> World::FindObjectsOfType(bool includeInactive) const {
  std::vector<T*> out;
  for (const auto& go : objects_) {
    if (!go->registered_ || go->destroyRequested()) continue;
    if (!includeInactive && !go->activeInHierarchy()) continue;
    for (const auto& c : go->components())
      if (auto* t = dynamic_cast<T*>(c.get()))
        if (!c->destroyRequested()) out.push_back(t);
  }
  return out;
}

template <class S>
S& Component::system() const {
  S* s = world_->Get<S>();
  // Only a world made before the system was registered lacks it; the
  // caller's callback stops there instead of crashing.
  if (!s) throw MissingReferenceError("this world has no " + DemangledTypeName(typeid(S).name()) + " system");
  return *s;
}

template <class T>
T* Component::FindObjectOfType(bool i) const {
  return world_->FindObjectOfType<T>(i);
}
template <class T>
std::vector<T*> Component::FindObjectsOfType(bool i) const {
  return world_->FindObjectsOfType<T>(i);
}
