/*
 * Feeds device events into an Input and checks what a game would read from it: keys, buttons, axes
 * and touches. Events are queued first, take effect together when BeginFrame runs, and are then
 * read, so nearly every test repeats queue, step, read. Fixture tests share one Input, a clock and
 * a list of warnings within a test, with 0.1 s per step unless told otherwise. The table tests
 * build a new Input for each case and pass frame time and clock themselves, because ramps and tap
 * timing depend on them.
 */
#include "platform/input/input.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "input_fixture.h"

using nlohmann::json;

namespace {

// Walks one key through four frames: press, repeat, release, rest. Each edge must be gone in the
// frame after it appears, while the held state lasts until the release.
TEST_F(InputTest, KeyEdgesHoldExactlyOneFrameAndHeldIncludesTheDownFrame) {
  input.QueueKey(KeyCode::W, true);
  Step();
  EXPECT_TRUE(input.GetKey(KeyCode::W));
  EXPECT_TRUE(input.GetKeyDown(KeyCode::W));
  EXPECT_FALSE(input.GetKeyUp(KeyCode::W));
  EXPECT_TRUE(input.anyKey());
  EXPECT_TRUE(input.anyKeyDown());

  input.QueueKey(KeyCode::W, true);  // auto-repeat is not a new press
  Step();
  EXPECT_TRUE(input.GetKey(KeyCode::W));
  EXPECT_FALSE(input.GetKeyDown(KeyCode::W));
  EXPECT_FALSE(input.anyKeyDown());

  input.QueueKey(KeyCode::W, false);
  Step();
  EXPECT_FALSE(input.GetKey(KeyCode::W));
  EXPECT_TRUE(input.GetKeyUp(KeyCode::W));
  EXPECT_FALSE(input.anyKey());

  Step();
  EXPECT_FALSE(input.GetKeyUp(KeyCode::W));
}

// Edges are collected from all the events of a frame, while the held state follows the last one. A
// tap shorter than a frame is thus still seen by code that asks for the down edge.
TEST_F(InputTest, PressAndReleaseInOneFrameReportsBothEdgesButNotHeld) {
  input.QueueKey(KeyCode::Space, true);
  input.QueueKey(KeyCode::Space, false);
  input.QueueMouseButton(1, true);
  input.QueueMouseButton(1, false);
  input.QueueMouseButton(1, true);
  Step();
  EXPECT_TRUE(input.GetKeyDown(KeyCode::Space));
  EXPECT_TRUE(input.GetKeyUp(KeyCode::Space));
  EXPECT_FALSE(input.GetKey(KeyCode::Space));
  // Down, up, down again: the last event decides what is held.
  EXPECT_TRUE(input.GetMouseButton(1));
  EXPECT_TRUE(input.GetMouseButtonDown(1));
  EXPECT_TRUE(input.GetMouseButtonUp(1));
}

// Buttons and mouse key codes share one state: a press queued as a button reads as a key, and a
// release queued as a key ends the button. An index with no button, such as 99, reads as not
// pressed.
TEST_F(InputTest, MouseButtonsAreTheMouseKeys) {
  input.QueueMouseButton(2, true);
  Step();
  EXPECT_TRUE(input.GetKey(KeyCode::Mouse2));
  EXPECT_TRUE(input.GetKeyDown("mouse 2"));
  EXPECT_TRUE(input.GetMouseButtonDown(2));
  input.QueueKey(KeyCode::Mouse2, false);
  Step();
  EXPECT_FALSE(input.GetMouseButton(2));
  EXPECT_TRUE(input.GetMouseButtonUp(2));
  EXPECT_FALSE(input.GetMouseButton(99));
}

// A simulated press waits for the next BeginFrame just like a queued one, so the frame in progress
// does not change halfway through. Either of the two presses is bound to Fire1.
TEST_F(InputTest, SimulatedPressesShowAtTheNextFrame) {
  Step();
  input.SimulateKey(KeyCode::LeftControl, true);
  input.SimulateMouseButton(0, true);
  EXPECT_FALSE(input.GetKey(KeyCode::LeftControl));
  EXPECT_FALSE(input.GetMouseButton(0));
  Step();
  EXPECT_TRUE(input.GetKeyDown(KeyCode::LeftControl));
  EXPECT_TRUE(input.GetMouseButtonDown(0));
  EXPECT_TRUE(input.GetButtonDown("Fire1"));
}

TEST_F(InputTest, UnknownNamesReadAsNothingAndWarnOncePerName) {
  input.QueueKey(KeyCode::W, true);
  Step();
  EXPECT_TRUE(input.GetKey("w"));
  EXPECT_TRUE(input.GetKey("W"));
  EXPECT_FALSE(input.GetKey("shiftish"));
  EXPECT_FALSE(input.GetKeyDown("shiftish"));
  EXPECT_EQ(input.GetAxis("Strafe"), 0);
  EXPECT_FALSE(input.GetButton("Strafe"));
  EXPECT_EQ(input.GetTouch(0).fingerId, 0);
  EXPECT_EQ(input.GetTouch(0).tapCount, 0);
  // Seven failed reads give three warnings: two for the key name, two for Strafe, which axis and
  // button lookups share, and three on touches that count as one or fewer per message. They are
  // kept in the order the names were first asked for.
  ASSERT_EQ(warnings.size(), 3u);
  EXPECT_NE(warnings[0].find("shiftish"), std::string::npos);
  EXPECT_NE(warnings[1].find("Strafe"), std::string::npos);
  EXPECT_NE(warnings[2].find("GetTouch(0)"), std::string::npos);
}

// The held list is the full set of keys down in that frame, not the changes since the last. The
// value is the smoothed axis, and raw is the direction of the keys without the ramp.
struct AxisFrame {
  std::vector<KeyCode> held;
  float value;
  float raw;
};

struct KeyAxisCase {
  const char* name;
  json axis;
  std::vector<AxisFrame> frames;  // each 0.1 s
};

// The rates are per second and a frame is 0.1 s, so sensitivity 4 moves the value by 0.4 a frame
// and gravity 2 lets it fall by 0.2. From 0.8 the opposite key gives 0.8 - 0.4 = 0.4; with snap
// the value first drops to 0 and ends the same frame at -0.4.
TEST(InputAxes, KeyAxisFollowsSensitivityGravitySnapAndInvert) {
  const json base = {{"name", "H"},      {"positive", "d"}, {"negative", "a"}, {"altPositive", "right"},
                     {"sensitivity", 4}, {"gravity", 2}};
  // Works on a copy of the base axis, so the settings added for one case do not reach the others.
  auto with = [&](json extra) {
    json axis = base;
    axis.update(extra);
    return axis;
  };
  using K = KeyCode;
  const std::vector<KeyAxisCase> cases = {
      {"ramps up at sensitivity, back at gravity",
       base,
       {{{K::D}, 0.4f, 1}, {{K::D}, 0.8f, 1}, {{}, 0.6f, 0}, {{}, 0.4f, 0}}},
      {"stops at one", base, {{{K::D}, 0.4f, 1}, {{K::D}, 0.8f, 1}, {{K::D}, 1, 1}, {{K::D}, 1, 1}}},
      {"without snap the opposite key ramps through zero",
       base,
       {{{K::D}, 0.4f, 1}, {{K::D}, 0.8f, 1}, {{K::A}, 0.4f, -1}, {{K::A}, 0, -1}, {{K::A}, -0.4f, -1}}},
      {"snap jumps to zero on the opposite key",
       with({{"snap", true}}),
       {{{K::D}, 0.4f, 1}, {{K::D}, 0.8f, 1}, {{K::A}, -0.4f, -1}}},
      {"both keys cancel and fall back at gravity",
       base,
       {{{K::D}, 0.4f, 1}, {{K::D, K::A}, 0.2f, 0}, {{K::D, K::A}, 0, 0}}},
      {"invert flips value and raw", with({{"invert", true}}), {{{K::D}, -0.4f, -1}}},
      {"alt key drives the same axis", base, {{{K::RightArrow}, 0.4f, 1}}},
  };
  // A key used in a case must be listed here too, or it is never pressed.
  const std::vector<KeyCode> keys = {K::D, K::A, K::RightArrow};
  for (const KeyAxisCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new Input per case starts the axis at 0 with no key held, so the cases do not depend on
    // their order.
    Input input;
    input.Configure(json::array({c.axis}));
    double now = 0;
    for (size_t f = 0; f < c.frames.size(); ++f) {
      for (KeyCode key : keys) {
        const bool wanted = std::find(c.frames[f].held.begin(), c.frames[f].held.end(), key) != c.frames[f].held.end();
        // GetKey still shows the previous frame here, so only changes are queued: a press for a
        // newly wanted key, a release for one no longer wanted.
        if (wanted != input.GetKey(key)) input.QueueKey(key, wanted);
      }
      now += 0.1;
      input.BeginFrame(0.1f, now);
      // The smoothed value builds up in floating-point steps and needs a tolerance; raw is exactly
      // -1, 0 or 1.
      EXPECT_NEAR(input.GetAxis("H"), c.frames[f].value, 1e-5) << "frame " << f;
      EXPECT_EQ(input.GetAxisRaw("H"), c.frames[f].raw) << "frame " << f;
    }
  }
}

// Movements queued in one frame add up: 5 + 5 = 10 pixels, times 0.1 gives 1.0. There is no ramp,
// so raw equals the smoothed value, and the next frame without movement reads 0.
TEST_F(InputTest, MouseAxesAreTheFramesPixelDeltaTimesSensitivity) {
  input.QueueMouseDelta({5, -2});
  input.QueueMouseDelta({5, -2});
  input.QueueScroll({0, 1});
  Step();
  EXPECT_FLOAT_EQ(input.mousePositionDelta().x, 10);
  EXPECT_FLOAT_EQ(input.GetAxis("Mouse X"), 1.0f);
  EXPECT_FLOAT_EQ(input.GetAxis("Mouse Y"), -0.4f);
  EXPECT_FLOAT_EQ(input.GetAxisRaw("Mouse Y"), -0.4f);
  EXPECT_FLOAT_EQ(input.GetAxis("Mouse ScrollWheel"), 0.1f);
  EXPECT_FLOAT_EQ(input.mouseScrollDelta().y, 1);
  Step();
  EXPECT_EQ(input.GetAxis("Mouse X"), 0);
  EXPECT_EQ(input.mouseScrollDelta().y, 0);

  // Axis 1 is the vertical movement. 3 pixels times 2 is 6, inverted to -6; the frame time plays
  // no part.
  input.Configure(
      json::array({{{"name", "Look"}, {"type", "mouse"}, {"axis", 1}, {"sensitivity", 2}, {"invert", true}}}));
  input.QueueMouseDelta({0, 3});
  Step();
  EXPECT_FLOAT_EQ(input.GetAxis("Look"), -6);
}

TEST_F(InputTest, SharedAxisNameTakesTheStrongestSourceAndStickHasADeadZone) {
  input.QueueJoystickAxis(0, 0.1f);  // inside the default dead zone
  Step();
  EXPECT_EQ(input.GetAxis("Horizontal"), 0);

  input.QueueJoystickAxis(0, 0.5f);
  input.QueueKey(KeyCode::A, true);
  Step();
  // Stick (0.5 - 0.19) / 0.81 beats the key's first step of -0.3.
  EXPECT_NEAR(input.GetAxis("Horizontal"), 0.31f / 0.81f, 1e-5);
  // Two more steps of -0.3 bring the key to -0.9, now further from zero than the stick's 0.38, so
  // the key wins.
  Step();
  Step();
  EXPECT_NEAR(input.GetAxis("Horizontal"), -0.9f, 1e-5);
  EXPECT_EQ(input.GetAxisRaw("Horizontal"), -1);

  input.QueueKey(KeyCode::A, false);
  input.QueueJoystickAxis(1, 1.0f);
  Step();
  // The range beyond the dead zone is stretched to reach the end: (1 - 0.19) / 0.81 = 1.
  EXPECT_FLOAT_EQ(input.GetAxis("Vertical"), 1);
  EXPECT_FLOAT_EQ(input.GetJoystickAxis(1), 1);
}

TEST_F(InputTest, DefaultButtonsReadTheirKeysMouseAndPad) {
  input.QueueMouseButton(0, true);
  input.QueueKey(KeyCode::Space, true);
  input.QueueJoystickButton(1, true);
  Step();
  EXPECT_TRUE(input.GetButtonDown("Fire1"));
  EXPECT_TRUE(input.GetButton("Jump"));
  EXPECT_TRUE(input.GetButtonDown("Cancel"));
  EXPECT_TRUE(input.GetKey(KeyCode::JoystickButton1));
  EXPECT_FALSE(input.GetButton("Fire3"));

  input.QueueMouseButton(0, false);
  // Only the mouse button changed, so Fire1 shows its up edge while Jump stays held without a
  // second down edge.
  Step();
  EXPECT_FALSE(input.GetButton("Fire1"));
  EXPECT_TRUE(input.GetButtonUp("Fire1"));
  EXPECT_TRUE(input.GetButton("Jump"));
  EXPECT_FALSE(input.GetButtonDown("Jump"));
  EXPECT_TRUE(warnings.empty());
}

// Only entry 0 is valid. The others each have one fault: an unknown key, a string in place of an
// object, a mouse axis out of range, no name, a gravity that is not a number, an unknown type.
// Entries are numbered from zero by their place in the list, so skipped ones still count.
TEST_F(InputTest, ConfigureSkipsBadEntriesNamingThemAndKeepsTheRest) {
  input.Configure(json::array({
      {{"name", "Lean"}, {"positive", "e"}, {"negative", "q"}},
      {{"name", "Broken"}, {"positive", "hyperspace"}},
      "Jump",
      {{"name", "Wheel"}, {"type", "mouse"}, {"axis", 7}},
      {{"positive", "w"}},
      {{"name", "Slow"}, {"positive", "x"}, {"gravity", "fast"}},
      {{"name", "Odd"}, {"type", "trackball"}},
  }));
  ASSERT_EQ(warnings.size(), 6u);
  const char* expected[] = {"entry 1", "entry 2", "entry 3", "entry 4", "entry 5", "entry 6"};
  for (size_t i = 0; i < warnings.size(); ++i)
    EXPECT_NE(warnings[i].find(expected[i]), std::string::npos) << warnings[i];
  EXPECT_NE(warnings[0].find("hyperspace"), std::string::npos);

  input.QueueKey(KeyCode::E, true);
  Step();
  EXPECT_EQ(input.GetAxisRaw("Lean"), 1);
  // Cleared so that the final count covers only the two lookups below. A skipped entry leaves no
  // axis behind, so Broken is as unknown as a name never configured.
  warnings.clear();
  EXPECT_EQ(input.GetAxis("Broken"), 0);
  EXPECT_FALSE(input.GetButton("Jump"));  // the project's list replaces the defaults
  EXPECT_EQ(warnings.size(), 2u);
}

// The defaults pass the same checks as a project's list. An empty list means no change rather than
// no axes, so Vertical still answers.
TEST_F(InputTest, DefaultAxesLoadCleanlyAndEmptyListKeepsThem) {
  input.Configure(Input::DefaultAxes());
  input.Configure(json::array());
  EXPECT_TRUE(warnings.empty());
  input.QueueKey(KeyCode::UpArrow, true);
  Step();
  EXPECT_EQ(input.GetAxisRaw("Vertical"), 1);
}

TEST_F(InputTest, ResetInputAxesZeroesAxesAndReleasesKeys) {
  input.QueueKey(KeyCode::D, true);
  Step();
  Step();
  ASSERT_GT(input.GetAxis("Horizontal"), 0);
  // Takes effect at once, without waiting for a frame. The key must be released as well, or the
  // next step would start the ramp again.
  input.ResetInputAxes();
  EXPECT_EQ(input.GetAxis("Horizontal"), 0);
  EXPECT_FALSE(input.GetKey(KeyCode::D));
  Step();
  EXPECT_EQ(input.GetAxis("Horizontal"), 0);
}

// Touches

TEST_F(InputTest, TouchLivesThroughItsPhasesAndEndedShowsOneFrame) {
  input.QueueTouch(3, TouchPhase::Began, {100, 200});
  Step();
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).fingerId, 3);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(input.GetTouch(0).tapCount, 1);

  // A finger that is down but sent no event in this frame reads as stationary.
  Step();
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Stationary);

  // Both moves fold into one: the last position counts, and the delta is measured from the
  // previous frame, (120, 190) - (100, 200) = (20, -10).
  input.QueueTouch(3, TouchPhase::Moved, {110, 195});
  input.QueueTouch(3, TouchPhase::Moved, {120, 190});
  Step();
  Touch moved = input.GetTouch(0);
  EXPECT_EQ(moved.phase, TouchPhase::Moved);
  EXPECT_EQ(moved.position, Vector2(120, 190));
  EXPECT_EQ(moved.deltaPosition, Vector2(20, -10));

  Step();
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Stationary);
  EXPECT_EQ(input.GetTouch(0).deltaPosition, Vector2(0, 0));

  input.QueueTouch(3, TouchPhase::Ended);  // lifted where it was
  Step();
  // A lifted finger is still listed for this one frame, so code that loops over the touches can
  // see it end.
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(input.GetTouch(0).position, Vector2(120, 190));

  Step();
  EXPECT_EQ(input.touchCount(), 0);
  EXPECT_TRUE(warnings.empty());
}

