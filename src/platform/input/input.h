#pragma once

// The one input state every reader uses: keys, mouse, touches, gamepad and the
// named axes and buttons of the project. Sources (the SDL window, scripted input
// files, behaviours pressing keys themselves) only queue events; BeginFrame applies
// them in order at the start of a frame, so everything read during a frame is
// stable, and "went down/up" holds for exactly that frame.

#include <functional>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/input_bindings.h"
#include "platform/input/keycode.h"
#include "platform/math/vector2.h"
#include "platform/math/vector3.h"

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vector2 position;       // pixels, origin bottom left
  Vector2 rawPosition;    // as reported by the source, unfiltered
  Vector2 deltaPosition;  // pixels moved this frame
  float deltaTime = 0;    // seconds since the touch last changed
  int tapCount = 0;
  TouchPhase phase = TouchPhase::Began;
};

enum class CursorLockMode { None, Locked, Confined };

// What the player last played with: the on-screen controls show for Touch only.
enum class InputDevice { KeyboardMouse, Touch, Gamepad };

// One queued or applied event. Mouse buttons travel as their keys Mouse0..Mouse6.
struct InputEvent {
  enum class Type { Key, MousePosition, MouseDelta, Scroll, Touch, JoystickAxis };
  Type type = Type::Key;
  KeyCode key = KeyCode::None;
  bool down = false;
  Vector2 vector;           // mouse position/delta, scroll, touch position
  bool hasPosition = true;  // false: a touch event that keeps the last position
  int id = 0;               // finger id or joystick axis
  TouchPhase phase = TouchPhase::Began;
  float value = 0;         // joystick axis value
  bool simulated = false;  // pressed by a behaviour, not by the player
};

class Input {
 public:
  std::function<void(std::string)> onWarning;  // unset: warnings go to stderr

  bool mouseAsTouch = false;  // desktop: mouse button 0 drives touch 0 instead
  bool mousePresent = true;
  bool touchSupported = false;
  bool multiTouchEnabled = true;
  CursorLockMode cursorLockState = CursorLockMode::None;  // applied by the window layer
  bool cursorVisible = true;

  Input();

  // Frame: applies queued events in order and advances axis smoothing by dt.
  void BeginFrame(float unscaledDeltaTime, double realTime);

  // Event feeding; everything shows at the next BeginFrame.
  void QueueKey(KeyCode key, bool down);
  void QueueMouseButton(int button, bool down);
  void QueueMousePosition(Vector2 position);
  void QueueMouseDelta(Vector2 delta);  // adds to the frame's delta
  void QueueScroll(Vector2 delta);
  void QueueTouch(int fingerId, TouchPhase phase, Vector2 position);
  void QueueTouch(int fingerId, TouchPhase phase);  // keeps the touch's last position
  void QueueJoystickAxis(int axis, float value);
  void QueueJoystickButton(int button, bool down);
  // Behaviours pressing keys themselves (on-screen buttons); not recorded.
  // Takes this frame's input away from the game: held keys and buttons are let go, deltas
  // and touches vanish. For engine overlays that own the screen (a full-screen ad); what
  // was queued is still recorded, so a replay swallows the same input.
  void Swallow();
  // Set while an engine overlay (the inspector) works with the pointer: the
  // window frees and shows the cursor whatever the game asked for, and gives
  // the game's lock back once it is cleared.
  bool overlayOwnsCursor = false;
  // Whether the pad's d-pad and A work the on-screen menus this frame. Set again
  // at every frame's start; the player's controls clear it while the game plays,
  // where A jumps and the d-pad picks tools.
  bool padMenuNavigation = true;
  // After a swallowed frame: keys and buttons the overlay saw held stay held
  // unless they were let go since, so the overlay's own copy stays true.
  void KeepHeldFrom(const Input& beforeSwallow);
  void SimulateKey(KeyCode key, bool down);
  void SimulateMouseButton(int button, bool down);

  // Keys. Held is also true in the frame the key went down.
  bool GetKey(KeyCode key) const;
  bool GetKeyDown(KeyCode key) const;
  bool GetKeyUp(KeyCode key) const;
  bool GetKey(std::string_view name) const;
  bool GetKeyDown(std::string_view name) const;
  bool GetKeyUp(std::string_view name) const;
  bool GetMouseButton(int button) const;
  bool GetMouseButtonDown(int button) const;
  bool GetMouseButtonUp(int button) const;
  bool anyKey() const;
  bool anyKeyDown() const;

  // Mouse, in pixels with the origin at the bottom left.
  Vector3 mousePosition() const { return Vector3(mousePosition_); }
  Vector3 mousePositionDelta() const { return Vector3(mouseDelta_); }
  Vector2 mouseScrollDelta() const { return scrollDelta_; }

  // Touches, oldest first. An ended touch is listed with Ended for one frame.
  int touchCount() const { return static_cast<int>(touches_.size()); }
  Touch GetTouch(int index) const;
  const std::vector<Touch>& touches() const { return touches_; }

  // Gamepad: SDL game-controller axes (0 left x, 1 left y, 2 right x, 3 right y,
  // 4 and 5 the triggers), sticks in [-1, 1] with up and right positive, triggers in [0, 1].
  float GetJoystickAxis(int axis) const;
  bool GetPadButton(int button) const { return GetKey(PadKey(button)); }
  bool GetPadButtonDown(int button) const { return GetKeyDown(PadKey(button)); }
  static KeyCode PadKey(int button);

