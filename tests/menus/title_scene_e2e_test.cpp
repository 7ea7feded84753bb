// The shipped title scene played with the pointer, in a headless world and
// through the game command.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>

#include "ads/ad_controller.h"
#include "menus/main_menu_new.h"
#include "menus/pad_menu_focus.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/input/input.h"
#include "platform/scene/project_settings.h"
#include "platform/scene/scene_manager.h"
#include "platform/testing/command_run.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectables.h"
#include "title_fixture.h"

namespace {

// Each test on this fixture starts with the Title scene loaded and one frame stepped; if the load
// fails, GoogleTest skips the test body. TitleCommand at the end does without it and runs the game
// binary as a separate process.
class TitleScene : public TitleWorld {
 protected:
  void SetUp() override {
    TitleWorld::SetUp();
    ASSERT_TRUE(tw->LoadSceneFile("Title"));
    tw->Step();
  }
};

TEST_F(TitleScene, OpensTheGameAtBuildIndexZeroWithMusicAndTheAdLayer) {
  EXPECT_EQ(world().scenes().GetActiveScene().buildIndex, 0);
  EXPECT_TRUE(Get<AudioSource>("MenuMusic")->isPlaying());
  EXPECT_TRUE(Shown("Canvas/FirstMenu"));
  EXPECT_TRUE(Shown("Canvas/MainMenu"));
  EXPECT_FALSE(Shown("Canvas/ExtrasMenu"));
}

// Fresh preferences: Play starts the campaign's first level.
TEST_F(TitleScene, PlayShowsTheLoadingBarAndLandsInTheFirstLevel) {
  Click("Canvas/MainMenu/PlayButton");
  EXPECT_TRUE(Shown("LoadingCanvas/LoadingMenu"));
  EXPECT_FALSE(Shown("Canvas"));
  int frames = 0;
  while (Scene() == "Title" && frames < 200) {
    tw->Step();
    ++frames;
  }
  EXPECT_EQ(Scene(), world().project().campaign.at(0));
  EXPECT_GT(frames, 1);
  // The ad layer came along; the menu did not.
  EXPECT_EQ(Find("MenuRoot"), nullptr);
  EXPECT_NE(world().FindObjectOfType<AdController>(), nullptr);
}

// The showcases live under Extras, each a scene of the build and none a campaign level.
TEST_F(TitleScene, EveryExtrasButtonNamesAShowcaseInTheBuild) {
  GameObject* list = Find("Canvas/ExtrasMenu");
  ASSERT_NE(list, nullptr);
  int rooms = 0;
  for (int i = 0; i < list->transform()->childCount(); ++i) {
    Button* b = list->transform()->GetChild(i)->gameObject()->GetComponent<Button>();
    if (!b) continue;
    for (const EventEntry& call : b->onClick.entries) {
      if (call.method != "LoadScene") continue;
      const std::string* name = std::get_if<std::string>(&call.arg);
      ASSERT_NE(name, nullptr);
      EXPECT_GE(world().scenes().BuildIndexOf(*name), 0) << *name;
      EXPECT_EQ(world().project().CampaignNumber(*name), 0) << *name;
      ++rooms;
    }
  }
  EXPECT_GE(rooms, 4);
}

TEST_F(TitleScene, LevelsOpensTheLevelList) {
  Click("Canvas/MainMenu/LevelsButton");
  for (int frames = 0; Scene() == "Title" && frames < 200; ++frames) tw->Step();
  EXPECT_EQ(Scene(), "LevelSelect");
}

TEST_F(TitleScene, OptionsMoveTheCameraAndBackReturnsIt) {
  Transform* cam = Find("MenuRoot/Main Camera")->transform();
  // A copy taken before the camera moves. Both distance checks measure from it: more than 1 unit
  // away in the options, within 0.01 after Back.
  const Vector3 start = cam->position();
  Click("Canvas/MainMenu/OptionsButton");
  EXPECT_TRUE(Shown("Canvas/OptionsMenu/PanelGame"));
  EXPECT_TRUE(Shown("Canvas/OptionsMenu/LineGame"));
  EXPECT_FALSE(Shown("Canvas/MainMenu"));
  EXPECT_FLOAT_EQ(Get<Animator>("MenuRoot")->GetFloat("Animate"), 1);
  EXPECT_TRUE(Get<AudioSource>("SwooshSound")->isPlaying());
  tw->StepSeconds(1.5);
  EXPECT_GT(Vector3::Distance(cam->position(), start), 1.0f);

  Click("Canvas/OptionsMenu/KeyBindingsTab");
  EXPECT_TRUE(Shown("Canvas/OptionsMenu/PanelKeyBindings/PanelMovement"));
  Click("Canvas/OptionsMenu/PanelKeyBindings/CombatTab");
  EXPECT_TRUE(Shown("Canvas/OptionsMenu/PanelKeyBindings/PanelCombat"));
  EXPECT_FALSE(Shown("Canvas/OptionsMenu/PanelKeyBindings/PanelMovement"));
  Click("Canvas/OptionsMenu/VideoTab");
  EXPECT_TRUE(Shown("Canvas/OptionsMenu/PanelVideo/QualityDropdown"));
  // Silence before the slider is touched ties the sound checked next to this click and not to the
  // tabs before it.
  EXPECT_FALSE(Get<AudioSource>("SliderSound")->isPlaying());
  Click("Canvas/OptionsMenu/PanelVideo/VolumeSlider");
  EXPECT_TRUE(Get<AudioSource>("SliderSound")->isPlaying());

  Click("Canvas/OptionsMenu/BackButton");
  EXPECT_TRUE(Shown("Canvas/MainMenu"));
  EXPECT_FALSE(Shown("Canvas/OptionsMenu"));
  tw->StepSeconds(1.5);
  EXPECT_LT(Vector3::Distance(cam->position(), start), 0.01f);
}

TEST_F(TitleScene, HoverPlaysTheHoverSoundAndAClickTheClickSound) {
  Click("Canvas/MainMenu/ExtrasButton");
  EXPECT_TRUE(Get<AudioSource>("HoverSound")->isPlaying());
  EXPECT_TRUE(Get<AudioSource>("ClickSound")->isPlaying());
  EXPECT_TRUE(Shown("Canvas/ExtrasMenu"));
}

TEST_F(TitleScene, ThemeButtonsRecolourTheTitle) {
  Click("Canvas/MainMenu/OptionsButton");
  Click("Canvas/OptionsMenu/PanelGame/ThemeBile");
  tw->Step();
  EXPECT_EQ(Get<MainMenuNew>("MenuRoot")->themeIndex, 2);
  Click("Canvas/OptionsMenu/BackButton");
  tw->Step();
  const Color c = Get<Text>("Canvas/FirstMenu/GameTitle")->color;
  EXPECT_NEAR(c.g, 218 / 255.0f, 1e-5);
}

TEST_F(TitleScene, QuitAsksFirstAndYesEndsTheGame) {
  Click("Canvas/MainMenu/QuitButton");
  EXPECT_TRUE(Shown("Canvas/ExitMenu"));
  Click("Canvas/ExitMenu/NoButton");
  EXPECT_FALSE(Shown("Canvas/ExitMenu"));
  // No must leave the request unset, so that the later check can credit Yes with it. The request
  // is a flag on the world, and the test process runs on.
  EXPECT_FALSE(world().quitRequested());
  Click("Canvas/MainMenu/QuitButton");
  Click("Canvas/ExitMenu/YesButton");
  EXPECT_TRUE(world().quitRequested());
}

// The pad walks an outlined focus down the list in reading order, A presses
// the focused button, and B backs out of the list it opened.
TEST_F(TitleScene, ThePadWalksTheMenuPressesWithAAndBacksOutWithB) {
  auto pad = [&](int button) {
    tw->Key(Input::PadKey(button), true);
    tw->Step();
    tw->Key(Input::PadKey(button), false);
    tw->Step();
  };
  constexpr int kA = 0, kB = 1, kDown = 12, kUp = 11;
  pad(kDown);  // Play, Levels, Options, Extras
  pad(kDown);
  pad(kDown);
  pad(kUp);
  pad(kDown);
  auto* focus = world().FindObjectOfType<PadMenuFocus>();
  ASSERT_NE(focus, nullptr);
  ASSERT_NE(focus->Focused(), nullptr);
  EXPECT_EQ(focus->Focused()->gameObject()->name, "ExtrasButton");
  pad(kA);
  EXPECT_TRUE(Shown("Canvas/ExtrasMenu"));
  pad(kB);
  EXPECT_FALSE(Shown("Canvas/ExtrasMenu"));
  EXPECT_TRUE(Shown("Canvas/MainMenu"));
  EXPECT_EQ(Scene(), "Title");
}

TEST_F(TitleScene, ExtrasOpensTheExtrasScene) {
  Click("Canvas/MainMenu/ExtrasButton");
  Click("Canvas/ExtrasMenu/MenusButton");
  tw->Step();
  EXPECT_EQ(Scene(), "ExtrasMenus");
}

// The real command, with clicks given as screen pixels (origin bottom left).
// The video options put the display's own mode back at start (1920x1080
// here), where the 1280x720 canvas is drawn 1.5 times larger.
TEST(TitleCommand, ScriptedClicksPlayALevelThroughTheLoadingBar) {
  const std::string game = std::string(GAME_BIN_DIR) + "/game";
  if (!std::filesystem::exists(game)) GTEST_SKIP() << "no game binary";
  const auto dir = std::filesystem::temp_directory_path() / ("title_cmd_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  nlohmann::json script = nlohmann::json::array();
  auto click = [&](int frame, int x, int y) {
    script.push_back({{"frame", frame}, {"mousePosition", {x, y}}});
    script.push_back({{"frame", frame + 1}, {"mouseButton", 0}, {"down", true}});
    script.push_back({{"frame", frame + 2}, {"mouseButton", 0}, {"down", false}});
  };
  click(5, 960 - 690, 540 + 120);  // Play: fresh preferences start the first level
  std::ofstream(dir / "input.json") << script.dump();
  const std::string cmd =
      game + " --headless --assets " GAME_ASSETS_DIR " --scene Title --size 1920x1080 --prefs-dir " +
      (dir / "prefs").string() + " --input " + (dir / "input.json").string() + " --dump " +
      (dir / "loading.json").string() + "@8 --dump " + (dir / "end.json").string() + " --frames 120";
  const CommandRun run = RunCommand(cmd);
  const std::string& output = run.output;
  ASSERT_EQ(run.status, 0) << output;

  auto read = [&](const char* file) {
    std::ifstream f(dir / file);
    return nlohmann::json::parse(f, nullptr, false);
  };
  const nlohmann::json loading = read("loading.json"), end = read("end.json");
  ASSERT_TRUE(loading.is_object() && end.is_object()) << output;
  EXPECT_EQ(loading["scene"], "Title");
  bool barSeen = false;
  for (const auto& o : loading["objects"]) {
    if (o["path"] == "LoadingCanvas/LoadingMenu") {
      EXPECT_TRUE(o["activeInHierarchy"].get<bool>());
    }
    if (o["path"] == "Canvas") {
      EXPECT_FALSE(o["activeInHierarchy"].get<bool>());
    }
    if (o["path"] != "LoadingCanvas/LoadingMenu/LoadBar") continue;
    for (const auto& c : o["components"])
      if (c["type"] == "Slider") {
        const float v = c["value"].get<float>();
        EXPECT_GT(v, 0.0f);
        EXPECT_LE(v, 1.0f);
        barSeen = true;
      }
  }
  EXPECT_TRUE(barSeen);
  EXPECT_EQ(end["scene"], "SampleScene") << output;
  std::filesystem::remove_all(dir);
}

}  // namespace

// The phone's back button on the title: back from a window returns to the
// main list, back there asks to quit, back again closes the question, and a
// pad player answers it with the d-pad and A.
TEST_F(TitleScene, BackGoesBackOneWindowThenAsksToQuit) {
  auto back = [&] {
    tw->Key(KeyCode::Escape, true);
    tw->Step();
    tw->Key(KeyCode::Escape, false);
    tw->Step();
  };
  Click("Canvas/MainMenu/ExtrasButton");
  back();
  EXPECT_FALSE(Shown("Canvas/ExtrasMenu"));
  EXPECT_FALSE(Shown("Canvas/ExitMenu"));
  Click("Canvas/MainMenu/OptionsButton");
  back();
  EXPECT_FALSE(Shown("Canvas/OptionsMenu"));
  EXPECT_TRUE(Shown("Canvas/MainMenu"));
  back();
  ASSERT_TRUE(Shown("Canvas/ExitMenu"));
  EXPECT_EQ(Get<Text>("Canvas/ExitMenu/Question")->text, "Quit the game?");
  back();
  EXPECT_FALSE(Shown("Canvas/ExitMenu"));
  EXPECT_TRUE(Shown("Canvas/MainMenu"));
  EXPECT_FALSE(world().quitRequested());

  // The pad's focus reaches the question's Yes, and A there ends the game.
  back();
  world().input().SetLastDevice(InputDevice::Gamepad);
  tw->Step();
  PadMenuFocus* pad = world().FindObjectOfType<PadMenuFocus>();
  ASSERT_NE(pad, nullptr);
  Button* yes = Get<Button>("Canvas/ExitMenu/YesButton");
  auto press = [&](int button) {
    world().input().QueueJoystickButton(button, true);
    tw->Step();
    world().input().QueueJoystickButton(button, false);
    tw->Step();
  };
  // Only the question's buttons are walked while it is up, not the list beside it.
  for (int i = 0; i < 4; ++i) {
    ASSERT_NE(pad->Focused(), nullptr);
    EXPECT_TRUE(pad->Focused()->transform()->IsChildOf(Find("Canvas/ExitMenu")->transform()))
        << pad->Focused()->gameObject()->Path();
    press(12);  // d-pad down
  }
  for (int i = 0; i < 4 && pad->Focused() != yes; ++i) press(12);
  ASSERT_EQ(pad->Focused(), yes);
  press(0);
  EXPECT_TRUE(world().quitRequested());
}

// The real command with the input script's back events: Yes, clicked, ends
// the game before its frames run out, with the prefs on disk. The video
// options put the display's own mode back at start (1920x1080 here).
TEST(TitleCommand, BackOnTheTitleAsksToQuitAndYesQuitsWithPrefsSaved) {
  const std::string game = std::string(GAME_BIN_DIR) + "/game";
  if (!std::filesystem::exists(game)) GTEST_SKIP() << "no game binary";
  const auto dir = std::filesystem::temp_directory_path() / ("title_back_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "prefs");
  const nlohmann::json script = nlohmann::json::parse(R"([
    {"frame": 5, "app": "back"}, {"frame": 10, "app": "back"}, {"frame": 15, "app": "back"},
    {"frame": 18, "mousePosition": [660, 570]},
    {"frame": 19, "mouseButton": 0, "down": true}, {"frame": 20, "mouseButton": 0, "down": false}
  ])");
  std::ofstream(dir / "input.json") << script.dump();
  const std::string cmd = game +
                          " --headless --assets " GAME_ASSETS_DIR " --scene Title --size 1920x1080 --prefs-dir " +
                          (dir / "prefs").string() + " --input " + (dir / "input.json").string() + " --dump " +
                          (dir / "asking.json").string() + "@7 --dump " + (dir / "closed.json").string() +
                          "@12 --dump " + (dir / "end.json").string() + " --frames 600";
  const CommandRun run = RunCommand(cmd);
  ASSERT_EQ(run.status, 0) << run.output;
  auto shown = [&](const char* file, const std::string& path) {
    std::ifstream f(dir / file);
    const nlohmann::json dump = nlohmann::json::parse(f, nullptr, false);
    if (!dump.is_object()) return false;
    for (const auto& o : dump["objects"])
      if (o["path"] == path) return o["activeInHierarchy"].get<bool>();
    return false;
  };
  EXPECT_TRUE(shown("asking.json", "Canvas/ExitMenu")) << run.output;
  EXPECT_FALSE(shown("closed.json", "Canvas/ExitMenu"));
  EXPECT_TRUE(shown("closed.json", "Canvas/MainMenu"));
  std::ifstream f(dir / "end.json");
  const nlohmann::json end = nlohmann::json::parse(f, nullptr, false);
  ASSERT_TRUE(end.is_object()) << run.output;
  EXPECT_LT(end["frame"].get<int>(), 100);  // Yes ended the run, not the frame count
  EXPECT_TRUE(std::filesystem::exists(dir / "prefs" / "prefs.json"));
  std::filesystem::remove_all(dir);
}
