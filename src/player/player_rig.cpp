/*
 * Turns touches, the pad's right stick and the use key into walking, looking and using, and draws
 * the interface that goes with them. Update first feeds touches in as simulated keys and axes,
 * then turns by the pad, moves a body that has no FirstPersonController, and last picks the target
 * and handles use. The look paths meet in Turn, which either feeds the controller's mouse axes or
 * rotates body and camera itself. OnGUI draws from the state Update left behind. At a time scale
 * of zero, Update lets go of what is held and OnGUI draws nothing.
 */
#include "player/player_rig.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/captions.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/gui/gui.h"
#include "platform/input/input.h"
#include "platform/input/keycode_codec.h"
#include "platform/math/mathf.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/reflect/registration.h"
#include "platform/render/camera.h"
#include "platform/render/render_settings.h"
#include "player/first_person_controller.h"
#include "player/haptics.h"
#include "player/look_settings.h"
#include "player/usable.h"

namespace {

// Thumb-sized on a phone held sideways (about 9 mm at 1170x540), never tiny on a big window.
float ButtonSize(int height) { return Mathf::Clamp(height * 0.16f, 64.0f, 120.0f); }
constexpr float kMargin = 16;
constexpr float kGap = 12;
// The pause button's corner: a touch there is the pause window's, not a look.
constexpr float kPauseCorner = 96;
constexpr float kPadHeldOver = 0.9f;     // stick travel that counts as held over
constexpr float kPadRampSeconds = 0.5f;  // from normal to full acceleration

// Flips a bottom-left origin to a top-left one: on a screen 540 high, a rect 80 high at y 16 moves
// to 540 - 16 - 80 = 444.
Rect ToGui(const Rect& r, int height) { return Rect(r.x, height - r.y - r.height, r.width, r.height); }

GUIStyle FilledStyle(Color fill, int fontSize, Color text = Color(1, 1, 1, 0.95f)) {
  GUIStyle style;
  style.normal.background = fill;
  style.normal.textColor = text;
  style.fontSize = fontSize;
  style.alignment = TextAnchor::MiddleCenter;
  return style;
}

}  // namespace

void PlayerRig::Start() {
  Input& in = input();
  // A phone starts with its touch controls up; a desktop only with --mouse-touch.
  if (in.touchSupported || in.mouseAsTouch) in.SetLastDevice(InputDevice::Touch);
  // Hits are felt wherever the player is hit from.
  if (GameObject* body = Player(); body && !body->GetComponent<PlayerHaptics>()) body->AddComponent<PlayerHaptics>();
}

GameObject* PlayerRig::Player() const {
  if (player.Get()) return player.Get();
  return FindWithTag("Player");
}

bool PlayerRig::touchControlsShown() const { return touchControls && input().lastDevice() == InputDevice::Touch; }

std::vector<PlayerRig::Button> PlayerRig::Layout(int width, int height) const {
  const float size = ButtonSize(height);
  std::vector<Button> buttons;
  // Columns count leftwards from the right edge, rows upwards from the bottom. At 1170x540 a
  // button is 86.4 wide, so column 0 starts at 1170 - 16 - 86.4 = 1067.6 and column 1 at 98.4
  // less, 969.2.
  auto column = [&](int index) { return width - kMargin - size - index * (size + kGap); };
  auto row = [&](int index) { return kMargin + index * (size + kGap); };
  // Right column: what the thumb does most, nearest the corner it rests in.
  buttons.push_back({"Jump", KeyCode::Space, Rect(column(0), row(0), size, size)});
  buttons.push_back({"Use", KeyCode::E, Rect(column(0), row(1), size, size)});
  if (handButtons) {
    buttons.push_back({"Right", KeyCode::Mouse1, Rect(column(0), row(2), size, size)});
    buttons.push_back({"Left", KeyCode::Mouse0, Rect(column(1), row(2), size, size)});
  }
  // The level's tools fill the next column from the bottom, then the one after.
  const size_t tools = std::min(toolLabels.size(), toolKeys.size());
  for (size_t i = 0; i < tools; ++i) {
    // Tools 0 and 1 take rows 0 and 1 of column 1, tools 2 and 3 the same rows of column 2.
    // Stopping at two rows keeps them off the Left button in row 2 of column 1.
    const int col = 1 + static_cast<int>(i / 2);
    const int r = static_cast<int>(i % 2);
    buttons.push_back({toolLabels[i], toolKeys[i], Rect(column(col), row(r), size, size)});
  }
  return buttons;
}

