// End to end: the campaign as a first-time player starts it, from the title,
// through the game command headless with fresh preferences: Play pressed by
// the mouse, by a finger and by the pad leads into the first level, which its
// playthrough finishes and the next level follows; and a player who quits in
// the middle of a level comes back at its last checkpoint through Continue.
//
// The ads run as they do for a player: a full-screen ad swallows input while it
// shows, so the scripted player waits it out and takes up again what it held.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "campaign_run.h"
#include "platform/testing/command_run.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

using campaign_run::Campaign;
using campaign_run::kAssets;
using campaign_run::kPlaythroughs;

// Where the title draws Play at 1280x720 (pixels from the bottom left).
constexpr int kPlayX = 180, kPlayY = 440;

Json ReadJson(const fs::path& file) {
  std::ifstream in(file);
  return Json::parse(in, nullptr, false);
}

struct Dump {
  Json json;
  int FrameOf(const std::string& line) const {
    for (const auto& l : json["log"])
      if (l["text"] == line) return l["frame"].get<int>();
    return -1;
  }
  int Count(const std::string& line) const { return campaign_run::LogCount(json, line); }
  std::vector<std::string> Errors() const { return campaign_run::LogErrors(json); }
  // Full-screen ads shown: the frames each opened and closed.
  std::vector<std::pair<int, int>> Ads() const {
    std::vector<int> opened, closed;
    for (const auto& l : json["log"]) {
      const std::string text = l["text"];
      if (text.rfind("test ad network: showing", 0) == 0) opened.push_back(l["frame"]);
      if (text.size() > 9 && text.compare(text.size() - 9, 9, "dismissed") == 0) closed.push_back(l["frame"]);
    }
    std::vector<std::pair<int, int>> ads;
    for (size_t i = 0; i < opened.size() && i < closed.size(); ++i) ads.push_back({opened[i], closed[i]});
    return ads;
  }
  const Json* Object(const std::string& path) const {
    for (const auto& o : json["objects"])
      if (o["path"] == path) return &o;
    return nullptr;
  }
};

// What a player holds at the start of a frame: keys, buttons, pad axes and fingers.
std::vector<Json> HeldAt(const std::vector<Json>& events, int frame) {
  std::map<std::string, Json> held;
  for (const Json& e : events) {
    if (e["frame"].get<int>() >= frame) continue;
    if (e.contains("key")) held["k" + e["key"].dump()] = e["down"].get<bool>() ? e : Json();
    if (e.contains("mouseButton")) held["m" + e["mouseButton"].dump()] = e["down"].get<bool>() ? e : Json();
    if (e.contains("joystickButton")) held["b" + e["joystickButton"].dump()] = e["down"].get<bool>() ? e : Json();
    if (e.contains("joystickAxis")) held["a" + e["joystickAxis"].dump()] = e["value"].get<float>() != 0 ? e : Json();
    if (e.contains("touch")) {
      const std::string phase = e["touch"]["phase"];
      held["t" + e["touch"]["id"].dump()] = phase == "ended" || phase == "canceled" ? Json() : e;
    }
  }
  std::vector<Json> out;
  for (auto& [what, e] : held)
    if (!e.is_null()) out.push_back(e);
  return out;
}

// The player waits out an ad shown from `opened` to `closed`: what came after
// its start moves past its end, and what was held is taken up again.
std::vector<Json> WaitOut(const std::vector<Json>& events, int opened, int closed) {
  std::vector<Json> out;
  const int shift = closed + 2 - opened;
  for (Json e : HeldAt(events, opened)) {
    e["frame"] = closed + 1;
    if (e.contains("touch")) {
      // A finger lands where it first did (a stick centres there), then slides back.
      Json last = e;
      for (const Json& t : events)
        if (t.contains("touch") && t["touch"]["id"] == e["touch"]["id"] && t["frame"].get<int>() < opened &&
            t["touch"]["phase"] == "began")
          e = t;
      e["frame"] = closed + 1;
      last["frame"] = closed + 2;
      last["touch"]["phase"] = "moved";
      out.push_back(last);
    }
    out.push_back(e);
  }
  for (Json e : events) {
    if (e["frame"].get<int>() >= opened) e["frame"] = e["frame"].get<int>() + shift;
    out.push_back(e);
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const Json& a, const Json& b) { return a["frame"].get<int>() < b["frame"].get<int>(); });
  return out;
}

