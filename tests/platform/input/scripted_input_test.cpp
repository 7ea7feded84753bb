/*
 * Feeds JSON input scripts through ScriptedInput into an Input and checks what a game would read
 * on each frame, then records a live session with InputRecorder and replays it from disk. Entries
 * are queued by ApplyFrame and become readable once BeginFrame runs, so that order holds in every
 * frame loop here. Skipped entries are reported through the onWarning callback, while a document
 * that cannot be used at all makes Load or LoadFile return false and fill in an error string.
 * Calls and frame times bypass the Input and are fetched with CallsAt and DtAt. The replay test
 * compares a snapshot of the input state frame by frame, so a difference in one key, touch, mouse
 * value or sampled axis fails it.
 */
#include "platform/input/scripted_input.h"

#include <gtest/gtest.h>

#include <fstream>

using nlohmann::json;

namespace {

// Holds one script, the Input it drives and the warnings collected while loading. The callback is
// installed in the constructor, before a test calls Load, so warnings raised during loading are
// captured.
class ScriptedInputTest : public testing::Test {
 protected:
  ScriptedInput script;
  Input input;
  std::vector<std::string> warnings;
  double now = 0;

  ScriptedInputTest() {
    script.onWarning = [this](std::string message) { warnings.push_back(std::move(message)); };
  }

  // Runs one frame: the script's entries are queued first, then BeginFrame applies them, so they
  // are visible in the same frame. Swapping the two would show each entry a frame late. The frame
  // number goes to the script only; the Input sees just elapsed time, which lets a test jump from
  // frame 5 to frame 20.
  void Play(int frame) {
    script.ApplyFrame(frame, input);
    now += 0.1;
    input.BeginFrame(0.1f, now);
  }
};

TEST_F(ScriptedInputTest, EntriesApplyAtTheStartOfTheirFrames) {
  std::string error;
  // The list is not sorted by frame: the release of "w" on frame 3 stands before the frame 2
  // entries. Entries must therefore be picked by their frame number, not by their place in the
  // list.
  ASSERT_TRUE(script.Load(json::parse(R"([
    {"frame": 1, "key": "w", "down": true},
    {"frame": 3, "key": "w", "down": false},
    {"frame": 2, "mouseButton": 0, "down": true},
    {"frame": 2, "mouseDelta": [5, -2]},
    {"frame": 2, "mousePosition": [400, 300]},
    {"frame": 2, "scroll": 1},
    {"frame": 3, "scroll": [2, 0]},
    {"frame": 3, "touch": {"id": 4, "phase": "began", "position": [100, 200]}},
    {"frame": 4, "touch": {"id": 4, "phase": "ended"}},
    {"frame": 4, "key": 306, "down": true},
    {"frame": 4, "joystickAxis": 0, "value": 1}
  ])"),
                          error));
  EXPECT_TRUE(warnings.empty());
  EXPECT_EQ(script.lastFrame(), 4);

  // No entry names frame 0, so nothing may leak in early from frame 1.
  Play(0);
  EXPECT_FALSE(input.anyKey());

  Play(1);
  EXPECT_TRUE(input.GetKeyDown(KeyCode::W));

  Play(2);
  EXPECT_TRUE(input.GetKey(KeyCode::W));
  EXPECT_TRUE(input.GetMouseButtonDown(0));
  EXPECT_EQ(input.mousePositionDelta(), Vector3(5, -2, 0));
  EXPECT_EQ(input.mousePosition(), Vector3(400, 300, 0));
  // A plain number scrolls vertically, so 1 reads as (0, 1). Frame 3 gives a pair instead and
  // reads as (2, 0).
  EXPECT_EQ(input.mouseScrollDelta(), Vector2(0, 1));

