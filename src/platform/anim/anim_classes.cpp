#include "platform/anim/anim_classes.h"

#include "platform/anim/animation.h"
#include "platform/anim/animation_system.h"
#include "platform/anim/animator.h"
#include "platform/core/world.h"
#include "platform/reflect/registry.h"

namespace {
float Speed(const Animator& a) { return a.speed; }
void SetSpeed(Animator& a, float s) { a.speed = s; }
}  // namespace

void RegisterAnimClasses(Registry& r) {
  if (!r.FirstRun(RegisterAnimClasses)) return;
  r.Enum<WrapMode>();
  r.Enum<AnimatorControllerParameterType>();
  r.Class<StateMachineBehaviour>("StateMachineBehaviour");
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
