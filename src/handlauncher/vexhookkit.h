#pragma once
// The back-worn hand launcher of the player: two mechanical hands on cables.
// The left hand is always the same; the right slot holds one of three tools
// (the green hand, the purple hand or the flare launcher), switched with the
// keys 1, 2 and 3. A press of a hand's fire key (left / right mouse button)
// probes ahead of that hand; the hand flies to what it finds and holds it.
// Holding the key pulls light objects towards the player or the player up to
// a handle; a second press lets go. The green hand carries power from a supply
// to a receiver, a hand picks up and throws batteries, and the flare launcher
// fires flares from a magazine that refills by itself.
//
// The scene gives the hands, their holders, home parents, placeholders and
// cables, the player's body, the audio source and clips, the green hand's
// materials and effects, the flare template and muzzle, the ammo text and the
// reloading icon, and the six probe masks.
//
// The work is split by concern: the frame loop, fire keys, tool selection and
// flares (vexhookkit.cpp), grab resolution (vexhookkit_grab.cpp), dragging,
// climbing, release and power (vexhookkit_drag.cpp) and hand flight and the
// automatic return (vexhookkit_flight.cpp).

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/layer_mask.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/core/transform.h"
#include "platform/input/keycode.h"
#include "platform/math/quaternion.h"
#include "platform/math/vector3.h"
#include "platform/render/effects.h"
#include "platform/render/material.h"

class Registry;
class Rigidbody;
struct RaycastHit;

class Vexhookkit : public Behaviour {
 public:
  Ref<AudioSource> audioPlayer;
  float throwforce = 9;  // impulse of a thrown battery
  Ref<GameObject> RightBatteryLocation;
  Ref<GameObject> LeftBatteryLocation;
  Ref<AudioClip> handgrab;
  Ref<AudioClip> handretract;
  Ref<AudioClip> handmiss;    // a shot that finds nothing to hold
  Ref<AudioClip> ropestrain;  // the cable going taut while the fire key holds a grab
  Ref<AudioClip> boostsound;  // kept for scenes; boosts play electricbuzz
  Ref<Transform> ogposright;
  Ref<Transform> ogposleft;
  float delayDrag = 0.4f;  // seconds before a held fire key starts pulling
  Ref<Transform> leftHand;
  Ref<Transform> rightHand;
  LayerMask grabbableLayer;
  LayerMask purplehandscanner;
  LayerMask handle;
  LayerMask greenSupply;
  LayerMask greenReceiver;
  LayerMask battery;
  bool canPickupBattery = true;
  bool hasbeengrabbed = false;
  float upforce = 0.7f;
  // releasedOnce: private, below.
  Ref<Rigidbody> rigidbodyObject;
  float upwardForce = 5;            // impulse of a scanner boost
  float delayBeforeRetract = 0.4f;  // seconds from a power-type hit to the return of both hands
  float retractTimer = 0;
  float maxDistance = 5;   // length of every probe, world units
  float dragSpeed = 5;     // units per second
  float pullReach = 1.1f;  // a pulled object stops this far from the launcher
  // leftGrabbedObject, rightGrabbedObject: private, below.
  Ref<Transform> leftHandPlaceholder;
  Ref<Transform> rightHandPlaceholder;
  Ref<Transform> leftRetractParent;
  Ref<Transform> rightRetractParent;
  Ref<LineRenderer> leftCableRenderer;
  Ref<LineRenderer> rightCableRenderer;
  Ref<LineRenderer> PurpleLineRenderer;
  Ref<LineRenderer> GreenLineRenderer;
  Ref<Transform> leftCableHolder;
  Ref<Transform> rightCableHolder;
  bool retractRightHand = false;
  bool retractLeftHand = false;
  Ref<GameObject> PurpleHand;
  Ref<GameObject> PurpleHandParent;
  Ref<GameObject> GreenHand;
  Ref<GameObject> GreenHandParent;
  Ref<GameObject> EMPTY;
  Ref<LineRenderer> EMPTYrenderer;
  bool righthandable = true;
  bool canboost = false;
  bool purplehandout = false;
  bool greenhandout = true;
  float greenpowerTime = 10;  // seconds of power left
  bool HasGreenPower = false;
  Ref<GameObject> Greenpowereffect;
  Ref<GameObject> GreenPowerLight;
  Ref<Material> GreenGlow;
  Ref<Material> normalgreen;
  Ref<GameObject> greenhandmeshrenderer;
  Ref<GameObject> FlareProjectile;  // template; must carry a rigid body
  bool FlareHandOut = false;
  Ref<GameObject> Barrel;
  float FlareForce = 0.45f;
  // cooldownTimer: private, below.
  float cooldownDuration = 1;
  float flareLifetime = 10;
  Ref<AudioClip> flaresound;
  Ref<AudioClip> grabElectricity;
  Ref<AudioClip> electricbuzz;
  float reloadTimer = 2.5f;
  float flareammo = 5;  // whole flares
  Ref<TextMesh> textMesh;
  Ref<GameObject> reloading;
  // smoothMoveSpeed: private, below.
  float smoothMoveDuration = 0.36f;  // seconds of a hand's flight
  bool leftHandGrabbed = false;
  bool rightHandGrabbed = false;
  bool isDragging = false;
  bool holdingBattery = false;
  float batterytimer = 0;
  bool canrealesebattery = false;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnBeforeDestroy(GameObject* dying) override;

