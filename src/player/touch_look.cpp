/*
 * Turns touches into stick vectors, look rotation and body movement. MyJoystick and
 * MyRotationTouchpad publish themselves in per-world shared records from Start and use them to
 * find each other: the stick checks whether the pad is active, the pad checks the stick's started
 * flag to know which touch is the look finger. ActivateTouchpad must come before the pad turns
 * anything, since LateUpdate returns early until then. TouchLook reads the touch list itself and
 * asks its joystick only for the walking amounts. JoyStick and FixedTouchField move nothing in the
 * scene but a knob; they leave their result in public fields.
 */
#include "player/touch_look.h"

#include "platform/anim/animator.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/math/mathf.h"
#include "platform/physics/character_controller.h"
#include "platform/reflect/registration.h"
#include "platform/render/camera.h"
#include "platform/render/render_settings.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/virtual_joystick.h"
#include "player/look_settings.h"

namespace {
constexpr float kMaxPitchStep = 3;  // degrees per frame on the look pad

// Limits a stick vector to the unit circle (a tiny one becomes zero).
template <class V>
V LimitToUnit(V v) {
  // Shorter vectors pass unchanged, so a half push stays a half push. A corner drag of (1, 1),
  // length 1.41, becomes about (0.71, 0.71), so diagonals are no stronger than straight pushes.
  return v.Magnitude() > 1 ? v.Normalized() : v;
}
}  // namespace

// ---------------------------------------------------------------------------
// MyJoystick

MyJoystick* MyJoystick::Shared(World& world) { return world.Shared<MyJoystickShared>().js.Get(); }
Ref<MyJoystick> MyJoystick::SharedRef() const { return world().Shared<MyJoystickShared>().js; }

void MyJoystick::Start() {
  world().Shared<MyJoystickShared>().js = this;
  bgImage = GetComponent<Image>();
  // The knob has to be the first child: OnDrag and OnPointerUp move it through this reference.
  if (transform()->childCount() > 0) joystickImage = transform()->GetChild(0)->GetComponent<Image>();
}

void MyJoystick::OnDrag(const PointerEventData& pointer) {
  RectTransform* area = bgImage->rectTransform();
  Vector2 pos;
  // A pointer that cannot be mapped onto the background leaves the last vector and knob position
  // standing.
  if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(area, pointer.position, pointer.pressEventCamera, pos))
    return;
  const Rect r = area->rect();
  if (r.width <= 0 || r.height <= 0) return;  // a collapsed area has no direction
  // On a 200 by 200 background, local (-50, 150) becomes (-0.25, 0.75) here and the vector (0.5,
  // 0, 0.5) below.
  pos.x /= r.width;
  pos.y /= r.height;
  // The background's pivot is its bottom-right corner: x runs -1..0, y 0..1.
  inputVector = LimitToUnit(Vector3(pos.x * 2 + 1, 0, pos.y * 2 - 1));
  // Placed from the limited vector, not from the finger, so the knob stops at half the
  // background's size however far the finger is dragged.
  joystickImage->rectTransform()->SetAnchoredPosition(
      Vector2(inputVector.x * (r.width / 2), inputVector.z * (r.height / 2)));
}

void MyJoystick::OnPointerDown(const PointerEventData& pointer) {
  // A press counts as a drag, so the stick deflects at once without waiting for the finger to
  // move.
  OnDrag(pointer);
  MyRotationTouchpad* pad = MyRotationTouchpad::Shared(world());
  // Set only while the pad is idle, meaning the stick's finger landed first. LookPosition then
  // takes touch 1 as the look finger; otherwise it takes touch 0.
  if (!started && !(pad && pad->istouchpadactive)) started = true;
}

void MyJoystick::OnPointerUp(const PointerEventData&) {
  inputVector = Vector3::zero;
  // A look finger left alone on the screen is then the single touch, and LookPosition follows it
  // again instead of holding still.
  started = false;
  joystickImage->rectTransform()->SetAnchoredPosition(Vector2::zero);
}

// Each axis falls back by itself: a stick pushed exactly sideways has z 0, so Vertical() still
// reads the keyboard.
float MyJoystick::Horizontal() const { return inputVector.x != 0 ? inputVector.x : input().GetAxis("Horizontal"); }
float MyJoystick::Vertical() const { return inputVector.z != 0 ? inputVector.z : input().GetAxis("Vertical"); }