void PlayerRig::Update() {
  Input& in = input();
  const Screen& screen = Screen::Of(world());
  const float dt = time().unscaledDeltaTime;

  if (time().timeScale <= 0) {
    // The menu has the screen: nothing stays pressed under it.
    ReleaseTouches();
    LetGo();
    return;
  }
  in.padMenuNavigation = false;
  if (touchControls) ReadTouches(screen.width(), screen.height());
  if (CaptionSystem* captions = CaptionSystem::Of(world())) {
    // The leftmost button decides: held becomes the distance from its left edge to the right edge
    // of the screen. With the controls hidden, 0 is still passed on, so an earlier margin doesn't
    // linger.
    float held = 0;
    if (touchControlsShown())
      for (const Button& b : Layout(screen.width(), screen.height()))
        held = std::max(held, static_cast<float>(screen.width()) - b.rect.x);
    captions->KeepSidesClear(held);
  }
  // Looking runs on unscaled time and walking on scaled time, so slow motion slows the steps but
  // not the aim.
  LookWithPad(dt);
  WalkSelf(time().deltaTime);

  FindTarget();
  if (target.Get() && in.GetActionDown(InputAction::Use)) {
    LetGo();
    // Kept apart from target, which is worked out anew each frame: a player who looks away during
    // the press still releases the right object.
    heldUse = target;
    target->Use();
  }
  // On the held state rather than the release edge, so no missed edge leaves it worked.
  if (heldUse.Get() && !in.GetAction(InputAction::Use)) LetGo();
}

void PlayerRig::LetGo() {
  Usable* usable = heldUse.Get();
  // Cleared before Release runs, so a Release that leads back here finds nothing to release a
  // second time.
  heldUse = Ref<Usable>();
  if (usable) usable->Release();
}

// Runs on each paused frame; after the first there are no keys left to release. A finger still
// down when the game resumes has no role until it lifts and lands again, because roles are given
// only on Began.
void PlayerRig::ReleaseTouches() {
  for (const auto& [finger, key] : buttonFingers) input().SimulateKey(key, false);
  buttonFingers.clear();
  stickFinger = lookFinger = -1;
  stickVector = Vector2();
}

