#pragma once
// A socket that takes a thrown battery: a trigger volume on the battery
// layers. The first loose battery that enters it (one that no hand carries)
// snaps onto `mount` (the socket itself when none is given) and stays there;
// the socket then plays insertSound, fires onPowered once and slides `door`
// by openOffset (in the door's parent space) at openSpeed units per second.

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/layer_mask.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "platform/math/vector3.h"
#include "platform/reflect/event_list.h"

class Registry;

class BatterySocket : public Behaviour {
 public:
  LayerMask batteryLayers;  // what counts as a battery
  Ref<Transform> mount;
  Ref<Transform> door;
  Vector3 openOffset = Vector3(0, 2.5f, 0);
  float openSpeed = 2;  // units per second
  Ref<AudioSource> audioSource;
  Ref<AudioClip> insertSound;
  EventList onPowered;

  void OnTriggerEnter(Collider* other) override;
  void Update() override;
  bool isPowered() const { return powered; }
  GameObject* heldBattery() const { return battery.Get(); }

 private:
  friend void RegisterBatterySocket(Registry& r);
  bool powered = false;
  Ref<GameObject> battery;
  bool hasClosedPose = false;
  Vector3 closedPosition;
};

void RegisterBatterySocket(Registry& r);
