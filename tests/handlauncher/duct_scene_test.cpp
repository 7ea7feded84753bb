// End to end: the duct level run by the game command, headless, played with
// scripted touches on its own on-screen controls (the stick, the two rope
// hand buttons, GRAB, FLEX and the hook buttons) and looks on the right half.
//
// The rope run: walk to the gap, hold R at the far door: the hand sticks
// there and the overstretched rope flings the player across; turn to the
// hand slot and rest the right hand there for 20 s: the door opens; walk
// through, rattle the hanging sheet with the left hand, hold the blue hand on
// the scanner and walk through its door, step on the trap: the crawler wakes.
// The room run: flex the green hand, hook the iron weight, carry it with
// GRAB into the vent cover, which is knocked away and shows what it hid.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/testing/command_run.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

// Screen pixels (1280x720, origin bottom left) of the level's controls: the
// stick floats to where the thumb lands on the left half, the buttons stand
// in a grid at the bottom right.
constexpr int kStickDown[2] = {190, 190};
constexpr int kStickUp[2] = {190, 290};
constexpr int kRightButton[2] = {1206, 74};
constexpr int kBlueButton[2] = {1206, 201};
constexpr int kGrabButton[2] = {1079, 74};
constexpr int kFlexButton[2] = {1079, 201};
constexpr int kHookLeftButton[2] = {1079, 328};

// Scripted touches in the game's --input format.
struct Touches {
  Json events = Json::array();
  void Touch(int frame, int id, const char* phase, int x, int y) {
    events.push_back({{"frame", frame}, {"touch", {{"id", id}, {"phase", phase}, {"position", {x, y}}}}});
  }
  void Hold(int from, int to, int id, const int (&at)[2]) {
    Touch(from, id, "began", at[0], at[1]);
    Touch(to, id, "ended", at[0], at[1]);
  }
  // Walks ahead from `from`: the thumb lands a frame early and pushes up.
  void Walk(int from, int to) {
    Touch(from - 1, 0, "began", kStickDown[0], kStickDown[1]);
    Touch(from, 0, "moved", kStickUp[0], kStickUp[1]);
    Touch(to, 0, "ended", kStickUp[0], kStickUp[1]);
  }
  // Turns the view: a finger on the right half sweeps dx pixels (2/15 of a
  // degree each at 60 frames a second), 300 a frame, at most 600 a stroke.
  void Turn(int frame, int dx) {
    int left = std::abs(dx);
    while (left > 0) {
      int x = dx > 0 ? 660 : 1270, n = 0, stroke = std::min(600, left);
      left -= stroke;
      Touch(frame, 9, "began", x, 500);
      while (stroke > 0) {
        const int s = std::min(300, stroke);
        stroke -= s;
        x += dx > 0 ? s : -s;
        Touch(frame + ++n, 9, "moved", x, 500);
      }
      Touch(frame + n + 1, 9, "ended", x, 500);
      frame += n + 2;
    }
  }
  // Pitches the view: negative dy looks down.
  void Pitch(int frame, int dy) {
    int y = 600, n = 0, left = std::abs(dy);
    Touch(frame, 8, "began", 900, y);
    while (left > 0) {
      const int s = std::min(150, left);
      left -= s;
      y += dy > 0 ? s : -s;
      Touch(frame + ++n, 8, "moved", 900, y);
    }
    Touch(frame + n + 1, 8, "ended", 900, y);
  }
};

// One run of the level: its dumps by frame.
struct LevelRun {
  std::map<int, Json> dumps;
  std::string output;
  int status = -1;