void PlayerRig::ReadTouches(int width, int height) {
  Input& in = input();
  const std::vector<Button> buttons = Layout(width, height);
  const Rect pauseCorner(width - kPauseCorner, height - kPauseCorner, kPauseCorner, kPauseCorner);
  for (const Touch& touch : in.touches()) {
    const bool over = touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled;
    if (touch.phase == TouchPhase::Began) {
      auto hit = std::find_if(buttons.begin(), buttons.end(),
                              [&](const Button& b) { return b.rect.Contains(touch.position); });
      // A finger keeps the key it began on until it lifts, even if it slides off the button.
      // Buttons are tested before the screen halves, so one that reaches into the left half
      // doesn't start the stick.
      if (hit != buttons.end()) {
        buttonFingers.emplace_back(touch.fingerId, hit->key);
        in.SimulateKey(hit->key, true);
      } else if (pauseCorner.Contains(touch.position)) {
        // The pause window's own button takes it.
      } else if (touch.position.x < width * 0.5f) {
        if (stickFinger < 0) {
          stickFinger = touch.fingerId;
          stickOrigin = touch.position;
        }
      } else if (lookFinger < 0) {
        lookFinger = touch.fingerId;
      }
    }

    if (touch.fingerId == stickFinger) {
      const float reach = ButtonSize(height);
      // The offset is measured in button sizes and cut to length 1: with a reach of 86.4, a drag
      // of 43.2 pixels gives 0.5 and one of 200 gives 1. Cutting by length keeps diagonals from
      // being faster.
      Vector2 offset = (touch.position - stickOrigin) / reach;
      if (offset.Magnitude() > 1) offset = offset.Normalized();
      stickVector = over ? Vector2() : offset;
      if (over) stickFinger = -1;
    } else if (touch.fingerId == lookFinger) {
      // No delta time is needed, as deltaPosition is already this frame's movement. At speed 0.25
      // and scale 1, a drag of 40 pixels turns 10 degrees.
      const float scale = touchLookSpeed * LookScale(prefs(), LookDevice::Touch);
      const float invert = LookInverted(prefs(), LookDevice::Touch) ? -1.0f : 1.0f;
      if (!over) Turn(touch.deltaPosition.x * scale, touch.deltaPosition.y * scale * invert);
      if (over) lookFinger = -1;
    }
    if (over) {
      for (auto it = buttonFingers.begin(); it != buttonFingers.end();) {
        if (it->first != touch.fingerId) {
          ++it;
          continue;
        }
        in.SimulateKey(it->second, false);
        it = buttonFingers.erase(it);
      }
    }
  }
  if (stickFinger >= 0 && !(stickVector == Vector2())) {
    in.FeedAxis("Horizontal", stickVector.x);
    in.FeedAxis("Vertical", stickVector.y);
  }
}

void PlayerRig::LookWithPad(float dt) {
  const Input& in = input();
  Vector2 stick(in.GetJoystickAxis(2), in.GetJoystickAxis(3));
  const float magnitude = stick.Magnitude();
  // A dead zone of 1 or more switches pad looking off, which also keeps the division by 1 -
  // padDeadZone below from dividing by zero.
  if (magnitude < padDeadZone || padDeadZone >= 1) {
    padHold = 0;
    return;
  }
  // Travel starts from 0 at the edge of the dead zone, so the turn doesn't begin with a jolt. With
  // a dead zone of 0.15, a push of 0.575 gives 0.425 / 0.85 = 0.5, which squared is a quarter of
  // full speed.
  const float travel = std::min(1.0f, (magnitude - padDeadZone) / (1 - padDeadZone));
  // Easing off below the threshold starts the ramp over. After 0.25 s held over, ramp is 0.5, and
  // an acceleration of 1.8 gives a factor of 1 + 0.8 * 0.5 = 1.4.
  padHold = travel >= kPadHeldOver ? padHold + dt : 0;
  const float ramp = std::min(1.0f, padHold / kPadRampSeconds);
  // Squared travel gives fine aim near the centre; holding it over turns faster.
  const float speed =
      padLookSpeed * LookScale(prefs(), LookDevice::Gamepad) * travel * travel * (1 + (padLookAcceleration - 1) * ramp);
  const Vector2 direction = stick / magnitude;
  const float invert = LookInverted(prefs(), LookDevice::Gamepad) ? -1.0f : 1.0f;
  Turn(direction.x * speed * dt, direction.y * speed * dt * invert);
}

void PlayerRig::Turn(float yawDegrees, float pitchUpDegrees) {
  GameObject* body = Player();
  if (!body) return;
  if (auto* controller = body->GetComponent<FirstPersonController>(); controller && controller->enabled()) {
    // Through the controller's own mouse axes, taking out its mouse settings so
    // each device keeps its own speed and invert.
    const float perUnit = controller->mouseSensitivity * LookScale(prefs());
    if (perUnit <= 0) return;
    const float pitchSign = LookInverted(prefs()) ? -1.0f : 1.0f;
    // With a sensitivity of 2 and a mouse scale of 1, a turn of 10 degrees is fed as 5 axis units.
    input().FeedAxis("Mouse X", yawDegrees / perUnit);
    input().FeedAxis("Mouse Y", pitchUpDegrees * pitchSign / perUnit);
    return;
  }
  body->transform()->Rotate(Vector3::up, yawDegrees, Space::World);
  if (Camera* camera = MainCamera(world())) {
    Transform* view = camera->transform();
    float pitch = view->localEulerAngles().x;
    // An angle of 350 becomes -10, so the clamp can treat level as 0. Pitch grows downwards, hence
    // the subtraction: 5 degrees further up from -10 gives -15.
    if (pitch > 180) pitch -= 360;
    selfPitch = Mathf::Clamp(pitch - pitchUpDegrees, -89.0f, 89.0f);
    view->SetLocalEulerAngles(Vector3(selfPitch, 0, 0));
  }
}

