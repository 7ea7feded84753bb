/*
 * Describes the sound behaviours to the reflection registry, tying each member to a name. Settings
 * go in as Field, values that the behaviours work out while running as RunTime, and callable
 * methods as Op. The names matter beyond this function, because ReadState finds a component's
 * value by the same registered names; renaming one breaks whoever asks for it by string.
 */
#include "sound/sound_classes.h"

#include "platform/audio/audio_clip.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/reflect/registration.h"
#include "platform/ui/graphic.h"
#include "sound/chase_music.h"
#include "sound/device_sounds.h"
#include "sound/footfalls.h"
#include "sound/low_health_heartbeat.h"
#include "sound/monster_voice.h"
#include "sound/scare_sting.h"

void RegisterSoundClasses(Registry& r) {
  // Makes repeated calls harmless: only the first one for a given registry goes on to add the
  // classes.
  if (!r.FirstRun(RegisterSoundClasses)) return;
  // "alerted" is bound to the raw `alerted_` flag, not to the `alerted()` accessor, which also
  // demands that the monster isn't dead. A reader going by name must check "dead" as well. Both
  // members are private, and reachable here only through the friend declaration in MonsterVoice.
  r.Class<MonsterVoice, Behaviour>("MonsterVoice")
      .Field("monster", &MonsterVoice::monster)
      .Field("alertWhen", &MonsterVoice::alertWhen)
      .Field("attackWhen", &MonsterVoice::attackWhen)
      .Field("healthField", &MonsterVoice::healthField)
      .Field("player", &MonsterVoice::player)
      .Field("alertRange", &MonsterVoice::alertRange, AtLeast(0))
      .Field("idleClip", &MonsterVoice::idleClip)
      .Field("alertClip", &MonsterVoice::alertClip)
      .Field("attackClip", &MonsterVoice::attackClip)
      .Field("hurtClip", &MonsterVoice::hurtClip)
      .Field("deathClip", &MonsterVoice::deathClip)
      .Field("alertCooldown", &MonsterVoice::alertCooldown, AtLeast(0))
      .Field("chases", &MonsterVoice::chases)
      .RunTime("alerted", &MonsterVoice::alerted_)
      .RunTime("dead", &MonsterVoice::dead_);
  // The two strides have a minimum of 0.05 rather than 0, which keeps a step's length above zero;
  // speeds and volumes may be 0.
  r.Class<Footfalls, Behaviour>("Footfalls")
      .Field("walker", &Footfalls::walker)
      .Field("clips", &Footfalls::clips)
      .Field("walkSpeed", &Footfalls::walkSpeed, AtLeast(0))
      .Field("runSpeed", &Footfalls::runSpeed, AtLeast(0))
      .Field("walkStride", &Footfalls::walkStride, AtLeast(0.05f))
      .Field("runStride", &Footfalls::runStride, AtLeast(0.05f))
      .Field("walkVolume", &Footfalls::walkVolume, AtLeast(0))
      .Field("runVolume", &Footfalls::runVolume, AtLeast(0))
      .Field("teleportSpeed", &Footfalls::teleportSpeed, AtLeast(0))
      .RunTime("steps", &Footfalls::steps_);
  // Verdict is registered as an operation, so it can be called by name like the fields are read by
  // name.
  r.Class<KeypadSound, Behaviour>("KeypadSound")
      .Field("display", &KeypadSound::display)
      .Field("acceptText", &KeypadSound::acceptText)
      .Field("acceptClip", &KeypadSound::acceptClip)
      .Field("denyClip", &KeypadSound::denyClip)
      .Op("Verdict", &KeypadSound::Verdict);
  r.Class<LockedDoorSound, Behaviour>("LockedDoorSound")
      .Field("door", &LockedDoorSound::door)
      .Field("lockedPrompt", &LockedDoorSound::lockedPrompt)
      .Field("rattle", &LockedDoorSound::rattle)
      .RunTime("rattles", &LockedDoorSound::rattles_);
  // `runWhen` and `moveSpeed` are both plain settings here; only "running" is a result, and so a
  // run-time value.
  r.Class<LiftSound, Behaviour>("LiftSound")
      .Field("lift", &LiftSound::lift)
      .Field("runWhen", &LiftSound::runWhen)
      .Field("moveSpeed", &LiftSound::moveSpeed, AtLeast(0))
      .Field("teleportSpeed", &LiftSound::teleportSpeed, AtLeast(0))
      .Field("startClip", &LiftSound::startClip)
      .Field("motorClip", &LiftSound::motorClip)
      .Field("stopClip", &LiftSound::stopClip)
      .RunTime("running", &LiftSound::running_);
  // The times may be 0, so code that uses them must cope with a rise, fall or hold that takes no
  // time.
  r.Class<ChaseMusic, Behaviour>("ChaseMusic")
      .Field("volume", &ChaseMusic::volume, AtLeast(0))
      .Field("riseTime", &ChaseMusic::riseTime, AtLeast(0))
      .Field("fallTime", &ChaseMusic::fallTime, AtLeast(0))
      .Field("holdTime", &ChaseMusic::holdTime, AtLeast(0))
      .RunTime("level", &ChaseMusic::level_);
  // `below` is a share from 0 to 1, not a number of health points, and the only bound in this
  // function marked Enforced.
  r.Class<LowHealthHeartbeat, Behaviour>("LowHealthHeartbeat")
      .Field("player", &LowHealthHeartbeat::player)
      .Field("healthField", &LowHealthHeartbeat::healthField)
      .Field("fullHealth", &LowHealthHeartbeat::fullHealth, AtLeast(0))
      .Field("below", &LowHealthHeartbeat::below, Range(0, 1).Enforced());
  // A `shakeTime` or `flashTime` of 0 is allowed: Shake and Flash compare the elapsed time with it
  // before dividing, so at 0 seconds they end at once.
  r.Class<ScareSting, Behaviour>("ScareSting")
      .Field("monster", &ScareSting::monster)
      .Field("monsterName", &ScareSting::monsterName)
      .Field("onGone", &ScareSting::onGone)
      .Field("sting", &ScareSting::sting)
      .Field("stingVolume", &ScareSting::stingVolume, AtLeast(0))
      .Field("intoView", &ScareSting::intoView)
      .Field("viewDistance", &ScareSting::viewDistance, AtLeast(0))
      .Field("shakeTime", &ScareSting::shakeTime, AtLeast(0))
      .Field("shakeSize", &ScareSting::shakeSize, AtLeast(0))
      .Field("flashTime", &ScareSting::flashTime, AtLeast(0))
      .Field("flashIntensity", &ScareSting::flashIntensity, AtLeast(0))
      .RunTime("fired", &ScareSting::fired_);
}
