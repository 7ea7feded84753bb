/*
 * Collects device events in a queue and turns them, once per frame, into the key, axis, mouse and
 * touch state that game code reads. The Queue and Simulate calls just store events; BeginFrame
 * clears the last frame's edges, passes the queue through Apply, then moves the key axes and
 * publishes the touches. Physical keys, pad buttons and triggers are routed by bindings_ to game
 * keys, and holders_ remembers which sources press each game key, so it goes up when the last one
 * lets go. Named axes and buttons are worked out on demand from that state and the axis list,
 * which is loaded from JSON.
 */
#include "platform/input/input.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iostream>
#include <nlohmann/json.hpp>
#include <utility>

namespace {

// Bounds both the growth of joystickAxes_ and the axis numbers accepted from configuration.
constexpr int kMaxJoystickAxes = 32;
constexpr double kTapInterval = 0.5;  // seconds from one touch's end to the next one's start
constexpr float kTapDistance = 40;    // pixels
// A trigger counts as pressed past half its travel and lets go below a third, so a
// resting finger does not chatter.
constexpr float kTriggerPress = 0.5f;
constexpr float kTriggerRelease = 0.33f;
// A stick moved this far means the player took up the pad.
constexpr float kPadActivity = 0.3f;
// Sources of held game keys (see holders_).
constexpr int kPadSource = 1000;
// A source is an offset plus a number: pad button 2 is 1002, the trigger on axis 4 is 1104, and a
// physical key is its bare code. They stay distinct as long as key codes are below 1000 and pad
// buttons below 100.
constexpr int kTriggerSource = 1100;
constexpr int kSimulatedSource = 2000;

// Lands on the target instead of passing it: with a step of 0.25, 0.5 goes to 0.75 on the way to
// 1, and 0.9 goes straight to 1.
float MoveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

bool IsOver(TouchPhase phase) { return phase == TouchPhase::Ended || phase == TouchPhase::Canceled; }

// Gives -1 for code 0 and for codes out of range; test for it before indexing the key arrays.
int Index(KeyCode key) {
  const int index = static_cast<int>(key);
  return index > 0 && index < kKeyCodeCount ? index : -1;
}

// Codes that Index refuses read as not pressed, so callers need no range check.
bool Read(const std::vector<unsigned char>& state, KeyCode key) {
  const int index = Index(key);
  return index >= 0 && state[index];
}

// Relies on the mouse buttons having consecutive codes from Mouse0 on.
KeyCode MouseKey(int button) {
  if (button < 0 || button >= kMouseButtonCount) return KeyCode::None;
  return static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + button);
}

KeyCode JoystickKey(int button) {
  if (button < 0 || button >= kJoystickButtonCount) return KeyCode::None;
  return static_cast<KeyCode>(static_cast<int>(KeyCode::JoystickButton0) + button);
}

}  // namespace

Input::Input() { LoadAxes(DefaultAxes(), false); }

// The order matters: clear the edges, age the touches, apply events, then derive axes and touches
// from the result.
void Input::BeginFrame(float unscaledDeltaTime, double realTime) {
  realTime_ = realTime;
  // The edges last one frame. held_ is left alone, since a held key sends no further event.
  std::fill(wentDown_.begin(), wentDown_.end(), 0);
  std::fill(wentUp_.begin(), wentUp_.end(), 0);
  anyDown_ = false;
  mouseDelta_ = Vector2();
  scrollDelta_ = Vector2();
  applied_.clear();
  padMenuNavigation = true;
  physicalKeyDown_ = KeyCode::None;
  physicalPadDown_ = kPadNone;
  // Values fed since the previous call become this frame's, and feeding_ starts empty again, so a
  // source must feed its axis every frame to keep it alive.
  fed_.clear();
  fed_.swap(feeding_);
  // Runs before the events, so a touch that begins in this frame is not aged to Stationary at
  // once.
  AgeTouches();

  // Events queued while applying (none today) wait for the next frame.
  std::vector<InputEvent> events;
  events.swap(queue_);
  for (const InputEvent& event : events) Apply(event);

  // Runs after the events, so a key pressed this frame already moves its axis.
  UpdateKeyAxes(unscaledDeltaTime);
  // Readers get a copy made once all events are in, so the list and its indices hold still between
  // frames.
  touches_.clear();
  for (const TouchState& state : touchStates_) touches_.push_back(state.touch);
}

