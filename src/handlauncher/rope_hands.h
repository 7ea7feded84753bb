#pragma once
// The simpler hand rigs of the rope levels.
//
//   GrabHands          one hand on a rope, aimed by the camera: while its
//                      on-screen control is held it shoots along the view to a
//                      surface, sticks there turned to the surface, and comes
//                      home when the control is let go. Devices recognise a
//                      hand by this behaviour and its `hand` (hand_devices.h).
//   HandsManager       on the player rig: measures the rope both hands use,
//                      shows it on a bar, and flings the player's body towards
//                      the hands while the rope is overstretched.
//   ControlMobileHand  on an on-screen button: holds its hand's control.
//   Vexhook            two hands fired by two buttons, each riding what is
//                      straight ahead of it.
//   Grabsystem         holds an object in front of the player while "Fire1" is held.
//   Vexhk              an empty placeholder scenes still carry.
//
// Rope levels walk the player with a capsule-moved walker (TouchLook or
// PlayerMotor) next to the Rigidbody that HandsManager holds still while the
// rope is slack; a walker that moves the body by velocity cannot walk there.

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/layer_mask.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "platform/input/keycode.h"
#include "platform/math/quaternion.h"
#include "platform/math/vector3.h"
#include "platform/reflect/enum_names.h"
#include "platform/ui/event_system.h"

class Registry;
class Camera;
class Image;
class LineRenderer;
class Rigidbody;
class Button;

// Which hand a device accepts or a hand shooter is; Booth is either.
enum class Hands { Right = 0, Left = 1, Booth = 2 };
GAME_ENUM_NAMES(Hands, Right, Left, Booth)

class GrabHands : public Behaviour {
 public:
  Ref<Camera> Cam;
  Hands hand = Hands::Right;
  float MaxHandsDistanceShot = 20;
  LayerMask HandCollisionMask;
  KeyCode UseKey = KeyCode::Mouse0;  // declared for scenes; the control drives the hand
  float ShootSpeed = 0;              // flight blend per second
  float RetractSpeed = 0;            // each return step covers clamp(RetractSpeed * 2pi, 0, 1)
  Vector3 StartPosition;             // local, home
  Vector3 ShotPos;                   // world point the hand flies to
  Vector3 ShotRot;                   // surface normal at ShotPos
  Quaternion rotationStart;
  bool usingHand = false;  // out: flying, stuck or returning
  bool FreezeDontMove = false;
  bool DesfreezeHand = false;
  bool NotAction = false;
  bool Grabbing = false;
  bool UsingHand = false;  // the control is held
  Ref<Transform> enterPoint;
  Ref<Transform> exitPoint;
  Ref<LineRenderer> lineRender;

  void Start() override;
  void Update() override;

  // Normal of the last shot's hit; zero before any hit and after a miss.
  Vector3 hitNormal() const { return hitNormal_; }

 private:
  friend void RegisterRopeHands(Registry& r);
  void ReturnStep();
  Vector3 hitPoint_;
  Vector3 hitNormal_;
};

class HandsManager;
// The world's rope manager; one that is gone reads as absent.
struct HandsManagerShared {
  Ref<HandsManager> instance;
};

class HandsManager : public Behaviour {
 public:
  float MaxRopeMeMetters = 20;
  float CurrentUse = 0;
  Ref<Image> fillAmount;
  Ref<Behaviour> fps;  // the walker on the player's body; its object carries the CharacterController
  Ref<Rigidbody> playerBody;
  float Force = 25;  // impulse per frame while overstretched
  Ref<GrabHands> Left;
  Ref<GrabHands> Right;

  void Awake() override;
  void Update() override;

  static HandsManager* instance(World& world);

 private:
  friend void RegisterRopeHands(Registry& r);
  Ref<HandsManager> SharedRef() const;
  void SetWalking(bool walking);
};

class ControlMobileHand : public Behaviour, public IPointerDownHandler, public IPointerUpHandler {
 public:
  bool UsingControl = false;
  Ref<GrabHands> Hand;
  KeyCode key = KeyCode::None;  // a key (or the pad button routed to it) that works the hand as well

  void Update() override;
  void OnPointerDown(const PointerEventData& pointer) override;
  void OnPointerUp(const PointerEventData& pointer) override;
};

class Vexhook : public Behaviour {
 public:
  float grabDistance = 2;
  float grabSpeed = 5;
  LayerMask grabbableLayer;
  Ref<Transform> vexhookHandLeft;
  Ref<Transform> vexhookHandRight;
  Ref<Transform> handLocationLeft;
  Ref<Transform> handLocationRight;
  Ref<Button> buttonLeft;
  Ref<Button> buttonRight;
  // A key (or the pad button routed to it) that works the side's hook as a
  // click of its button does, so the hooks are not the touch screen's alone;
  // None: the button only.
  KeyCode keyLeft = KeyCode::None;
  KeyCode keyRight = KeyCode::None;

  void Start() override;
  void Update() override;

  void GrabButtonLeftPressed();
  void GrabButtonLeftReleased();
  void GrabButtonRightPressed();
  void GrabButtonRightReleased();
  void TryGrabObjectLeft();
  void TryGrabObjectRight();
  void ReleaseObjectLeft();
  void ReleaseObjectRight();
  void MoveVexhookHand(Transform* hand, Transform* handLocation);

 private:
  friend void RegisterRopeHands(Registry& r);
  void TryGrab(Ref<Transform>& hand, Ref<Transform>& location, bool& grabbing, Ref<Transform>& originalParent);
  void Release(Ref<Transform>& hand, bool& grabbing, Ref<Transform>& originalParent);
  bool isGrabbingLeft = false;
  bool isGrabbingRight = false;
  bool isRetractingLeft = false;
  bool isRetractingRight = false;
  Ref<Camera> mainCamera;
  Ref<Transform> originalParentLeft;
  Ref<Transform> originalParentRight;
};

class Grabsystem : public Behaviour {
 public:
  float grabDistance = 3;
  LayerMask grabbableLayer;

  void Update() override;
  void GrabObject();
  void ReleaseObject();
  Transform* held() const { return grabObject.Get(); }

 private:
  friend void RegisterRopeHands(Registry& r);
  Ref<Transform> grabObject;
};

class Vexhk : public Behaviour {};

void RegisterRopeHands(Registry& r);
