// The game command as a new user meets it: option ranges, help, scene paths, outputs that
// could not be written, runs without a display and headless runs without a frame count.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "platform/testing/command_run.h"

namespace fs = std::filesystem;

namespace {

using GameRun = CommandRun;

// The text in `env` goes before the program path, so it may be plain assignments such as
// `SDL_VIDEODRIVER=offscreen` or a whole `env -u NAME` prefix. Arguments are pasted in unquoted: a
// caller whose path holds a space has to add the quotes itself, as the "My Room" scene does.
GameRun Game(const std::string& args, const std::string& env = "") {
  return RunCommand(env + " " + std::string(GAME_BIN_DIR) + "/game " + args);
}

// Parsing runs with exceptions off, so an absent or malformed file yields a discarded value, which
// is not an object. That case and a file without "entries" both return an empty object, and the
// caller's `contains` check then fails as an ordinary expectation instead of throwing.
nlohmann::json ReadPrefs(const fs::path& file) {
  std::ifstream f(file);
  nlohmann::json j = nlohmann::json::parse(f, nullptr, false);
  return j.is_object() && j.contains("entries") ? j["entries"] : nlohmann::json::object();
}

class GameCli : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name together keep the folder apart from those of other tests
    // and of a second run going on at the same time.
    dir = fs::temp_directory_path() / ("game_cli_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  // Removal takes a symbolic link itself and not what it points to, so the links and pipes a test
  // leaves here need no cleanup of their own.
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
  const std::string assets = std::string("--assets ") + GAME_ASSETS_DIR;
  // The leading space lets this be appended straight after `assets`.
  const std::string probe = " --scene scenes/EngineProbe.scene.json";
};

TEST_F(GameCli, FrameCountsOutsideTheirRangeAreRefused) {
  struct Case {
    const char* frames;
    int status;
  };
  // The large values probe integer width: 2147483648 is one past the limit, while 4294967295 and
  // 4294967296 would become -1 and 0 if cut to 32 bits. "1e3" must not be read as 1 with the rest
  // ignored. The value 1 is the lowest allowed and has to run to the end.
  for (Case c : {Case{"0", 2}, Case{"-1", 2}, Case{"4294967295", 2}, Case{"4294967296", 2}, Case{"1e3", 2},
                 Case{"2147483648", 2}, Case{"1", 0}}) {
    GameRun r = Game("--headless " + assets + probe + " --frames " + c.frames);
    EXPECT_EQ(r.status, c.status) << c.frames << ": " << r.output;
    bool refused = r.output.find("--frames needs a whole number from 1 to 2147483647") != std::string::npos;
    // Checked both ways: the message must appear with status 2 and must be absent from the
    // accepted run.
    EXPECT_EQ(refused, c.status == 2) << c.frames;
  }
}

TEST_F(GameCli, DebugTracesAreDumpedButEchoedOnlyWhenVerbose) {
  // The scripted call falls on frame 2, inside the four frames played below, so its trace is
  // logged before the run ends.
  const fs::path input = dir / "call.json";
  std::ofstream(input) << R"([{"frame": 2, "call": {"object": "ProgressDevice", "component": "TestComplete",
                              "method": "CompleteProgress"}}])";
  const std::string trace = "<color=red>complete hand progress</color>";
  for (const char* verbose : {"", " --verbose"}) {
    SCOPED_TRACE(verbose);
    const fs::path dump = dir / "out.json";
    GameRun r = Game("--headless " + assets + " --scene duct --frames 4 --input " + input.string() + " --dump " +
                     dump.string() + verbose);
    ASSERT_EQ(r.status, 0) << r.output;
    // `*verbose` is the first character of the option text: zero for "", a space for " --verbose".
    // The echo is thus required in the second pass and forbidden in the first.
    EXPECT_EQ(r.output.find("[debug] " + trace) != std::string::npos, *verbose != 0) << r.output;
    std::ifstream f(dump);
    const nlohmann::json d = nlohmann::json::parse(f, nullptr, false);
    bool dumped = false;
    // Text and level must match in the same log entry, with or without --verbose.
    for (const auto& l : d["log"]) dumped = dumped || (l["text"] == trace && l["level"] == "debug");
    EXPECT_TRUE(dumped);
  }
}