// Empties the state without setting any up edge, so nothing reads as released. A key that is
// physically down stays up here until another down event comes. The mouse position is kept.
void Input::Swallow() {
  std::fill(held_.begin(), held_.end(), 0);
  holders_.clear();
  triggerDown_[0] = triggerDown_[1] = false;
  std::fill(wentDown_.begin(), wentDown_.end(), 0);
  std::fill(wentUp_.begin(), wentUp_.end(), 0);
  anyDown_ = false;
  mouseDelta_ = Vector2();
  scrollDelta_ = Vector2();
  std::fill(joystickAxes_.begin(), joystickAxes_.end(), 0.0f);
  // With the touch forgotten, a later move of the same finger begins a new one in ApplyTouch.
  touchStates_.clear();
  touches_.clear();
  for (Axis& a : axes_) a.value = 0;
}

void Input::KeepHeldFrom(const Input& beforeSwallow) {
  for (size_t k = 0; k < held_.size() && k < beforeSwallow.held_.size(); ++k) {
    // Keys released since are left up. The others are set directly, without a down edge, so they
    // do not look freshly pressed.
    if (!beforeSwallow.held_[k] || wentUp_[k]) continue;
    held_[k] = 1;
    // The sources come back too; without them, the first of two sources to let go would release
    // the key.
    if (auto it = beforeSwallow.holders_.find(static_cast<int>(k)); it != beforeSwallow.holders_.end())
      holders_[static_cast<int>(k)].insert(it->second.begin(), it->second.end());
  }
}

void Input::QueueKey(KeyCode key, bool down) {
  InputEvent event;
  event.key = key;
  event.down = down;
  queue_.push_back(event);
}

// A button number out of range is dropped here and never reaches the queue.
void Input::QueueMouseButton(int button, bool down) {
  if (KeyCode key = MouseKey(button); key != KeyCode::None) QueueKey(key, down);
}

void Input::QueueMousePosition(Vector2 position) {
  InputEvent event;
  event.type = InputEvent::Type::MousePosition;
  event.vector = position;
  queue_.push_back(event);
}

void Input::QueueMouseDelta(Vector2 delta) {
  InputEvent event;
  event.type = InputEvent::Type::MouseDelta;
  event.vector = delta;
  queue_.push_back(event);
}

void Input::QueueScroll(Vector2 delta) {
  InputEvent event;
  event.type = InputEvent::Type::Scroll;
  event.vector = delta;
  queue_.push_back(event);
}

void Input::QueueTouch(int fingerId, TouchPhase phase, Vector2 position) {
  InputEvent event;
  event.type = InputEvent::Type::Touch;
  event.id = fingerId;
  event.phase = phase;
  event.vector = position;
  queue_.push_back(event);
}

void Input::QueueTouch(int fingerId, TouchPhase phase) {
  QueueTouch(fingerId, phase, Vector2());
  // Tells ApplyTouch to keep the finger's last position, the zero vector being just a filler. Such
  // an event cannot begin a touch.
  queue_.back().hasPosition = false;
}

void Input::QueueJoystickAxis(int axis, float value) {
  InputEvent event;
  event.type = InputEvent::Type::JoystickAxis;
  event.id = axis;
  event.value = value;
  queue_.push_back(event);
}

void Input::QueueJoystickButton(int button, bool down) {
  // Pad buttons travel as key events and are told apart by their code in ApplyPlayerKey.
  if (KeyCode key = JoystickKey(button); key != KeyCode::None) QueueKey(key, down);
}

void Input::SimulateKey(KeyCode key, bool down) {
  QueueKey(key, down);
  // The mark makes the key bypass the bindings and the mouse-as-touch path.
  queue_.back().simulated = true;
}

void Input::SimulateMouseButton(int button, bool down) {
  if (KeyCode key = MouseKey(button); key != KeyCode::None) SimulateKey(key, down);
}

bool Input::GetKey(KeyCode key) const { return Read(held_, key); }
bool Input::GetKeyDown(KeyCode key) const { return Read(wentDown_, key); }
bool Input::GetKeyUp(KeyCode key) const { return Read(wentUp_, key); }

// An unknown name warns once and reads as not pressed.
bool Input::GetKey(std::string_view name) const {
  auto key = ResolveKeyName(name);
  return key && GetKey(*key);
}

bool Input::GetKeyDown(std::string_view name) const {
  auto key = ResolveKeyName(name);
  return key && GetKeyDown(*key);
}

bool Input::GetKeyUp(std::string_view name) const {
  auto key = ResolveKeyName(name);
  return key && GetKeyUp(*key);
}