  const Json& At(int frame) const { return dumps.at(frame); }
  static const Json* Object(const Json& dump, const std::string& path) {
    for (const auto& o : dump["objects"])
      if (o["path"] == path) return &o;
    return nullptr;
  }
  static const Json& Component(const Json& object, const std::string& type) {
    for (const auto& c : object["components"])
      if (c["type"] == type) return c;
    static const Json none = Json::object();
    return none;
  }
  const Json& Obj(int frame, const std::string& path) const {
    const Json* o = Object(At(frame), path);
    static const Json none = Json::object();
    EXPECT_NE(o, nullptr) << path << " at frame " << frame;
    return o ? *o : none;
  }
  const Json& Comp(int frame, const std::string& path, const std::string& type) const {
    return Component(Obj(frame, path), type);
  }
  float Pos(int frame, const std::string& path, int axis) const {
    return Obj(frame, path)["position"][axis].get<float>();
  }
  // A line of the game's log at that level, as the last dump has it.
  bool Logged(const std::string& text, const std::string& level) const {
    for (const auto& l : dumps.rbegin()->second["log"])
      if (l["text"] == text && l["level"] == level) return true;
    return false;
  }
  bool Sounded(const std::string& clip, const std::string& source, float* volume = nullptr) const {
    for (const auto& s : dumps.rbegin()->second["sounds"])
      if (s["clip"] == clip && s["source"] == source) {
        if (volume) *volume = s["volumeScale"].get<float>();
        return true;
      }
    return false;
  }
};

LevelRun Play(const Touches& script, const std::vector<int>& frames, int total, const std::string& extra = "") {
  LevelRun run;
  if (!fs::exists(fs::path(GAME_BIN_DIR) / "game")) return run;
  static int runs = 0;
  const fs::path dir = fs::temp_directory_path() / ("duct_e2e_" + std::to_string(::getpid()) + "_" +
                                                    std::to_string(total) + "_" + std::to_string(++runs));
  fs::create_directories(dir);
  std::ofstream(dir / "input.json") << script.events.dump();
  std::string cmd = std::string(GAME_BIN_DIR) + "/game --headless --assets " GAME_ASSETS_DIR " --scene duct --frames " +
                    std::to_string(total) + " --input " + (dir / "input.json").string() + extra;
  for (int f : frames)
    cmd += " --dump " + (dir / ("d" + std::to_string(f) + ".json")).string() + "@" + std::to_string(f);
  CommandRun game = RunCommand(cmd);
  run.status = game.status;
  run.output = std::move(game.output);
  for (int f : frames) {
    std::ifstream in(dir / ("d" + std::to_string(f) + ".json"));
    run.dumps[f] = Json::parse(in, nullptr, false);
  }
  fs::remove_all(dir);
  return run;
}

const char* kRight = "Player/Head/Main Camera/RightHand";

class DuctRopeRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Touches t;
    t.Walk(5, 280);  // walk to the edge of the gap
    t.Hold(290, 345, 1, kRightButton);
    t.Turn(360, 600);  // to the hand slot on the right wall
    t.Hold(372, 1700, 1, kRightButton);
    t.Turn(1730, -720);  // to the opened door
    t.Walk(1740, 2110);
    t.Turn(2120, -1073);  // to the hanging sheet
    t.Hold(2140, 2200, 1, kBlueButton);
    t.Turn(2210, 1163);  // to the scanner plate
    t.Hold(2240, 2700, 1, kBlueButton);
    t.Turn(2290, 274);  // through the scanner door, hand still on the plate
    t.Walk(2300, 2410);
    t.Turn(2415, -247);
    t.Walk(2425, 2545);  // onto the trap
    std::vector<int> frames = {279,  289,  340,  350,  368,  400,  1500, 1600, 1700, 1720,
                               2135, 2180, 2238, 2290, 2400, 2540, 2700, 2760, 2900};
    for (int f = 291; f <= 312; ++f) frames.push_back(f);
    run = new LevelRun(Play(t, frames, 2910));
  }
  static void TearDownTestSuite() {
    delete run;
    run = nullptr;
  }
  void SetUp() override {
    if (run->dumps.empty()) GTEST_SKIP() << "the game binary is not built";
    ASSERT_EQ(run->status, 0) << run->output;
  }
  static LevelRun* run;
};
LevelRun* DuctRopeRun::run = nullptr;