TEST_F(GameCli, HelpExplainsOptionsControlsScriptsAndScenes) {
  GameRun r = Game("--help " + assets);
  ASSERT_EQ(r.status, 0);
  // Each piece is searched for on its own, so the help may be reordered freely as long as these
  // words survive.
  for (const char* part : {"--headless", "--prefs-dir", "--screenshot", "--validate", "--fps", "Controls:", "touch",
                           "gamepad", "\"mouseDelta\"", "\"touch\"", "\"call\"", "\"joystickButton\"", "E uses",
                           "X uses", "Scenes in this build:", "SampleScene"})
    EXPECT_NE(r.output.find(part), std::string::npos) << part;
}

TEST_F(GameCli, SceneFilesLoadFromTheWorkingFolderOrAnAbsolutePath) {
  // The space in the name tests a quoted path, and the dumped scene name is expected to be the
  // file name without ".scene.json".
  fs::path mine = dir / "My Room.scene.json";
  std::ofstream(mine) << R"({"objects": [{"id": 1, "name": "Lamp", "components": [{"component": "Light"}]}]})";
  fs::path out = dir / "d.json";
  // Absolute path outside the assets folder.
  GameRun abs = Game("--headless " + assets + " --scene \"" + mine.string() + "\" --frames 2 --dump " + out.string());
  ASSERT_EQ(abs.status, 0) << abs.output;
  std::ifstream f(out);
  nlohmann::json d = nlohmann::json::parse(f, nullptr, false);
  EXPECT_EQ(d["scene"], "My Room");
  // A path relative to the working folder that names a file under the assets folder.
  fs::path rel = fs::relative(fs::path(GAME_ASSETS_DIR) / "scenes/EngineProbe.scene.json");
  GameRun r = Game("--headless " + assets + " --scene " + rel.string() + " --frames 2");
  EXPECT_EQ(r.status, 0) << r.output;
  GameRun missing = Game("--headless " + assets + " --scene " + (dir / "none.scene.json").string() + " --frames 2");
  EXPECT_NE(missing.status, 0);
}

TEST_F(GameCli, OutputsThatWereNotWrittenFailTheRun) {
  // Each case names one requested output that cannot be written and the line that says so.
  struct Case {
    // Options added after the probe scene, including the frame count.
    std::string args;
    // A fragment that must occur somewhere in the output.
    std::string line;
  };
  fs::path blocked = dir / "file";
  std::ofstream(blocked) << "x";  // a file where a folder is needed
  fs::path fifo = dir / "pipe.json", link = dir / "link.json", target = dir / "target.txt";
  // Opening a pipe for writing normally blocks until someone reads it, and nobody does here. The
  // game therefore has to recognise the pipe before opening it, or the run would hang.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // This text is read back at the end to show that the link was not written through.
  std::ofstream(target) << "keep me";
  fs::create_symlink(target, link);
  for (const Case& c : {
           // The number after "@" is a frame past the end: frame 99 of a five-frame run never
           // comes, so the requested picture cannot exist and the run must not report success.
           Case{"--screenshot " + (dir / "late.png").string() + "@99 --frames 5", "nothing was written"},
           Case{"--dump " + (dir / "late.json").string() + "@50 --frames 5", "nothing was written"},
           Case{"--dump " + (blocked / "d.json").string() + " --frames 2", "cannot write"},
           Case{"--record " + (blocked / "r.json").string() + " --frames 2", "record:"},
           Case{"--screenshot " + (blocked / "s.png").string() + " --frames 2", "screenshot"},
           // Outputs never replace what is not a regular file, nor make folders.
           Case{"--dump /dev/null --frames 2", "not a regular file"},
           Case{"--dump " + fifo.string() + " --frames 2", "not a regular file"},
           Case{"--dump " + link.string() + " --frames 2", "it is a link"},
           Case{"--dump " + dir.string() + " --frames 2", "it is a folder"},
           Case{"--dump " + (dir / "new" / "deeper" / "d.json").string() + " --frames 2", "does not exist"},
           Case{"--record /dev/null --frames 2", "not a regular file"},
           Case{"--screenshot " + (dir / "nowhere" / "s.png").string() + " --frames 2", "does not exist"},
           Case{"--screenshot /dev/full --frames 2", "not a regular file"},
       }) {
    GameRun r = Game("--headless " + assets + probe + " " + c.args, "SDL_VIDEODRIVER=offscreen");
    EXPECT_EQ(r.status, 1) << c.args << ": " << r.output;
    EXPECT_NE(r.output.find(c.line), std::string::npos) << c.args << ": " << r.output;
    int errors = 0;
    // Each search resumes one character after the last hit, so repeated errors are counted
    // separately.
    for (size_t at = r.output.find("[error]"); at != std::string::npos; at = r.output.find("[error]", at + 1)) ++errors;
    EXPECT_EQ(errors, 1) << c.args << ": one clear line, not two\n" << r.output;
  }
  EXPECT_FALSE(fs::exists(dir / "new"));
  EXPECT_FALSE(fs::exists(dir / "nowhere"));
  // Had an output been renamed over this path, a regular file would now stand in the pipe's place.
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  std::ifstream kept(target);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>()), "keep me");
  // A finished output ends in ".json", so text after a further dot, as in "d.json.tmp", marks a
  // leftover. Only the top level of the folder is looked at.
  for (const auto& e : fs::directory_iterator(dir))
    EXPECT_EQ(e.path().string().find(".json."), std::string::npos) << "a temporary was left: " << e.path();
}