bool Input::GetMouseButton(int button) const { return GetKey(MouseKey(button)); }
bool Input::GetMouseButtonDown(int button) const { return GetKeyDown(MouseKey(button)); }
bool Input::GetMouseButtonUp(int button) const { return GetKeyUp(MouseKey(button)); }

bool Input::anyKey() const {
  return std::any_of(held_.begin(), held_.end(), [](unsigned char held) { return held != 0; });
}

bool Input::anyKeyDown() const { return anyDown_; }

// An index out of range gives a default Touch and warns once for that index. Valid indices run
// from 0 to touchCount() - 1.
Touch Input::GetTouch(int index) const {
  if (index < 0 || index >= touchCount()) {
    WarnOnce("touch:" + std::to_string(index), "GetTouch(" + std::to_string(index) + "): index out of range (" +
                                                   std::to_string(touchCount()) + " touches)");
    return Touch();
  }
  return touches_[index];
}

KeyCode Input::PadKey(int button) { return JoystickKey(button); }

void Input::Rumble(float strength, float seconds) {
  // Written as a negated comparison so that NaN is refused along with zero and negative values.
  if (!(strength > 0) || !(seconds > 0)) return;
  ++rumbleCount_;
  // Nobody takes them headless; a handful is all a window plays in one frame anyway.
  if (rumbles_.size() < 8) rumbles_.push_back({std::min(strength, 1.0f), std::min(seconds, 2.0f)});
}

std::vector<Input::RumbleRequest> Input::TakeRumbles() {
  std::vector<RumbleRequest> out;
  // The swap empties the list, so a request is handed out once.
  out.swap(rumbles_);
  return out;
}

// Lets go of every routed game key before the table changes. Otherwise a key pressed under the old
// table could have its release routed elsewhere and stay down. Each one reads as an up edge this
// frame.
void Input::SetBindings(const InputBindings& bindings) {
  for (const auto& [key, sources] : holders_)
    if (!sources.empty()) ApplyKey(static_cast<KeyCode>(key), false);
  holders_.clear();
  bindings_ = bindings;
}

void Input::FeedAxis(std::string_view name, float value) { feeding_.emplace_back(std::string(name), value); }

float Input::GetJoystickAxis(int axis) const {
  return axis >= 0 && axis < static_cast<int>(joystickAxes_.size()) ? joystickAxes_[axis] : 0.0f;
}

// Null or an empty list brings back the defaults, any other non-list keeps what is there, and a
// filled list replaces the axes as a whole.
void Input::Configure(const nlohmann::json& axes) {
  if (axes.is_null() || (axes.is_array() && axes.empty())) {
    LoadAxes(DefaultAxes(), false);
    return;
  }
  if (!axes.is_array()) {
    Warn("input axes: expected a list of axis entries; keeping the current axes");
    return;
  }
  LoadAxes(axes, true);
}

// Returned as JSON so the defaults pass through the same loader as configured axes. Names repeat
// on purpose: NamedAxis and NamedButton combine entries that share one, as Horizontal does for
// keys and stick.
nlohmann::json Input::DefaultAxes() {
  using nlohmann::json;
  auto keyAxis = [](const char* name, const char* positive, const char* negative, const char* altPositive,
                    const char* altNegative, float gravity, float sensitivity, bool snap) {
    return json{{"name", name},
                {"positive", positive},
                {"negative", negative},
                {"altPositive", altPositive},
                {"altNegative", altNegative},
                {"gravity", gravity},
                {"sensitivity", sensitivity},
                {"dead", 0.001},
                {"snap", snap},
                {"type", "key"}};
  };
  auto button = [&](const char* name, const char* positive, const char* altPositive) {
    // At 1000 per second, a 16 ms frame allows a step of 16, so a button axis jumps between 0 and
    // 1 at once.
    return keyAxis(name, positive, "", altPositive, "", 1000, 1000, false);
  };
  auto mouse = [](const char* name, int axis) {
    return json{{"name", name}, {"type", "mouse"}, {"axis", axis}, {"sensitivity", 0.1}};
  };
  auto stick = [](const char* name, int axis) {
    return json{{"name", name}, {"type", "joystick"}, {"axis", axis},
                {"gravity", 0}, {"dead", 0.19},       {"sensitivity", 1}};
  };
  // A rate of 3 moves a key axis 0.05 per frame at 60 frames a second, so it takes about 20 frames
  // from rest to full.
  return json::array({
      keyAxis("Horizontal", "d", "a", "right", "left", 3, 3, true),
      keyAxis("Vertical", "w", "s", "up", "down", 3, 3, true),
      button("Fire1", "left ctrl", "mouse 0"),
      button("Fire2", "left alt", "mouse 1"),
      button("Fire3", "left shift", "mouse 2"),
      button("Jump", "space", ""),
      mouse("Mouse X", 0),
      mouse("Mouse Y", 1),
      mouse("Mouse ScrollWheel", 2),
      stick("Horizontal", 0),
      stick("Vertical", 1),
      // The pad's buttons and triggers reach Fire1, Fire2 and Jump through the
      // controls table (a trigger presses Mouse0, A presses Space).
      button("Submit", "return", "joystick button 0"),
      button("Submit", "KeypadEnter", "space"),
      button("Cancel", "escape", "joystick button 1"),
  });
}

