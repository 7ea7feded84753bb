#pragma once
// The animation state machine of an object: runs an AnimatorController's
// layers, plays each state's clip onto the object tree, cross-fades between
// states, and calls the states' behaviours (enter, update, exit) and the
// clips' events. Game code drives it through named parameters.
// Advanced by the animation system in the frame's advance phase, after Update
// and the routines, before LateUpdate.

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/anim/animation_clip.h"
#include "platform/anim/animator_controller.h"
#include "platform/core/component.h"
#include "platform/reflect/registry.h"

class Animator;

struct AnimatorStateInfo {
  std::string name;
  std::string layerName;
  float normalizedTime = 0;  // whole part: completed loops
  float length = 0;          // seconds
  float speed = 1;
  bool loop = false;
  bool IsName(const std::string& stateName) const {
    return !name.empty() && (stateName == name || stateName == layerName + "." + name);
  }
};

// Game code that lives in a controller's state: one instance per animator
// and state, keeping its fields from one entry to the next. Register
// subclasses as r.Class<MyState, StateMachineBehaviour>("MyState").
class StateMachineBehaviour : public Object {
 public:
  virtual void OnStateEnter(Animator* animator, const AnimatorStateInfo& stateInfo, int layerIndex) {}
  virtual void OnStateUpdate(Animator* animator, const AnimatorStateInfo& stateInfo, int layerIndex) {}
  virtual void OnStateExit(Animator* animator, const AnimatorStateInfo& stateInfo, int layerIndex) {}
};

// Makes a registered state behaviour by class name (null for anything else).
std::unique_ptr<StateMachineBehaviour> CreateStateMachineBehaviour(const Registry& registry,
                                                                   const std::string& className);

// The same as r.Class<T, StateMachineBehaviour>(name).
template <class T>
ClassBuilder<T> RegisterStateMachineBehaviour(Registry& r, const std::string& name) {
  static_assert(std::is_base_of_v<StateMachineBehaviour, T>, "a state behaviour derives from StateMachineBehaviour");
  return r.Class<T, StateMachineBehaviour>(name);
}

class Animator : public Behaviour {
 public:
  Ref<AnimatorController> runtimeAnimatorController;  // "controller" in scene files
  float speed = 1;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  void Play(const std::string& stateName, int layer = -1, float normalizedTime = 0);
  void PlayOp(const std::string& stateName) { Play(stateName); }
  // Fades into a state over a part of the current state's length.
  void CrossFade(const std::string& stateName, float normalizedDuration, int layer = -1);
  void CrossFadeInFixedTime(const std::string& stateName, float seconds, int layer = -1);

  // Unknown or empty names are ignored, as are wrong-typed calls.
  void SetTrigger(const std::string& name);
  void ResetTrigger(const std::string& name);
  void SetBool(const std::string& name, bool value);
  void SetInteger(const std::string& name, int value);
  void SetFloat(const std::string& name, float value);
  bool GetBool(const std::string& name) const;
  int GetInteger(const std::string& name) const;
  float GetFloat(const std::string& name) const;
  bool HasParameter(const std::string& name) const;
  bool HasState(int layer, const std::string& stateName) const;
  int layerCount() const;
  std::string GetLayerName(int layer) const;

  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
  AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
  bool IsInTransition(int layer) const;
  // All state behaviours of type T on this animator (every layer and state).
  template <class T>
  std::vector<T*> GetBehaviours() const;

  // The current state of each layer, for the dump.
  std::vector<std::string> currentStates() const;

  // Advances the machine by dt seconds (already scaled by game time).
  void Advance(float dt);

 protected:
  void OnDestroyComponent() override {}

 private:
  struct Param {
    AnimatorControllerParameterType type;
    float f = 0;
    int i = 0;
    bool b = false;
  };
  struct Playing {
    int state = -1;
    float time = 0;  // seconds into the state (scaled by its speed)
    bool entered = false;
    bool fresh = false;  // no time has passed since it was entered
  };
  struct LayerRun {
    Playing current;
    Playing next;
    bool fading = false;
    float fadeTime = 0, fadeDuration = 0;
    bool started = false;
    int pendingPlay = -1;
    float pendingTime = 0;
    float pendingFade = -1;
    std::vector<std::vector<std::unique_ptr<StateMachineBehaviour>>> behaviours;  // per state
  };

  bool Ready();
  void Setup();
  int ResolveLayer(const std::string& stateName, int layer, int& state) const;
  const AnimatorState& StateOf(int layer, int state) const;
  AnimatorStateInfo InfoOf(int layer, const Playing& p) const;
  bool ConditionsHold(const AnimatorTransition& t) const;
  void ConsumeTriggers(const AnimatorTransition& t);
  bool ExitTimeReached(const AnimatorTransition& t, int layer, const Playing& p, float prevTime) const;
  void StepLayer(int layer, float dt);
  void StartTransition(int layer, int to, float duration, float offset);
  void Switch(int layer, int to, float normalizedTime);
  void Enter(int layer, Playing& p);
  void Exit(int layer, Playing& p);
  void UpdateCallbacks(int layer, Playing& p);
  void FireEvents(int layer, const Playing& p, float prevTime);
  Param* FindParam(const std::string& name, AnimatorControllerParameterType type);
  const Param* FindParamConst(const std::string& name) const;

  AnimatorController* setupFor_ = nullptr;
  bool advancing_ = false;
  std::vector<Param> params_;
  std::vector<LayerRun> layers_;
  std::vector<CurveSample> pose_, blend_;
  std::vector<const ClipEvent*> events_;
};

template <class T>
std::vector<T*> Animator::GetBehaviours() const {
  std::vector<T*> out;
  for (const auto& l : layers_)
    for (const auto& perState : l.behaviours)
      for (const auto& b : perState)
        if (auto* t = dynamic_cast<T*>(b.get())) out.push_back(t);
  return out;
}