// ---------------------------------------------------------------------------
// MyRotationTouchpad

MyRotationTouchpad* MyRotationTouchpad::Shared(World& world) {
  return world.Shared<MyRotationTouchpadShared>().mrt.Get();
}
Ref<MyRotationTouchpad> MyRotationTouchpad::SharedRef() const { return world().Shared<MyRotationTouchpadShared>().mrt; }

void MyRotationTouchpad::Start() {
  world().Shared<MyRotationTouchpadShared>().mrt = this;
  ResetMousePosition();
}

// Finds the look point in screen pixels: by finger id when FingerOnPad gave one, otherwise by
// touch index and the joystick's started flag.
Vector2 MyRotationTouchpad::LookPosition() const {
  const Input& in = input();
  if (lookFinger_ >= 0) {
    // The pad's own finger, wherever it sits in the touch list; once it is
    // gone the look position stays put until the pad is let go.
    for (const Touch& t : in.touches())
      if (t.fingerId == lookFinger_) return t.position;
    return currentMousePosition;
  }
  const MyJoystick* stick = MyJoystick::Shared(world());
  const bool stickFirst = stick && stick->started;
  switch (in.touchCount()) {
    case 1:
      // The one finger down is the joystick's: the look position stays put.
      return stickFirst ? currentMousePosition : in.GetTouch(0).position;
    case 2:
      return in.GetTouch(stickFirst ? 1 : 0).position;
    // No touch at all leaves the mouse to drive the pad; three or more touches read the mouse
    // position as well.
    default:
      return Vector2(in.mousePosition());
  }
}

// Makes both positions equal so the next LateUpdate measures from here. Without it, a press at x
// 1200 after one that ended at 900 would yaw 30 degrees at the default speed.
void MyRotationTouchpad::ResetMousePosition() {
  currentMousePosition = LookPosition();
  lastMousePosition = currentMousePosition;
  mouseDeltaPosition = Vector2::zero;
}

// Returns an id only when no MyJoystick exists; -1 sends LookPosition to its index rule.
int MyRotationTouchpad::FingerOnPad() const {
  // A MyJoystick pairs the fingers itself (its started flag).
  if (MyJoystick::Shared(world())) return -1;
  const RectTransform* area = GetComponent<RectTransform>();
  if (!area) return -1;
  int inside = -1;
  for (const Touch& t : input().touches()) {
    if (!RectTransformUtility::RectangleContainsScreenPoint(area, t.position)) continue;
    // A touch that began this frame wins over one already resting on the pad, whatever their order
    // in the list.
    if (t.phase == TouchPhase::Began) return t.fingerId;
    if (inside < 0) inside = t.fingerId;
  }
  return inside;
}

void MyRotationTouchpad::ActivateTouchpad() {
  // Chosen before the reset, because ResetMousePosition goes through LookPosition, which depends
  // on lookFinger_.
  lookFinger_ = FingerOnPad();
  ResetMousePosition();
  istouchpadactive = true;
}

void MyRotationTouchpad::DeactivateTouchpad() {
  istouchpadactive = false;
  lookFinger_ = -1;
}

void MyRotationTouchpad::LateUpdate() {
  if (!istouchpadactive) return;
  currentMousePosition = LookPosition();
  mouseDeltaPosition = currentMousePosition - lastMousePosition;
  // Pixels already measure a whole frame's movement, so no frame time is applied: 20 pixels at 0.1
  // turn 2 degrees. Yaw has no step limit.
  if (Transform* yaw = RotatableH.Get()) yaw->Rotate(0, RotationSpeed * mouseDeltaPosition.x, 0, Space::Self);
  if (Transform* pitch = RotatableV.Get()) {
    float a = mouseDeltaPosition.y * RotationSpeed;
    if (InvertedV) a = -a;
    // With InvertedV, 50 pixels upward give -5 degrees, cut to -3 here.
    pitch->Rotate(Mathf::Clamp(a, -kMaxPitchStep, kMaxPitchStep), 0, 0, Space::Self);
    if (ClampedV) {
      Vector3 e = pitch->localEulerAngles();
      // Angles are compared in the 0 to 360 form, where 320 stands for -40. A pitch of 47 returns
      // to 45 and one of 318 to 320; the small step limit keeps an overshoot close to the limit it
      // crossed.
      if (e.x > 45 && e.x < 320) {
        e.x = e.x < 180 ? 45 : 320;
        pitch->SetLocalEulerAngles(e);
      }
    }
  }
  lastMousePosition = currentMousePosition;
}

