#pragma once
// Something the player uses by looking at it and pressing use (E, the pad's X,
// the on-screen use button): a door, a key on a crate, a keypad, a note. The
// prompt names the action ("Open", "Take the key"); onUse says what happens.
// The object, or a child of it, needs a collider for the use ray to find.

#include <string>

#include "platform/core/component.h"
#include "platform/reflect/event_list.h"

class Registry;

class Usable : public Behaviour {
 public:
  std::string prompt = "Use";
  float useDistance = 2.5f;  // metres from the eye
  EventList onUse;

  void Use();
  int timesUsed() const { return uses; }

 private:
  friend void RegisterUsable(Registry& r);
  int uses = 0;
};

void RegisterUsable(Registry& r);
