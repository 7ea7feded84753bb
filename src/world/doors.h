#pragma once
// Doors: look-and-press doors (DoorRaycast on the view, Door on the leaf, toggled by the
// on-screen door button), the key-press door (DoorScript: E inside its volume, opening
// needs the key every such door shares), walk-in doors that open when the player enters
// their volume (AbrirPuerta, OpenDoorOnCollision, Doorbeta, and the lab door that holds
// its animation flag while anything is inside), and the look-and-press items (Interaction
// on the view, Item on the thing: a box, a pick-up, a message, a key that unlocks a box).

#include <string>

#include "platform/core/component.h"
#include "platform/core/layer_mask.h"
#include "platform/core/object.h"
#include "platform/math/quaternion.h"
#include "platform/physics/collision.h"
#include "platform/reflect/enum_names.h"

class Animator;
class Collider;
class Image;
class Registry;
class Text;
class Transform;
class Usable;

// A leaf with an animation state machine that plays "Open" and "Close" in turn.
class AnimatedDoor : public Behaviour {
 public:
  Ref<Animator> doorAnim;
  bool doorOpen = false;

  void Awake() override;
  void PlayAnimationDoor();
};
class Door : public AnimatedDoor {};
class Door1 : public AnimatedDoor {};

class DoorRaycast : public Behaviour {
 public:
  int rayLength = 5;
  LayerMask layerMaskInteract;
  std::string excludelayerName;
  Ref<GameObject> doorButton;
  Ref<::Door> raycastedDoor;
  Ref<Image> Crosshair;
  bool isCrosshairActive = false;
  bool doOnce = false;
  static constexpr const char* interactableTag = "Door";

  void Update() override;
  void Door();
  void CrosshairChange(bool on);

 private:
  void Tint(bool red);
};
class DoorRaycast1 : public DoorRaycast {};

// The key every key-press door of a world shares; kept across scene loads.
struct DoorKeyState {
  bool doorKey = false;
};

class DoorScript : public Behaviour {
 public:
  bool open = false;
  bool close = false;
  bool inTrigger = false;

  bool doorKey() const;
  void SetDoorKey(bool value);
  void GiveKey() { SetDoorKey(true); }  // for pick-ups and scene events
  // What the door tells the player while something is in the volume.
  const char* Prompt() const;

  void Awake() override;
  void OnTriggerEnter(Collider* other) override;
  void OnTriggerExit(Collider* other) override;
  void Update() override;

 private:
  void Press();
  // The use prompt the player's use ray finds, live while something is in the volume.
  Ref<Usable> usable;
};

// What the walk-in doors share: their volume reacts to the player (or, for some, to
// anything) walking in and out.
class WalkInDoor : public Behaviour {
 public:
  void OnTriggerEnter(Collider* other) override;
  void OnTriggerExit(Collider* other) override;

 protected:
  virtual bool Admits(const Collider* other) const;
  virtual void Entered() = 0;
  virtual void Left() {}
};

class AbrirPuerta : public WalkInDoor {
 public:
  Ref<GameObject> puerta;
  float anguloAbierto = 90;
  float velocidadApertura = 5;
  bool puertaAbriendose = false;
  Quaternion rotacionInicial;

  void Start() override;
  void Update() override;

 protected:
  void Entered() override { puertaAbriendose = true; }
};

class OpenDoorOnCollision : public WalkInDoor {
 public:
  Ref<Transform> door;
  float openAngle = -90;
  float openSpeed = 2;
  bool isOpen = false;
  bool isOpening = false;

  void FixedUpdate() override;

 protected:
  void Entered() override;
};

class Doorbeta : public WalkInDoor {
 public:
  Ref<GameObject> door;
  float rotationAngle = 90;
  bool isOpen = false;

  void RotateDoor();

 protected:
  void Entered() override { RotateDoor(); }
};

class ballisticsLabDoorScript_qvn : public WalkInDoor {
 public:
  Ref<Animator> doorAnimation;

  void Start() override;

 protected:
  bool Admits(const Collider*) const override { return true; }
  void Entered() override;
  void Left() override;
};

enum class ItemType { Box = 0, Test = 1, Message = 2, Key = 3, gun = 4, patron = 5 };
GAME_ENUM_NAMES(ItemType, Box, Test, Message, Key, gun, patron)

class Item : public Behaviour {
 public:
  ItemType type = ItemType::Box;
  bool flag = false;
  Ref<Text> message;
  std::string messageText;
  Ref<GameObject> obj;

  void Interaction();
};

class Interaction : public Behaviour {
 public:
  Ref<Text> indicator;
  Ref<Text> messageText;
  RaycastHit hit;

  void Update() override;
};

void RegisterDoors(Registry& r);