float Input::GetAxis(std::string_view name) const { return NamedAxis(name, false); }
float Input::GetAxisRaw(std::string_view name) const { return NamedAxis(name, true); }
// The three button reads differ only in which key array they look at: held, went down or went up.
bool Input::GetButton(std::string_view name) const { return NamedButton(name, held_); }
bool Input::GetButtonDown(std::string_view name) const { return NamedButton(name, wentDown_); }
bool Input::GetButtonUp(std::string_view name) const { return NamedButton(name, wentUp_); }

// Like Swallow, but running touches survive. No up edge is set, and a key still held reads as up
// until another down event.
void Input::ResetInputAxes() {
  for (Axis& axis : axes_) axis.value = 0;
  std::fill(held_.begin(), held_.end(), 0);
  holders_.clear();
  triggerDown_[0] = triggerDown_[1] = false;
  std::fill(wentDown_.begin(), wentDown_.end(), 0);
  std::fill(wentUp_.begin(), wentUp_.end(), 0);
  anyDown_ = false;
  mouseDelta_ = Vector2();
  scrollDelta_ = Vector2();
  std::fill(joystickAxes_.begin(), joystickAxes_.end(), 0.0f);
}

// Events taken in are also listed in applied_. The branches that return early either drop the
// event or have already recorded what took its place.
void Input::Apply(const InputEvent& event) {
  switch (event.type) {
    case InputEvent::Type::Key:
      // Only the player's own mouse becomes a touch: a behaviour pressing Mouse0 for an
      // on-screen button must not turn back into the touch that pressed it.
      if (event.key == KeyCode::Mouse0 && !event.simulated &&
          (event.down ? mouseAsTouch && !mouseTouchActive_ : mouseTouchActive_)) {
        // A press starts a mouse touch only while mouseAsTouch is on, but a release ends one that
        // is running even if the flag was turned off meanwhile.
        mouseTouchActive_ = event.down;
        const TouchPhase phase = event.down ? TouchPhase::Began : TouchPhase::Ended;
        ApplyTouch(0, phase, true, mousePosition_);
        // The touch is recorded in place of the button event.
        InputEvent touch;
        touch.type = InputEvent::Type::Touch;
        touch.phase = phase;
        touch.vector = mousePosition_;
        applied_.push_back(touch);
        return;
      }
      // Refusing bad codes here lets ApplyKey index its arrays without a check.
      if (Index(event.key) < 0) return;
      ApplyPlayerKey(event);
      break;
    case InputEvent::Type::MousePosition:
      mousePosition_ = event.vector;
      if (mouseTouchActive_) {
        ApplyTouch(0, TouchPhase::Moved, true, event.vector);
        // The position is recorded along with the touch, since mousePosition_ changed as well.
        applied_.push_back(event);
        InputEvent touch;
        touch.type = InputEvent::Type::Touch;
        touch.phase = TouchPhase::Moved;
        touch.vector = event.vector;
        applied_.push_back(touch);
        return;
      }
      break;
    case InputEvent::Type::MouseDelta:
      // A mouse standing in for a finger points; it never turns the view.
      // Nor is the motion recorded: a replay must not turn where the session did not.
      if (mouseAsTouch) return;
      // Motions add up, so several events in one frame give their sum. A zero motion does not
      // switch the last device.
      mouseDelta_ += event.vector;
      if (!(event.vector == Vector2())) lastDevice_ = InputDevice::KeyboardMouse;
      break;
    case InputEvent::Type::Scroll:
      scrollDelta_ += event.vector;
      break;
    case InputEvent::Type::Touch:
      ApplyTouch(event.id, event.phase, event.hasPosition, event.vector);
      lastDevice_ = InputDevice::Touch;
      break;
    case InputEvent::Type::JoystickAxis: {
      if (event.id < 0 || event.id >= kMaxJoystickAxes) return;
      // Grows to the highest axis seen: id 5 makes six entries, and those not yet reported are 0.
      if (event.id >= static_cast<int>(joystickAxes_.size())) joystickAxes_.resize(event.id + 1);
      joystickAxes_[event.id] = event.value;
      if (std::fabs(event.value) >= kPadActivity) lastDevice_ = InputDevice::Gamepad;
      // Axes 4 and 5 are the left and right trigger, and they act as buttons as well as axes.
      if (event.id == 4 || event.id == 5) {
        bool& down = triggerDown_[event.id - 4];
        // The threshold depends on the current state: 0.45 does not press, 0.5 does, 0.4 then
        // keeps it down and 0.33 lets go.
        const bool now = down ? event.value > kTriggerRelease : event.value >= kTriggerPress;
        if (now != down) {
          down = now;
          std::array<KeyCode, kInputActionCount> keys;
          const int count = bindings_.RoutePad(event.id == 4 ? kPadLeftTrigger : kPadRightTrigger, keys);
          // Each trigger is its own source, so two controls bound to one game key do not release
          // it for each other.
          for (int i = 0; i < count; ++i) Hold(keys[i], kTriggerSource + event.id, now);
          if (now) physicalPadDown_ = event.id == 4 ? kPadLeftTrigger : kPadRightTrigger;
        }
      }
      break;
    }
  }
  applied_.push_back(event);
}

