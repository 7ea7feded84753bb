#pragma once
// The chase layer of a level's music: a looping source beside this behaviour
// that stays silent until a monster is on to the player, rises over `riseTime`
// while any MonsterVoice in the level is chasing, holds for `holdTime` after
// the last one lets go, then falls away over `fallTime`. It runs on the
// unscaled clock, so a pause does not cut it short.

#include "platform/core/component.h"
#include "platform/core/object.h"

class AudioSource;
class Registry;

class ChaseMusic : public Behaviour {
 public:
  float volume = 1;  // the layer's level at the height of a chase
  float riseTime = 1.5f;
  float fallTime = 5;
  float holdTime = 3;

  void Start() override;
  void Update() override;

  // 0 silent .. 1 full chase.
  float level() const { return level_; }

 private:
  friend void RegisterSoundClasses(Registry& r);
  Ref<AudioSource> source_;
  float level_ = 0;
  float sinceChase_ = 1e9f;
};