  // The controls table every physical key and pad button goes through.
  const InputBindings& bindings() const { return bindings_; }
  // Keys held through the old table are let go, so none stays stuck.
  void SetBindings(const InputBindings& bindings);
  bool GetAction(InputAction action) const { return GetKey(bindings_.Get(action).gameKey); }
  bool GetActionDown(InputAction action) const { return GetKeyDown(bindings_.Get(action).gameKey); }
  bool GetActionUp(InputAction action) const { return GetKeyUp(bindings_.Get(action).gameKey); }

  // What the player physically pressed this frame, before the controls table (for
  // a rebinding page): a key or mouse button, and a pad button; None / kPadNone if nothing.
  KeyCode physicalKeyDown() const { return physicalKeyDown_; }
  int physicalPadDown() const { return physicalPadDown_; }

  // Haptics: a rumble of the pads (and a phone's vibration) the window plays
  // after the frame; strength 0..1. Headless, the requests are only counted.
  struct RumbleRequest {
    float strength = 0;
    float seconds = 0;
  };
  void Rumble(float strength, float seconds);
  std::vector<RumbleRequest> TakeRumbles();
  int rumbleCount() const { return rumbleCount_; }

  InputDevice lastDevice() const { return lastDevice_; }
  void SetLastDevice(InputDevice device) { lastDevice_ = device; }

  // A behaviour standing in for a device (the on-screen stick, a look pad) adds
  // its value to a named axis for the next frame, as a pressed key shows in the
  // next frame; the strongest source wins.
  void FeedAxis(std::string_view name, float value);

  // Named axes and buttons. Configure replaces the axes with the project's list
  // (an empty or missing list keeps the built-in defaults).
  void Configure(const nlohmann::json& axes);
  static nlohmann::json DefaultAxes();
  float GetAxis(std::string_view name) const;
  float GetAxisRaw(std::string_view name) const;
  bool GetButton(std::string_view name) const;
  bool GetButtonDown(std::string_view name) const;
  bool GetButtonUp(std::string_view name) const;
  void ResetInputAxes();

  // What the last BeginFrame applied, after mouse-as-touch translation (for recording).
  const std::vector<InputEvent>& appliedEvents() const { return applied_; }

 private:
  enum class AxisType { Key, Mouse, Joystick };

  struct Axis {
    std::string name;
    AxisType type = AxisType::Key;
    KeyCode positive = KeyCode::None;
    KeyCode negative = KeyCode::None;
    KeyCode altPositive = KeyCode::None;
    KeyCode altNegative = KeyCode::None;
    float gravity = 3;
    float sensitivity = 3;
    float dead = 0.001f;
    bool snap = false;
    bool invert = false;
    int axis = 0;     // mouse (0 x, 1 y, 2 wheel) or joystick axis
    float value = 0;  // smoothed value of a key axis
  };

  struct TapRecord {
    Vector2 position;
    double endTime = 0;
    int tapCount = 0;
  };

  struct TouchState {
    Touch touch;
    double lastChange = 0;
    bool pendingEnd = false;
    TouchPhase endPhase = TouchPhase::Ended;
  };

  // Key state
  std::vector<unsigned char> held_ = std::vector<unsigned char>(kKeyCodeCount);
  std::vector<unsigned char> wentDown_ = std::vector<unsigned char>(kKeyCodeCount);
  std::vector<unsigned char> wentUp_ = std::vector<unsigned char>(kKeyCodeCount);
  bool anyDown_ = false;

  // Mouse and gamepad
  Vector2 mousePosition_;
  Vector2 mouseDelta_;
  Vector2 scrollDelta_;
  bool mouseTouchActive_ = false;
  std::vector<float> joystickAxes_;

  // Touches
  std::vector<TouchState> touchStates_;
  std::vector<Touch> touches_;
  std::vector<TapRecord> recentTaps_;

  InputBindings bindings_;
  // Who holds each game key: the player's key, a pad button, a behaviour. The
  // key lets go when the last of them does.
  std::map<int, std::set<int>> holders_;
  bool triggerDown_[2] = {false, false};
  KeyCode physicalKeyDown_ = KeyCode::None;
  std::vector<RumbleRequest> rumbles_;
  int rumbleCount_ = 0;
  int physicalPadDown_ = kPadNone;
  InputDevice lastDevice_ = InputDevice::KeyboardMouse;
  std::vector<std::pair<std::string, float>> fed_, feeding_;

  std::vector<Axis> axes_;
  std::vector<InputEvent> queue_;
  std::vector<InputEvent> applied_;
  double realTime_ = 0;
  mutable std::set<std::string> warned_;  // each unknown name is reported once

  void Apply(const InputEvent& event);
  void ApplyKey(KeyCode key, bool down);
  void Hold(KeyCode gameKey, int source, bool down);
  void ApplyPlayerKey(const InputEvent& event);
  void ApplyTouch(int fingerId, TouchPhase phase, bool hasPosition, Vector2 position);
  void AgeTouches();
  void UpdateKeyAxes(float dt);
  static float KeyTarget(const Axis& axis, const std::vector<unsigned char>& held);
  float AxisValue(const Axis& axis, bool raw) const;
  float NamedAxis(std::string_view name, bool raw) const;
  bool NamedButton(std::string_view name, const std::vector<unsigned char>& state) const;
  std::optional<KeyCode> ResolveKeyName(std::string_view name) const;
  void WarnOnce(const std::string& key, const std::string& message) const;
  void Warn(const std::string& message) const;
  void LoadAxes(const nlohmann::json& axes, bool warn);
};