  Play(3);
  EXPECT_TRUE(input.GetKeyUp(KeyCode::W));
  // Deltas last a single frame: frame 3 has no mouseDelta, so the (5, -2) of frame 2 must be gone.
  EXPECT_EQ(input.mousePositionDelta(), Vector3(0, 0, 0));
  EXPECT_EQ(input.mouseScrollDelta(), Vector2(2, 0));
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).fingerId, 4);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);

  Play(4);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
  // The "ended" entry has no position, so the touch keeps the (100, 200) it began with. A "began"
  // entry has nothing to fall back on and is refused without one, as the next test checks.
  EXPECT_EQ(input.GetTouch(0).position, Vector2(100, 200));
  EXPECT_TRUE(input.GetKeyDown(KeyCode::LeftControl));
  EXPECT_EQ(input.GetJoystickAxis(0), 1);

  // An ended touch stays listed for the frame in which it ended and is dropped on the next. The
  // control key is still held here, but its down edge lasted one frame only.
  Play(5);
  EXPECT_EQ(input.touchCount(), 0);
  EXPECT_FALSE(input.GetKeyDown(KeyCode::LeftControl));
}

TEST_F(ScriptedInputTest, BadEntriesAreSkippedWithTheirIndexAndTheRestLoads) {
  std::string error;
  // Entries 0 and 21 are good and the 20 between them are bad. Several hold numbers that would
  // turn into plausible values if narrowed before being checked: 4294967296 is 2^32 and becomes
  // button 0 in 32 bits, 1099511627776 is 2^40 and becomes touch id 0, and 18446744073709551615
  // becomes frame -1 as a signed 64-bit value. 1e308 is a valid double but overflows a float.
  ASSERT_TRUE(script.Load(json::parse(R"([
    {"frame": 0, "key": "w", "down": true},
    {"key": "a", "down": true},
    {"frame": -1, "key": "a", "down": true},
    {"frame": 1, "key": "hyperspace", "down": true},
    {"frame": 1, "key": "a"},
    {"frame": 1, "mouseDelta": [1]},
    {"frame": 1, "touch": {"id": 0, "phase": "wiggle", "position": [0, 0]}},
    {"frame": 1, "touch": {"id": 0, "phase": "began"}},
    {"frame": 1, "dt": -0.1},
    {"frame": 1, "call": "Keypad"},
    {"frame": 1},
    42,
    {"frame": 1, "mouseButton": 9, "down": true},
    {"frame": 1, "key": "d", "down": true, "mouseDelta": "left"},
    {"frame": 1, "mouseButton": 4294967296, "down": true},
    {"frame": 1, "touch": {"id": 1099511627776, "phase": "began", "position": [0, 0]}},
    {"frame": 1, "dt": 1e30},
    {"frame": 1, "mouseDelta": [1e308, 0]},
    {"frame": 1, "scroll": -1e308},
    {"frame": 1, "key": 4294967297, "down": true},
    {"frame": 18446744073709551615, "key": "a", "down": true},
    {"frame": 1, "key": "d", "down": true}
  ])"),
                          error));
  ASSERT_EQ(warnings.size(), 20u);
  // Warnings come in list order and count entries from zero. Since entry 0 is good, warning i
  // belongs to entry i + 1, so warnings[2] is entry 3 with "hyperspace" and warnings[5] is entry 6
  // with "wiggle".
  for (size_t i = 0; i < warnings.size(); ++i) {
    EXPECT_NE(warnings[i].find("entry " + std::to_string(i + 1) + ":"), std::string::npos) << warnings[i];
    EXPECT_NE(warnings[i].find("skipped"), std::string::npos) << warnings[i];
  }
  EXPECT_NE(warnings[2].find("hyperspace"), std::string::npos);
  EXPECT_NE(warnings[5].find("wiggle"), std::string::npos);

  Play(0);
  EXPECT_TRUE(input.GetKeyDown(KeyCode::W));
  Play(1);
  EXPECT_TRUE(input.GetKeyDown(KeyCode::D));
  // These reads look for traces of the skipped entries: "a" from the incomplete ones, a delta or
  // touch from the malformed ones, button 0 from the 2^32 index, and a frame time from the
  // negative and the huge dt.
  EXPECT_FALSE(input.GetKey(KeyCode::A));
  EXPECT_EQ(input.mousePositionDelta(), Vector3(0, 0, 0));
  EXPECT_EQ(input.touchCount(), 0);
  EXPECT_FALSE(input.GetMouseButton(0));
  EXPECT_FALSE(script.DtAt(1).has_value());
}

