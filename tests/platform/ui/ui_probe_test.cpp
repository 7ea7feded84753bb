#include <gtest/gtest.h>

#include <fstream>

#include "platform/input/scripted_input.h"
#include "platform/scene/dump.h"
#include "platform/ui/canvas.h"
#include "ui_test.h"

namespace {

nlohmann::json Component(const nlohmann::json& dump, const std::string& path, const std::string& type) {
  for (const auto& o : dump["objects"])
    if (o["path"] == path)
      for (const auto& c : o["components"])
        if (c["type"] == type) return c;
  return nullptr;
}

// The probe scene played headless with the scripted clicks the game command
// takes: the button's bound operation runs, the slider and the window's
// own controls change, and the dump shows it.
TEST_F(UiTest, ProbeSceneRespondsToScriptedClicks) {
  ASSERT_TRUE(tw->LoadSceneFile("scenes/extra/ui_probe.scene.json"));
  EXPECT_EQ(tw->LogCount("[warning]"), 0);
  std::ifstream in(std::string(GAME_FIXTURES_DIR) + "/ui/clicks.json");
  nlohmann::json script = nlohmann::json::parse(in);
  ScriptedInput scripted;
  std::string error;
  ASSERT_TRUE(scripted.Load(script, error)) << error;
  for (int frame = 0; frame < 30; ++frame) {
    scripted.ApplyFrame(frame, tw->input());
    tw->Step();
  }
  nlohmann::json dump = DumpWorld(world());
  nlohmann::json probe = Component(dump, "Probe", "UiProbeCounter");
  ASSERT_TRUE(probe.is_object()) << dump.dump(1);
  EXPECT_EQ(probe["count"], 1);
  EXPECT_NEAR(probe["lastValue"].get<float>(), 0.75f, 1e-4f);
  EXPECT_EQ(probe["guiClicks"], 1);
  EXPECT_GT(probe["guiValue"].get<float>(), 0.8f);
  EXPECT_NEAR(Component(dump, "Canvas/Slider", "Slider")["value"].get<float>(), 0.75f, 1e-4f);
  EXPECT_EQ(Component(dump, "Canvas/Slider/Fill Area/Fill", "Image").is_object(), true);

  // Leaving the scene (with a dropdown-free canvas gone) leaves nothing behind to hit.
  ASSERT_TRUE(tw->LoadSceneJson(R"({"objects": [{"id": 1, "name": "Empty"}]})"));
  Click(240, 560);
  EXPECT_TRUE(world().Shared<CanvasList>().canvases.empty());
}

}  // namespace