// ---------------------------------------------------------------------------
// TouchLook

void TouchLook::Start() {
  cuerpo = transform();
  controladorl = GetComponent<CharacterController>();
}

void TouchLook::Update() {
  const float dt = time().deltaTime;
  CharacterController* body = controladorl.operator->();
  // Standing on the ground cancels the fall, so walking off a ledge starts
  // from rest instead of from the speed gathered while standing.
  if (body->isGrounded() && caida.y < 0) caida.y = 0;
  // Gravity runs before the touch checks, so the body falls with no finger down. Frame time enters
  // twice: here for speed, in Move for distance.
  caida.y += -9.8f * dt;
  body->Move(caida * dt);

  const Input& in = input();
  const int count = in.touchCount();
  if (count == 0) return;
  // A touch exactly on the dividing line neither walks nor looks.
  const float half = static_cast<float>(Screen::Of(world()).width() / 2);
  for (int i = 0; i < count; ++i) {
    const Touch touch = in.GetTouch(i);
    if (touch.position.x < half) {
      // The left-half touch only permits walking; direction and amount come from joy, along the
      // body's own axes.
      const Vector3 move = cuerpo->right() * joy->Horizontal() + cuerpo->forward() * joy->Vertical();
      body->Move(move * Velocidad * dt);
    } else if (touch.position.x > half) {
      // The player's touch look speed and invert from the controls page scale it (1 and upright when unset).
      const float speed = sensibility * LookScale(prefs(), LookDevice::Touch) * dt;
      const float pitchSign = LookInverted(prefs(), LookDevice::Touch) ? -1.0f : 1.0f;
      // The pitch is accumulated here instead of being read back from the camera, so the clamp
      // works on plain signed degrees. With speed 2, an upright drag of 5 pixels up lowers it by
      // 10.
      RotacionX = Mathf::Clamp(RotacionX - touch.deltaPosition.y * speed * pitchSign, -90.0f, 90.0f);
      Ref<Camera> cam = MainCamera(world());
      cam->transform()->SetLocalEulerAngles(Vector3(RotacionX, 0, 0));
      // Yaw goes to the body and pitch to the camera, so walking follows the view's heading while
      // staying level.
      cuerpo->Rotate(Vector3::up, touch.deltaPosition.x * speed, Space::World);
    }
  }
}

// ---------------------------------------------------------------------------
// JoyStick

void JoyStick::Start() {
  animator = GetComponent<Animator>();
  jsContainer = GetComponent<Image>();
  if (transform()->childCount() > 0) joystick = transform()->GetChild(0)->GetComponent<Image>();
  InputDirection = Vector3::zero;
}

void JoyStick::OnDrag(const PointerEventData& pointer) {
  RectTransform* area = jsContainer->rectTransform();
  Vector2 pos;
  // Unlike MyJoystick, an unmapped pointer centres this stick instead of keeping its last
  // direction.
  if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(area, pointer.position, pointer.pressEventCamera, pos))
    pos = Vector2::zero;
  const Rect r = area->rect();
  if (r.width > 0 && r.height > 0) {
    pos.x /= r.width;
    pos.y /= r.height;
  } else {
    pos = Vector2::zero;
  }
  // Doubling assumes a centred pivot, where the fractions run from -0.5 to 0.5. At width 150,
  // local x 45 gives 0.3, then 0.6, and the knob sits at 30.
  InputDirection = LimitToUnit(Vector3(pos.x * 2, pos.y * 2, 0));
  joystick->rectTransform()->SetAnchoredPosition(
      Vector2(InputDirection.x * (r.width / 3), InputDirection.y * (r.height / 3)));
}

void JoyStick::OnPointerDown(const PointerEventData& pointer) { OnDrag(pointer); }

