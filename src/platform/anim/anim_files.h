#pragma once
// The animator controller and animation clip files as written, one record
// per JSON object. The registry reads a file into these (reporting a bad key
// with the file and its path inside it); AnimatorController::FromJson and
// AnimationClip::FromJson then check and link what they name.

#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/anim/animator_controller.h"

struct ControllerParameterFile {
  std::string name;
  AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
  nlohmann::json defaultValue;  // "default": a bool or a number
};

struct ControllerConditionFile {
  std::string parameter;
  std::string mode = "If";  // an AnimatorConditionMode; a wrong one leaves the transition out
  float threshold = 0;
};

struct ControllerTransitionFile {
  std::string from;  // a state, or "Any State"; inside a state: that state
  std::string to;
  bool hasExitTime = false;
  float exitTime = AnimatorTransition{}.exitTime;
  float duration = 0;
  float offset = 0;
  bool canTransitionToSelf = AnimatorTransition{}.canTransitionToSelf;
  std::vector<ControllerConditionFile> conditions;
};

struct ControllerStateFile {
  std::string name;
  std::string clip;
  float speed = AnimatorState{}.speed;
  nlohmann::json loop;                     // true or false; absent: the clip's own setting
  std::vector<nlohmann::json> behaviours;  // {"behaviour": class, field: value, …}
  std::vector<ControllerTransitionFile> transitions;
};

struct ControllerLayerFile {
  std::string name;
  float weight = AnimatorLayer{}.weight;
  std::string entry;
  std::vector<ControllerStateFile> states;
  std::vector<ControllerTransitionFile> transitions;
};

struct ControllerFile {
  std::vector<ControllerParameterFile> parameters;
  std::vector<ControllerLayerFile> layers;
};

// The animation clip file.
struct ClipCurveFile {
  std::string path;
  std::string component;
  std::string property;
  std::string interpolation = "linear";  // or "constant"
  std::vector<nlohmann::json> keys;      // [time, value] or {"time": t, "value": v}
};

struct ClipEventFile {
  float time = std::numeric_limits<float>::quiet_NaN();  // required
  std::string function;
  nlohmann::json arg;
};

struct ClipFile {
  float length = 1;
  bool loop = false;
  std::vector<ClipCurveFile> curves;
  std::vector<ClipEventFile> events;
};
