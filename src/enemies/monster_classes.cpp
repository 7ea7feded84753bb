/*
 * Registers the monster groups once per registry; the FirstRun check turns any repeated call into
 * a no-op.
 */
#include "enemies/monster_classes.h"

#include "enemies/chasers.h"
#include "enemies/creatures.h"
#include "enemies/death_clip.h"
#include "enemies/state_brains.h"
#include "platform/reflect/registry.h"

void RegisterMonsterClasses(Registry& r) {
  if (!r.FirstRun(RegisterMonsterClasses)) return;
  RegisterChasers(r);
  RegisterStateBrains(r);
  RegisterCreatures(r);
  RegisterDeathClip(r);
}
