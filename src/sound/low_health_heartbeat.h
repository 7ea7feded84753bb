#pragma once
// The player's heart, heard when their health runs low: the looping source
// beside this behaviour plays while the player's health (the number in
// `healthField` on `player`) is above 0 and under `below` of `fullHealth`,
// louder and faster the lower it gets, and stops when they heal or die.

#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"

class AudioSource;
class GameObject;
class Registry;

class LowHealthHeartbeat : public Behaviour {
 public:
  Ref<GameObject> player;
  std::string healthField = "currentHealth";
  float fullHealth = 100;
  float below = 0.35f;  // of fullHealth

  void Start() override;
  void Update() override;

 private:
  friend void RegisterSoundClasses(Registry& r);
  Ref<AudioSource> source_;
};
