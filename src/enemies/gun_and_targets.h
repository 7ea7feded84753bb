#pragma once
// The simple shooter set-up: a hand-held Gun that fires a ray per click and
// counts down its magazine in a text (a round kills the patrolling Enemy,
// wounds a rig's body and chips a Target), shootable Targets with health, a
// TargetTrigger that hands a patrolling Enemy a new target once, the EnemyDrop
// a fallen enemy leaves to be picked up, and the empty TakeDamage that some
// objects still carry.

#include <string>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "platform/physics/collision.h"
#include "platform/ui/graphic.h"

class Registry;

class Gun : public Behaviour {
 public:
  Ref<AudioClip> myClip;   // shot
  Ref<AudioClip> myClip1;  // empty-magazine click
  int quantityPatron = 5;  // cartridges left; dropped ammunition refills them
  Ref<Text> patronCounter;

  void Start() override;
  void Update() override;

  void AddCartridges(int count);

 private:
  friend void RegisterGunAndTargets(Registry& r);
  void ShowCount();
  void Strike(GameObject* struck);
  RaycastHit hit;
  Ref<AudioSource> mySource;
};

class Target : public Behaviour {
 public:
  float health = 50;

  void TakeDamage(float amount);
};

// Appends its target to the targets of the Enemy behaviour on `enemy` when any
// body enters, then removes itself.
class TargetTrigger : public Behaviour {
 public:
  Ref<GameObject> enemy;  // the object carrying the Enemy brain
  Ref<Transform> target;

  void OnTriggerEnter(Collider* other) override;

 private:
  bool handedOver = false;
};

class TakeDamage : public Behaviour {};

// Something a fallen enemy leaves for the player (ammunition, a key card): it
// lies there until the player walks into its trigger, then goes with a sound,
// adding its cartridges to the gun the player carries.
class EnemyDrop : public Behaviour {
 public:
  int cartridges = 0;
  Ref<AudioClip> pickupSound;  // optional

  void OnTriggerEnter(Collider* other) override;

 private:
  bool taken_ = false;
};

void RegisterGunAndTargets(Registry& r);