void Input::ApplyPlayerKey(const InputEvent& event) {
  const int code = static_cast<int>(event.key);
  if (event.simulated) {
    // A simulated key is already a game key, so it is not routed. Its own source number means that
    // its release cannot lift a key the player still holds.
    Hold(event.key, kSimulatedSource + code, event.down);
    return;
  }
  std::array<KeyCode, kInputActionCount> keys;
  // The number is negative or too large for a key that is not a pad button, which sends it on to
  // the keyboard and mouse path.
  const int pad = code - static_cast<int>(KeyCode::JoystickButton0);
  if (pad >= 0 && pad < kJoystickButtonCount) {
    // The button itself stays readable (menus read A and B); its action comes along.
    ApplyKey(event.key, event.down);
    lastDevice_ = InputDevice::Gamepad;
    if (event.down) physicalPadDown_ = pad;
    const int count = bindings_.RoutePad(pad, keys);
    for (int i = 0; i < count; ++i) Hold(keys[i], kPadSource + pad, event.down);
    return;
  }
  // A release changes neither the last device nor the key noted as pressed.
  if (event.down) {
    lastDevice_ = InputDevice::KeyboardMouse;
    physicalKeyDown_ = event.key;
  }
  const int count = bindings_.Route(event.key, keys);
  // One physical key may drive several game keys; its own code is the source for each of them.
  for (int i = 0; i < count; ++i) Hold(keys[i], code, event.down);
}

// Counts a game key as down while at least one source holds it. If a keyboard key and pad button 0
// both press Space, the set holds the key's code and 1000; letting go of the pad leaves the code,
// so Space stays down.
void Input::Hold(KeyCode gameKey, int source, bool down) {
  const int index = Index(gameKey);
  if (index < 0) return;
  std::set<int>& sources = holders_[index];
  if (down) {
    sources.insert(source);
    ApplyKey(gameKey, true);
  } else {
    sources.erase(source);
    if (sources.empty()) ApplyKey(gameKey, false);
  }
}

// Sets an edge only when the state really changes, so repeated downs are ignored. A press and
// release in one frame leave the key up with both edges set, so GetKeyDown still sees the tap. The
// key must have passed Index, as there is no range check.
void Input::ApplyKey(KeyCode key, bool down) {
  const int index = Index(key);
  if (down && !held_[index]) {
    held_[index] = 1;
    wentDown_[index] = 1;
    anyDown_ = true;
  } else if (!down && held_[index]) {
    held_[index] = 0;
    wentUp_[index] = 1;
  }
}

