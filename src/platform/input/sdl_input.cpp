/*
 * Translates SDL keyboard, mouse, touch and game-controller events into calls on Input's queue. An
 * event enters FeedSdlEvent, which switches on its type, converts codes, signs and coordinates
 * through the small helpers above it, and queues the result. Nothing is remembered between events,
 * so the order of events in Input's queue is the order in which they are fed. The shorter overload
 * only finds the window width that touches need, then hands over to the full one.
 */
#include "platform/input/sdl_input.h"

#include <algorithm>
#include <string>

namespace {

// One row of the lookup table. Several SDL keys may share one KeyCode, but an SDL key should
// appear once, since the scan stops at the first match.
struct SdlKey {
  SDL_Keycode sdl;
  KeyCode key;
};

// Keys outside printable ASCII (those share their numbers with ours).
constexpr SdlKey kSdlKeys[] = {
    {SDLK_BACKSPACE, KeyCode::Backspace},
    {SDLK_TAB, KeyCode::Tab},
    {SDLK_CLEAR, KeyCode::Clear},
    {SDLK_RETURN, KeyCode::Return},
    {SDLK_RETURN2, KeyCode::Return},
    {SDLK_PAUSE, KeyCode::Pause},
    {SDLK_ESCAPE, KeyCode::Escape},
    // The phone's back button does what Escape does: pause, and back out of a window.
    {SDLK_AC_BACK, KeyCode::Escape},
    {SDLK_DELETE, KeyCode::Delete},
    {SDLK_KP_0, KeyCode::Keypad0},
    {SDLK_KP_1, KeyCode::Keypad1},
    {SDLK_KP_2, KeyCode::Keypad2},
    {SDLK_KP_3, KeyCode::Keypad3},
    {SDLK_KP_4, KeyCode::Keypad4},
    {SDLK_KP_5, KeyCode::Keypad5},
    {SDLK_KP_6, KeyCode::Keypad6},
    {SDLK_KP_7, KeyCode::Keypad7},
    {SDLK_KP_8, KeyCode::Keypad8},
    {SDLK_KP_9, KeyCode::Keypad9},
    {SDLK_KP_PERIOD, KeyCode::KeypadPeriod},
    {SDLK_KP_DIVIDE, KeyCode::KeypadDivide},
    {SDLK_KP_MULTIPLY, KeyCode::KeypadMultiply},
    {SDLK_KP_MINUS, KeyCode::KeypadMinus},
    {SDLK_KP_PLUS, KeyCode::KeypadPlus},
    {SDLK_KP_ENTER, KeyCode::KeypadEnter},
    {SDLK_KP_EQUALS, KeyCode::KeypadEquals},
    {SDLK_UP, KeyCode::UpArrow},
    {SDLK_DOWN, KeyCode::DownArrow},
    {SDLK_RIGHT, KeyCode::RightArrow},
    {SDLK_LEFT, KeyCode::LeftArrow},
    {SDLK_INSERT, KeyCode::Insert},
    {SDLK_HOME, KeyCode::Home},
    {SDLK_END, KeyCode::End},
    {SDLK_PAGEUP, KeyCode::PageUp},
    {SDLK_PAGEDOWN, KeyCode::PageDown},
    {SDLK_F1, KeyCode::F1},
    {SDLK_F2, KeyCode::F2},
    {SDLK_F3, KeyCode::F3},
    {SDLK_F4, KeyCode::F4},
    {SDLK_F5, KeyCode::F5},
    {SDLK_F6, KeyCode::F6},
    {SDLK_F7, KeyCode::F7},
    {SDLK_F8, KeyCode::F8},
    {SDLK_F9, KeyCode::F9},
    {SDLK_F10, KeyCode::F10},
    {SDLK_F11, KeyCode::F11},
    {SDLK_F12, KeyCode::F12},
    {SDLK_F13, KeyCode::F13},
    {SDLK_F14, KeyCode::F14},
    {SDLK_F15, KeyCode::F15},
    {SDLK_NUMLOCKCLEAR, KeyCode::Numlock},
    {SDLK_CAPSLOCK, KeyCode::CapsLock},
    {SDLK_SCROLLLOCK, KeyCode::ScrollLock},
    {SDLK_RSHIFT, KeyCode::RightShift},
    {SDLK_LSHIFT, KeyCode::LeftShift},
    {SDLK_RCTRL, KeyCode::RightControl},
    {SDLK_LCTRL, KeyCode::LeftControl},
    {SDLK_RALT, KeyCode::RightAlt},
    {SDLK_LALT, KeyCode::LeftAlt},
    {SDLK_RGUI, KeyCode::RightCommand},
    {SDLK_LGUI, KeyCode::LeftCommand},
    {SDLK_MODE, KeyCode::AltGr},
    {SDLK_HELP, KeyCode::Help},
    {SDLK_PRINTSCREEN, KeyCode::Print},
    {SDLK_SYSREQ, KeyCode::SysReq},
    {SDLK_MENU, KeyCode::Menu},
    {SDLK_APPLICATION, KeyCode::Menu},
};

// SDL numbers the middle button 2 and the right one 3, while here right is 1 and middle is 2, so
// subtracting one would swap them. An unlisted button gives -1, which the caller drops.
int MouseButtonIndex(Uint8 sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT:
      return 0;
    case SDL_BUTTON_RIGHT:
      return 1;
    case SDL_BUTTON_MIDDLE:
      return 2;
    case SDL_BUTTON_X1:
      return 3;
    case SDL_BUTTON_X2:
      return 4;
    default:
      return -1;
  }
}

