/*
 * Checks how SDL events turn into the engine's input state, using hand-filled events instead of a
 * real window or device. Each fixture test passes events to FeedSdlEvent along with a window size,
 * calls Step to begin a frame, then reads the result from the shared input object. The order
 * matters: the queries describe the frame that Step has just begun. The key code table is checked
 * on its own, without the fixture.
 */
#include "platform/input/sdl_input.h"

#include <gtest/gtest.h>

#include "input_fixture.h"

namespace {

using SdlInputTest = InputTest;

// The event is zeroed first, so fields a test does not set read as 0. A nonzero repeat marks a
// key-down as the keyboard's auto-repeat.
SDL_Event KeyEvent(Uint32 type, SDL_Keycode sym, Uint8 repeat = 0) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = sym;
  e.key.repeat = repeat;
  return e;
}

TEST(KeyCodeFromSdl, MapsPrintableAndSpecialKeys) {
  EXPECT_EQ(KeyCodeFromSdl(SDLK_w), KeyCode::W);
  EXPECT_EQ(KeyCodeFromSdl(SDLK_3), KeyCode::Alpha3);
  EXPECT_EQ(KeyCodeFromSdl(SDLK_SPACE), KeyCode::Space);
  EXPECT_EQ(KeyCodeFromSdl(SDLK_ESCAPE), KeyCode::Escape);
  EXPECT_EQ(KeyCodeFromSdl(SDLK_AC_BACK), KeyCode::Escape) << "the phone's back button";
  EXPECT_EQ(KeyCodeFromSdl(SDLK_DELETE), KeyCode::Delete);
  EXPECT_EQ(KeyCodeFromSdl(SDLK_UP), KeyCode::UpArrow);
  EXPECT_EQ(KeyCodeFromSdl(SDLK_F15), KeyCode::F15);
  EXPECT_EQ(KeyCodeFromSdl(SDLK_LCTRL), KeyCode::LeftControl);
  EXPECT_EQ(KeyCodeFromSdl(SDLK_KP_ENTER), KeyCode::KeypadEnter);
  // A key with no counterpart must come out as None.
  EXPECT_EQ(KeyCodeFromSdl(SDLK_AUDIOPLAY), KeyCode::None);
}

TEST_F(SdlInputTest, KeysIgnoreAutoRepeat) {
  FeedSdlEvent(KeyEvent(SDL_KEYDOWN, SDLK_LSHIFT), input, 1280, 720);
  Step();
  EXPECT_TRUE(input.GetKeyDown(KeyCode::LeftShift));
  FeedSdlEvent(KeyEvent(SDL_KEYUP, SDLK_LSHIFT), input, 1280, 720);
  // This arrives after the release and in the same frame. If a repeat counted as a press, the key
  // would be held again.
  FeedSdlEvent(KeyEvent(SDL_KEYDOWN, SDLK_LSHIFT, 1), input, 1280, 720);
  Step();
  EXPECT_FALSE(input.GetKey(KeyCode::LeftShift));
}

TEST_F(SdlInputTest, MouseIsFlippedToABottomLeftOriginAndTouchEchoesAreDropped) {
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.x = 100;
  motion.motion.y = 20;
  motion.motion.xrel = 4;
  motion.motion.yrel = 3;  // SDL: down the screen
  FeedSdlEvent(motion, input, 1280, 720);

  SDL_Event button{};
  button.type = SDL_MOUSEBUTTONDOWN;
  button.button.button = SDL_BUTTON_RIGHT;
  button.button.x = 100;
  button.button.y = 20;
  FeedSdlEvent(button, input, 1280, 720);
  // The same event is sent again as a left press that SDL synthesised from a touch, so button 0
  // must stay up below.
  button.button.button = SDL_BUTTON_LEFT;
  button.button.which = SDL_TOUCH_MOUSEID;
  FeedSdlEvent(button, input, 1280, 720);

  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.preciseY = 1;
  wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
  FeedSdlEvent(wheel, input, 1280, 720);
  Step();

  // Rows count from 0, so y = 20 from the top of a 720-pixel window is 720 - 1 - 20 = 699 from the
  // bottom.
  EXPECT_EQ(input.mousePosition(), Vector3(100, 699, 0));
  EXPECT_EQ(input.mousePositionDelta(), Vector3(4, -3, 0));
  EXPECT_TRUE(input.GetMouseButton(1));
  EXPECT_FALSE(input.GetMouseButton(0));
  // The flipped direction reverses the sign, so a preciseY of 1 reads as -1.
  EXPECT_EQ(input.mouseScrollDelta(), Vector2(0, -1));
}

TEST_F(SdlInputTest, FingersAreScaledToPixelsFromTheBottomLeft) {
  SDL_Event finger{};
  finger.type = SDL_FINGERDOWN;
  finger.tfinger.touchId = 1;
  finger.tfinger.fingerId = 2;
  finger.tfinger.x = 0.25f;
  finger.tfinger.y = 0.25f;
  FeedSdlEvent(finger, input, 800, 600);
  Step();
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).fingerId, 2);
  // Finger coordinates are fractions of the window: 0.25 * 800 = 200 across, and (1 - 0.25) * 600
  // = 450 up.
  EXPECT_EQ(input.GetTouch(0).position, Vector2(200, 450));

  finger.type = SDL_FINGERUP;
  FeedSdlEvent(finger, input, 800, 600);
  Step();
  // A lifted finger is still listed for the frame that reports its end.
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
}

TEST_F(SdlInputTest, GamepadStickUpIsPositiveAndButtonsAreJoystickButtons) {
  SDL_Event axis{};
  axis.type = SDL_CONTROLLERAXISMOTION;
  axis.caxis.axis = SDL_CONTROLLER_AXIS_LEFTY;
  axis.caxis.value = -32768;  // pushed up
  FeedSdlEvent(axis, input, 1280, 720);
  SDL_Event button{};
  button.type = SDL_CONTROLLERBUTTONDOWN;
  button.cbutton.button = SDL_CONTROLLER_BUTTON_A;
  FeedSdlEvent(button, input, 1280, 720);
  Step();
  EXPECT_FLOAT_EQ(input.GetJoystickAxis(1), 1);
  EXPECT_FLOAT_EQ(input.GetAxis("Vertical"), 1);
  EXPECT_TRUE(input.GetButtonDown("Jump")) << "A jumps";
  EXPECT_FALSE(input.GetButton("Fire1")) << "the triggers fire, not A";

  // No button-up or centred axis event comes first, so the removal alone must clear the held
  // state.
  SDL_Event removed{};
  removed.type = SDL_CONTROLLERDEVICEREMOVED;
  FeedSdlEvent(removed, input, 1280, 720);
  Step();
  EXPECT_EQ(input.GetJoystickAxis(1), 0);
  EXPECT_FALSE(input.GetKey(KeyCode::JoystickButton0));
  EXPECT_FALSE(input.GetButton("Jump")) << "a pad pulled mid-press lets its actions go";
}

}  // namespace