TEST_F(DuctRopeRun, TheRightHandSticksToTheFarDoorAndTheOverstretchedRopeFlingsThePlayerAcross) {
  const LevelRun& r = *run;
  EXPECT_NEAR(r.Pos(289, "Player", 2), 11.3f, 0.3f) << "the player stops at the edge of the gap";
  // Somewhere in the shot the walker and its capsule are off and the body is free.
  bool flung = false;
  for (int f = 291; f <= 312; ++f) {
    const Json& walker = r.Comp(f, "Player", "TouchLook");
    const Json& body = r.Comp(f, "Player", "Rigidbody");
    if (!walker["enabled"].get<bool>()) {
      flung = true;
      EXPECT_FALSE(r.Comp(f, "Player", "CharacterController")["enabled"].get<bool>()) << f;
      EXPECT_EQ(body["constraints"], Json::array({"FreezeRotation"})) << f;
    }
  }
  EXPECT_TRUE(flung);
  // Landed on the far ledge, walking again; the hand still holds the door.
  EXPECT_GT(r.Pos(340, "Player", 2), 16.0f);
  EXPECT_NEAR(r.Pos(340, "Player", 1), 0.98f, 0.05f);
  EXPECT_TRUE(r.Comp(340, "Player", "TouchLook")["enabled"].get<bool>());
  EXPECT_EQ(r.Comp(340, "Player", "Rigidbody")["constraints"], Json::array({"FreezeAll"}));
  const Json& hand = r.Comp(340, kRight, "GrabHands");
  EXPECT_TRUE(hand["FreezeDontMove"].get<bool>());
  EXPECT_TRUE(hand["Grabbing"].get<bool>());
  EXPECT_NEAR(r.Pos(340, kRight, 2), 30.05f, 0.05f) << "stuck on the door's face";
  // Let go: home again.
  EXPECT_FALSE(r.Comp(350, kRight, "GrabHands")["usingHand"].get<bool>());
  EXPECT_NEAR(r.Pos(350, kRight, 2) - r.Pos(350, "Player", 2), 0.6f, 0.05f);
}

TEST_F(DuctRopeRun, AHandRestingInTheProgressDeviceForTwentySecondsOpensItsDoor) {
  const LevelRun& r = *run;
  EXPECT_TRUE(r.Comp(400, "ProgressDevice", "ActionerHand")["Actioning"].get<bool>());
  // A trace for the developer: in the dump, not in the player's log.
  EXPECT_TRUE(r.Logged("<color=red>Hand enter</color>", "debug"));
  EXPECT_EQ(r.output.find("Hand enter"), std::string::npos);
  // The reel pulls the player to the device while the hand rests.
  EXPECT_NEAR(r.Pos(1500, "Player", 0), 1.92f, 0.1f);
  EXPECT_LT(r.Comp(1500, "ProgressDevice", "ActionerHand")["CurrentMount"].get<float>(), 100);
  EXPECT_NEAR(r.Pos(1500, "ProgressDoor/Panel", 1), 1.3f, 0.01f) << "still shut before 20 s";
  EXPECT_NEAR(r.Comp(1500, "Canvas/ProgressBarBack/ProgressBar", "Image")["fillAmount"].get<float>(), 0.93f, 0.02f);
  EXPECT_NEAR(r.Pos(1700, "ProgressDoor/Panel", 1), 3.9f, 0.01f) << "open";
  EXPECT_TRUE(r.Sounded("audio/door_open.wav", "ProgressDoor"));
  // Letting go loses the progress.
  EXPECT_EQ(r.Comp(1720, "ProgressDevice", "ActionerHand")["CurrentMount"].get<float>(), 0);
  EXPECT_TRUE(r.Logged("<color=red>Hand exit</color>", "debug"));
}

TEST_F(DuctRopeRun, TheLeftHandRattlesTheSheetAndTheBlueHandOpensTheScannerDoorWhileItStays) {
  const LevelRun& r = *run;
  EXPECT_FALSE(r.Comp(2135, "SheetRattle", "AudioSource")["isPlaying"].get<bool>());
  EXPECT_TRUE(r.Comp(2180, "SheetRattle", "AudioSource")["isPlaying"].get<bool>());
  EXPECT_EQ(r.Comp(2180, "SheetRattle", "AudioSource")["clip"], "audio/monster_growl.wav");
  EXPECT_TRUE(r.Comp(2290, "ScannerDoor", "DoorZT4Demo")["isInsideTrigger"].get<bool>());
  float volume = 0;
  EXPECT_TRUE(r.Sounded("audio/door_open.wav", "ScannerDoor", &volume));
  EXPECT_EQ(volume, 30);
  EXPECT_NEAR(r.Pos(2400, "ScannerDoor/Panel", 1), 3.9f, 0.01f);
  EXPECT_GT(r.Pos(2540, "Player", 2), 46.0f) << "walked through while the hand held the plate";
  // Let go: the door shuts behind the player.
  EXPECT_FALSE(r.Comp(2760, "ScannerDoor", "DoorZT4Demo")["isInsideTrigger"].get<bool>());
  EXPECT_NEAR(r.Pos(2900, "ScannerDoor/Panel", 1), 1.3f, 0.01f);
}