TEST_F(GameCli, AWindowWithoutADisplayIsRefusedAtOnce) {
  auto start = std::chrono::steady_clock::now();
  // Removing these three variables makes the outcome independent of the desktop the tests run on.
  // The refusal must also mention --headless, the way out for the user.
  GameRun r = Game(assets + probe + " --frames 600", "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER");
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_NE(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("--headless"), std::string::npos) << r.output;
  // At 60 frames a second, 600 frames would take ten seconds, twice this limit.
  EXPECT_LT(seconds, 5.0) << "it must not play 600 frames nobody sees";
}

TEST_F(GameCli, HeadlessWithoutFramesPlaysUntilSigterm) {
  fs::path out = dir / "end.json";
  fs::path log = dir / "log.txt";
  std::string assetsDir = GAME_ASSETS_DIR;
  // The game is forked here instead of run through `Game`, because the test needs its process id
  // to send the signal while it is still playing.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ExecGame({"--headless", "--assets", assetsDir, "--scene", "scenes/EngineProbe.scene.json", "--dump", out.string(),
              "--log", log.string()});
    // Reached only if the game could not be started. `_exit` ends the child without running the
    // test program's exit handlers or flushing its copied output buffers.
    _exit(127);
  }
  // Wait until it is playing, then ask it to stop the way a service manager would.
  for (int i = 0; i < 100 && !fs::exists(log); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // The log file exists before the scene has loaded, so this extra pause gives play time to begin.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  // A process killed by an unhandled SIGTERM has no exit code, so this must hold before the status
  // below means anything.
  ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal instead of quitting";
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(fs::exists(out)) << "the at-exit dump is written on SIGTERM";
  std::ifstream f(log);
  std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("until the game quits or SIGINT/SIGTERM"), std::string::npos) << text;
}

// A signal that comes while the first level is still loading ends the run as cleanly as
// one that comes during play, and the at-exit dump is still written.
TEST_F(GameCli, SigtermDuringLoadingStillQuitsCleanly) {
  fs::path out = dir / "early.json";
  fs::path log = dir / "early-log.txt";
  std::string assetsDir = GAME_ASSETS_DIR;
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ExecGame({"--headless", "--assets", assetsDir, "--scene", "Level", "--dump", out.string(), "--log", log.string()});
    _exit(127);
  }
  // The log file opens just before the scene loads.
  for (int i = 0; i < 2000 && !fs::exists(log); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // Unlike the test above there is no pause here. The log is polled each millisecond so that the
  // signal arrives as early as possible, while the level is likely to be loading still.
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal instead of quitting";
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(fs::exists(out));
}

// A prefs folder that cannot be used is said once and the level plays on, keeping
// prefs in memory.
TEST_F(GameCli, AnUnusablePrefsFolderIsOneErrorAndTheLevelPlays) {
  std::string tooLong = dir.string();
  // Adds 25 times 201 characters, 5025 in all, which exceeds Linux's 4096-byte path limit although
  // each 200-character name is within the limit for a single name.
  for (int i = 0; i < 25; ++i) tooLong += "/" + std::string(200, 'p');
  std::ofstream(dir / "plain") << "x";
  // The second path fails for another reason: "plain" is a regular file, so no folder can be made
  // beneath it.
  for (const std::string& prefs : {tooLong, (dir / "plain" / "sub").string()}) {
    GameRun r = Game("--headless " + assets + " --scene Level --frames 30 --prefs-dir " + prefs);
    // The output is cut to 2000 characters because the long path alone would fill the report.
    EXPECT_EQ(r.status, 0) << r.output.substr(0, 2000);
    int errors = 0;
    for (size_t at = r.output.find("[error]"); at != std::string::npos; at = r.output.find("[error]", at + 1)) ++errors;
    EXPECT_EQ(errors, 1) << r.output.substr(0, 2000);
    EXPECT_EQ(r.output.find("[warning]"), std::string::npos) << r.output.substr(0, 2000);
  }
}