void PlayerRig::WalkSelf(float dt) {
  GameObject* body = Player();
  // Even a disabled FirstPersonController stops the walking here, whereas Turn checks enabled()
  // and rotates the body itself when the controller is off.
  if (!body || body->GetComponent<FirstPersonController>()) return;
  auto* controller = body->GetComponent<CharacterController>();
  if (!controller) return;
  const Input& in = input();
  const float h = in.GetAxis("Horizontal");
  const float v = in.GetAxis("Vertical");
  Transform* t = body->transform();
  if (h != 0 || v != 0) controller->Move((t->right() * h + t->forward() * v) * walkSpeed * dt);
  // The mouse turns a body that has no controller of its own to do it.
  const float mouse = 2 * LookScale(prefs());
  const float pitchSign = LookInverted(prefs()) ? -1.0f : 1.0f;
  const float mx = in.GetAxis("Mouse X"), my = in.GetAxis("Mouse Y");
  // Only a body without a FirstPersonController gets this far, so Turn rotates it directly and
  // doesn't feed the mouse axes that were just read.
  if (mx != 0 || my != 0) Turn(mx * mouse, my * mouse * pitchSign);
}

void PlayerRig::FindTarget() {
  target = Ref<Usable>();
  prompt.clear();
  Camera* camera = MainCamera(world());
  if (!camera) return;
  Transform* view = camera->transform();
  GameObject* body = Player();
  // The first fit wins, which relies on the hits coming nearest first. A trigger that is no target
  // is looked through; a solid collider ends the whole search, including the inside check below.
  for (const RaycastHit& hit : physics().RaycastAll(view->position(), view->forward(), useReach, kDefaultRaycastLayers,
                                                    QueryTriggerInteraction::Collide)) {
    GameObject* object = hit.collider->gameObject();
    // The player's own colliders (its reach sphere, a carried card) are no target.
    if (body && (object == body || object->transform()->IsChildOf(body->transform()))) continue;
    Usable* usable = hit.collider->GetComponentInParent<Usable>();
    if (usable && usable->enabled() && hit.distance <= usable->useDistance) {
      target = usable;
      prompt = usable->prompt;
      return;
    }
    if (!hit.collider->isTrigger()) return;  // a wall hides what is behind it
  }
  // Reached only when the ray met neither a target nor a solid collider. The tiny sphere finds
  // triggers the camera stands in, and these count only with fromInside set.
  for (Collider* inside :
       physics().OverlapSphere(view->position(), 0.01f, kDefaultRaycastLayers, QueryTriggerInteraction::Collide)) {
    if (!inside->isTrigger()) continue;
    Usable* usable = inside->GetComponentInParent<Usable>();
    if (usable && usable->enabled() && usable->fromInside) {
      target = usable;
      prompt = usable->prompt;
      return;
    }
  }
}