TEST_F(ScriptedInputTest, UnusableDocumentsFailWithAReason) {
  std::string error;
  // The nested braces build the object {"frame": 1}, not an array, so this is a single entry
  // without the list around it.
  EXPECT_FALSE(script.Load(json{{"frame", 1}}, error));
  EXPECT_NE(error.find("list"), std::string::npos);

  EXPECT_FALSE(script.LoadFile("/nonexistent/input.json", error));
  EXPECT_NE(error.find("/nonexistent/input.json"), std::string::npos);

  const std::string path = testing::TempDir() + "broken_input.json";
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before LoadFile opens it. A named stream would need closing first.
  std::ofstream(path) << "[{\"frame\": 1,";
  EXPECT_FALSE(script.LoadFile(path, error));
  EXPECT_NE(error.find("JSON"), std::string::npos);

  // A call argument nested deep enough to overflow the stack when copied.
  std::ofstream(path) << R"([{"frame": 1, "call": {"object": "A", "method": "B", "arg": )" << std::string(200000, '[')
                      << std::string(200000, ']') << "}}]";
  // The brackets balance, so the text is well-formed JSON and it is the depth that gets it
  // refused. The error has to say so rather than report a syntax error.
  EXPECT_FALSE(script.LoadFile(path, error));
  EXPECT_NE(error.find("nested deeper"), std::string::npos) << error;
}

TEST_F(ScriptedInputTest, CallsAndFrameTimesAreExposedNotQueued) {
  std::string error;
  ASSERT_TRUE(script.Load(json::parse(R"([
    {"frame": 20, "call": {"object": "Keypad", "component": "Keypad", "method": "Number", "arg": 1}},
    {"frame": 20, "call": {"object": "Keypad", "method": "Number", "arg": 2}},
    {"frame": 5, "dt": 0.05},
    {"frame": 20, "key": "w", "down": true}
  ])"),
                          error));
  // Calls for a frame come back in list order, so arg 1 precedes arg 2. The second call has no
  // "component" and is still accepted.
  const std::vector<json> calls = script.CallsAt(20);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0]["arg"], 1);
  EXPECT_EQ(calls[1]["arg"], 2);
  EXPECT_TRUE(script.CallsAt(5).empty());
  EXPECT_EQ(script.DtAt(5), 0.05f);
  EXPECT_FALSE(script.DtAt(20).has_value());
  // DtAt answers for the exact frame only. The 0.05 set on frame 5 is not carried to frame 6;
  // carrying it forward is up to the caller, as the replay loop below does with value_or.
  EXPECT_FALSE(script.DtAt(6).has_value());

  // Frame 5 holds only a dt entry, so no input event results. Frame 20 holds two calls and a key,
  // and only the key counts as an applied event.
  Play(5);
  EXPECT_TRUE(input.appliedEvents().empty());
  Play(20);
  ASSERT_EQ(input.appliedEvents().size(), 1u);
  EXPECT_TRUE(input.GetKeyDown(KeyCode::W));
}

// What every reader could see of the input in one frame.
json Observe(Input& input) {
  json keys = json::array();
  for (int code = 1; code < kKeyCodeCount; ++code) {
    const auto key = static_cast<KeyCode>(code);
    if (input.GetKey(key) || input.GetKeyDown(key) || input.GetKeyUp(key))
      keys.push_back({code, input.GetKey(key), input.GetKeyDown(key), input.GetKeyUp(key)});
  }
  json touches = json::array();
  for (const Touch& t : input.touches())
    touches.push_back({t.fingerId, static_cast<int>(t.phase), t.position.x, t.position.y, t.deltaPosition.x,
                       t.deltaPosition.y, t.tapCount});
  const Vector3 position = input.mousePosition();
  const Vector3 delta = input.mousePositionDelta();
  return {{"keys", keys},
          {"touches", touches},
          {"mouse", {position.x, position.y, delta.x, delta.y, input.mouseScrollDelta().x, input.mouseScrollDelta().y}},
          {"axes", {input.GetAxis("Horizontal"), input.GetAxis("Vertical"), input.GetAxis("Mouse X")}}};
}