void Input::ApplyTouch(int fingerId, TouchPhase phase, bool hasPosition, Vector2 position) {
  // A touch that is over or waiting to end does not match, so a finger that lifts and lands again
  // starts a second touch with the same id.
  auto live = std::find_if(touchStates_.begin(), touchStates_.end(), [&](const TouchState& s) {
    return s.touch.fingerId == fingerId && !IsOver(s.touch.phase) && !s.pendingEnd;
  });

  if (live == touchStates_.end()) {
    // A move without a start (the start was lost, or fell before the recording) begins it.
    if (IsOver(phase) || !hasPosition) return;
    TouchState state;
    state.touch.fingerId = fingerId;
    state.touch.position = position;
    state.touch.rawPosition = position;
    state.touch.phase = TouchPhase::Began;
    state.touch.tapCount = 1;
    state.lastChange = realTime_;
    // Taps that ended more than kTapInterval ago go first, so the search below need only compare
    // distance.
    recentTaps_.erase(std::remove_if(recentTaps_.begin(), recentTaps_.end(),
                                     [&](const TapRecord& tap) { return realTime_ - tap.endTime > kTapInterval; }),
                      recentTaps_.end());
    // Newest first. A tap ending at (100, 100) and a start at (110, 120) soon after are about 22
    // pixels apart, so the new touch has tapCount 2.
    for (auto tap = recentTaps_.rbegin(); tap != recentTaps_.rend(); ++tap) {
      if (Vector2::Distance(tap->position, position) <= kTapDistance) {
        state.touch.tapCount = tap->tapCount + 1;
        // A reverse iterator's base is the element after it, so stepping once more names the tap
        // itself. It is used up here so no other touch can continue it, and the break matters
        // because the erase invalidates the iterators.
        recentTaps_.erase(std::next(tap).base());
        break;
      }
    }
    touchStates_.push_back(state);
    return;
  }

  Touch& touch = live->touch;
  // Compared before the position is overwritten below. The delta adds up over the frame's moves,
  // and AgeTouches clears it at the next one.
  if (hasPosition && phase != TouchPhase::Stationary && !(position == touch.position)) {
    touch.deltaPosition += position - touch.position;
    touch.deltaTime = static_cast<float>(realTime_ - live->lastChange);
    live->lastChange = realTime_;
  }
  if (hasPosition) {
    touch.position = position;
    touch.rawPosition = position;
  }

  switch (phase) {
    case TouchPhase::Began:
    case TouchPhase::Moved:
      // A touch keeps Began through its first frame, whatever else it did in it.
      if (touch.phase != TouchPhase::Began) touch.phase = TouchPhase::Moved;
      break;
    case TouchPhase::Stationary:
      break;
    case TouchPhase::Ended:
    case TouchPhase::Canceled:
      // Begun and lifted in one frame: show Began now and the end next frame, so a
      // reader of either phase sees the tap.
      if (touch.phase == TouchPhase::Began) {
        // From here on the touch no longer matches later events; AgeTouches turns endPhase into
        // its phase.
        live->pendingEnd = true;
        live->endPhase = phase;
      } else {
        touch.phase = phase;
      }
      // A cancelled touch is not remembered, so it never counts towards a double tap.
      if (phase == TouchPhase::Ended) recentTaps_.push_back({touch.position, realTime_, touch.tapCount});
      break;
  }
}

// Touches already shown as over are removed before the waiting ends are brought in; the other way
// round, those ends would vanish unseen. A tap within one frame reads Began in that frame, Ended
// in the next, and is gone in the third.
void Input::AgeTouches() {
  touchStates_.erase(std::remove_if(touchStates_.begin(), touchStates_.end(),
                                    [](const TouchState& s) { return IsOver(s.touch.phase); }),
                     touchStates_.end());
  for (TouchState& state : touchStates_) {
    state.touch.deltaPosition = Vector2();
    state.touch.phase = state.pendingEnd ? state.endPhase : TouchPhase::Stationary;
    state.pendingEnd = false;
  }
}

void Input::UpdateKeyAxes(float dt) {
  for (Axis& axis : axes_) {
    if (axis.type != AxisType::Key) continue;
    const float target = KeyTarget(axis, held_);
    // Snap drops the old direction at once: at 0.6 with the opposite key pressed, the value starts
    // again from 0 instead of sliding back through it.
    if (axis.snap && target != 0 && axis.value * target < 0) axis.value = 0;
    // Sensitivity is the speed towards a pressed key, gravity the speed back to rest, both in
    // units per second.
    axis.value = target != 0 ? MoveTowards(axis.value, target, axis.sensitivity * dt)
                             : MoveTowards(axis.value, 0, axis.gravity * dt);
  }
}

