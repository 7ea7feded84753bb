/*
 * Counts each use of an object and passes uses and releases on to its event lists.
 */
#include "player/usable.h"

#include "platform/reflect/registration.h"

void Usable::Use() {
  // Counted first, so onUse and used already find this use in timesUsed().
  ++uses;
  onUse.Invoke();
  if (used) used();
}

void Usable::Release() { onRelease.Invoke(); }

void RegisterUsable(Registry& r) {
  r.Class<Usable, Behaviour>("Usable")
      .Field("prompt", &Usable::prompt)
      .Field("useDistance", &Usable::useDistance)
      .Field("onUse", &Usable::onUse)
      .Field("onRelease", &Usable::onRelease)
      .Field("fromInside", &Usable::fromInside)
      .RunTime("uses", &Usable::uses)
      .Op("Use", &Usable::Use)
      .Op("Release", &Usable::Release);
}