// Began outranks later events of the same frame, so no reader misses the start of a touch. The
// move still updates the position, and the end is held back for the next frame.
TEST_F(InputTest, TouchBegunThisFrameStaysBeganWhateverElseHappened) {
  input.QueueTouch(0, TouchPhase::Began, {10, 10});
  input.QueueTouch(0, TouchPhase::Moved, {30, 10});
  input.QueueTouch(1, TouchPhase::Began, {500, 10});
  input.QueueTouch(1, TouchPhase::Ended, {500, 10});
  Step();
  ASSERT_EQ(input.touchCount(), 2);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(input.GetTouch(0).position, Vector2(30, 10));
  // A tap inside one frame still shows Began, then Ended the frame after.
  EXPECT_EQ(input.GetTouch(1).phase, TouchPhase::Began);
  Step();
  ASSERT_EQ(input.touchCount(), 2);
  EXPECT_EQ(input.GetTouch(1).phase, TouchPhase::Ended);
  Step();
  EXPECT_EQ(input.touchCount(), 1);
}

// The order is that of first contact, not of finger ids: 7 stays ahead of 2.
TEST_F(InputTest, TouchesAreListedOldestFirst) {
  input.QueueTouch(7, TouchPhase::Began, {10, 10});
  Step();
  input.QueueTouch(2, TouchPhase::Began, {50, 50});
  input.QueueTouch(7, TouchPhase::Moved, {12, 10});
  Step();
  ASSERT_EQ(input.touchCount(), 2);
  EXPECT_EQ(input.touches()[0].fingerId, 7);
  EXPECT_EQ(input.touches()[1].fingerId, 2);

  input.QueueTouch(7, TouchPhase::Ended, {12, 10});
  input.QueueTouch(4, TouchPhase::Began, {90, 90});
  Step();
  // The first step still lists finger 7 as ended; this second one drops it, and 2 and 4 move up in
  // order.
  Step();
  ASSERT_EQ(input.touchCount(), 2);
  EXPECT_EQ(input.touches()[0].fingerId, 2);
  EXPECT_EQ(input.touches()[1].fingerId, 4);
}

