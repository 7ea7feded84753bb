// Quality presets, the quality keys, the camera widening, the post-processing
// switch and the switch-off trigger.

#include "settings/graphics_presets.h"

#include "platform/audio/audio_source.h"
#include "platform/engine/application.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"
#include "platform/render/effects.h"
#include "platform/render/renderer.h"
#include "settings_test.h"

namespace {

using GraphicsPresets = SettingsTest;

// Up to the budget no detail is dropped. Above it the limit is the rounded value of sqrt(budget /
// memory) * 3.9, so it jumps to 4 just past the budget and falls again as memory grows: 256 MB
// gives 0.5 * 3.9 = 1.95, so 2, and 4096 MB gives 0.49, so 0.
TEST_F(GraphicsPresets, MipLimitFollowsVideoMemory) {
  Medium* medium = tw->Create("Medium")->AddComponent<Medium>();
  struct Case {
    int memoryMB, budgetMB, limit;
  };
  // 65 MB sits just above the budget: sqrt(64/65) * 3.9 = 3.87 rounds to 4.
  for (const Case& c : {Case{32, 64, 0}, Case{64, 64, 0}, Case{65, 64, 4}, Case{96, 64, 3}, Case{128, 64, 3},
                        Case{256, 64, 2}, Case{512, 64, 1}, Case{1024, 64, 1}, Case{2048, 64, 1}, Case{4096, 64, 0},
                        Case{8192, 64, 0}, Case{1000, 250, 2}}) {
    // Replaces what the device reports. The same component is used for all cases, so the memory
    // size must be read on each call and not kept from creation.
    SystemInfo::Of(world()).graphicsMemorySize = c.memoryMB;
    EXPECT_EQ(medium->CalculateMasterTextureLimit(c.budgetMB), c.limit) << c.memoryMB << " MB";
  }
}

TEST_F(GraphicsPresets, MediumPicksTheLowestLevelAndHalvesTexturesOnAOneGigabyteDevice) {
  SystemInfo::Of(world()).graphicsMemorySize = 1024;
  Medium* medium = tw->Create("Medium")->AddComponent<Medium>();
  medium->SetGraphicsToLow();
  EXPECT_EQ(quality().GetQualityLevel(), 0);
  EXPECT_EQ(quality().masterTextureLimit(), 1);  // level 0 alone would skip 2
  // The level is already 0 here, so the texture limit has to be worked out again even though the
  // level does not change.
  SystemInfo::Of(world()).graphicsMemorySize = 64;
  medium->SetGraphicsToLow();
  EXPECT_EQ(quality().masterTextureLimit(), 0);
}

TEST_F(GraphicsPresets, EveryButtonOfTheOptionsRoomChoosesItsLevel) {
  LoadOptions();
  struct Case {
    const char* button;
    int level;
  };
  // Different buttons may share a level: UltraButton and MaxButton both choose 12, and
  // MediumButton chooses 0 like the lowest ones.
  for (const Case& c : {Case{"UltraButton", 12}, Case{"LowestButton", 0}, Case{"HighButton", 6}, Case{"MaxButton", 12},
                        Case{"QuickLow", 0}, Case{"QuickMedium", 2}, Case{"QuickHigh", 4}, Case{"MediumButton", 0}}) {
    // No button chooses level 9, so one that does nothing cannot pass on the level left by the
    // button before it.
    quality().SetQualityLevel(9);
    Get<Button>(std::string("OptionsCanvas/GraphicsPanel/") + c.button)->Press();
    EXPECT_EQ(quality().GetQualityLevel(), c.level) << c.button;
  }
  // Two of the buttons reach level 12, but only one of those presses may write this line.
  EXPECT_EQ(tw->LogCount("Gráficos cambiados a ultra"), 1);
}

TEST_F(GraphicsPresets, UnwiredPresetButtonsAreReported) {
  ASSERT_TRUE(tw->LoadSceneJson(R"({"objects": [{"id": 1, "name": "Presets",
      "components": [{"component": "GraphicsUltra"}, {"component": "AdjustGraphicsQuality"},
                     {"component": "DisablePostProcessing"}]}]})"));
  // Missing references are reported by the end of the first frame, without any button being
  // pressed.
  tw->Step();
  EXPECT_TRUE(tw->Logged("botonUltra is not set"));
  EXPECT_TRUE(tw->Logged("mediumQualityButton is not set"));
  EXPECT_TRUE(tw->Logged("PostProcessVolume no asignado en el script DisablePostProcessing."));
  Get<DisablePostProcessing>("Presets")->TogglePostProcessing();  // nothing to act on, no harm
}

