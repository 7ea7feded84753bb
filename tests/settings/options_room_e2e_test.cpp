// End-to-end: the options room played headless by the game command with
// real pointer clicks, then a second run on the same preferences folder.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/testing/command_run.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Screen pixels (origin bottom left) of the controls at 1920x1080, where the
// 1280x720 canvas is drawn 1.5 times larger.
constexpr int kQualityList[2] = {442, 870};
constexpr int kQualityRowHeight = 48;            // the open list hangs below the control, one row per level
constexpr int kSlider60Percent[2] = {480, 600};  // 62.5% along -80..0 dB: -30 dB
constexpr int kSave[2] = {187, 292};
constexpr int kLowest[2] = {1710, 930};

class OptionsRoom : public ::testing::Test {
 protected:
  void SetUp() override {
    game = fs::path(GAME_BIN_DIR) / "game";
    if (!fs::exists(game)) GTEST_SKIP() << "no game binary at " << game;
    dir = fs::temp_directory_path() / ("options_room_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    if (!dir.empty()) fs::remove_all(dir);
  }

  static void Click(json& script, int frame, const int at[2]) {
    script.push_back({{"frame", frame}, {"mousePosition", {at[0], at[1]}}});
    script.push_back({{"frame", frame + 1}, {"mouseButton", 0}, {"down", true}});
    script.push_back({{"frame", frame + 2}, {"mouseButton", 0}, {"down", false}});
  }
  // One run of the room on the test's preferences folder; the final dump.
  json Play(const json& script, int frames) {
    const fs::path in = dir / "input.json", out = dir / "dump.json";
    std::ofstream(in) << script.dump();
    fs::remove(out);
    const std::string cmd = game.string() +
                            " --headless --assets " GAME_ASSETS_DIR
                            " --scene GraphicsOptions --size 1920x1080 --prefs-dir " +
                            (dir / "prefs").string() + " --frames " + std::to_string(frames) + " --input " +
                            in.string() + " --dump " + out.string();
    const CommandRun run = RunCommand(cmd);
    const std::string& output = run.output;
    EXPECT_EQ(run.status, 0) << output;
    std::ifstream f(out);
    json d = json::parse(f, nullptr, false);
    EXPECT_FALSE(d.is_discarded()) << output;
    return d;
  }
  static json Field(const json& dump, const std::string& path, const std::string& type, const std::string& field) {
    for (const json& o : dump["objects"])
      if (o["path"] == path)
        for (const json& c : o["components"])
          if (c["type"] == type) return c[field];
    ADD_FAILURE() << "no " << type << " on " << path;
    return nullptr;
  }

  fs::path game, dir;
};

TEST_F(OptionsRoom, QualityAndVolumeSavedOnThePageComeBackInTheNextRun) {
  json script = json::array();
  Click(script, 10, kQualityList);  // opens the list
  const int row8[2] = {kQualityList[0], kQualityList[1] - kQualityRowHeight / 2 - 8 * kQualityRowHeight};
  Click(script, 14, row8);
  Click(script, 20, kSlider60Percent);
  Click(script, 26, kSave);
  json first = Play(script, 40);
  ASSERT_TRUE(first.is_object());
  EXPECT_EQ(first["render"]["quality"], 8);
  EXPECT_EQ(first["prefs"]["QualitySettingPreference"], 8);
  EXPECT_NEAR(first["prefs"]["VolumePreference"].get<float>(), -30, 0.5);
  EXPECT_EQ(first["prefs"]["SFXVolume"], 1.0);

  // A fresh start: the page puts both back into the engine before any click.
  json second = Play(json::array(), 3);
  ASSERT_TRUE(second.is_object());
  EXPECT_EQ(second["render"]["quality"], 8);
  EXPECT_EQ(second["render"]["qualityName"], "Ultra");
  EXPECT_NEAR(Field(second, "Options", "Settings", "currentVolume").get<float>(), -30, 0.5);
  EXPECT_NEAR(Field(second, "OptionsCanvas/VideoPanel/VolumeSlider", "Slider", "value").get<float>(), -30, 0.5);
}

TEST_F(OptionsRoom, AQualityPickedWithAPresetButtonIsTheOneSavedAndComesBack) {
  json script = json::array();
  Click(script, 10, kLowest);
  json unsaved = Play(script, 20);
  ASSERT_TRUE(unsaved.is_object());
  EXPECT_EQ(unsaved["render"]["quality"], 0);
  EXPECT_FALSE(unsaved["prefs"].contains("QualitySettingPreference")) << "nothing is kept without Save";
  EXPECT_EQ(Field(unsaved, "OptionsCanvas/VideoPanel/QualityDropdown", "Dropdown", "value"), 0)
      << "the list shows the level in force";

  Click(script, 24, kSave);
  json saved = Play(script, 34);
  EXPECT_EQ(saved["prefs"]["QualitySettingPreference"], 0);
  json next = Play(json::array(), 3);
  ASSERT_TRUE(next.is_object());
  EXPECT_EQ(next["render"]["quality"], 0);
}

}  // namespace