// Sint16 reaches one step further down than up: -32768 / 32767 is about -1.00003, which the clamp
// brings back to -1.
float StickValue(Sint16 raw) { return std::clamp(raw / 32767.0f, -1.0f, 1.0f); }

}  // namespace

KeyCode KeyCodeFromSdl(SDL_Keycode key) {
  // Printable keys are looked up by their one-character name: SDLK_w is 119, which becomes "w".
  // Control codes such as tab (9) fall below the range and go to the table.
  if (key > 32 && key < 127 && key != SDLK_DELETE) {
    auto code = KeyCodeFromName(std::string(1, static_cast<char>(key)));
    return code.value_or(KeyCode::None);
  }
  // Space is 32, just outside the range above, and has no row in the table.
  if (key == SDLK_SPACE) return KeyCode::Space;
  for (const SdlKey& entry : kSdlKeys)
    if (entry.sdl == key) return entry.key;
  return KeyCode::None;
}

void FeedSdlEvent(const SDL_Event& e, Input& input, int windowWidth, int windowHeight) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      // A held key sends repeated SDL_KEYDOWN events; dropping them leaves one down per physical
      // press.
      if (e.key.repeat) return;
      if (KeyCode key = KeyCodeFromSdl(e.key.keysym.sym); key != KeyCode::None)
        input.QueueKey(key, e.type == SDL_KEYDOWN);
      return;

    // SDL can echo touches as mouse events; touches never act as mouse buttons here.
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID) return;
      // The position goes in ahead of the button, so the press is queued after the place it
      // happened. In a window 600 high, SDL's top row 0 becomes 599 and its bottom row 599 becomes
      // 0.
      input.QueueMousePosition(
          Vector2(static_cast<float>(e.button.x), static_cast<float>(windowHeight - 1 - e.button.y)));
      if (int button = MouseButtonIndex(e.button.button); button >= 0)
        input.QueueMouseButton(button, e.type == SDL_MOUSEBUTTONDOWN);
      return;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) return;
      input.QueueMousePosition(
          Vector2(static_cast<float>(e.motion.x), static_cast<float>(windowHeight - 1 - e.motion.y)));
      // A delta is a difference, so y only changes sign and needs no height: an upward move with
      // yrel -3 queues +3.
      input.QueueMouseDelta(Vector2(static_cast<float>(e.motion.xrel), static_cast<float>(-e.motion.yrel)));
      return;
    case SDL_MOUSEWHEEL: {
      if (e.wheel.which == SDL_TOUCH_MOUSEID) return;
      // With a flipped direction SDL reports the wheel values with opposite sign; multiplying by
      // -1 undoes that.
      const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
      input.QueueScroll(Vector2(e.wheel.preciseX * flip, e.wheel.preciseY * flip));
      return;
    }

    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // Touches that SDL makes up from the mouse are dropped, as the mouse is already handled
      // above. A width of 0 means the window was not found, so x could not be scaled.
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID || windowWidth <= 0) return;
      const TouchPhase phase = e.type == SDL_FINGERDOWN ? TouchPhase::Began
                               : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                        : TouchPhase::Moved;
      // Finger ids are small per-device numbers on phones; keep them as ints.
      const int fingerId = static_cast<int>(e.tfinger.fingerId & 0x7fffffff);
      // SDL measures y down from the top: in an 800 by 600 window, (0.25, 0.25) becomes (200,
      // 450).
      input.QueueTouch(fingerId, phase, Vector2(e.tfinger.x * windowWidth, (1.0f - e.tfinger.y) * windowHeight));
      return;
    }

    case SDL_CONTROLLERAXISMOTION: {
      const int axis = e.caxis.axis;
      // SDL sticks read positive when pushed down, so both y axes are negated to make up positive.
      // Stick x axes and triggers keep their sign.
      const bool vertical = axis == SDL_CONTROLLER_AXIS_LEFTY || axis == SDL_CONTROLLER_AXIS_RIGHTY;
      const float value = StickValue(e.caxis.value);
      input.QueueJoystickAxis(axis, vertical ? -value : value);
      return;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      input.QueueJoystickButton(e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN);
      return;
    case SDL_CONTROLLERDEVICEREMOVED:
      // A pad pulled mid-press must not leave a stick pushed or a button held.
      for (int axis = 0; axis < SDL_CONTROLLER_AXIS_MAX; ++axis) input.QueueJoystickAxis(axis, 0);
      for (int button = 0; button < kJoystickButtonCount; ++button) input.QueueJoystickButton(button, false);
      return;

    default:
      return;
  }
}

void FeedSdlEvent(const SDL_Event& e, Input& input, int windowHeight) {
  int width = 0;
  // Only touches use the width, so other events skip the window lookup and pass 0.
  if (e.type == SDL_FINGERDOWN || e.type == SDL_FINGERMOTION || e.type == SDL_FINGERUP) {
    // If the window no longer exists, width stays 0 and the full overload discards the touch.
    if (SDL_Window* window = SDL_GetWindowFromID(e.tfinger.windowID)) SDL_GetWindowSize(window, &width, nullptr);
  }
  FeedSdlEvent(e, input, width, windowHeight);
}