TEST_F(DuctRopeRun, TheTrapWakesTheCrawlerWhichComesForThePlayer) {
  const LevelRun& r = *run;
  EXPECT_FALSE(r.Obj(2400, "Crawler")["activeInHierarchy"].get<bool>());
  EXPECT_TRUE(r.Comp(2540, "Trap", "Agarrable")["activado"].get<bool>());
  EXPECT_TRUE(r.Obj(2540, "Crawler")["activeInHierarchy"].get<bool>());
  EXPECT_TRUE(r.Sounded("audio/monster_scream.wav", "One shot audio"));
  // It wakes behind the player, between them and the way back, and closes in.
  auto gap = [&](int f) { return std::abs(r.Pos(f, "Crawler", 2) - r.Pos(f, "Player", 2)); };
  EXPECT_LT(r.Pos(2540, "Crawler", 2), r.Pos(2540, "Player", 2));
  EXPECT_LT(gap(2900), gap(2540) - 1) << "it crawls towards the player";
}

class DuctRoomRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Touches t;
    t.Hold(10, 14, 3, kFlexButton);
    t.Turn(30, -120);
    t.Walk(40, 223);     // to the iron weight
    t.Pitch(230, -368);  // look down at it
    t.Hold(240, 241, 4, kHookLeftButton);
    t.Hold(250, 600, 5, kGrabButton);
    t.Pitch(260, 290);
    t.Turn(270, 600);  // to the vent cover
    t.Walk(285, 355);
    run = new LevelRun(Play(t, {12, 238, 245, 255, 330, 400, 640}, 650));
  }
  static void TearDownTestSuite() {
    delete run;
    run = nullptr;
  }
  void SetUp() override {
    if (run->dumps.empty()) GTEST_SKIP() << "the game binary is not built";
    ASSERT_EQ(run->status, 0) << run->output;
  }
  static LevelRun* run;
};
LevelRun* DuctRoomRun::run = nullptr;

TEST_F(DuctRoomRun, FlexPlaysTheGreenHandAnimationAndItsSound) {
  const LevelRun& r = *run;
  EXPECT_TRUE(r.Sounded("audio/power_zap.wav", "Player/Head/Main Camera/RightHand/GreenHandModel"));
  const Json& euler = r.Obj(12, "Player/Head/Main Camera/RightHand/GreenHandModel")["localRotation"];
  EXPECT_GT(std::abs(euler[0].get<float>()) + std::abs(euler[2].get<float>()), 1.0f) << euler;
}

TEST_F(DuctRoomRun, AHookClickRidesTheWeightAndGrabCarriesItIntoTheVentCoverWhichIsKnockedAway) {
  const LevelRun& r = *run;
  EXPECT_NE(LevelRun::Object(r.At(238), "Player/Head/Main Camera/HookLeft"), nullptr);
  // One click grabs and lets go at once: the hook stays on what it hit.
  ASSERT_NE(LevelRun::Object(r.At(245), "IronWeight/HookLeft"), nullptr);
  EXPECT_FALSE(r.Comp(245, "Player/Head/Main Camera", "Vexhook")["isGrabbingLeft"].get<bool>());
  EXPECT_EQ(r.Obj(245, "IronWeight/HookLeft")["localPosition"], Json::array({0.0, 0.0, 0.0}));
  // Held: kinematic, two units ahead of the eye.
  EXPECT_TRUE(r.Comp(255, "IronWeight", "Rigidbody")["isKinematic"].get<bool>());
  EXPECT_EQ(r.Comp(255, "Player/Head/Main Camera", "Grabsystem")["grabObject"], "IronWeight");
  EXPECT_FALSE(r.Obj(330, "RevealedHand")["activeInHierarchy"].get<bool>());
  EXPECT_TRUE(r.Obj(400, "RevealedHand")["activeInHierarchy"].get<bool>());
  EXPECT_GT(r.Pos(400, "VentCover", 2), 10.5f) << "pushed away from the weight";
  // Let go of GRAB: it drops.
  EXPECT_FALSE(r.Comp(640, "IronWeight", "Rigidbody")["isKinematic"].get<bool>());
  EXPECT_LT(r.Pos(640, "IronWeight", 1), 0.3f);
}

