/*
 * Drives single menu elements through scripted clicks, keys and held pointers, then checks what
 * they changed: requests on their window, scenes, preferences, volume, light, screen mode or text.
 * Most tests let Lone load a build scene, put one element in a window and run the first step, then
 * press it and read the result from the world or from the window's own element. Loops call
 * MakeWorld before each case, so settings and callbacks from one case do not reach the next. The
 * order within a case matters: stored preferences go in before the first step, while starting
 * values that a press must change are set after it.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/game_mix.h"
#include "platform/engine/application.h"
#include "platform/input/keycode.h"
#include "platform/prefs/prefs.h"
#include "platform/render/render_settings.h"
#include "platform/scene/scene_manager.h"
#include "window_menu_test.h"

namespace {

class MenuElementTest : public MenuTest {
 protected:
  // One element in a window of its own at the top left, in a scene of the
  // build (so that loading and reloading have somewhere to go).
  MenuWindow* Lone(MenuElement e, bool withSound = false) {
    // The scene is loaded before the callback is added, so this load is not counted and a test
    // starts from loads == 0.
    EXPECT_TRUE(tw->LoadSceneFile("scenes/EngineProbe.scene.json"));
    loads = 0;
    // Each call adds another counter to the world. A second Lone in the same world would count
    // every later load twice, so make a new world first.
    world().scenes().sceneLoaded.push_back([this](const Scene&) { ++loads; });
    MenuWindow* w = Window("Lone", {400, 300}, {std::move(e)}, withSound);
    // This step gives the element its first pass, in which it reads its preferences and applies
    // its starting values. Tests rely on that having happened when Lone returns.
    tw->Step();
    return w;
  }
  // Lone takes its element by value and moves it into the window, so changes to the caller's
  // element after that have no effect. Read and modify the live one through here.
  MenuElement& Only(MenuWindow* w) { return w->Elements[0]; }

 public:
  // Public because the lambdas in the button table reach it through a MenuElementTest reference,
  // which protected access would not allow from a derived test class.
  int loads = 0;
};

// One row of the button table. The same predicate is also evaluated for the locked button, so it
// has to be false in the state before the press.
struct ButtonCase {
  Kind kind;
  float parameterFloat;
  std::string parameter;
  // True when the press did what the kind does.
  std::function<bool(MenuElementTest&, MenuWindow*)> acted;
};

// Both the action and its number must match. The default of -1 is what a request without a number
// carries: button_CloseBack is given 2 but still expects -1, while button_Close passes its 2 on.
bool Asked(MenuWindow* w, Action a, float parameter = -1) {
  return w->GetAction() == a && w->GetActionParameter() == parameter;
}

TEST_F(MenuElementTest, EveryButtonKindActsWhenUnlockedAndNotAtAllWhenLocked) {
  const ButtonCase cases[] = {
      {Kind::button_CloseGoTo, 2, "", [](auto&, MenuWindow* w) { return Asked(w, Action::close_GoToWindow, 2); }},
      {Kind::button_GoTo, 2, "", [](auto&, MenuWindow* w) { return Asked(w, Action::GoToWindow, 2); }},
      {Kind::button_CloseBack, 2, "", [](auto&, MenuWindow* w) { return Asked(w, Action::close_GoToPreviousWindow); }},
      {Kind::button_CloseNext, 2, "", [](auto&, MenuWindow* w) { return Asked(w, Action::close_GoToNextWindow); }},
      {Kind::button_Close, 2, "", [](auto&, MenuWindow* w) { return Asked(w, Action::close, 2); }},
      {Kind::button_CloseEverything, 2, "", [](auto&, MenuWindow* w) { return Asked(w, Action::close_MenuManager); }},
      {Kind::button_Back, 2, "", [](auto&, MenuWindow* w) { return Asked(w, Action::GoToPreviousWindow); }},
      {Kind::button_Next, 2, "", [](auto&, MenuWindow* w) { return Asked(w, Action::GoToNextWindow); }},
      {Kind::button_ExitGame, 0, "", [](auto& t, MenuWindow*) { return t.world().quitRequested(); }},
      {Kind::button_LoadLevel, 2, "",
       [](auto& t, MenuWindow*) { return t.world().scenes().GetActiveScene().buildIndex == 2; }},
      {Kind::button_SetQuality, 2, "",
       [](auto& t, MenuWindow*) {
         // The level must be both applied and stored. The fallback of -1 makes a missing
         // preference fail the comparison.
         return QualitySettings::Of(t.world()).GetQualityLevel() == 2 &&
                t.world().prefs().GetInt("QualitySettingPreference", -1) == 2;
       }},
      {Kind::button_DecQuality, 0, "",
       [](auto& t, MenuWindow*) {
         // One below the starting level of 5 that the loop sets.
         return QualitySettings::Of(t.world()).GetQualityLevel() == 4 &&
                t.world().prefs().GetInt("QualitySettingPreference", -1) == 4;
       }},
      {Kind::button_IncQuality, 0, "",
       [](auto& t, MenuWindow*) {
         // One above the starting level of 5.
         return QualitySettings::Of(t.world()).GetQualityLevel() == 6 &&
                t.world().prefs().GetInt("QualitySettingPreference", -1) == 6;
       }},
      {Kind::button_Resume, 0, "",
       [](auto& t, MenuWindow* w) { return t.time().timeScale == 1 && Asked(w, Action::close); }},
      {Kind::button_Restart, 0, "",
       [](auto& t, MenuWindow*) { return t.loads == 1 && !t.world().Find("Lone") && t.time().timeScale == 1; }},
      {Kind::button_OpenURL, 0, "https://example.com/help",
       [](auto& t, MenuWindow*) { return ApplicationOf(t.world()).openedUrls().size() == 1; }},
      {Kind::button_SendMessage, 0, "ChangeActive", [](auto&, MenuWindow* w) { return !w->enabled(); }},
  };
  for (bool locked : {false, true}) {
    for (const ButtonCase& c : cases) {
      MakeWorld(800, 480);
      MenuElement e = Element(c.kind, {10, 40}, {120, 30}, c.parameterFloat);
      e.parameter = c.parameter;
      e.locked = locked;
      MenuWindow* w = Lone(e);
      // Starting at 5 keeps the three quality buttons apart: set gives 2, decrease gives 4 and
      // increase gives 6, and none of them equals the start.
      QualitySettings::Of(world()).SetQualityLevel(5);
      // Resume and Restart are recognised by the time scale returning to 1, so it must start at
      // another value.
      time().timeScale = 0.5f;
      Click(CenterOf(w, 0));  // requests are still on the window; loads are done
      const bool acted = c.acted(*this, w);
      EXPECT_EQ(acted, !locked) << static_cast<int>(c.kind) << (locked ? " locked" : " unlocked");
    }
  }
}

// The level waits for the click on the window's audio source to end, then
// loads once, even when the menu outlives the load.
TEST_F(MenuElementTest, LoadLevelWaitsForItsClickThenLoadsItsBuildIndexOnce) {
  MenuWindow* w = Lone(Element(Kind::button_LoadLevel, {10, 40}, {120, 30}, 2), true);
  w->GetComponent<AudioSource>()->clip = Clip("level_click", 0.25f);
  // The window has to survive the load: w is read afterwards, and a surviving button could reveal
  // a second load.
  world().DontDestroyOnLoad(w->gameObject());
  Click(CenterOf(w, 0));
  EXPECT_TRUE(Only(w).beenClicked);
  EXPECT_EQ(loads, 0);
  tw->Step(10);  // 0.17 s: still clicking
  EXPECT_EQ(loads, 0);
  // Twenty steps make about 0.33 s, past the 0.25 s clip, so the waiting load has now run.
  tw->Step(10);
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(world().scenes().GetActiveScene().buildIndex, 2);
  EXPECT_FALSE(Only(w).beenClicked);
  // Another half second, longer than the clip, would show a load that repeats.
  tw->Step(30);
  EXPECT_EQ(loads, 1);
}

TEST_F(MenuElementTest, BuildIndicesAndQualityLevelsOutOfRangeAreLoggedAndIgnored) {
  // One index below the list, one above it, and one too large to fit in an int.
  for (float index : {-1.0f, 99.0f, 1e12f}) {
    MakeWorld(800, 480);
    MenuWindow* w = Lone(Element(Kind::button_LoadLevel, {10, 40}, {120, 30}, index, "Level"));
    Click(CenterOf(w, 0));
    // Extra steps give a load that was merely delayed the time to show up before the count is
    // checked.
    tw->Step(2);
    EXPECT_EQ(loads, 0) << index;
    EXPECT_TRUE(tw->Logged("menu element \"Level\" of Lone: no level at build index")) << index;
  }
  for (float level : {0.0f, 12.0f}) {  // the first and the last level are levels
    MakeWorld(800, 480);
    MenuWindow* w = Lone(Element(Kind::button_SetQuality, {10, 40}, {120, 30}, level, "Preset"));
    // Level 3 differs from both 0 and 12, so either click has to make a real change.
    QualitySettings::Of(world()).SetQualityLevel(3);
    Click(CenterOf(w, 0));
    EXPECT_EQ(QualitySettings::Of(world()).GetQualityLevel(), static_cast<int>(level));
  }
  for (float level : {-1.0f, 99.0f}) {
    MakeWorld(800, 480);
    MenuWindow* w = Lone(Element(Kind::button_SetQuality, {10, 40}, {120, 30}, level, "Ultra"));
    QualitySettings::Of(world()).SetQualityLevel(3);
    Click(CenterOf(w, 0));
    EXPECT_EQ(QualitySettings::Of(world()).GetQualityLevel(), 3) << level;
    EXPECT_TRUE(tw->Logged("menu element \"Ultra\" of Lone: no quality level")) << level;
  }
}

TEST_F(MenuElementTest, OnlyWebAddressesOpenAndOnlyRegisteredOperationsAreReached) {
  for (const char* address : {"file:///etc/passwd", "javascript:alert(1)", "mailto:a@b.c", ""}) {
    MakeWorld(800, 480);
    MenuElement e = Element(Kind::button_OpenURL, {10, 40}, {120, 30});
    e.parameter = address;
    MenuWindow* w = Lone(e);
    Click(CenterOf(w, 0));
    EXPECT_TRUE(ApplicationOf(world()).openedUrls().empty()) << address;
    EXPECT_TRUE(tw->Logged("will not open")) << address;
  }
  MakeWorld(800, 480);
  MenuElement e = Element(Kind::button_SendMessage, {10, 40}, {120, 30});
  e.parameter = "OnDisable";  // a callback, not an operation scenes may name
  MenuWindow* w = Lone(e);
  Click(CenterOf(w, 0));
  EXPECT_TRUE(w->enabled());
}

TEST_F(MenuElementTest, MousePreferencesOnTheFirstRunAndWhenStored) {
  MenuWindow* w = Lone(Element(Kind::slider_MouseSens, {10, 40}, {300, 30}, 10, "Sensitivity"));
  // With nothing stored the slider starts at 1.01 rather than 1.0, the one value that is not
  // written to the preferences.
  EXPECT_FLOAT_EQ(Only(w).MouseSens, 1.01f);
  EXPECT_FLOAT_EQ(world().prefs().GetFloat("MouseSens"), 1.01f);  // written back on the first pass
  // Moved to exactly 1.0, nothing is stored: the last other value stays.
  Only(w).MouseSens = 1.0f;
  tw->Step();
  EXPECT_FLOAT_EQ(world().prefs().GetFloat("MouseSens"), 1.01f);
  Only(w).MouseSens = 0.5f;
  tw->Step();
  EXPECT_FLOAT_EQ(world().prefs().GetFloat("MouseSens"), 0.5f);

  struct Case {
    bool stored;
    int value;
    bool shownOn;
    int afterClick;  // preference after one click on the toggle
  };
  // Any value but 1 shows as on, and a missing one counts as 1. A click stores the negated value:
  // missing or 1 becomes -1, and -1 becomes 1. A stored 0 stays 0, although the toggle itself
  // turns off.
  for (Case c :
       {Case{false, 0, false, -1}, Case{true, -1, true, 1}, Case{true, 1, false, -1}, Case{true, 0, true, 0}}) {
    MakeWorld(800, 480);
    // Stored before Lone, because the toggle reads the preference during the first step there.
    if (c.stored) world().prefs().SetInt("MouseInverted", c.value);
    MenuWindow* t = Lone(Element(Kind::toggle_InvertMouse, {10, 40}, {200, 30}, 0, "Invert"));
    EXPECT_EQ(Only(t).isMouseInverted, c.shownOn) << c.value;
    Click(CenterOf(t, 0));
    EXPECT_EQ(Only(t).isMouseInverted, !c.shownOn) << c.value;
    EXPECT_EQ(world().prefs().GetInt("MouseInverted", 0), c.afterClick) << c.value;
  }
}

TEST_F(MenuElementTest, TheSensitivitySliderSitsRightOfItsLabelAndNeverWiderThanTheElement) {
  // 11 characters x 10 px: the slider spans x = 120..310 of the window.
  MenuWindow* w = Lone(Element(Kind::slider_MouseSens, {10, 40}, {300, 30}, 10, "Sensitivity"));
  // The label ends at 10 + 110 = 120 and the element at 10 + 300 = 310, so this click lands near
  // the slider's upper end.
  Click({300, 55});
  EXPECT_GT(Only(w).MouseSens, 1.95f);
  EXPECT_LE(Only(w).MouseSens, 2.01f);
  Click({60, 55});  // on the label
  EXPECT_GT(Only(w).MouseSens, 1.95f);

  // A label wider than the element leaves no slider at all, not one
  // sticking out to the right.
  MakeWorld(800, 480);
  // The label needs 11 x 20 = 220 px but the element has only 100. The clicks below try one point
  // inside the element (x = 10..110) and two to the right of it, and the value must stay at its
  // first-run 1.01.
  MenuWindow* wide = Lone(Element(Kind::slider_MouseSens, {10, 40}, {100, 30}, 20, "Sensitivity"));
  for (float x : {60.0f, 150.0f, 200.0f}) Click({x, 55});
  EXPECT_FLOAT_EQ(Only(wide).MouseSens, 1.01f);
}

TEST_F(MenuElementTest, VolumeSliderAndSoundToggleMuteAndRestoreTheSavedMasterLevel) {
  MenuWindow* w = Window("Sound", {400, 300},
                         {Element(Kind::toggle_Sound, {10, 40}, {200, 30}, 0, "Mute"),
                          Element(Kind::slider_masterVolume, {10, 80}, {300, 30}, 10, "Volume")});
  // Looks up the world on each call, so it also reads the new world made further down.
  auto master = [this] { return game_mix::Volume(world(), MixGroup::Master); };
  game_mix::SetVolume(world(), MixGroup::Master, 0.2f, true);
  tw->Step();
  Click({300, 95});
  // The exact level depends on where the click falls on the slider, so it is kept to compare with
  // the stored, remembered and restored values.
  const float loud = master();
  EXPECT_GT(loud, 0.95f);
  EXPECT_LE(loud, 1.0f);
  // The same setting as the title's options page: the master level in dB.
  EXPECT_FLOAT_EQ(world().prefs().GetFloat("VolumePreference", -1), GainToDb(loud));
  Click(CenterOf(w, 0));
  EXPECT_EQ(master(), 0);
  EXPECT_EQ(world().prefs().GetFloat("VolumePreference", 0), AudioMixer::kSilentDb);
  // The toggle itself remembers the level from before muting, and the second click brings that
  // level back.
  EXPECT_FLOAT_EQ(w->Elements[0].oldMasterVolume, loud);
  Click(CenterOf(w, 0));
  EXPECT_NEAR(master(), loud, 1e-4);

  // Silent before anything was muted: unmuting has nothing to go back to.
  MakeWorld(800, 480);
  game_mix::SetVolume(world(), MixGroup::Master, 0, true);
  MenuWindow* quiet = Window("Quiet", {400, 300}, {Element(Kind::toggle_Sound, {10, 40}, {200, 30}, 0, "Mute")});
  tw->Step();
  Click(CenterOf(quiet, 0));
  EXPECT_EQ(master(), 0);
}

TEST_F(MenuElementTest, TheBrightnessSliderOwnsTheAmbientLightEvenWhenLocked) {
  MenuElement e = Element(Kind::slider_masterBrightness, {10, 40}, {300, 30}, 10, "Brightness");
  e.locked = true;
  Lone(e);
  // No click has happened: the locked slider's first pass alone set the light to its starting
  // value, black with alpha 0.5.
  EXPECT_EQ(RenderSettings::Of(world()).ambientLight, Color(0, 0, 0, 0.5f));
  MakeWorld(800, 480);
  MenuWindow* w = Lone(Element(Kind::slider_masterBrightness, {10, 40}, {300, 30}, 10, "Brightness"));
  Click({300, 55});
  const float v = Only(w).ambientLight;
  EXPECT_GT(v, 0.18f);
  EXPECT_LE(v, 0.2f);
  // One slider value fills red, green and blue alike, so the light stays grey, and alpha remains
  // 0.5.
  EXPECT_EQ(RenderSettings::Of(world()).ambientLight, Color(v, v, v, 0.5f));
}

TEST_F(MenuElementTest, FullscreenToggleFollowsAndSwitchesTheScreen) {
  MenuElement e = Element(Kind::toggle_Fullscreen, {10, 40}, {200, 30}, 0, "Full screen");
  MenuWindow* w = Lone(e);
  Click(CenterOf(w, 0));
  EXPECT_TRUE(Screen::Of(world()).fullScreen());
  EXPECT_TRUE(Only(w).Fullscreen_toggleBool);
  // Locked on the live element after it has worked once, so the second click must leave the screen
  // full.
  Only(w).locked = true;
  Click(CenterOf(w, 0));
  EXPECT_TRUE(Screen::Of(world()).fullScreen());
}

// Holding a row reports on every pass; the screen switches and the scene
// reloads once for the press.
TEST_F(MenuElementTest, HoldingAResolutionRowSwitchesAndReloadsOncePerPress) {
  MenuWindow* w = Lone(Element(Kind::scroll_Resolutions, {10, 40}, {300, 200}, 0, ""));
  // Keeps the window under the held pointer after the reload, so that a second switch or reload
  // during the same press would be counted.
  world().DontDestroyOnLoad(w->gameObject());
  // Authored as 0, the row size becomes 20 in the first pass.
  EXPECT_EQ(Only(w).parameterFloat, 20);
  int switches = 0;
  Screen::Of(world()).onChange = [&](int, int, bool) { ++switches; };
  // Row 0 (640x480) spans y = 40..62 of the window; the screen keeps its
  // height, so the held pointer stays on the row after the switch.
  Frame(50, 50);
  // The pointer first hovers for a frame, then the button goes down, stays down for ten more
  // passes and is released.
  Frame(50, 50, 0, true);
  for (int i = 0; i < 10; ++i) Frame(50, 50);
  Frame(50, 50, 0, false);
  EXPECT_EQ(switches, 1);
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(Screen::Of(world()).width(), 640);
  EXPECT_EQ(Screen::Of(world()).height(), 480);
}

// A level opened from outside the build list restarts from its file.
TEST_F(MenuElementTest, RestartReloadsASceneOpenedByItsFile) {
  ASSERT_TRUE(tw->LoadSceneFile("scenes/extra/render_probe.scene.json"));
  std::vector<std::string> paths;
  // Added after the scene was opened, so only the load caused by the restart is recorded. Lone is
  // not used here because it would replace this scene with one from the build.
  world().scenes().sceneLoaded.push_back([&](const Scene& s) { paths.push_back(s.path); });
  MenuWindow* w = Window("Lone", {400, 300}, {Element(Kind::button_Restart, {10, 40}, {120, 30})});
  tw->Step();
  Click(CenterOf(w, 0));
  tw->Step();
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_NE(paths[0].find("render_probe"), std::string::npos);
}

// Three 40-wide stars at x = 100 sit at 54, 98 and 142; fractions round up.
TEST_F(MenuElementTest, StarsMakeACentredRowWithTenthGaps) {
  MenuElement e = Element(Kind::stars, {100, 20}, {40, 40}, 3);
  // No window places this element, so the test sets the current position itself.
  e.currentPosition = e.position;
  ASSERT_EQ(e.StarCount(), 3);
  // Each star takes 40 plus a gap of 4, so three take 132. Centred on the middle of the element's
  // box, 100 + 20 = 120, the row starts at 120 - 66 = 54.
  EXPECT_EQ(e.StarRect(0), Rect(54, 20, 40, 40));
  EXPECT_NEAR(e.StarRect(1).x, 98, 1e-4f);
  EXPECT_NEAR(e.StarRect(2).x, 142, 1e-4f);
  // Negative counts give no stars, 2.5 rounds up to 3, and a huge number is capped at 100.
  for (auto [n, count] : {std::pair{0.0f, 0}, {-2.0f, 0}, {2.5f, 3}, {1e9f, 100}}) {
    e.parameterFloat = n;
    EXPECT_EQ(e.StarCount(), count) << n;
  }
}

TEST_F(MenuElementTest, ALockedTextAreaKeepsItsText) {
  for (bool locked : {false, true}) {
    MakeWorld(800, 480);
    MenuElement e = Element(Kind::textArea, {10, 40}, {300, 100}, 1, "");
    e.parameter = "notes";
    e.locked = locked;
    MenuWindow* w = Lone(e);
    // The click puts the keyboard focus in the text area before the key is typed.
    Click({60, 60});
    tw->Key(KeyCode::X, true);
    Frame(60, 60);
    tw->Key(KeyCode::X, false);
    Frame(60, 60);
    const std::string& text = Only(w).parameter;
    // Unlocked, the five letters gain one more. The x may be anywhere, since the test does not
    // depend on where the click put the caret.
    if (locked)
      EXPECT_EQ(text, "notes");
    else
      EXPECT_TRUE(text.size() == 6 && text.find('x') != std::string::npos) << text;
  }
}

}  // namespace
