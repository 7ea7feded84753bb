#pragma once
// Something the player uses by looking at it and pressing use (E, the pad's X,
// the on-screen use button): a door, a key on a crate, a keypad, a note. The
// prompt names the action ("Open", "Take the key"); onUse says what happens.
// Something worked for as long as use is held (a sled pushed) also gets
// onRelease when that use is let go, wherever the player looks by then.
// The object, or a child of it, needs a collider for the use ray to find.

#include <functional>
#include <string>

#include "platform/core/component.h"
#include "platform/reflect/event_list.h"

class Registry;

class Usable : public Behaviour {
 public:
  std::string prompt = "Use";
  float useDistance = 2.5f;  // metres from the eye
  EventList onUse;
  EventList onRelease;
  // Found also while the eye is inside the object's trigger volume, where
  // the use ray cannot see it (a door used from the volume in front of it).
  bool fromInside = false;
  // Called on each use after onUse, for a behaviour that owns the usable.
  std::function<void()> used;

  void Use();
  void Release();
  int timesUsed() const { return uses; }

 private:
  friend void RegisterUsable(Registry& r);
  int uses = 0;
};

void RegisterUsable(Registry& r);