TEST_F(GameCli, ValidateWalksEveryFolderAndFailsWithoutAssets) {
  // The fixture macro must be a string literal, since it is joined to the text after it at compile
  // time. The expected lines lie in nested folders, which shows that the walk goes below the top
  // level.
  GameRun bad = Game(std::string("--validate --assets ") + GAME_FIXTURES_DIR "/app/bad_assets");
  EXPECT_NE(bad.status, 0);
  for (const char* line :
       {"kit/prefabs/lamp.prefab.json: Lamp: Light.rnage: unknown field", "kit/prefabs/lamp.prefab.json: 1 problem(s)",
        "scenes/extra/side.scene.json: Side: layer: unknown layer", "problem(s) in 6 file(s)"})
    EXPECT_NE(bad.output.find(line), std::string::npos) << line << "\n" << bad.output;

  // This runs on the game's real assets, so a mistake in any validated asset fails this test too.
  GameRun good = Game("--validate " + assets);
  EXPECT_EQ(good.status, 0) << good.output;
  for (const char* line :
       {"handlauncher/prefabs/flare.prefab.json: ok", "scenes/extra/anim_probe.scene.json: ok", ": no problems"})
    EXPECT_NE(good.output.find(line), std::string::npos) << line;

  fs::create_directories(dir / "empty");
  // An empty folder has no faulty file, yet it must fail like a missing one: a mistyped path
  // should not pass as "no problems".
  for (std::string where : {(dir / "missing").string(), (dir / "empty").string()}) {
    GameRun r = Game("--validate --assets " + where);
    EXPECT_NE(r.status, 0) << where;
    EXPECT_NE(r.output.find("[error] --validate:"), std::string::npos) << r.output;
  }
}

// The window keeps a player's preferences in the per-user data folder when no
// --prefs-dir is given: what one run leaves, the next one starts with.
TEST_F(GameCli, TheWindowKeepsPreferencesBetweenRunsOnQuitAndOnSigterm) {
  // Pointing the data folder into the test's own directory keeps the developer's real preferences
  // untouched and lets TearDown remove what was saved.
  const std::string env = "env SDL_VIDEODRIVER=offscreen XDG_DATA_HOME=" + dir.string();
  const fs::path prefs = dir / "HandsInTheDark" / "HandsInTheDark" / "prefs.json";
  const std::string scene = " --scene GraphicsOptions";
  // The options room seeds the effects volume on first start, in memory only.
  GameRun first = Game(assets + scene + " --frames 20", env);
  ASSERT_EQ(first.status, 0) << first.output;
  ASSERT_TRUE(fs::exists(prefs)) << first.output;
  EXPECT_TRUE(ReadPrefs(prefs).contains("SFXVolume"));
  GameRun second = Game(assets + scene + " --frames 2", env);
  // The count is part of the check: a second preference saved by the first run would change this
  // line and fail the test.
  EXPECT_NE(second.output.find("loaded 1 preferences from " + prefs.string()), std::string::npos) << second.output;

  // With the file gone, its return below can only be the work of the run ended by SIGTERM.
  fs::remove(prefs);
  std::string assetsDir = GAME_ASSETS_DIR;
  fs::path log = dir / "log.txt";
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Set in the child after the fork, so the test process keeps its own environment. The final 1
    // replaces a value that is already there.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("XDG_DATA_HOME", dir.c_str(), 1);
    ExecGame({"--assets", assetsDir, "--scene", "GraphicsOptions", "--log", log.string()});
    _exit(127);
  }
  for (int i = 0; i < 200 && !fs::exists(log); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // Leaves time for the room to start and seed the volume. Signalled too soon, the run might have
  // no preference to save.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal instead of quitting";
  EXPECT_EQ(WEXITSTATUS(status), 0);
  ASSERT_TRUE(fs::exists(prefs)) << "SIGTERM saves like quitting";
  EXPECT_TRUE(ReadPrefs(prefs).contains("SFXVolume"));
}

}  // namespace
