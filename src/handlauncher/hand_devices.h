#pragma once
// Level devices that react to the rope hands (rope_hands.h) and the player:
//
//   ActionerHand       a progress device: fills while a matching hand rests in
//                      its trigger volume and fires its event hooks; progress is
//                      lost the moment the hand leaves.
//   ForceBodyOnHand    pulls the player's body to this object (from a hook).
//   TestComplete       prints what a device's hooks do.
//   DoorZT4Demo        a scanner door: its "scan" parameter is on while the hand
//                      named targetName is within its zone.
//   purplehandvexhook  a body knocked away by a "PushTrigger" that reveals a hand.
//   HandsGreen         the green hand's animation on the secondary mouse button.
//   SoundTrigger       plays a sound when a "Grab" collider touches it.
//   Agarrable          a one-time trap: the player's touch wakes `enemigo`.
//
// Each sits on an object with a trigger volume (HandsGreen: with an Animator).

#include <string>

#include "handlauncher/rope_hands.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "platform/reflect/event_list.h"

class Registry;
class Image;
class Animator;
class Collider;

// The four hooks of a progress device: each an event list set in the scene.
class OnCompleteEvent : public EventList {};
class OnExitHandEvent : public EventList {};
class OnEnterHandEvent : public EventList {};
class OnStayHand : public EventList {};

class ActionerHand : public Behaviour {
 public:
  float MaxProgress = 100;
  float IncreiseAmount = 5;  // progress per second while a hand is inside
  Hands RequireHand = Hands::Right;
  float CurrentMount = 0;
  Ref<Image> ProgressBar;
  OnCompleteEvent m_OnComplete;
  OnExitHandEvent m_OnExitHand;
  OnEnterHandEvent m_OnEnter;
  OnStayHand m_OnStayHand;

  void FixedUpdate() override;
  void Update() override;
  void OnTriggerEnter(Collider* other) override;
  void OnTriggerExit(Collider* other) override;

  bool actioning() const { return Actioning; }

 private:
  friend  // Registers the rope hands too.
      void
      RegisterHandDevices(Registry& r);
  bool Accepts(Collider* other) const;
  bool Actioning = false;
};

class ForceBodyOnHand : public Behaviour {
 public:
  Ref<Transform> player;  // the body with the capsule character collider
  float TranslateSpeed = 3;

  void GoItemTake();
  void OnEndTake();
};

class TestComplete : public Behaviour {
 public:
  void CompleteProgress();
  void OnEnterHand();
  void OnExitHand();
};

class DoorZT4Demo : public Behaviour {
 public:
  std::string targetName = "BlueHand";
  Ref<Animator> doorAnimator;
  float triggerZoneRadius = 1;
  Ref<AudioSource> audioSource;
  Ref<AudioClip> openDoorSound;

  void Update() override;
  void OnTriggerEnter(Collider* other) override;
  void OnTriggerExit(Collider* other) override;
  void PlaySound();

  bool inside() const { return isInsideTrigger; }

 private:
  friend  // Registers the rope hands too.
      void
      RegisterHandDevices(Registry& r);
  void Scan(bool on);
  bool isInsideTrigger = false;
};

class purplehandvexhook : public Behaviour {
 public:
  float pushForce = 10;
  Ref<GameObject> vexhookHand;

  void OnTriggerEnter(Collider* other) override;
};

class HandsGreen : public Behaviour {
 public:
  Ref<AudioSource> aSource;  // taken from this object at start

  void Start() override;
  void Update() override;

 private:
  friend  // Registers the rope hands too.
      void
      RegisterHandDevices(Registry& r);
  Ref<Animator> anim;
};

class SoundTrigger : public Behaviour {
 public:
  Ref<GameObject> triggerObject;  // kept for scenes; not read
  Ref<AudioClip> sound;

  void Start() override;
  void OnTriggerEnter(Collider* other) override;

 private:
  friend  // Registers the rope hands too.
      void
      RegisterHandDevices(Registry& r);
  Ref<AudioSource> audioSource;
};

class Agarrable : public Behaviour {
 public:
  Ref<GameObject> enemigo;  // the enemy to wake
  Ref<AudioClip> sonido;

  void OnTriggerEnter(Collider* other) override;

  bool triggered() const { return activado; }

 private:
  friend  // Registers the rope hands too.
      void
      RegisterHandDevices(Registry& r);
  bool activado = false;
};

// Registers the rope hands too.
void RegisterHandDevices(Registry& r);
