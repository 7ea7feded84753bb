#pragma once
// An animation clip (`*.anim.json`): keyframed curves over the animated
// object and its children (local position, rotation as Euler degrees, scale,
// the active flag, and float fields of components by their registered
// name), and events that call an operation by name at set times.
//
//   {"length": 1, "loop": false,
//    "curves": [{"path": "Hinge", "property": "localRotation",
//                "keys": [[0, [0, 0, 0]], [1, [0, 90, 0]]]},
//               {"path": "", "component": "Light", "property": "intensity",
//                "interpolation": "constant", "keys": [{"time": 0, "value": 1}]}],
//    "events": [{"time": 0.5, "function": "PlaySound", "arg": "creak"}]}
//
// A rigged model's own animations load as clips too: "path/model.gltf#walk"
// is the model's animation named "walk", its curves on the joint objects
// that SkinnedMesh makes (rotations as quaternions). The animator may sit on
// the rigged object or on any parent of it.

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/arg.h"
#include "platform/core/assets.h"

class GameObject;
class World;

enum class CurveProperty { LocalPosition, LocalRotation, LocalScale, Active, ComponentFloat, LocalQuaternion };

struct ClipKey {
  float time = 0;
  float value[4] = {0, 0, 0, 0};
};

struct ClipCurve {
  std::string path;       // child path from the animated object; "" for itself
  std::string component;  // for ComponentFloat
  std::string field;      // for ComponentFloat
  CurveProperty property = CurveProperty::LocalPosition;
  bool constant = false;  // step instead of linear between keys
  // A model's joint: path is under the animated object's rigged model (the
  // object itself, or the first child with a SkinnedMesh).
  bool onSkeleton = false;
  std::vector<ClipKey> keys;
  int Width() const {
    if (property == CurveProperty::Active || property == CurveProperty::ComponentFloat) return 1;
    return property == CurveProperty::LocalQuaternion ? 4 : 3;
  }
  void Evaluate(float time, float out[4]) const;
};

struct ClipEvent {
  float time = 0;
  std::string function;
  Arg arg;
};

// One evaluated curve, ready to blend with others and to apply.
struct CurveSample {
  const ClipCurve* curve = nullptr;
  float value[4] = {0, 0, 0, 0};
};

class AnimationClip : public Asset {
 public:
  float length = 1;
  bool loop = false;
  std::vector<ClipCurve> curves;
  std::vector<ClipEvent> events;  // sorted by time

  static std::unique_ptr<AnimationClip> LoadAsset(World& world, const std::string& path, std::string& error);
  // The animation of that name in a rigged model (see above).
  static std::unique_ptr<AnimationClip> FromModel(World& world, const std::string& modelPath,
                                                  const std::string& clipName, std::string& error);
  // Problems are logged with the file and the path inside it; what is sound still loads.
  static std::unique_ptr<AnimationClip> FromJson(World& world, const nlohmann::json& j, const std::string& file,
                                                 std::string& error);
  // The clip's name: its file name without ".anim.json".
  std::string ClipName() const;

  void Sample(float time, std::vector<CurveSample>& out) const;
  // Events with time in (from, to] of clip time, in order (to may wrap for loops).
  void EventsBetween(float from, float to, std::vector<const ClipEvent*>& out) const;
};

// Writes samples onto an object tree; unknown paths and fields are logged once.
void ApplySamples(World& world, GameObject* root, const std::vector<CurveSample>& samples);
// Mixes b into a with weight t (0: all a, 1: all b); curves only in one side stay.
void BlendSamples(std::vector<CurveSample>& a, const std::vector<CurveSample>& b, float t);
// Calls an event's operation on every behaviour of the object that has it.
void FireClipEvent(World& world, GameObject* go, const ClipEvent& e);
