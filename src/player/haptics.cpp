/*
 * Turns player events into rumbles of fixed strength and length, all sent through Buzz, which asks
 * the preference first.
 */
#include "player/haptics.h"

#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/prefs/prefs.h"
#include "platform/reflect/registration.h"

// Any stored value but 0 counts as on. It is read on each call, so a change applies to the next
// buzz.
bool HapticsOn(const Component& from) { return from.prefs().GetInt(kHapticsPref, 1) != 0; }

void Buzz(const Component& from, float strength, float seconds) {
  if (HapticsOn(from)) from.input().Rumble(strength, seconds);
}

// The damage amount is ignored: light and heavy hits feel the same.
void PlayerHaptics::PlayerTakeDamage(float) { Buzz(*this, 0.8f, 0.25f); }
void PlayerHaptics::HandGrab() { Buzz(*this, 0.4f, 0.12f); }
void PlayerHaptics::Jumpscare() { Buzz(*this, 1.0f, 0.5f); }

void RegisterHaptics(Registry& r) {
  r.Class<PlayerHaptics, Behaviour>("PlayerHaptics")
      .Op("PlayerTakeDamage", &PlayerHaptics::PlayerTakeDamage)
      .Op("HandGrab", &PlayerHaptics::HandGrab)
      .Op("Jumpscare", &PlayerHaptics::Jumpscare);
}