// The main and alternative key of one side count once, and opposite sides cancel to 0, which then
// makes the axis fall back by gravity.
float Input::KeyTarget(const Axis& axis, const std::vector<unsigned char>& held) {
  float target = 0;
  if (Read(held, axis.positive) || Read(held, axis.altPositive)) target += 1;
  if (Read(held, axis.negative) || Read(held, axis.altNegative)) target -= 1;
  return target;
}

float Input::AxisValue(const Axis& axis, bool raw) const {
  float value = 0;
  switch (axis.type) {
    case AxisType::Key:
      value = raw ? KeyTarget(axis, held_) : axis.value;
      break;
    case AxisType::Mouse: {
      // Axis 0 is horizontal motion, 1 vertical, and anything else the wheel.
      const float delta = axis.axis == 0 ? mouseDelta_.x : axis.axis == 1 ? mouseDelta_.y : scrollDelta_.y;
      // Sensitivity applies to raw reads as well: a motion of 20 at 0.1 gives 2.
      value = delta * axis.sensitivity;
      break;
    }
    case AxisType::Joystick: {
      const float stick = GetJoystickAxis(axis.axis);
      const float magnitude = std::fabs(stick);
      // Inside the dead zone the value stays 0, for raw reads too.
      if (magnitude < axis.dead) break;
      if (raw) {
        value = stick;
      } else {
        // Rescale past the dead zone so the value still starts at 0 and reaches 1.
        const float scaled = axis.dead < 1 ? (magnitude - axis.dead) / (1 - axis.dead) : 0;
        // With a dead zone of 0.19, a stick at 0.595 gives 0.405 / 0.81 = 0.5, with the stick's
        // sign put back. A dead zone of 1 or more gives 0 and avoids dividing by zero, and the
        // clamp holds the result within 1 for high sensitivities.
        value = std::clamp(std::copysign(scaled, stick) * axis.sensitivity, -1.0f, 1.0f);
      }
      break;
    }
  }
  return axis.invert ? -value : value;
}

// Of the entries with this name, the strongest reading wins, whatever its sign: a key at 0.3 and a
// stick at -0.8 give -0.8. On a tie the earlier one stays.
float Input::NamedAxis(std::string_view name, bool raw) const {
  bool found = false;
  float best = 0;
  for (const Axis& axis : axes_) {
    if (axis.name != name) continue;
    found = true;
    const float value = AxisValue(axis, raw);
    if (std::fabs(value) > std::fabs(best)) best = value;
  }
  // Fed values compete on the same terms, and a fed name counts as set up even without an entry in
  // axes_.
  for (const auto& [fedName, value] : fed_) {
    if (fedName != name) continue;
    found = true;
    if (std::fabs(value) > std::fabs(best)) best = value;
  }
  if (!found) WarnOnce("axis:" + std::string(name), "Input axis '" + std::string(name) + "' is not set up");
  return best;
}

// One pressed key in any entry of this name is enough. The negative keys do not count for buttons.
bool Input::NamedButton(std::string_view name, const std::vector<unsigned char>& state) const {
  bool found = false;
  for (const Axis& axis : axes_) {
    if (axis.name != name) continue;
    found = true;
    if (Read(state, axis.positive) || Read(state, axis.altPositive)) return true;
  }
  if (!found) WarnOnce("axis:" + std::string(name), "Input button '" + std::string(name) + "' is not set up");
  return false;
}

std::optional<KeyCode> Input::ResolveKeyName(std::string_view name) const {
  auto key = KeyCodeFromName(name);
  if (!key) WarnOnce("key:" + std::string(name), "Input key '" + std::string(name) + "' is unknown");
  return key;
}

void Input::WarnOnce(const std::string& key, const std::string& message) const {
  // insert reports true only for a key not seen before. Axes and buttons share the "axis:" prefix,
  // so a missing name warns once for both kinds of read.
  if (warned_.insert(key).second) Warn(message);
}

void Input::Warn(const std::string& message) const {
  if (onWarning)
    onWarning(message);
  else
    std::cerr << "[warning] " << message << '\n';
}

