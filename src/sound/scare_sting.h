#pragma once
// What makes a scare land. It watches the scare's monster and fires on the
// frame it appears (switched on, or first made) or, with `onGone`, on the frame
// it goes: a stinger from nowhere, the camera jolted and a red flash of the
// light on this object at the monster, flickering out. With `intoView` the
// monster that appears is stood `viewDistance` metres in front of the camera,
// turned to face it, so nobody misses it by looking the other way.
//
// The monster is found by `monster`, or, for one that the scene spawns later,
// by `monsterName` (the first active object of that name).

#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/math/vector3.h"

class AudioClip;
class AudioSource;
class GameObject;
class Light;
class Registry;
class Transform;

class ScareSting : public Behaviour {
 public:
  Ref<GameObject> monster;
  std::string monsterName;
  bool onGone = false;  // fire when the monster goes rather than when it appears
  Ref<AudioClip> sting;
  float stingVolume = 1.2f;
  bool intoView = false;
  float viewDistance = 2.2f;
  float shakeTime = 0.45f;  // seconds
  float shakeSize = 0.08f;  // metres at the first frame, falling away
  float flashTime = 0.7f;   // seconds
  float flashIntensity = 8;

  void Start() override;
  void Update() override;
  bool fired() const { return fired_; }

 private:
  friend void RegisterSoundClasses(Registry& r);
  GameObject* Watched();
  void Fire(GameObject* m);
  void Shake(float since);
  void Flash(float since);

  bool fired_ = false;
  bool wasThere_ = false;
  double firedAt_ = 0;
  Ref<Transform> shaken_;
  Vector3 shakeBase_;
  bool shaking_ = false;
};