// A desktop session with the mouse driving touch 0 and a behaviour pressing F5.
void PlayerActs(int frame, Input& input) {
  switch (frame) {
    case 0:
      input.QueueKey(KeyCode::W, true);
      input.QueueMousePosition({640, 360});
      input.QueueMouseDelta({3, 1});
      break;
    case 1:
      input.QueueMouseDelta({2, 2});
      input.QueueMouseDelta({1, -1});
      input.QueueScroll({0, 1});
      input.QueueKey(KeyCode::Space, true);
      input.QueueKey(KeyCode::Space, false);
      break;
    case 2:
      input.QueueMouseButton(0, true);
      input.QueueMouseButton(1, true);
      input.QueueJoystickAxis(0, 0.7f);
      break;
    case 3:
      input.QueueMousePosition({650, 370});
      input.QueueTouch(5, TouchPhase::Began, {100, 100});
      break;
    case 4:
      input.QueueKey(KeyCode::W, false);
      input.QueueMouseButton(0, false);
      input.QueueTouch(5, TouchPhase::Ended, {100, 100});
      break;
    case 5:
      input.QueueTouch(5, TouchPhase::Began, {105, 100});
      input.QueueScroll({-1, 0.5f});
      break;
    case 6:
      input.QueueMouseButton(1, false);
      input.QueueJoystickAxis(0, 0);
      break;
  }
}

// Stands for game code that presses a key itself. It runs in both the live and the replay loop, so
// F5 must come from here each time and must not be in the recording too.
void GameActs(int frame, Input& input) {
  if (frame == 2) input.SimulateKey(KeyCode::F5, true);
  if (frame == 4) input.SimulateKey(KeyCode::F5, false);
}

// Frames 0 to 3 last 1/60 s and later ones 1/30 s, giving exactly one change of frame length, at
// frame 4.
float FrameTime(int frame) { return frame < 4 ? 1.0f / 60 : 1.0f / 30; }

TEST(InputRecorder, RecordingReplaysHeadlessToTheSameStates) {
  constexpr int kFrames = 8;
  Input live;
  live.mouseAsTouch = true;
  InputRecorder recorder;
  std::vector<json> seen;
  double now = 0;
  for (int frame = 0; frame < kFrames; ++frame) {
    // The order within a frame matters: the player's events are queued, BeginFrame applies them,
    // the recorder and Observe look at the result, and only then does the game act. The replay
    // loop keeps the same order, so the simulated F5 shows up on the same frames in both.
    PlayerActs(frame, live);
    now += FrameTime(frame);
    live.BeginFrame(FrameTime(frame), now);
    recorder.CaptureFrame(frame, FrameTime(frame), live);
    seen.push_back(Observe(live));
    GameActs(frame, live);
  }

  int dtEntries = 0;
  for (const json& entry : recorder.entries()) {
    // An entry without "key" yields the empty default and passes. The json library throws if the
    // stored value is not a string, so this also needs keys to be recorded by name rather than by
    // number.
    EXPECT_NE(entry.value("key", ""), "F5") << "a key the game pressed itself was recorded";
    // The entry is const, and operator[] on a const json object must not be given a missing key,
    // so contains is tested first.
    EXPECT_FALSE(entry.contains("mouseButton") && entry["mouseButton"] == 0)
        << "mouse-as-touch must be recorded as the touch it became";
    if (entry.contains("dt")) ++dtEntries;
  }
  // Eight frames give two dt entries because a length is written only when it differs from the one
  // in force: one for 1/60 and one for 1/30.
  EXPECT_EQ(dtEntries, 2);

  const std::string path = testing::TempDir() + "input_recording.json";
  std::string error;
  ASSERT_TRUE(recorder.Save(path, &error)) << error;

  ScriptedInput script;
  std::vector<std::string> warnings;
  script.onWarning = [&](std::string message) { warnings.push_back(std::move(message)); };
  ASSERT_TRUE(script.LoadFile(path, error)) << error;
  EXPECT_TRUE(warnings.empty());

  Input replay;  // headless: mouse-as-touch left off
  float dt = 1.0f / 60;
  now = 0;
  for (int frame = 0; frame < kFrames; ++frame) {
    script.ApplyFrame(frame, replay);
    // A frame without a dt entry keeps the previous length, which matches how the recorder leaves
    // repeats out.
    dt = script.DtAt(frame).value_or(dt);
    // Compared exactly, so a float frame time has to survive being written as text and read back.
    EXPECT_EQ(dt, FrameTime(frame)) << "frame " << frame;
    now += dt;
    replay.BeginFrame(dt, now);
    EXPECT_EQ(Observe(replay), seen[frame]) << "frame " << frame;
    GameActs(frame, replay);
  }
}

}  // namespace