TEST(InputTouches, TapCountCountsQuickTapsOnTheSameSpot) {
  struct Case {
    const char* name;
    float gapSeconds;  // from the first tap's end to the second's start
    float offset;      // pixels between the taps
    int expected;
  };
  const Case cases[] = {
      {"quick and close", 0.2f, 10, 2},
      {"at the distance limit", 0.2f, 40, 2},
      {"too far", 0.2f, 60, 1},
      {"too late", 0.8f, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Input input;
    input.QueueTouch(0, TouchPhase::Began, {100, 100});
    input.BeginFrame(0.05f, 1.0);
    input.QueueTouch(0, TouchPhase::Ended, {100, 100});
    input.BeginFrame(0.05f, 1.05);
    // The second tap uses another finger id, so taps are matched by time and place, not by finger.
    input.QueueTouch(1, TouchPhase::Began, {100 + c.offset, 100});
    input.BeginFrame(c.gapSeconds, 1.05 + c.gapSeconds);
    // The newest touch is last in the list.
    EXPECT_EQ(input.touches().back().tapCount, c.expected);
  }

  // A third quick tap counts on.
  Input input;
  double t = 0;
  for (int tap = 1; tap <= 3; ++tap) {
    input.QueueTouch(0, TouchPhase::Began, {200, 200});
    // The clock is advanced before it is passed, so each tap starts 0.1 s after the previous one
    // ended, within the time limit.
    input.BeginFrame(0.1f, t += 0.1);
    EXPECT_EQ(input.GetTouch(0).tapCount, tap);
    input.QueueTouch(0, TouchPhase::Ended, {200, 200});
    input.BeginFrame(0.1f, t += 0.1);
  }
}

// While the mode is on, the left button's events go to touch 0 alone: neither the button nor Fire1
// sees them. The mouse position is still reported.
TEST_F(InputTest, MouseAsTouchTurnsTheLeftButtonIntoTouchZero) {
  input.mouseAsTouch = true;
  input.QueueMousePosition({300, 400});
  input.QueueMouseButton(0, true);
  Step();
  EXPECT_FALSE(input.GetMouseButton(0));
  EXPECT_FALSE(input.GetButton("Fire1"));
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).fingerId, 0);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(input.GetTouch(0).position, Vector2(300, 400));

  input.QueueMousePosition({320, 380});
  Step();
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Moved);
  EXPECT_EQ(input.GetTouch(0).deltaPosition, Vector2(20, -20));
  EXPECT_EQ(input.mousePosition().x, 320);

  input.QueueMouseButton(0, false);
  input.QueueMouseButton(1, true);  // other buttons stay buttons
  Step();
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_FALSE(input.GetMouseButtonUp(0));
  EXPECT_TRUE(input.GetMouseButton(1));

  // A behaviour pressing mouse 0 for an on-screen button stays a button press.
  input.SimulateMouseButton(0, true);
  Step();
  EXPECT_TRUE(input.GetMouseButton(0));
  // The earlier touch ended a frame ago and is gone, so 0 also shows that the simulated press
  // started no new one.
  EXPECT_EQ(input.touchCount(), 0);
}

// The conversion runs one way only: a touch presses no mouse button and does not count as a key.
TEST_F(InputTest, TouchesNeverActAsMouseButtons) {
  input.QueueTouch(0, TouchPhase::Began, {10, 10});
  Step();
  EXPECT_EQ(input.touchCount(), 1);
  EXPECT_FALSE(input.GetMouseButton(0));
  EXPECT_FALSE(input.anyKey());
}

}  // namespace