int LastFrame(const std::vector<Json>& events) {
  int last = 0;
  for (const Json& e : events) last = std::max(last, e["frame"].get<int>());
  return last;
}

struct Input {
  const char* name;  // the playthroughs' name for it
  std::vector<Json> (*pressPlay)(int frame);
};

std::vector<Json> ClickPlay(int f) {
  return {{{"frame", f}, {"mousePosition", {kPlayX, kPlayY}}},
          {{"frame", f + 1}, {"mouseButton", 0}, {"down", true}},
          {{"frame", f + 2}, {"mouseButton", 0}, {"down", false}}};
}
std::vector<Json> TapPlay(int f) {
  return {{{"frame", f}, {"touch", {{"id", 0}, {"phase", "began"}, {"position", {kPlayX, kPlayY}}}}},
          {{"frame", f + 1}, {"touch", {{"id", 0}, {"phase", "ended"}, {"position", {kPlayX, kPlayY}}}}}};
}
// The pad's focus opens on Play; a step down to Levels and back shows it moves.
std::vector<Json> PadPlay(int f) {
  return {{{"frame", f}, {"joystickButton", "dpdown"}, {"down", true}},
          {{"frame", f + 1}, {"joystickButton", "dpdown"}, {"down", false}},
          {{"frame", f + 3}, {"joystickButton", "dpup"}, {"down", true}},
          {{"frame", f + 4}, {"joystickButton", "dpup"}, {"down", false}},
          {{"frame", f + 6}, {"joystickButton", "a"}, {"down", true}},
          {{"frame", f + 7}, {"joystickButton", "a"}, {"down", false}}};
}

class CampaignFromTitle : public ::testing::TestWithParam<Input> {
 protected:
  void SetUp() override {
    game = fs::path(GAME_BIN_DIR) / "game";
    if (!fs::exists(game)) GTEST_SKIP() << "no game binary at " << game;
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '_');
    dir = fs::temp_directory_path() / ("campaign_title_" + std::to_string(::getpid()) + "_" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    if (!dir.empty()) fs::remove_all(dir);
  }

  // From the title; fresh preferences unless keepPrefs.
  Dump Play(const std::vector<Json>& events, int frames, bool keepPrefs = false, const std::string& scene = "Title") {
    const fs::path prefs = dir / "prefs";
    if (!keepPrefs) fs::remove_all(prefs);
    Json script = Json::array();
    for (const Json& e : events) script.push_back(e);
    std::ofstream(dir / "input.json") << script.dump();
    const std::string cmd = game.string() + " --headless --assets " + kAssets.string() + " --scene " + scene +
                            " --size 1280x720 --seed 3 --frames " + std::to_string(frames) + " --prefs-dir " +
                            prefs.string() + " --input " + (dir / "input.json").string() + " --dump " +
                            (dir / "dump.json").string();
    output = RunCommand(cmd).output;
    return Dump{ReadJson(dir / "dump.json")};
  }

  fs::path game, dir;
  std::string output;
};