void JoyStick::OnPointerUp(const PointerEventData&) {
  InputDirection = Vector3::zero;
  joystick->rectTransform()->SetAnchoredPosition(Vector2::zero);
}

// ---------------------------------------------------------------------------
// FixedTouchField

void FixedTouchField::OnPointerDown(const PointerEventData& pointer) {
  Pressed = true;
  PointerId = pointer.pointerId;
  // Starting from the press point keeps the first TouchDist free of the distance from an earlier
  // press.
  PointerOld = pointer.position;
}

// TouchDist keeps its last value until the next Update clears it.
void FixedTouchField::OnPointerUp(const PointerEventData&) { Pressed = false; }

void FixedTouchField::Update() {
  if (!Pressed) {
    TouchDist = Vector2::zero;
    return;
  }
  // The press is followed by its finger id: the touch list reorders as
  // other fingers come and go. A mouse press (negative id) follows the mouse.
  Vector2 p(input().mousePosition());
  for (const Touch& t : input().touches())
    if (PointerId >= 0 && t.fingerId == PointerId) {
      p = t.position;
      break;
    }
  // Must be taken before PointerOld is overwritten, or the distance would be zero each frame.
  TouchDist = p - PointerOld;
  PointerOld = p;
}

// A friend of these classes, so it can bind their non-public members. The js and mrt entries go
// through SharedRef and give the world's current instance, whichever object is asked.
void RegisterTouchLook(Registry& r) {
  r.Class<MyJoystick, Behaviour>("MyJoystick")
      .RunTime("bgImage", &MyJoystick::bgImage)
      .RunTime("joystickImage", &MyJoystick::joystickImage)
      .RunTime("inputVector", &MyJoystick::inputVector)
      .Field("started", &MyJoystick::started)
      .ReadOnly("js", &MyJoystick::SharedRef);
  r.Class<MyRotationTouchpad, Behaviour>("MyRotationTouchpad")
      .Field("RotatableH", &MyRotationTouchpad::RotatableH)
      .Field("RotatableV", &MyRotationTouchpad::RotatableV)
      .Field("RotationSpeed", &MyRotationTouchpad::RotationSpeed)
      .Field("InvertedV", &MyRotationTouchpad::InvertedV)
      .Field("ClampedV", &MyRotationTouchpad::ClampedV)
      .RunTime("currentMousePosition", &MyRotationTouchpad::currentMousePosition)
      .RunTime("mouseDeltaPosition", &MyRotationTouchpad::mouseDeltaPosition)
      .RunTime("lastMousePosition", &MyRotationTouchpad::lastMousePosition)
      .RunTime("lookFinger", &MyRotationTouchpad::lookFinger_)
      .ReadOnly("mrt", &MyRotationTouchpad::SharedRef)
      .Field("istouchpadactive", &MyRotationTouchpad::istouchpadactive)
      .Op("ActivateTouchpad", &MyRotationTouchpad::ActivateTouchpad)
      .Op("DeactivateTouchpad", &MyRotationTouchpad::DeactivateTouchpad)
      .Op("ResetMousePosition", &MyRotationTouchpad::ResetMousePosition);
  r.Class<TouchLook, Behaviour>("TouchLook")
      .Field("sensibility", &TouchLook::sensibility)
      .RunTime("cuerpo", &TouchLook::cuerpo)
      .RunTime("controladorl", &TouchLook::controladorl)
      .Field("joy", &TouchLook::joy)
      .Field("Velocidad", &TouchLook::Velocidad)
      .RunTime("caida", &TouchLook::caida)
      .RunTime("RotacionX", &TouchLook::RotacionX);
  r.Class<JoyStick, Behaviour>("JoyStick")
      .RunTime("jsContainer", &JoyStick::jsContainer)
      .RunTime("joystick", &JoyStick::joystick)
      .Field("InputDirection", &JoyStick::InputDirection)
      .RunTime("animator", &JoyStick::animator);
  r.Class<FixedTouchField, Behaviour>("FixedTouchField")
      .Field("TouchDist", &FixedTouchField::TouchDist)
      .Field("PointerOld", &FixedTouchField::PointerOld)
      .RunTime("PointerId", &FixedTouchField::PointerId)
      .Field("Pressed", &FixedTouchField::Pressed);
}
