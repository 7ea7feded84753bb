/*
 * Arms a one-shot switch in Start and fires it in Update. watching is set only once the two
 * animators are known to be different and the named state exists; an earlier return leaves Update
 * with nothing to do.
 */
#include "enemies/death_clip.h"

#include "platform/anim/animator.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/reflect/registration.h"

void DeathClip::Start() {
  own = GetComponent<Animator>();
  Animator* mine = own.Get();
  if (!mine) {
    log().Warning(Str(Path(), ": DeathClip has no Animator beside it; the model keeps its last pose"));
    return;
  }
  if (!brain.Get()) {
    log().Warning(Str(Path(), ": DeathClip has no brain animator to watch; nothing plays the death"));
    return;
  }
  if (brain.Get() == mine) {
    log().Warning(Str(Path(), ": DeathClip watches its own Animator; give it the brain's"));
    return;
  }
  if (!mine->HasState(0, state)) {
    log().Warning(Str(Path(), ": DeathClip: the model's controller has no state \"", state, "\""));
    return;
  }
  // Two animators posing the same joints would fight: the model's waits.
  mine->SetEnabled(false);
  watching = true;
}

void DeathClip::Update() {
  if (!watching || played) return;
  Animator* b = brain.Get();
  // Only a brain animator that is present and enabled keeps this waiting. One that no longer
  // resolves counts as switched off, so the death plays then as well.
  if (b && b->enabled()) return;
  Animator* mine = own.Get();
  if (!mine) return;
  played = true;
  mine->SetEnabled(true);
  mine->Play(state, 0);
}

void RegisterDeathClip(Registry& r) {
  r.Class<DeathClip, Behaviour>("DeathClip")
      .Field("brain", &DeathClip::brain)
      .Field("state", &DeathClip::state)
      .RunTime("played", &DeathClip::played)
      .RunTime("watching", &DeathClip::watching);
}