TEST_P(CampaignFromTitle, PlayLeadsThroughTheFirstLevelIntoTheNext) {
  const auto levels = Campaign();
  ASSERT_GE(levels.size(), 2u);
  const std::vector<Json> menu = GetParam().pressPlay(5);
  const Dump title = Play(menu, 200);
  ASSERT_TRUE(title.json.is_object()) << output;
  const int start = title.FrameOf("game: level started " + levels[0]);
  ASSERT_GT(start, 0) << "Play did not start " << levels[0] << "\n" << output;

  std::vector<Json> level;
  for (Json e : ReadJson(kPlaythroughs / (levels[0] + "." + GetParam().name + ".input.json"))) {
    e["frame"] = e["frame"].get<int>() + start;
    level.push_back(e);
  }
  Dump run;
  std::vector<int> waited;
  for (int attempt = 0; attempt < 6; ++attempt) {
    std::vector<Json> all = menu;
    all.insert(all.end(), level.begin(), level.end());
    run = Play(all, LastFrame(all) + 300);
    ASSERT_TRUE(run.json.is_object()) << output;
    const int done = run.FrameOf("game: level complete " + levels[0]);
    const int until = done >= 0 ? done : LastFrame(all);
    bool again = false;
    for (auto [opened, closed] : run.Ads()) {
      if (opened < start || opened > until || std::count(waited.begin(), waited.end(), opened)) continue;
      waited.push_back(opened);
      level = WaitOut(level, opened, closed);
      again = true;
      break;
    }
    if (!again) break;
  }
  EXPECT_EQ(run.Count("game: level complete " + levels[0]), 1) << output;
  EXPECT_EQ(run.json["prefs"].value("UnlockLevel2", Json(0)), 1);
  EXPECT_EQ(run.json["scene"], levels[1]);
  EXPECT_EQ(run.Count("game: level started " + levels[1]), 1);
  EXPECT_EQ(run.Errors(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(EveryInput, CampaignFromTitle,
                         ::testing::Values(Input{"keyboard", ClickPlay}, Input{"touch", TapPlay},
                                           Input{"gamepad", PadPlay}),
                         [](const auto& info) { return std::string(info.param.name); });

// Quit in the hall past the grinder, start the game again: the title offers
// Continue, and it puts the player back at that checkpoint with the crawler gone.
TEST_P(CampaignFromTitle, ContinueAfterQuittingResumesAtTheLastCheckpoint) {
  // The first two levels are behind the player.
  fs::create_directories(dir / "prefs");
  std::ofstream(dir / "prefs" / "prefs.json") << R"({"version": 1, "entries": {
      "UnlockLevel2": {"type": "int", "value": 1}, "UnlockLevel3": {"type": "int", "value": 1}}})";
  // Up the hall, a wait for the crawler to roll over the grinder, and past it.
  const std::vector<Json> walk = {{{"frame", 10}, {"key", "w"}, {"down", true}},
                                  {{"frame", 245}, {"key", "w"}, {"down", false}},
                                  {{"frame", 500}, {"key", "w"}, {"down", true}},
                                  {{"frame", 530}, {"key", "w"}, {"down", false}}};
  const Dump first = Play(walk, 600, true, "Level");
  ASSERT_TRUE(first.json.is_object()) << output;
  ASSERT_EQ(first.Count("game: checkpoint hall-grinder"), 1) << output;

  const std::vector<Json> menu = GetParam().pressPlay(5);
  const Dump title = Play({}, 30, true);
  const Json* label = title.Object("Canvas/MainMenu/PlayButton/Label");
  ASSERT_NE(label, nullptr);
  bool continues = false;
  for (const auto& c : (*label)["components"]) continues |= c["type"] == "Text" && c["text"] == "Continue";
  EXPECT_TRUE(continues) << "the title's Play does not offer to continue";

  const Dump again = Play(menu, 200, true);
  ASSERT_TRUE(again.json.is_object()) << output;
  EXPECT_EQ(again.json["scene"], "Level");
  EXPECT_EQ(again.Count("game: level started Level"), 1);
  const Json* player = again.Object("Player");
  ASSERT_NE(player, nullptr);
  EXPECT_NEAR((*player)["position"][2].get<float>(), 4, 1.5f);
  const Json* crawler = again.Object("Crawler");
  ASSERT_NE(crawler, nullptr);
  EXPECT_FALSE((*crawler)["activeInHierarchy"].get<bool>());
  EXPECT_EQ(again.Errors(), std::vector<std::string>{});
}

}  // namespace
