/*
 * Tells the registry about the animation module: its enums, the records that controller and clip
 * files are read into, the Animator and Animation components, and the system that goes with them.
 * The strings here are the keys and operation names that files and scene events use, so changing
 * one breaks data that refers to it, while a C++ member can be renamed freely.
 * AnimationClip::FromJson depends on the clip records when it reads a file into a ClipFile.
 */
#include "platform/anim/anim_classes.h"

#include "platform/anim/anim_files.h"
#include "platform/anim/animation.h"
#include "platform/anim/animation_system.h"
#include "platform/anim/animator.h"
#include "platform/core/world.h"
#include "platform/reflect/registration.h"

namespace {
float Speed(const Animator& a) { return a.speed; }
void SetSpeed(Animator& a, float s) { a.speed = s; }
}  // namespace

void RegisterAnimClasses(Registry& r) {
  // A repeated call on the same registry stops here, so other registration code may call this
  // function without adding the classes twice.
  if (!r.FirstRun(RegisterAnimClasses)) return;
  r.Enum<WrapMode>();
  r.Enum<AnimatorControllerParameterType>();
  r.Enum<AnimatorConditionMode>();
  r.Class<StateMachineBehaviour>("StateMachineBehaviour");

  // The controller file.
  r.Record<ControllerParameterFile>("ControllerParameter")
      .Field("name", &ControllerParameterFile::name)
      .Field("type", &ControllerParameterFile::type)
      .Field("default", &ControllerParameterFile::defaultValue);
  // The mode is registered as text, unlike a parameter's type, which is an enum. A misspelled mode
  // therefore gets through the record and is judged later, when the controller is linked.
  r.Record<ControllerConditionFile>("ControllerCondition")
      .Field("parameter", &ControllerConditionFile::parameter)
      .Field("mode", &ControllerConditionFile::mode)
      .Field("threshold", &ControllerConditionFile::threshold);
  // One record serves two lists: a state's own transitions, where "from" is that state, and the
  // layer's, where "from" has to name the source.
  r.Record<ControllerTransitionFile>("ControllerTransition")
      .Field("from", &ControllerTransitionFile::from)
      .Field("to", &ControllerTransitionFile::to)
      .Field("hasExitTime", &ControllerTransitionFile::hasExitTime)
      .Field("exitTime", &ControllerTransitionFile::exitTime)
      .Field("duration", &ControllerTransitionFile::duration)
      .Field("offset", &ControllerTransitionFile::offset)
      .Field("canTransitionToSelf", &ControllerTransitionFile::canTransitionToSelf)
      .Field("conditions", &ControllerTransitionFile::conditions);
  // "loop" stays raw JSON so that an absent key can be told from false, and "behaviours" stays raw
  // because the fields of each entry depend on the class it names.
  r.Record<ControllerStateFile>("ControllerState")
      .Field("name", &ControllerStateFile::name)
      .Field("clip", &ControllerStateFile::clip)
      .Field("speed", &ControllerStateFile::speed)
      .Field("loop", &ControllerStateFile::loop)
      .Field("behaviours", &ControllerStateFile::behaviours)
      .Field("transitions", &ControllerStateFile::transitions);
  r.Record<ControllerLayerFile>("ControllerLayer")
      .Field("name", &ControllerLayerFile::name)
      .Field("weight", &ControllerLayerFile::weight)
      .Field("entry", &ControllerLayerFile::entry)
      .Field("states", &ControllerLayerFile::states)
      .Field("transitions", &ControllerLayerFile::transitions);
  r.Record<ControllerFile>("AnimatorControllerFile")
      .Field("parameters", &ControllerFile::parameters)
      .Field("layers", &ControllerFile::layers);

  // The clip file.
  r.Record<ClipCurveFile>("ClipCurve")
      .Field("path", &ClipCurveFile::path)
      .Field("component", &ClipCurveFile::component)
      .Field("property", &ClipCurveFile::property)
      .Field("interpolation", &ClipCurveFile::interpolation)
      .Field("keys", &ClipCurveFile::keys);
  // "arg" stays raw JSON here; AnimationClip::FromJson turns it into an Arg.
  r.Record<ClipEventFile>("ClipEvent")
      .Field("time", &ClipEventFile::time)
      .Field("function", &ClipEventFile::function)
      .Field("arg", &ClipEventFile::arg);
  r.Record<ClipFile>("AnimationClipFile")
      .Field("length", &ClipFile::length)
      .Field("loop", &ClipFile::loop)
      .Field("curves", &ClipFile::curves)
      .Field("events", &ClipFile::events);
  // "speed" can be reached both as a field and through the set_speed operation, which lets a scene
  // event change it.
  r.Class<Animator, Behaviour>("Animator")
      .Field("controller", &Animator::runtimeAnimatorController)
      .Field("speed", &Animator::speed)
      .ReadOnly("currentStates", &Animator::currentStates)
      .Op("Play", &Animator::PlayOp)
      .Op("SetTrigger", &Animator::SetTrigger)
      .Op("ResetTrigger", &Animator::ResetTrigger)
      // Scene events name a parameter and carry no second value: these set it on or off.
      .OpFn("SetBoolTrue", ArgKind::String,
            [](Animator& a, const Arg& v) { a.SetBool(reflect_detail::ArgToString(v), true); })
      .OpFn("SetBoolFalse", ArgKind::String,
            [](Animator& a, const Arg& v) { a.SetBool(reflect_detail::ArgToString(v), false); })
      .OpFn("set_speed", ArgKind::Float, [](Animator& a, const Arg& v) { SetSpeed(a, reflect_detail::ArgToFloat(v)); });
  (void)Speed;
  // Play and Stop are overloaded, so the operations need one definite form: PlayOp takes a clip
  // name, with an empty one meaning the default clip, and the lambda picks the Stop that takes no
  // name.
  r.Class<Animation, Behaviour>("Animation")
      .Field("clip", &Animation::clip)
      .Field("clips", &Animation::clips)
      .Field("playAutomatically", &Animation::playAutomatically)
      .Field("wrapMode", &Animation::wrapMode)
      .Field("speed", &Animation::speed)
      .ReadOnly("isPlaying", &Animation::isPlaying)
      .ReadOnly("playingClip", &Animation::playingClip)
      .Op("Play", &Animation::PlayOp)
      .OpFn("Stop", ArgKind::None, [](Animation& a, const Arg&) { a.Stop(); })
      .Op("Rewind", &Animation::Rewind);
  r.System<AnimationSystem>("Animation", 200);
}
