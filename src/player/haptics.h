#pragma once
// A short rumble of the gamepad, or the phone's vibration, for the moments the
// player should feel: a hit, a hand taking hold, a jumpscare. The "Haptics"
// preference (1 on, 0 off; on when unset) turns them all off.
//   PlayerHaptics  sits on the player (the player rig adds it) and answers the
//                  enemies' "PlayerTakeDamage" message with a rumble.

#include "platform/core/component.h"

class Registry;

inline constexpr const char* kHapticsPref = "Haptics";

bool HapticsOn(const Component& from);
void Buzz(const Component& from, float strength, float seconds);

class PlayerHaptics : public Behaviour {
 public:
  void PlayerTakeDamage(float damage);
  void HandGrab();
  void Jumpscare();
};

void RegisterHaptics(Registry& r);
