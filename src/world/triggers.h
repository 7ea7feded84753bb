/*
 * Declares one base class that routes trigger callbacks and a set of small volumes that fill in
 * its hooks. A subclass narrows or widens the filter through Admits and AdmitsLeaving, and acts in
 * Entered, Staying or Left. Settings and run state are public members because RegisterTriggers
 * takes pointers to them from outside the classes. The hooks stay protected and are reached
 * through the callbacks.
 */
#pragma once
// Invisible volumes that script a level: when the player (or one chosen object) walks
// in, a button shows, an animation or a sound plays, objects switch on or off, lights
// flicker or a voice line plays. TriggerVolume holds the shared rule (who counts);
// each volume adds only what it does.

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/reflect/enum_names.h"

// Names are enough here, since these types appear only behind Ref, pointers or references;
// triggers.cpp includes the full definitions before using them.
class Animation;
class Animator;
class AudioClip;
class AudioSource;
class Collider;
class Image;
class Light;
class Registry;

class TriggerVolume : public Behaviour {
 public:
  void OnTriggerEnter(Collider* other) override;
  void OnTriggerStay(Collider* other) override;
  void OnTriggerExit(Collider* other) override;

 protected:
  // Who sets the volume off; by default a collider tagged "Player".
  virtual bool Admits(const Collider* other) const;
  // Who is seen leaving; by default the same.
  virtual bool AdmitsLeaving(const Collider* other) const { return Admits(other); }
  virtual void Entered(Collider*) {}
  virtual void Staying(Collider*) {}
  virtual void Left(Collider*) {}
};

// The values are written out, so reordering the names does not change them. A new kind also needs
// an entry in GAME_ENUM_NAMES and a case in InteractionTrigger.
enum class TriggerType { triggerButton = 0, triggerAnimation = 1, triggerSound = 2 };
GAME_ENUM_NAMES(TriggerType, triggerButton, triggerAnimation, triggerSound)

class UniversalTrigger : public TriggerVolume {
 public:
  // Selects which members below are used on entry: button alone, myAnim with animationName, or
  // mySource with myClip. Left looks at button whatever the kind.
  TriggerType triggerType = TriggerType::triggerButton;
  Ref<Image> button;
  Ref<Animator> myAnim;
  std::string animationName;
  Ref<AudioSource> mySource;
  Ref<AudioClip> myClip;
  // When true, the whole game object is destroyed after the first interaction, not only this
  // component.
  bool destroy = false;

  void Start() override;
  void InteractionTrigger();

 protected:
  bool AdmitsLeaving(const Collider*) const override { return true; }
  void Entered(Collider*) override { InteractionTrigger(); }
  void Left(Collider*) override;

 private:
  void Spent();
};

class Activate1 : public TriggerVolume {
 public:
  std::vector<Ref<GameObject>> objectsToActivate;
  bool isActivated = false;

  void ActivateObjects();

 protected:
  void Entered(Collider*) override;
};

class ColliderDetection : public TriggerVolume {
 public:
  Ref<AudioSource> audioSource;
  Ref<GameObject> enemy;
  Ref<GameObject> signObject;
  bool activated = false;

  void OnTriggerEnter(Collider* other) override;
  void OnTriggerExit(Collider* other) override;
};

class triggerplayerxd : public TriggerVolume {
 public:
  Ref<GameObject> monstr;
  Ref<GameObject> objetoAparecer;

 protected:
  void Staying(Collider*) override;
};

class TriggerDesactivarObjeto : public TriggerVolume {
 public:
  Ref<GameObject> objetoADesactivar;

 protected:
  bool Admits(const Collider* other) const override;
  void Entered(Collider*) override;
};

class Tiggeanim : public TriggerVolume {
 public:
  Ref<GameObject> objectToActivate;
  Ref<GameObject> playerModel;
  Ref<AudioSource> activationAudioSource;
  Ref<AudioClip> activateClip;
  Ref<AudioClip> deactivateClip;
  // Follows entering and leaving only: the three-second timer hides the object without clearing
  // this flag.
  bool isPlayerTriggered = false;

  void ActivateObject();
  void DeactivateObject();
  // Drops the pending timed hide, so it does not run after the volume is disabled.
  void OnDisable() override { CancelInvoke(); }

 protected:
  bool Admits(const Collider* other) const override;
  void Entered(Collider*) override;
  void Left(Collider*) override;

 private:
  void PlayClip(const Ref<AudioClip>& clip);
};

class triggeranimation : public TriggerVolume {
 public:
  Ref<GameObject> Obj;
  std::string NameAnimation;

 protected:
  void Entered(Collider*) override;
};

class TriggerAnimation : public TriggerVolume {
 public:
  Ref<Animator> anim;

 protected:
  void Entered(Collider*) override;
};

class TriggerLightController : public TriggerVolume {
 public:
  std::vector<Ref<Light>> lights;
  int maxLightChanges = 5;
  Ref<GameObject> modelToActivate;
  // Counts admitted entries, not lights: a direct call to ActivateRandomLight leaves it alone, and
  // nothing in this class sets it back.
  int currentLightChangeCount = 0;

  void ActivateRandomLight();
  void DeactivateLight();
  void OnDisable() override { CancelInvoke(); }

 protected:
  bool Admits(const Collider* other) const override;
  void Entered(Collider*) override;
};

class TriggerSoundManager : public TriggerVolume {
 public:
  std::vector<Ref<AudioClip>> voiceLines;
  Ref<AudioSource> audioSource;
  // Index of the next line to play; it must lie from 0 to voiceLines.size() - 1, or Entered logs a
  // warning and plays nothing.
  int currentIndex = 0;
  bool hasPlayed = false;

  void Start() override;

 protected:
  void Entered(Collider*) override;
  void Left(Collider*) override { hasPlayed = false; }
};

class FirstTriggerSound : public TriggerVolume {
 public:
  Ref<AudioSource> audio;
  float Volume = 1;
  Ref<AudioClip> SoundToPlay;
  bool alreadyPlayed = false;

  void Start() override;

 protected:
  bool Admits(const Collider*) const override { return true; }
  void Entered(Collider*) override;
};

void RegisterTriggers(Registry& r);
