#pragma once
// Pick-ups the player walks into: Collectable (vanishes with an effect and a sound,
// may reveal a new model), Coins (swaps two objects with a sound, once) and experience:
// XPObject marks what a pick-up is worth, PlayerXP on the player adds it up and shows
// "XP: " and the total. Nothing here is saved.

#include "platform/core/component.h"
#include "platform/core/layer_mask.h"
#include "platform/core/object.h"

class AudioClip;
class Registry;
class Text;

class Collectable : public Behaviour {
 public:
  Ref<GameObject> collectedEffect;  // template, optional
  Ref<AudioClip> collectedSound;    // optional
  Ref<GameObject> newModel;         // optional
  LayerMask playerLayer;

  void OnTriggerEnter(Collider* other) override;
  void Collect();
};

class Coins : public Behaviour {
 public:
  Ref<GameObject> objetoActivo;
  Ref<GameObject> objetoInactivo;
  Ref<AudioClip> sonido;
  bool activado = false;

  void OnTriggerEnter(Collider* other) override;
};

class XPObject : public Behaviour {
 public:
  int xpValue = 10;
  bool isActivated = false;

  void ActivateObject();
};

class PlayerXP : public Behaviour {
 public:
  Ref<Text> xpText;
  int xp = 0;

  void OnTriggerEnter(Collider* other) override;
};

void RegisterCollectables(Registry& r);