class QualityKeys : public SettingsTest {
 protected:
  // Platform and level are set before the component exists, because it remembers the level it
  // finds at the start and steps from there. The frame afterwards lets it start before the first
  // key.
  GraphicsSettings* Make(bool mobile, int startLevel) {
    ApplicationOf(world()).SetIsMobilePlatform(mobile);
    quality().SetQualityLevel(startLevel);
    auto* g = tw->Create("Keys")->AddComponent<GraphicsSettings>();
    tw->Step();
    return g;
  }
  void Press(KeyCode key) {
    tw->Key(key, true);
    tw->Step();
    tw->Key(key, false);
    tw->Step();
  }
};

TEST_F(QualityKeys, StepWithinTheListOnPhones) {
  GraphicsSettings* g = Make(true, 11);
  Press(KeyCode::UpArrow);
  EXPECT_EQ(quality().GetQualityLevel(), 12);
  EXPECT_TRUE(tw->Logged("Quality level set to: Maximum"));
  const int lines = tw->LogCount("Quality level set to: ");
  Press(KeyCode::UpArrow);  // at the top: nothing, not even a log line
  EXPECT_EQ(quality().GetQualityLevel(), 12);
  EXPECT_EQ(tw->LogCount("Quality level set to: "), lines);
  // The remembered level is not refreshed when something else changes it.
  quality().SetQualityLevel(0);
  // The component still remembers 12, so Down leads to 11, although the actual level was just set
  // to 0.
  Press(KeyCode::DownArrow);
  EXPECT_EQ(g->currentQualityLevel, 11);
  EXPECT_EQ(quality().GetQualityLevel(), 11);
  // Eleven presses go from 11 to 0, and the remaining three must leave it there instead of going
  // negative.
  for (int i = 0; i < 14; ++i) Press(KeyCode::DownArrow);
  EXPECT_EQ(quality().GetQualityLevel(), 0);
  EXPECT_EQ(g->currentQualityLevel, 0);
}

TEST_F(QualityKeys, DoNothingOnADesktop) {
  // Level 5 has room in both directions, so an unchanged level means that the keys were ignored
  // and not that the list had ended.
  Make(false, 5);
  Press(KeyCode::UpArrow);
  EXPECT_EQ(quality().GetQualityLevel(), 5);
  Press(KeyCode::DownArrow);
  EXPECT_EQ(quality().GetQualityLevel(), 5);
}

