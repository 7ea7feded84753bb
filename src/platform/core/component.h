#pragma once
// Component: a part of a game object. Behaviour: a component with an enabled
// flag and the lifecycle, frame, physics and interface callbacks that game
// code overrides (each defaults to nothing).

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/arg.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"

class GameObject;
class Transform;
class World;
class Time;
class Input;
class Prefs;
class Log;
class Random;
class SceneManager;
class Physics;
class Collider;
class Collision;
struct Vector3;
struct Quaternion;

class Component : public Object {
 public:
  GameObject* gameObject() const { return gameObject_; }
  Transform* transform() const;
  World& world() const { return *world_; }
  const std::string& tag() const;
  bool CompareTag(std::string_view tag) const;

  // Services of the world this component lives in.
  Time& time() const;
  Input& input() const;
  Prefs& prefs() const;
  Log& log() const;
  Random& random() const;
  SceneManager& scenes() const;
  Physics& physics() const;  // system<Physics>(), inline in physics.h
  // An engine system of this world (renderer, audio, …); a world without it
  // stops the calling callback with a MissingReferenceError.
  template <class S>
  S& system() const;

  template <class T>
  T* GetComponent() const;
  template <class T>
  std::vector<T*> GetComponents() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

  void SendMessage(const std::string& operation, const Arg& arg = {}) const;
  void BroadcastMessage(const std::string& operation, const Arg& arg = {}) const;

  // Scene helpers behaviours use all the time.
  GameObject* Find(std::string_view nameOrPath) const;
  GameObject* FindWithTag(std::string_view tag) const;
  std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
  GameObject* Instantiate(GameObject* original) const;
  GameObject* Instantiate(GameObject* original, const Vector3& position, const Quaternion& rotation) const;
  GameObject* Instantiate(GameObject* original, Transform* parent) const;
  void Destroy(Object* target, float delay = 0) const;
  void DontDestroyOnLoad(GameObject* target) const;

  // The path of the owning object ("Parent/Child"), for log lines.
  std::string Path() const;

 protected:
  friend class GameObject;
  friend class World;
  virtual void OnDestroyComponent() {}  // engine components release resources here
  GameObject* gameObject_ = nullptr;
};

class Behaviour : public Component {
 public:
  bool enabled() const { return enabled_; }
  void SetEnabled(bool value);
  bool isActiveAndEnabled() const { return activeAndEnabled_; }
  bool started() const { return started_; }

  // Lifecycle, in call order.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnGUI() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool paused) {}
  virtual void OnApplicationFocus(bool focused) {}
  virtual void OnApplicationQuit() {}
  // Told before an object this behaviour watches (WatchDestroy) goes away.
  virtual void OnBeforeDestroy(GameObject* dying) {}

  // Physics contacts (after each step).
  virtual void OnTriggerEnter(Collider* other) {}
  virtual void OnTriggerStay(Collider* other) {}
  virtual void OnTriggerExit(Collider* other) {}
  virtual void OnCollisionEnter(const Collision& collision) {}
  virtual void OnCollisionStay(const Collision& collision) {}
  virtual void OnCollisionExit(const Collision& collision) {}

  // Routines.
  Coroutine StartCoroutine(Routine routine);
  Coroutine StartCoroutine(const std::string& operation, const Arg& arg = {});
  void StopCoroutine(Coroutine routine);
  void StopCoroutine(const std::string& operation);
  void StopAllCoroutines();

  // Delayed calls of an operation by name.
  void Invoke(const std::string& operation, float delay);
  void InvokeRepeating(const std::string& operation, float delay, float repeatRate);
  void CancelInvoke();
  void CancelInvoke(const std::string& operation);
  bool IsInvoking() const;
  bool IsInvoking(const std::string& operation) const;

  // Asks to be told (OnBeforeDestroy) before target or anything above it is destroyed.
  void WatchDestroy(GameObject* target);
  void UnwatchDestroy(GameObject* target);

 protected:
  friend GameObject* CloneStaged(World&, GameObject*, std::vector<std::unique_ptr<GameObject>>&,
                                 std::vector<GameObject*>&);
  friend class World;
  friend class GameObject;
  template <class T, class... Args>
  friend std::unique_ptr<T> MakeComponent(Args&&... args);
  // runFlags_: the frame callbacks this class leaves to Behaviour (known
  // from its type when it is made), and whether the frame loop should call
  // it at all.
  static constexpr unsigned kUpdateBit = 1, kFixedUpdateBit = 2, kLateUpdateBit = 4, kOnGUIBit = 8;
  static constexpr unsigned kRunnableBit = 16;  // active, enabled and started
  void SetActiveAndEnabled(bool v) {
    activeAndEnabled_ = v;
    RefreshRunnable();
  }
  void SetStarted() {
    started_ = true;
    RefreshRunnable();
  }
  void RefreshRunnable();
  bool enabled_ = true;
  bool activeAndEnabled_ = false;
  bool awoken_ = false;
  bool started_ = false;
  bool startQueued_ = false;
  int creationIndex_ = 0;
};

namespace component_detail {
// Inherits<Name><T>: T leaves the callback to Behaviour. &T::Update names
// Behaviour's own member unless T or a class between declares one; an
// override we cannot name from here (private) counts as declared.
#define GAME_INHERITED_CALLBACK(NAME)                                                                   \
  template <class T, class = void>                                                                      \
  struct Inherits##NAME : std::false_type {};                                                           \
  template <class T>                                                                                    \
  struct Inherits##NAME<T, std::enable_if_t<std::is_same_v<decltype(&T::NAME), void (Behaviour::*)()>>> \
      : std::true_type {};
GAME_INHERITED_CALLBACK(Update)
GAME_INHERITED_CALLBACK(FixedUpdate)
GAME_INHERITED_CALLBACK(LateUpdate)
GAME_INHERITED_CALLBACK(OnGUI)
#undef GAME_INHERITED_CALLBACK
}  // namespace component_detail

// Makes a component. For a behaviour, the frame callbacks its class does
// not override are decided here, from the type, so the frame loop never
// calls them; one it overrides is always called, whatever its body does
// (calling the base included).
template <class T, class... Args>
std::unique_ptr<T> MakeComponent(Args&&... args) {
  auto c = std::make_unique<T>(std::forward<Args>(args)...);
  if constexpr (std::is_base_of_v<Behaviour, T>) {
    unsigned unused = 0;
    if (component_detail::InheritsUpdate<T>::value) unused |= Behaviour::kUpdateBit;
    if (component_detail::InheritsFixedUpdate<T>::value) unused |= Behaviour::kFixedUpdateBit;
    if (component_detail::InheritsLateUpdate<T>::value) unused |= Behaviour::kLateUpdateBit;
    if (component_detail::InheritsOnGUI<T>::value) unused |= Behaviour::kOnGUIBit;
    static_cast<Behaviour*>(c.get())->runFlags_ |= unused;
  }
  return c;
}
