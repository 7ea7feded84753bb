// Progress reaches prefs.json at every point a player may leave the game:
// the window losing focus (the game pauses) and a scene change; quitting and
// SIGTERM go through the game command's tests.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "platform/core/world.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/scene_manager.h"
#include "platform/testing/test_world.h"

namespace fs = std::filesystem;

namespace {

TEST(PrefsSaving, PauseAndSceneChangeWriteTheFile) {
  const std::pair<const char*, std::function<void(TestWorld&)>> cases[] = {
      {"focus lost", [](TestWorld& tw) { tw->SetPaused(true); }},
      {"scene change", [](TestWorld& tw) { ASSERT_TRUE(tw->scenes().LoadSceneNow("scenes/EngineProbe.scene.json")); }},
  };
  for (const auto& [name, leave] : cases) {
    SCOPED_TRACE(name);
    const fs::path dir = fs::temp_directory_path() / ("prefs_saving_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    WorldOptions o = TestWorld::Options(GAME_ASSETS_DIR);
    o.prefsDir = dir.string();
    TestWorld tw(o);
    tw->prefs().SetInt("Unlocked", 3);
    tw.Step();
    ASSERT_FALSE(fs::exists(dir / "prefs.json"));
    leave(tw);
    std::ifstream f(dir / "prefs.json");
    nlohmann::json saved = nlohmann::json::parse(f, nullptr, false);
    EXPECT_EQ(saved["entries"]["Unlocked"]["value"], 3) << saved.dump();
    fs::remove_all(dir);
  }
}

}  // namespace
