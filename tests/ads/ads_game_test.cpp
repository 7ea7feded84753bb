// The ad layer through the real game command: a title-like scene with the shipped ads
// prefab shows its start-up interstitial as an overlay that then closes.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/testing/command_run.h"

namespace fs = std::filesystem;

namespace {

int RunGame(const std::string& args, std::string& output) {
  CommandRun run = RunCommand(std::string(GAME_BIN_DIR) + "/game " + args);
  output += run.output;
  return run.status;
}

nlohmann::json Read(const fs::path& p) {
  std::ifstream f(p);
  return nlohmann::json::parse(f, nullptr, false);
}

TEST(AdsGame, TheStartUpInterstitialAppearsAndCloses) {
  fs::path dir = fs::temp_directory_path() / ("ads_game_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::string output;
  // 60 frames a second: the second start-up request comes at 5 s, the viewer closes it 3 s later.
  int status = RunGame(std::string("--headless --assets ") + GAME_ASSETS_DIR + " --scene " + GAME_FIXTURES_DIR +
                           "/ads/ads_title.scene.json --frames 600 --dump " + (dir / "during.json").string() +
                           "@330 --dump " + (dir / "after.json").string(),
                       output);
  ASSERT_EQ(status, 0) << output;
  nlohmann::json during = Read(dir / "during.json"), after = Read(dir / "after.json");
  ASSERT_FALSE(during.is_discarded());
  std::string text = after.dump();
  for (const char* line :
       {"KELDA SDK Initialized", "Interstitial loaded", "Interstitial revenue paid", "Interstitial dismissed",
        "current Ad Placement Index", "Banner ad loaded", "MRec ad loaded"})
    EXPECT_NE(text.find(line), std::string::npos) << line;
  EXPECT_NE(during.dump().find("\"showing\":{"), std::string::npos) << "the overlay is up at 5.5 s";
  EXPECT_NE(after.dump().find("\"showing\":null"), std::string::npos) << "and gone by 10 s";
  fs::remove_all(dir);
}

}  // namespace