// Builds the list aside and replaces axes_ at the end, so a faulty entry costs just itself. The
// new axes take over from the old ones completely, and the built-in list is loaded without
// warnings.
void Input::LoadAxes(const nlohmann::json& entries, bool warn) {
  std::vector<Axis> loaded;
  for (size_t i = 0; i < entries.size(); ++i) {
    const nlohmann::json& entry = entries[i];
    std::string label = "input axes: entry " + std::to_string(i);
    // Holds label by reference, so reasons given after the name has been read include it.
    auto skip = [&](const std::string& reason) {
      if (warn) Warn(label + ": " + reason + "; entry skipped");
    };
    if (!entry.is_object()) {
      skip("not an object");
      continue;
    }
    auto nameIt = entry.find("name");
    if (nameIt == entry.end() || !nameIt->is_string() || nameIt->get<std::string>().empty()) {
      skip("no \"name\"");
      continue;
    }
    Axis axis;
    axis.name = nameIt->get<std::string>();
    label += " ('" + axis.name + "')";

    std::string type = "key";
    if (auto it = entry.find("type"); it != entry.end()) {
      if (it->is_string()) {
        type = it->get<std::string>();
      } else if (it->is_number_integer() && it->get<int>() >= 0 && it->get<int>() <= 2) {
        // The numbers 0, 1 and 2 are accepted in place of the words.
        type = it->get<int>() == 0 ? "key" : it->get<int>() == 1 ? "mouse" : "joystick";
      } else {
        skip("\"type\" must be \"key\", \"mouse\" or \"joystick\"");
        continue;
      }
    }
    if (type == "key") {
      axis.type = AxisType::Key;
    } else if (type == "mouse") {
      axis.type = AxisType::Mouse;
      // Defaults that depend on the type are set before the fields are read, so the entry's own
      // numbers override them.
      axis.sensitivity = 0.1f;
      axis.gravity = 0;
      axis.dead = 0;
    } else if (type == "joystick") {
      axis.type = AxisType::Joystick;
      axis.sensitivity = 1;
      axis.gravity = 0;
      axis.dead = 0.19f;
    } else {
      skip("unknown type \"" + type + "\"");
      continue;
    }

    // The readers below note a problem and carry on. The entry is judged once at the end, with one
    // warning that names the last problem found.
    std::string problem;
    auto readKey = [&](const char* field, KeyCode& out) {
      auto it = entry.find(field);
      if (it == entry.end() || it->is_null()) return;
      if (!it->is_string()) {
        problem = std::string("\"") + field + "\" must be a key name";
        return;
      }
      const std::string keyName = it->get<std::string>();
      // An empty name means no key, the same as leaving the field out; the default axes use this
      // for unused slots.
      if (keyName.empty()) return;
      if (auto key = KeyCodeFromName(keyName)) {
        out = *key;
      } else {
        problem = "unknown key \"" + keyName + "\" in \"" + field + "\"";
      }
    };
    auto readNumber = [&](const char* field, float& out) {
      auto it = entry.find(field);
      if (it == entry.end()) return;
      if (!it->is_number()) {
        problem = std::string("\"") + field + "\" must be a number";
        return;
      }
      out = it->get<float>();
      if (out < 0) problem = std::string("\"") + field + "\" must not be negative";
    };
    auto readBool = [&](const char* field, bool& out) {
      auto it = entry.find(field);
      if (it == entry.end()) return;
      if (!it->is_boolean()) {
        problem = std::string("\"") + field + "\" must be true or false";
        return;
      }
      out = it->get<bool>();
    };
    readKey("positive", axis.positive);
    readKey("negative", axis.negative);
    readKey("altPositive", axis.altPositive);
    readKey("altNegative", axis.altNegative);
    readNumber("gravity", axis.gravity);
    readNumber("sensitivity", axis.sensitivity);
    readNumber("dead", axis.dead);
    readBool("snap", axis.snap);
    readBool("invert", axis.invert);
    if (axis.type != AxisType::Key) {
      auto it = entry.find("axis");
      // Mouse axes run from 0 to 2, matching the choices in AxisValue, and joystick axes from 0 to
      // 31. Key entries skip this, so an "axis" given there is ignored.
      const int limit = axis.type == AxisType::Mouse ? 3 : kMaxJoystickAxes;
      if (it != entry.end() && (!it->is_number_integer() || it->get<int>() < 0 || it->get<int>() >= limit))
        problem = "\"axis\" must be a whole number from 0 to " + std::to_string(limit - 1);
      else if (it != entry.end())
        axis.axis = it->get<int>();
    }
    if (!problem.empty()) {
      skip(problem);
      continue;
    }
    loaded.push_back(std::move(axis));
  }
  // Smoothed values are not carried over from the old list. If no entry passed, the list is empty
  // and named lookups warn.
  axes_ = std::move(loaded);
}
