#pragma once
// An animator controller (`*.controller.json`): the parameters, layers,
// states and transitions an Animator runs.
//
//   {"parameters": [{"name": "Open", "type": "Bool", "default": false},
//                   {"name": "Hit", "type": "Trigger"}],
//    "layers": [{"name": "Base Layer", "entry": "Closed",
//      "states": [{"name": "Closed", "clip": "anim/door_closed.anim.json"},
//                 {"name": "Open", "clip": "anim/door_open.anim.json", "speed": 1, "loop": false,
//                  "behaviours": [{"behaviour": "DoorSound", "volume": 0.5}]}],
//      "transitions": [{"from": "Closed", "to": "Open", "duration": 0.25,
//                       "conditions": [{"parameter": "Open", "mode": "If"}]},
//                      {"from": "Any State", "to": "Closed", "hasExitTime": false,
//                       "conditions": [{"parameter": "Hit", "mode": "If"}]}]}]}
//
// Condition modes: If, IfNot (bools and triggers), Greater, Less (floats and
// ints, against "threshold"), Equals, NotEqual (ints). Durations are seconds.

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/assets.h"
#include "platform/core/object.h"
#include "platform/reflect/enum_names.h"

class AnimationClip;
class World;

enum class AnimatorControllerParameterType { Float = 1, Int = 3, Bool = 4, Trigger = 9 };
GAME_ENUM_NAMES(AnimatorControllerParameterType, Float, Int, Bool, Trigger)
enum class AnimatorConditionMode { If = 1, IfNot = 2, Greater = 3, Less = 4, Equals = 6, NotEqual = 7 };
GAME_ENUM_NAMES(AnimatorConditionMode, If, IfNot, Greater, Less, Equals, NotEqual)

struct AnimatorParameter {
  std::string name;
  AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
  float defaultFloat = 0;
  int defaultInt = 0;
  bool defaultBool = false;
};

struct AnimatorCondition {
  int parameter = -1;  // index into parameters
  AnimatorConditionMode mode = AnimatorConditionMode::If;
  float threshold = 0;
};

struct AnimatorTransition {
  int from = -1;  // -1: any state
  int to = -1;
  std::vector<AnimatorCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 1;  // normalised time of the source state
  float duration = 0;  // cross-fade seconds
  float offset = 0;    // normalised start time in the destination
  bool canTransitionToSelf = true;
};

struct StateBehaviourEntry {
  std::string className;
  nlohmann::json fields;
};

struct AnimatorState {
  std::string name;
  Ref<AnimationClip> clip;
  std::string clipPath;
  float speed = 1;
  int loop = -1;  // -1: the clip's own setting
  std::vector<StateBehaviourEntry> behaviours;
  float Length() const;
  bool Loops() const;
};

struct AnimatorLayer {
  std::string name;
  float weight = 1;
  int entry = 0;
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> transitions;  // from states, in file order
  std::vector<AnimatorTransition> anyState;
  int FindState(const std::string& name) const;
};

class AnimatorController : public Asset {
 public:
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorLayer> layers;

  int FindParameter(const std::string& name) const;

  static std::unique_ptr<AnimatorController> LoadAsset(World& world, const std::string& path, std::string& error);
  // Problems (unknown states, parameters, clips) are logged; what is sound still loads.
  static std::unique_ptr<AnimatorController> FromJson(World& world, const nlohmann::json& j, const std::string& file,
                                                      std::string& error);
};
