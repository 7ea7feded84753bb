#pragma once
// Component: a part of a game object. Behaviour: a component with an enabled
// flag and the lifecycle, frame, physics and interface callbacks that game
// code overrides (each defaults to nothing).

#include <memory>
#include <string>
#include <string_view>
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
  virtual void FixedUpdate() { runFlags_ |= kFixedUpdateBit; }
  virtual void Update() { runFlags_ |= kUpdateBit; }
  virtual void LateUpdate() { runFlags_ |= kLateUpdateBit; }
  virtual void OnGUI() { runFlags_ |= kOnGUIBit; }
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
  // runFlags_: the callbacks this class leaves empty (learnt on the first
  // call), and whether the frame loop should call it at all.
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
  void RefreshRunnable() {
    if (activeAndEnabled_ && started_)
      runFlags_ |= kRunnableBit;
    else
      runFlags_ &= ~kRunnableBit;
  }
  bool enabled_ = true;
  bool activeAndEnabled_ = false;
  bool awoken_ = false;
  bool started_ = false;
  bool startQueued_ = false;
  int creationIndex_ = 0;
};