void PlayerRig::OnGUI() {
  const Screen& screen = Screen::Of(world());
  const int width = screen.width(), height = screen.height();
  if (time().timeScale <= 0) return;

  if (crosshair) {
    const GUIStyle mark = FilledStyle(target.Get() ? Color(1, 0.85f, 0.4f, 0.95f) : Color(1, 1, 1, 0.8f), 1);
    const float cx = width * 0.5f, cy = height * 0.5f;
    GUI::Box(Rect(cx - 9, cy - 1, 18, 2), GUIContent(), mark);
    GUI::Box(Rect(cx - 1, cy - 9, 2, 18), GUIContent(), mark);
  }

  const bool touchShown = touchControlsShown();
  if (!prompt.empty()) {
    const InputDevice device = input().lastDevice();
    std::string hint;
    if (device == InputDevice::Gamepad) {
      hint = Str("[", InputBindings::PadName(input().bindings().Get(InputAction::Use).padButton), "] ");
      std::transform(hint.begin(), hint.end(), hint.begin(), [](unsigned char c) { return std::toupper(c); });
    } else if (!touchShown) {
      hint = Str("[", KeyCodeName(input().bindings().Get(InputAction::Use).key), "] ");
    }
    const float boxWidth = std::min(560.0f, width * 0.45f);
    const float boxHeight = std::max(40.0f, height * 0.075f);
    const Rect box(width * 0.5f - boxWidth * 0.5f, kMargin + boxHeight * 0.5f, boxWidth, boxHeight);
    GUI::Box(ToGui(box, height), GUIContent(hint + prompt),
             FilledStyle(Color(0, 0, 0, 0.6f), static_cast<int>(boxHeight * 0.55f)));
  }

  if (!touchShown) return;
  const int labelSize = static_cast<int>(ButtonSize(height) * 0.22f);
  for (const Button& button : Layout(width, height)) {
    // Matched by key, not by finger position, so a button stays lit while its finger slides off,
    // and two buttons with the same key light together.
    const bool held = std::any_of(buttonFingers.begin(), buttonFingers.end(),
                                  [&](const auto& entry) { return entry.second == button.key; });
    GUI::Box(ToGui(button.rect, height), GUIContent(button.label),
             FilledStyle(held ? Color(0.9f, 0.8f, 0.5f, 0.55f) : Color(0.1f, 0.1f, 0.12f, 0.45f), labelSize));
  }
  if (stickFinger >= 0) {
    // The same reach as in ReadTouches, so the knob stays under the finger up to full travel and
    // then stops at the ring's radius.
    const float reach = ButtonSize(height);
    GUI::Box(ToGui(Rect(stickOrigin.x - reach, stickOrigin.y - reach, reach * 2, reach * 2), height), GUIContent(),
             FilledStyle(Color(1, 1, 1, 0.12f), 1));
    const Vector2 knob = stickOrigin + stickVector * reach;
    GUI::Box(ToGui(Rect(knob.x - reach * 0.35f, knob.y - reach * 0.35f, reach * 0.7f, reach * 0.7f), height),
             GUIContent(), FilledStyle(Color(1, 1, 1, 0.35f), 1));
  }
}

void RegisterPlayerRig(Registry& r) {
  // Settings go in as Field, and the state that Update works out as RunTime.
  r.Class<PlayerRig, Behaviour>("PlayerRig")
      .Field("player", &PlayerRig::player)
      .Field("touchLookSpeed", &PlayerRig::touchLookSpeed)
      .Field("padLookSpeed", &PlayerRig::padLookSpeed)
      .Field("padLookAcceleration", &PlayerRig::padLookAcceleration)
      .Field("padDeadZone", &PlayerRig::padDeadZone)
      .Field("walkSpeed", &PlayerRig::walkSpeed)
      .Field("touchControls", &PlayerRig::touchControls)
      .Field("handButtons", &PlayerRig::handButtons)
      .Field("toolLabels", &PlayerRig::toolLabels)
      .Field("toolKeys", &PlayerRig::toolKeys)
      .Field("crosshair", &PlayerRig::crosshair)
      .Field("useReach", &PlayerRig::useReach)
      .RunTime("target", &PlayerRig::target)
      .RunTime("prompt", &PlayerRig::prompt)
      .RunTime("stickFinger", &PlayerRig::stickFinger)
      .RunTime("lookFinger", &PlayerRig::lookFinger)
      .RunTime("padHold", &PlayerRig::padHold);
}
