// End-to-end: the game command run headless, as other checks run it.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/testing/command_run.h"

namespace fs = std::filesystem;

namespace {

using GameRun = CommandRun;

// Returns the exit status together with the printed output, which the tests use as the failure
// message.
GameRun Game(const std::string& args) { return RunCommand(std::string(GAME_BIN_DIR) + "/game " + args); }

// A missing or malformed file gives a discarded value instead of an exception, so callers can
// check is_discarded() before they read keys.
nlohmann::json ReadJson(const fs::path& p) {
  std::ifstream f(p);
  return nlohmann::json::parse(f, nullptr, false);
}

class GameCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    // Unique per process and test, so parallel runs do not share files.
    dir = fs::temp_directory_path() / ("game_cmd_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
  const std::string assets = std::string("--assets ") + GAME_ASSETS_DIR;
};

TEST_F(GameCommand, HeadlessRunWritesTheDump) {
  // One run writes two dumps: this one at its end and the other at the frame named after the "@".
  fs::path out = dir / "out.json";
  fs::path early = dir / "early.json";
  GameRun r =
      Game("--headless " + assets + " --scene scenes/EngineProbe.scene.json --frames 60 --dump " + out.string() +
           " --dump " + early.string() + "@9 --input " + GAME_FIXTURES_DIR "/app/probe_input.json");
  ASSERT_EQ(r.status, 0) << r.output;
  nlohmann::json d = ReadJson(out);
  ASSERT_FALSE(d.is_discarded());
  EXPECT_EQ(d["scene"], "EngineProbe");
  EXPECT_EQ(d["buildIndex"], -1) << "engine probes are loaded by path, outside the build list";
  EXPECT_EQ(d["frame"], 60);
  // 59 frames of 1/60 and from frame 7 on 0.1: the dt entry sticks.
  EXPECT_NEAR(d["time"].get<double>(), 7 / 60.0 + 53 * 0.1, 1e-3);
  // Needed because the checks inside the loop would pass unnoticed if the child object were
  // missing from the dump.
  bool sawChild = false;
  for (const auto& o : d["objects"]) {
    for (const char* key : {"path", "name", "tag", "layer", "active", "activeInHierarchy", "position", "rotation",
                            "localPosition", "localRotation", "components"})
      EXPECT_TRUE(o.contains(key)) << key;
    if (o["path"] == "Root/Child") {
      sawChild = true;
      EXPECT_EQ(o["active"], false);  // the scripted call ran
      EXPECT_NEAR(o["position"][0].get<double>(), 2.0, 1e-4);
    }
  }
  EXPECT_TRUE(sawChild);
  nlohmann::json e = ReadJson(early);
  // The number after "@" counts from zero while "frame" counts finished frames, so @9 reports 10,
  // just as the final dump of 60 frames reports 60.
  EXPECT_EQ(e["frame"], 10);
  // A bad entry in the input file is reported as a warning in the dump's log. It does not fail the
  // run, and the scripted call still took effect.
  bool warned = false;
  for (const auto& l : d["log"])
    warned = warned || (l["level"] == "warning" && l["text"].get<std::string>().find("entry 3") != std::string::npos);
  EXPECT_TRUE(warned) << "the bad input entry is reported";
}

TEST_F(GameCommand, ListClassesIsJson) {
  GameRun r = Game("--list-classes");
  ASSERT_EQ(r.status, 0);
  // The whole output has to parse, so the command may not print anything else around the JSON.
  nlohmann::json j = nlohmann::json::parse(r.output, nullptr, false);
  ASSERT_FALSE(j.is_discarded()) << r.output.substr(0, 200);
  bool transform = false;
  for (const auto& c : j["classes"]) transform = transform || c["name"] == "Transform";
  EXPECT_TRUE(transform);
}

TEST_F(GameCommand, ValidatePassesOnTheGameAndFailsOnBrokenData) {
  GameRun good = Game("--validate " + assets);
  EXPECT_EQ(good.status, 0) << good.output;
  // Runs on a fixture folder with deliberate mistakes. The misspelled keys quoted below must stay
  // in it for these checks to hold.
  GameRun bad = Game(std::string("--validate --assets ") + GAME_FIXTURES_DIR "/app/bad_assets");
  EXPECT_NE(bad.status, 0);
  EXPECT_NE(bad.output.find("NoSuchComponent"), std::string::npos) << bad.output;
  // Asset files are checked like scenes: the file, the path inside it and the key.
  for (const char* line :
       {"anim/door.controller.json: layers[0].states[1].sped: unknown field",
        "anim/door.controller.json: layers[0].transitions[0].duration: expected",
        "anim/door.controller.json: 2 problem(s)", "materials/rust.material.json: colour: unknown field",
        "materials/rust.material.json: floats: _Glossiness: expected", "materials/rust.material.json: 2 problem(s)"})
    EXPECT_NE(bad.output.find(line), std::string::npos) << line << "\n" << bad.output;
}

TEST_F(GameCommand, BadUsageAndUnknownScenesFailCleanly) {
  // Status 2 stands for a command line that was refused. An unknown scene is a valid command line
  // that fails later, so there the test asks just for a non-zero status and the scene's name in
  // the output.
  EXPECT_EQ(Game("--frames -3").status, 2);
  EXPECT_EQ(Game("--no-such-flag").status, 2);
  GameRun r = Game("--headless " + assets + " --scene NoSuchScene --frames 1");
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.output.find("NoSuchScene"), std::string::npos);
}

TEST_F(GameCommand, PrefsPersistAcrossRuns) {
  // A corrupt prefs file is kept aside and the run goes on with defaults.
  fs::path prefs = dir / "prefs";
  fs::create_directories(prefs);
  // Cut off in the middle of an object, so it cannot be parsed.
  std::ofstream(prefs / "prefs.json") << "{ broken";
  GameRun r =
      Game("--headless " + assets + " --scene scenes/EngineProbe.scene.json --frames 2 --prefs-dir " + prefs.string());
  EXPECT_EQ(r.status, 0) << r.output;
  // The unreadable text is still there under the new name, while the run saves a fresh file under
  // the old one.
  EXPECT_TRUE(fs::exists(prefs / "prefs.json.corrupt"));
  EXPECT_TRUE(fs::exists(prefs / "prefs.json"));
  // Existence alone would not prove that a new file was written, as the broken one had the same
  // name, so the content has to parse.
  nlohmann::json saved = ReadJson(prefs / "prefs.json");
  EXPECT_FALSE(saved.is_discarded());
}

}  // namespace