// The level's on-screen controls show only while the player plays by touch
// and the game runs: a key, the pad or the pause window hides them, the next
// touch brings them back. The stick comes to where the thumb lands and walks
// from there, and goes home when let go.
TEST(DuctTouchControls, ShowOnlyWhilePlayingByTouchAndTheStickFloatsUnderTheThumb) {
  Touches t;
  t.Touch(5, 1, "began", 900, 600);
  t.Touch(6, 1, "ended", 900, 600);
  t.events.push_back({{"frame", 12}, {"key", "w"}, {"down", true}});
  t.events.push_back({{"frame", 13}, {"key", "w"}, {"down", false}});
  t.Touch(18, 0, "began", 420, 300);
  t.Touch(19, 0, "moved", 420, 400);
  t.Touch(22, 2, "began", 150, 520);  // a second thumb on the left half leaves the stick be
  t.Touch(23, 2, "moved", 150, 60);
  t.Touch(25, 2, "ended", 150, 60);
  t.Touch(30, 0, "ended", 420, 400);
  t.Touch(34, 0, "began", 300, 250);  // and the stick comes again
  t.Touch(35, 0, "moved", 300, 350);
  t.Touch(37, 0, "ended", 300, 350);
  t.events.push_back({{"frame", 40}, {"joystickAxis", 1}, {"value", 1}});
  t.events.push_back({{"frame", 41}, {"joystickAxis", 1}, {"value", 0}});
  t.Touch(45, 1, "began", 900, 600);
  t.Touch(46, 1, "ended", 900, 600);
  t.Touch(50, 3, "began", 1248, 688);  // the pause button
  t.Touch(51, 3, "ended", 1248, 688);
  const LevelRun r = Play(t, {3, 8, 15, 20, 24, 27, 29, 33, 36, 43, 48, 55}, 56);
  if (r.dumps.empty()) GTEST_SKIP() << "the game binary is not built";
  ASSERT_EQ(r.status, 0) << r.output;
  const char* group = "Canvas/TouchControls";
  auto shown = [&](int f) { return r.Comp(f, group, "TouchOnlyControls").value("shown", false); };
  auto alpha = [&](int f) { return r.Comp(f, group, "CanvasGroup").value("alpha", -1.0f); };
  const std::pair<int, bool> expected[] = {{3, false}, {8, true},   {15, false}, {20, true},
                                           {36, true}, {43, false}, {48, true},  {55, false}};
  for (const auto& [frame, on] : expected) {
    EXPECT_EQ(shown(frame), on) << "frame " << frame;
    EXPECT_EQ(alpha(frame), on ? 1.0f : 0.0f) << "frame " << frame;
    EXPECT_EQ(r.Comp(frame, group, "CanvasGroup").value("blocksRaycasts", !on), on) << "frame " << frame;
  }
  EXPECT_EQ(r.At(55)["timeScale"], 0.0) << "paused by touch, the controls give way to the menu";
  const char* stick = "Canvas/TouchControls/StickZone/MoveStick";
  EXPECT_NEAR(r.Pos(3, stick, 0), 190, 0.5f);
  EXPECT_NEAR(r.Pos(20, stick, 0), 420, 0.5f) << "under the thumb";
  EXPECT_NEAR(r.Pos(20, stick, 1), 300, 0.5f);
  for (int f : {24, 27}) {
    EXPECT_NEAR(r.Pos(f, stick, 0), 420, 0.5f) << f;
    EXPECT_NEAR(r.Pos(f, stick, 1), 300, 0.5f) << f;
  }
  EXPECT_GT(r.Pos(27, "Player", 2) - r.Pos(24, "Player", 2), 0.05f) << "still walking ahead";
  EXPECT_GT(r.Pos(29, "Player", 2) - r.Pos(20, "Player", 2), 0.3f) << "walked ahead";
  EXPECT_NEAR(r.Pos(33, stick, 0), 190, 0.5f) << "home again";
  EXPECT_NEAR(r.Pos(33, stick, 1), 190, 0.5f);
  EXPECT_NEAR(r.Pos(36, stick, 0), 300, 0.5f) << "under the next thumb";
  EXPECT_NEAR(r.Pos(36, stick, 1), 250, 0.5f);
  // Captions keep clear of the shown controls only.
  auto clearSides = [&](int f) { return r.At(f).value("captions", Json::object()).value("clearSides", -1.0f); };
  EXPECT_EQ(clearSides(15), 0.0f);
  EXPECT_GT(clearSides(8), 0.0f);
}

