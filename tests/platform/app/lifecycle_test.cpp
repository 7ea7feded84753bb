// A phone's system acting on the running game: the app sent away and back,
// ended, short of memory, its back button and a lost GPU context.

#include "platform/app/lifecycle.h"

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/input/input.h"
#include "platform/prefs/prefs.h"
#include "platform/testing/command_run.h"
#include "platform/testing/test_world.h"

namespace fs = std::filesystem;

namespace {

// Puts pause callbacks and Escape key edges into one log, so a test can check their order as well
// as their number. The keys are polled in Update, so a back press is logged only once a frame is
// stepped.
class PauseSpy : public Behaviour {
 public:
  // Borrowed from the fixture and used unchecked, so it must be set before the first Step or
  // pause.
  CallLog* log = nullptr;
  void OnApplicationPause(bool paused) override { log->Add(paused ? "pause" : "resume"); }
  void Update() override {
    if (world().input().GetKeyDown(KeyCode::Escape)) log->Add("back down");
    if (world().input().GetKeyUp(KeyCode::Escape)) log->Add("back up");
  }
};

struct LifecycleWorld : ::testing::Test {
  void SetUp() override {
    // The process id keeps test processes running at once apart. Tests within one process reuse
    // the name, which works because TearDown deletes the directory.
    dir = fs::temp_directory_path() / ("lifecycle_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    WorldOptions o = TestWorld::Options();
    o.prefsDir = dir.string();
    tw = std::make_unique<TestWorld>(o);
    tw->Create("Spy")->AddComponent<PauseSpy>()->log = &calls;
    tw->Step();
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
  std::unique_ptr<TestWorld> tw;
  CallLog calls;
};

}  // namespace

TEST_F(LifecycleWorld, BackgroundPausesOnceAndSavesAndForegroundResumes) {
  AppLifecycle life(tw->world());
  tw->world().prefs().SetInt("level", 3);
  // A phone says both "will" and "did" for each move.
  life.Handle(AppEvent::Background);
  life.Handle(AppEvent::Background);
  EXPECT_TRUE(life.inBackground());
  EXPECT_TRUE(fs::exists(dir / "prefs.json"));
  // Two Background events gave a single entry, so the repeat is dropped before it reaches the
  // behaviours.
  EXPECT_EQ(calls.Joined(), "pause");
  life.Handle(AppEvent::Foreground);
  life.Handle(AppEvent::Foreground);
  EXPECT_FALSE(life.inBackground());
  EXPECT_EQ(calls.Joined(), "pause resume");
  // Coming back without having gone away does nothing.
  life.Handle(AppEvent::Foreground);
  EXPECT_EQ(calls.Joined(), "pause resume");
}

TEST_F(LifecycleWorld, TerminatingSavesThePrefsAndEndsTheRun) {
  AppLifecycle life(tw->world());
  tw->world().prefs().SetInt("level", 4);
  life.Handle(AppEvent::Terminating);
  EXPECT_TRUE(life.terminated());
  // The file is read back, not the prefs in memory, so this shows the value's key got to disk. A
  // missing file gives an empty text and fails the search below.
  std::ifstream f(dir / "prefs.json");
  std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("\"level\""), std::string::npos) << text;
  // Nothing brings an ended app back.
  life.Handle(AppEvent::Background);
  EXPECT_FALSE(life.inBackground());
}

TEST_F(LifecycleWorld, BackIsThePauseKeyPressedForOneFrame) {
  AppLifecycle life(tw->world());
  // Each frame runs BeginFrame, then the events, then Step. The BeginFrame after a Back lets the
  // key go: frame 1 logs the press, frame 2 the release and frame 3 nothing.
  life.BeginFrame();
  life.Handle(AppEvent::Back);
  tw->Step();
  EXPECT_EQ(calls.Joined(), "back down");
  life.BeginFrame();
  tw->Step();
  EXPECT_EQ(calls.Joined(), "back down back up");
  life.BeginFrame();
  tw->Step();
  EXPECT_EQ(calls.Joined(), "back down back up");
  // Back again goes back one more window.
  life.BeginFrame();
  // A second "back down" needs a fresh key edge, which exists only because the first press was
  // released.
  life.Handle(AppEvent::Back);
  tw->Step();
  EXPECT_EQ(calls.Joined(), "back down back up back down");
}

TEST(AppEventNames, ScriptNamesRoundTripAndOthersAreRefused) {
  for (AppEvent e : {AppEvent::Background, AppEvent::Foreground, AppEvent::LowMemory, AppEvent::Terminating,
                     AppEvent::Back, AppEvent::ContextLost})
    EXPECT_EQ(AppEventNamed(AppEventName(e)), e) << AppEventName(e);
  // Names are matched by case: input scripts write "background", so the capitalised form is
  // refused.
  EXPECT_FALSE(AppEventNamed("Background"));
  EXPECT_FALSE(AppEventNamed(""));
}

// The game command with app events in its input script, off-screen, against
// the same run without them.
class LifecycleGame : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("lifecycle_game_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // headless: off-screen; else the window code (in SDL's off-screen video driver).
  CommandRun Run(const std::string& script, const std::string& args, bool headless = true) {
    fs::path input = dir / "input.json";
    // The stream is a temporary, so the script is flushed and closed at the end of this statement,
    // before the command starts. Each call overwrites the last script.
    std::ofstream(input) << script;
    return RunCommand("SDL_VIDEODRIVER=offscreen XDG_DATA_HOME=" + dir.string() + " " + std::string(GAME_BIN_DIR) +
                      "/game " + (headless ? "--headless " : "") + "--assets " + GAME_ASSETS_DIR +
                      " --scene scenes/extra/render_probe.scene.json --size 160x120 --input " + input.string() + " " +
                      args);
  }
  // Compares pictures by decoded RGBA values, not PNG bytes. A file that is missing or can't be
  // decoded gives an empty vector, which callers check on the plain run before they compare
  // anything.
  static std::vector<unsigned char> Pixels(const fs::path& png) {
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(png.string().c_str(), &w, &h, &n, 4);
    std::vector<unsigned char> out;
    if (px) out.assign(px, px + static_cast<size_t>(w) * h * 4);
    // stb hands the pointer to free, which accepts null, so a failed load needs no branch of its
    // own.
    stbi_image_free(px);
    return out;
  }
  fs::path dir;
};

TEST_F(LifecycleGame, TheFrameAfterLowMemoryOrALostContextLooksTheSame) {
  // Ends with an open --screenshot option: each run appends its own path and frame, as in
  // "plain.png@10". Every run also writes before.png again, so it is compared right after the
  // plain run.
  const std::string shots = " --frames 12 --screenshot " + (dir / "before.png").string() + "@5 --screenshot ";
  CommandRun plain = Run("[]", shots + (dir / "plain.png").string() + "@10");
  ASSERT_EQ(plain.status, 0) << plain.output;
  const std::vector<unsigned char> expected = Pixels(dir / "plain.png");
  if (expected.empty()) GTEST_SKIP() << "no off-screen GL here";
  ASSERT_EQ(Pixels(dir / "before.png"), expected) << "the probe scene is still, so frames 5 and 10 agree";

  struct Case {
    const char* event;
    const char* logged;
  };
  for (const Case& c : {Case{"lowMemory", "renderer: low memory: freed the GPU copies of"},
                        Case{"contextLost", "app: the GPU context was lost and made again"}}) {
    fs::path after = dir / (std::string(c.event) + ".png");
    // The event comes at frame 6 and the shot at frame 7, the first frame that has to draw with
    // whatever was freed or lost.
    CommandRun run = Run(std::string(R"([{"frame": 6, "app": ")") + c.event + R"("}])", shots + after.string() + "@7");
    ASSERT_EQ(run.status, 0) << run.output;
    // Equal pixels alone would also pass if the event were ignored, so the log must show that it
    // was acted on.
    EXPECT_NE(run.output.find(c.logged), std::string::npos) << run.output;
    EXPECT_EQ(Pixels(after), expected) << c.event;
  }
}

TEST_F(LifecycleGame, TheBackgroundStopsTheWorldUntilTheForeground) {
  // Three dumps bracket the pause: frame 4 before it, frame 14 at its end and frame 19 after the
  // return. The script also repeats the background event and lists its unknown event out of frame
  // order.
  fs::path early = dir / "early.json", away = dir / "away.json", back = dir / "back.json";
  CommandRun run = Run(R"([{"frame": 5, "app": "background"}, {"frame": 9, "app": "background"},
                           {"frame": 15, "app": "foreground"}, {"frame": 3, "app": "sideways"}])",
                       "--frames 20 --prefs-dir " + dir.string() + " --dump " + early.string() + "@4 --dump " +
                           away.string() + "@14 --dump " + back.string() + "@19");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("input: unknown app event \"sideways\""), std::string::npos) << run.output;
  EXPECT_TRUE(fs::exists(dir / "prefs.json"));
  auto read = [](const fs::path& p) {
    std::ifstream f(p);
    // With exceptions off, a missing or broken dump parses to a discarded value, which the
    // is_object check below turns into a plain failure.
    return nlohmann::json::parse(f, nullptr, false);
  };
  const nlohmann::json a = read(early), b = read(away), c = read(back);
  ASSERT_TRUE(a.is_object() && b.is_object() && c.is_object());
  // Frames 5 to 14 never ran: the world is where it was after frame 4.
  EXPECT_EQ(b["frame"], a["frame"]);
  EXPECT_EQ(b["time"], a["time"]);
  // The command's frame count runs on while the world's stands still. Of frames 5 to 19 only 15 to
  // 19 ran, which makes five.
  EXPECT_EQ(c["frame"].get<int>(), a["frame"].get<int>() + 5);
}