  // Fires hand; may fill the slot (leftGrabbedObject or rightGrabbedObject).
  void TryGrab(Transform* hand, Ref<GameObject>& grabbedObject);
  // Detaches every hand that is out and marks it home (for scene events).
  void UnparentHand();

  // What each hand holds, for the devices and tests that look.
  GameObject* leftGrabbed() const { return leftGrabbedObject.Get(); }
  GameObject* rightGrabbed() const { return rightGrabbedObject.Get(); }
  float cooldown() const { return cooldownTimer; }
  bool hasReleasedOnce() const { return releasedOnce; }

  static constexpr int kLeftFire = 0;   // primary mouse button
  static constexpr int kRightFire = 1;  // secondary mouse button

 private:
  friend void RegisterVexhookkit(Registry& r);

  bool releasedOnce = false;
  Ref<GameObject> leftGrabbedObject;
  Ref<GameObject> rightGrabbedObject;
  float cooldownTimer = 0;
  float smoothMoveSpeed = 10;

  // Frame steps and the operations they call.
  void HandleGrabInput(Transform* hand, Ref<GameObject>& grabbedObject, Transform* retractParent, int grabKey,
                       LineRenderer* cableRenderer, Transform* cableHolder);
  void UpdateText();
  void UpdateCable(Transform* hand, LineRenderer* cableRenderer, Transform* cableHolder);
  void ReleaseObject(Transform* hand, Ref<GameObject>& grabbedObject, Transform* retractParent,
                     LineRenderer* cableRenderer, Transform* cableHolder);
  void DragObject(Transform* hand, GameObject* grabbedObject);
  Routine SmoothMove(Ref<Transform> hand, Vector3 targetPosition, Quaternion targetRotation);
  void GreenPowerStep();
  void SwitchPowerOff();
  void AutomaticReturnCountdown();
  void ServeReturnRequests();
  void SelectTool();
  void FlareStep();
  void RefillStep();

  // Grab resolution.
  void CommonGrab(Transform* hand, Ref<GameObject>& grabbedObject, const RaycastHit& hit);
  void ScannerBoost(Transform* hand, GameObject* target);
  void BatteryPickup(Transform* hand, Ref<GameObject>& grabbedObject, const RaycastHit& hit);
  void TakePower(Transform* hand, GameObject* target);
  void DeliverPower(Transform* hand, GameObject* target);
  void ThrowBattery(Transform* hand, GameObject* battery);
  void MarkOut(Transform* hand);
  bool WouldCarryItself(Transform* hand, Transform* target, bool targetRidesHand);

  // Dragging and climbing.
  void PullStep(GameObject* target);
  bool ClimbStep(Transform* hand, GameObject* target);  // true when it let go

  void Play(const Ref<AudioClip>& clip, float volume);
  // The layers the launcher compares against, looked up once by name.
  enum NamedLayer { kDefault, kHandle, kScanner, kSupply, kReceiver, kNamedLayerCount };
  int namedLayers_[kNamedLayerCount] = {-1, -1, -1, -1, -1};
  bool OnLayer(const GameObject* go, NamedLayer which) const {
    return namedLayers_[which] >= 0 && go->layer == namedLayers_[which];
  }
  std::string LayerName(int layer) const;
};

void RegisterVexhookkit(Registry& r);