TEST_F(GraphicsPresets, OrthographicCameraKeepsASixteenByNineWidth) {
  struct Case {
    int width, height;
    float size;
  };
  // The size grows by 16:9 divided by the screen's own ratio, which keeps the visible width. For
  // 1024x768 that is 5 * 1.778 / 1.333 = 6.67, for the upright 720x1280 about 15.8. Wider screens
  // keep 5. A height of zero has no ratio, so the size stays as it was. Keep that case last, since
  // its message is looked up after the loop.
  for (const Case& c : {Case{1024, 768, 5 * (16.0f / 9) / (4.0f / 3)}, Case{1920, 1080, 5}, Case{2560, 1080, 5},
                        Case{720, 1280, 5 * (16.0f / 9) / (720.0f / 1280)}, Case{800, 0, 5}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    NewWorld();
    screen().SetSize(c.width, c.height);
    GameObject* go = tw->Create("OrthoCamera");
    Camera* cam = go->AddComponent<Camera>();
    cam->orthographic = true;
    // The size has to be in place before the component is added, as it is the value the widening
    // starts from.
    cam->orthographicSize = 5;
    go->AddComponent<AjustarCamara>();
    tw->Step();
    EXPECT_NEAR(cam->orthographicSize, c.size, 1e-4);
  }
  EXPECT_TRUE(tw->Logged("the screen reports no height"));
}

TEST_F(GraphicsPresets, PostProcessingButtonFlipsTheVolume) {
  LoadOptions();
  auto* volume = Get<PostProcessVolume>("PostFX");
  Button* button = Get<Button>("OptionsCanvas/GraphicsPanel/PostFXButton");
  ASSERT_TRUE(volume->enabled());
  // The button flips the volume's own enabled state, so a second press must restore the effects.
  button->Press();
  EXPECT_FALSE(volume->enabled());
  button->Press();
  EXPECT_TRUE(volume->enabled());
}

TEST_F(GraphicsPresets, SwitchOffTriggerAddsItsSourceAndActsOnEveryPlayerEntry) {
  ASSERT_TRUE(tw->LoadSceneJson(R"({"objects": [
      {"id": 1, "name": "Zone", "components": [{"component": "BoxCollider", "isTrigger": true},
        {"component": "FPSMAX", "objectToDisable": {"ref": 2}, "soundEffect": "audio/power_zap.wav"}]},
      {"id": 2, "name": "HeavyProp"},
      {"id": 3, "name": "Player", "tag": "Player", "components": [{"component": "BoxCollider"}]},
      {"id": 4, "name": "Crate", "components": [{"component": "BoxCollider"}]}]})"));
  tw->Step();
  auto* zone = Get<FPSMAX>("Zone");
  // The scene gives Zone no audio source, so one found here was added by the component, with its
  // clip already assigned.
  AudioSource* source = Find("Zone")->GetComponent<AudioSource>();
  ASSERT_NE(source, nullptr);
  EXPECT_FALSE(source->playOnAwake);
  EXPECT_EQ(source->clip.Get(), zone->soundEffect.Get());
  GameObject* prop = Find("HeavyProp");
  // The crate has no Player tag, so entering the zone must neither hide the prop nor make a sound.
  zone->OnTriggerEnter(Find("Crate")->GetComponent<Collider>());
  EXPECT_TRUE(prop->activeSelf());
  EXPECT_FALSE(source->isPlaying());
  // The prop is switched on again before each entry, which shows that the trigger works more than
  // once.
  for (int entry = 0; entry < 2; ++entry) {
    prop->SetActive(true);
    zone->OnTriggerEnter(Find("Player")->GetComponent<Collider>());
    EXPECT_FALSE(prop->activeSelf());
    EXPECT_TRUE(source->isPlaying());
  }
}

}  // namespace

namespace {

// What the player sees: on a real GPU, the quality list changes the picture
// of the room (shadows and texture detail), while a frame at the same level repeats.
TEST_F(GraphicsPresets, QualityListChangesThePicture) {
  // Replaces the fixture's world with one that really draws, off screen and at a small size to
  // keep reading frames back cheap. It keeps the same preferences folder.
  WorldOptions o = TestWorld::Options(GAME_ASSETS_DIR);
  o.prefsDir = prefsDir.string();
  o.renderOffscreen = true;
  o.screenWidth = 320;
  o.screenHeight = 180;
  tw = std::make_unique<TestWorld>(o);
  screen().SetDisplayModes({{320, 180, 60}}, {320, 180, 60});
  LoadOptions();
  Renderer* renderer = world().Get<Renderer>();
  if (renderer->Dump()["render"]["device"] != "gles3") GTEST_SKIP() << "no GPU here";
  Find("PostFX")->SetActive(false);  // its grain changes every frame
  Dropdown* list = qualityList();
  // Chooses a level through the list, as a player would, and returns the picture. The two frames
  // in between let the new level reach the image before it is read.
  auto frameAt = [&](int level) {
    list->SetValue(level);
    tw->Step(2);
    std::vector<Color32> px;
    int w = 0, h = 0;
    EXPECT_TRUE(renderer->ReadFrame(px, w, h));
    return px;
  };
  // Counts the pixels whose red, green and blue differences add up to more than 12. The sum is
  // taken before the comparison, so each pixel adds 0 or 1: differences of 5, 4 and 4 count, 4, 4
  // and 4 do not.
  auto changed = [](const std::vector<Color32>& a, const std::vector<Color32>& b) {
    int n = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
      n += std::abs(a[i].r - b[i].r) + std::abs(a[i].g - b[i].g) + std::abs(a[i].b - b[i].b) > 12;
    return n;
  };
  const auto low = frameAt(0);
  const auto high = frameAt(12);
  // A second frame at the same level shows that the picture is steady, so the difference between
  // low and high can only come from the level.
  const auto highAgain = frameAt(12);
  ASSERT_FALSE(low.empty());
  EXPECT_EQ(changed(high, highAgain), 0);
  // More than one percent of the picture has to differ: 320 * 180 = 57600 pixels, so at least 577.
  EXPECT_GT(changed(low, high), static_cast<int>(low.size() / 100));
}

}  // namespace