TEST_F(LifecycleGame, AWindowSurvivesEverythingAPhoneDoesToIt) {
  const std::string shot = " --frames 30 --screenshot ";
  CommandRun plain = Run("[]", shot + (dir / "plain.png").string() + "@25", false);
  ASSERT_EQ(plain.status, 0) << plain.output;
  const std::vector<unsigned char> expected = Pixels(dir / "plain.png");
  if (expected.empty()) GTEST_SKIP() << "no window GL context here";

  // The shot at frame 21 follows the lost context by one frame. It can be compared with frame 25
  // of the plain run because the probe scene is still.
  CommandRun run = Run(R"([{"frame": 5, "app": "background"}, {"frame": 10, "app": "foreground"},
                           {"frame": 12, "app": "lowMemory"}, {"frame": 14, "app": "back"},
                           {"frame": 20, "app": "contextLost"}])",
                       shot + (dir / "after.png").string() + "@21", false);
  ASSERT_EQ(run.status, 0) << run.output;
  // The back event has no line in this list, so only the exit status and the final picture speak
  // for it.
  for (const char* line : {"app: in the background", "app: in the foreground again", "renderer: low memory",
                           "app: the GPU context was lost and made again"})
    EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
  EXPECT_EQ(Pixels(dir / "after.png"), expected);
}