// A screen rectangle in pixels, bottom-left origin.
struct Box {
  float x0, y0, x1, y1;
  bool Overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};
std::ostream& operator<<(std::ostream& out, const Box& b) {
  return out << "[" << b.x0 << ", " << b.y0 << " - " << b.x1 << ", " << b.y1 << "]";
}

// On a phone held sideways and on two desktop windows the stick and buttons are
// thumb-sized, inside the screen, and clear of each other, the pause button and
// the level's bars.
TEST(DuctTouchControls, StayClearOfEachOtherThePauseButtonAndTheBars) {
  for (const auto& [w, h] : {std::pair{1170, 540}, std::pair{1280, 720}, std::pair{1920, 1080}}) {
    const std::string size = std::to_string(w) + "x" + std::to_string(h);
    const LevelRun r = Play(Touches{}, {5}, 6, " --mouse-touch --size " + size);
    if (r.dumps.empty()) GTEST_SKIP() << "the game binary is not built";
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(r.Comp(5, "Canvas/TouchControls", "TouchOnlyControls").value("shown", false)) << size;
    // The captions' box stays between the controls on both sides.
    const float clearSides = r.At(5).value("captions", Json::object()).value("clearSides", -1.0f);
    const float scale = r.Obj(5, "Canvas")["rect"]["localScale"][0].get<float>();
    auto box = [&](const std::string& path) {
      const Json& o = r.Obj(5, path);
      const float cx = o["position"][0].get<float>(), cy = o["position"][1].get<float>();
      const float hw = o["rect"]["rect"][2].get<float>() * scale / 2,
                  hh = o["rect"]["rect"][3].get<float>() * scale / 2;
      return Box{cx - hw, cy - hh, cx + hw, cy + hh};
    };
    const std::string controls[] = {"StickZone/MoveStick", "RightHandButton", "BlueHandButton", "GrabButton",
                                    "FlexButton",          "HookRightButton", "HookLeftButton"};
    std::vector<Box> boxes;
    for (const std::string& c : controls) boxes.push_back(box("Canvas/TouchControls/" + c));
    const Json& pauseRect = r.Comp(5, "PauseMenu/PauseButton", "MenuWindow")["windowRect"];
    const float px = pauseRect[0].get<float>(), py = pauseRect[1].get<float>();
    const Box pause{px, h - py - pauseRect[3].get<float>(), px + pauseRect[2].get<float>(), h - py};
    std::vector<Box> bars;
    for (const char* bar : {"Canvas/RopeBarBack", "Canvas/RopeLabel", "Canvas/ProgressBarBack"})
      bars.push_back(box(bar));
    EXPECT_LT(clearSides, 0.3f * w) << size << " captions squeezed past the controls";
    for (size_t i = 0; i < boxes.size(); ++i) {
      const Box& b = boxes[i];
      EXPECT_GE(b.x1 - b.x0, 0.15f * h) << size << " " << controls[i] << " is too small for a thumb";
      EXPECT_TRUE(b.x0 >= 0 && b.y0 >= 0 && b.x1 <= w && b.y1 <= h) << size << " " << controls[i] << " " << b;
      EXPECT_FALSE(b.Overlaps(pause)) << size << " " << controls[i] << " " << b << " under the pause button " << pause;
      EXPECT_GE(clearSides + 0.5f, std::min(b.x1, w - b.x0)) << size << " captions run under " << controls[i];
      for (const Box& bar : bars) EXPECT_FALSE(b.Overlaps(bar)) << size << " " << controls[i] << " over a bar " << bar;
      for (size_t j = i + 1; j < boxes.size(); ++j)
        EXPECT_FALSE(b.Overlaps(boxes[j])) << size << " " << controls[i] << " " << b << " over " << controls[j];
    }
  }
}

}  // namespace
