// The options page: what a first start, stored choices, saving and a later
// run put into the engine.

#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/audio/game_mix.h"
#include "platform/engine/application.h"
#include "settings_test.h"

namespace {

// A bare page: two lists and a slider referenced by Settings, none of them wired.
std::string Page(int qualityValue = 0, float sliderValue = 0) {
  // Thirteen levels, Q0 to Q12, so 12 is the highest valid index in the tests below. The slider
  // reaches 10, above 0 dB, so a default volume of 0 cannot be mistaken for the slider's upper
  // end.
  nlohmann::json quality = nlohmann::json::array();
  for (int i = 0; i < 13; ++i) quality.push_back("Q" + std::to_string(i));
  nlohmann::json j = {
      {"objects",
       {{{"id", 1},
         {"name", "Options"},
         {"components",
          {{{"component", "Settings"},
            {"audioMixer", "audio/game.mixer.json"},
            {"resolutionDropdown", {{"ref", 3}}},
            {"qualityDropdown", {{"ref", 4}}},
            {"volumeSlider", {{"ref", 5}}}}}}},
        {{"id", 2},
         {"name", "Canvas"},
         {"rect", nlohmann::json::object()},
         {"components", {{{"component", "Canvas"}}}}},
        {{"id", 3},
         {"name", "Resolution"},
         {"parent", 2},
         {"rect", nlohmann::json::object()},
         {"components", {{{"component", "Dropdown"}}}}},
        {{"id", 4},
         {"name", "Quality"},
         {"parent", 2},
         {"rect", nlohmann::json::object()},
         {"components", {{{"component", "Dropdown"}, {"options", quality}, {"value", qualityValue}}}}},
        {{"id", 5},
         {"name", "Volume"},
         {"parent", 2},
         {"rect", nlohmann::json::object()},
         {"components", {{{"component", "Slider"}, {"minValue", -80}, {"maxValue", 10}, {"value", sliderValue}}}}}}}};
  return j.dump();
}

// Tests put preferences, display modes and screen size in place first and then call LoadPage,
// because the page restores them while it starts. The accessors look their object up at each call,
// so they go on working after NewWorld, where a pointer kept from the old world would not.
class SettingsPersistence : public SettingsTest {
 protected:
  void LoadPage(int qualityValue = 0, float sliderValue = 0) {
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(tw->LoadSceneJson(Page(qualityValue, sliderValue)));
    tw->Step();
  }
  Settings* page() { return Get<Settings>("Options"); }
  Dropdown* q() { return Get<Dropdown>("Canvas/Quality"); }
  Dropdown* res() { return Get<Dropdown>("Canvas/Resolution"); }
  Slider* vol() { return Get<Slider>("Canvas/Volume"); }
};

TEST_F(SettingsPersistence, FirstStartPutsTheDefaultsIntoTheEngine) {
  screen().SetDisplayModes({{800, 600, 60}, {1280, 720, 60}, {1920, 1080, 60}}, {1280, 720, 60});
  ASSERT_NE(quality().GetQualityLevel(), 3);  // the project starts elsewhere, so the restore shows
  LoadOptions();
  EXPECT_EQ(qualityList()->value(), 3);
  EXPECT_EQ(quality().GetQualityLevel(), 3);
  // Index 1 is 1280x720, the current mode, out of the three set above.
  EXPECT_EQ(resolutionList()->value(), 1);
  ASSERT_EQ(resolutionList()->options().size(), 3u);
  EXPECT_EQ(resolutionList()->options()[1].text, "1280x720 60Hz");
  EXPECT_EQ(screen().width(), 1280);
  EXPECT_FALSE(screen().fullScreen()) << "a desktop window goes full screen only when asked";
  EXPECT_EQ(volumeSlider()->value(), 0);
  EXPECT_EQ(MixerVolume(), 0);
  // Effects are audible from the first run on.
  EXPECT_EQ(prefs().GetFloat("SFXVolume", -1), 1);
  EXPECT_FALSE(prefs().HasKey("VolumePreference"));  // nothing saved by itself
}

TEST_F(SettingsPersistence, FirstStartKeepsTheWindowSizeAndAPhoneGoesFullScreen) {
  // A window opened at a size that is no display mode keeps it until the player picks one.
  screen().SetDisplayModes({{800, 600, 60}, {1920, 1080, 60}}, {1920, 1080, 60});
  // 1170x540 matches neither mode, so a page that applied some list entry at the start would
  // change the size.
  screen().SetSize(1170, 540);
  LoadPage();
  EXPECT_EQ(screen().width(), 1170);
  EXPECT_EQ(screen().height(), 540);
  EXPECT_FALSE(screen().fullScreen());

  NewWorld();
  // Set on the new world before the page loads: nothing later in the test asks for full screen, so
  // the page has to choose it while starting.
  ApplicationOf(tw->world()).SetIsMobilePlatform(true);
  LoadPage();
  EXPECT_TRUE(screen().fullScreen());
}

TEST_F(SettingsPersistence, TheLastModeOfTheCurrentSizeIsChosen) {
  // Modes sharing only the width or only the height of the screen are other sizes.
  screen().SetDisplayModes(
      {{1280, 720, 60}, {1920, 1080, 50}, {1920, 1080, 60}, {1920, 1200, 60}, {2560, 1080, 60}, {1600, 1000, 0}},
      {1920, 1080, 60});
  LoadPage();
  // Entries 1 and 2 are both 1920x1080 and the later one wins. Entry 3 shares only the width and
  // entry 4 only the height, so comparing a single side would end on 3 or 4 instead.
  EXPECT_EQ(res()->value(), 2);
  EXPECT_EQ(res()->options()[1].text, "1920x1080 50Hz");
  EXPECT_EQ(res()->options()[5].text, "1600x1000") << "a rate the display does not report is not shown as 0Hz";
  // No stored volume reads as 0 dB, even where the slider could go higher.
  EXPECT_EQ(vol()->value(), 0);
  EXPECT_EQ(MixerVolume(), 0);
}

TEST_F(SettingsPersistence, StoredValuesEqualToTheAuthoredOnesStillReachTheEngine) {
  prefs().SetInt("QualitySettingPreference", 7);
  prefs().SetFloat("VolumePreference", -20);
  prefs().SetInt("ResolutionPreference", 0);
  screen().SetDisplayModes({{1024, 768, 60}, {1920, 1080, 60}}, {1920, 1080, 60});
  // The controls are built already standing on the stored 7 and -20. A restore that relied only on
  // their change events could find nothing changed and leave the engine on its old values.
  LoadPage(/*qualityValue=*/7, /*sliderValue=*/-20);
  EXPECT_EQ(quality().GetQualityLevel(), 7);
  EXPECT_EQ(MixerVolume(), -20);
  EXPECT_EQ(screen().width(), 1024);  // the list started on 0 too
  // Saving without touching anything keeps what was stored.
  page()->SaveSettings();
  // Fallbacks of 99 would show a key that saving had dropped.
  EXPECT_EQ(prefs().GetFloat("VolumePreference", 99), -20);
  EXPECT_EQ(prefs().GetInt("QualitySettingPreference", 99), 7);
}

TEST_F(SettingsPersistence, StoredIndicesOutsideTheListsAreClamped) {
  struct Case {
    int storedQuality, storedResolution;
    int wantQuality, wantResolution;
  };
  // With 13 levels and 3 modes, 99 is brought down to 12 and 2, and -5 up to 0 in both lists.
  for (const Case& c : {Case{99, 99, 12, 2}, Case{-5, -5, 0, 0}}) {
    SCOPED_TRACE(c.storedQuality);
    // Each case gets its own world; the stored numbers go into its preferences after this call and
    // before LoadPage reads them.
    NewWorld();
    prefs().SetInt("QualitySettingPreference", c.storedQuality);
    prefs().SetInt("ResolutionPreference", c.storedResolution);
    screen().SetDisplayModes({{800, 600, 60}, {1280, 720, 60}, {1600, 900, 60}}, {1280, 720, 60});
    LoadPage();
    EXPECT_EQ(q()->value(), c.wantQuality);
    EXPECT_EQ(quality().GetQualityLevel(), c.wantQuality);
    EXPECT_EQ(res()->value(), c.wantResolution);
    // The width is compared with the page's own entry for the chosen row: 1600 for row 2, 800 for
    // row 0.
    EXPECT_EQ(screen().width(), page()->resolutions[c.wantResolution].width);
  }
}

TEST_F(SettingsPersistence, AnEmptyModeListOrABadIndexLeavesTheScreenAlone) {
  prefs().SetInt("ResolutionPreference", 4);
  screen().SetDisplayModes({}, {1280, 720, 60});
  // A size that no other step in this test sets, so any switch by the page would show.
  screen().SetSize(1111, 555);
  LoadPage();
  EXPECT_TRUE(res()->options().empty());
  EXPECT_EQ(screen().width(), 1111);
  EXPECT_TRUE(tw->Logged("is not one of the display's 0 modes"));
  // Both indices lie just outside their lists: no mode exists at -1, and 13 is one past the last
  // level, 12. Quality therefore stays at 3, the level a start without a stored choice gives.
  page()->SetResolution(-1);
  page()->SetQuality(13);
  EXPECT_EQ(screen().width(), 1111);
  EXPECT_EQ(quality().GetQualityLevel(), 3);
}

TEST_F(SettingsPersistence, StoredWindowedModeAppliesBeforeAnyControlIsTouched) {
  prefs().SetInt("FullscreenPreference", 0);
  LoadOptions();
  EXPECT_FALSE(screen().fullScreen());
  // The page's toggle shows it, without switching anything back.
  EXPECT_FALSE(Get<Toggle>("OptionsCanvas/VideoPanel/FullscreenToggle")->isOn());
  EXPECT_FALSE(screen().fullScreen());
  NewWorld();
  prefs().SetInt("FullscreenPreference", 5);  // any non-zero value is full screen
  LoadPage();
  EXPECT_TRUE(screen().fullScreen());
}

TEST_F(SettingsPersistence, SavedChoicesComeBackInTheNextRunAndUnsavedOnesDoNot) {
  screen().SetDisplayModes({{800, 600, 60}, {1280, 720, 60}, {1920, 1080, 60}}, {1920, 1080, 60});
  LoadPage();
  // The player's changes, through the controls as a click or drag makes them.
  q()->SetValue(9);
  res()->SetValue(0);
  vol()->SetValue(-35);
  // The bare page has no full screen toggle, so the page is called directly.
  page()->SetFullscreen(false);
  EXPECT_EQ(quality().GetQualityLevel(), 9);
  EXPECT_EQ(MixerVolume(), -35);
  EXPECT_EQ(screen().width(), 800);
  page()->SaveSettings();
  // Comes after SaveSettings on purpose: the next run has to show -35, not -70.
  vol()->SetValue(-70);  // changed and left without saving

  NewWorld();
  // What is kept for the resolution is an index, so the new world needs the same mode list for the
  // saved 0 to mean 800x600 again.
  screen().SetDisplayModes({{800, 600, 60}, {1280, 720, 60}, {1920, 1080, 60}}, {1920, 1080, 60});
  LoadPage();
  EXPECT_EQ(quality().GetQualityLevel(), 9);
  EXPECT_EQ(MixerVolume(), -35);
  EXPECT_EQ(page()->currentVolume, -35);
  EXPECT_EQ(screen().width(), 800);
  EXPECT_FALSE(screen().fullScreen());
  // The fallback of 9 tells a stored 0 from a missing key.
  EXPECT_EQ(prefs().GetInt("FullscreenPreference", 9), 0);
}

TEST_F(SettingsPersistence, SoundGroupsAndCaptionsOfTheOptionsRoomComeBackInTheNextRun) {
  LoadOptions();
  // Looks the slider up by name at each call, so the same lambda also serves the world made by
  // NewWorld further down.
  auto slider = [this](const char* name) { return Get<Slider>(std::string("OptionsCanvas/VideoPanel/") + name); };
  // Three different levels, so that two groups swapped in saving or loading would show.
  slider("MusicSlider")->SetValue(0.25f);
  slider("EffectsSlider")->SetValue(0.5f);
  slider("VoiceSlider")->SetValue(0.75f);
  Get<Toggle>("OptionsCanvas/VideoPanel/CaptionsToggle")->SetIsOn(false);
  Get<Dropdown>("OptionsCanvas/VideoPanel/CaptionSizeDropdown")->SetValue(2);
  // Read before SaveSettings, so the mix has to follow the slider itself and not the saved value.
  EXPECT_NEAR(game_mix::Volume(world(), MixGroup::Music), 0.25f, 1e-4f) << "heard at once";
  page()->SaveSettings();
  slider("VoiceSlider")->SetValue(0.1f);  // changed and left without saving

  NewWorld();
  LoadOptions();
  EXPECT_NEAR(slider("MusicSlider")->value(), 0.25f, 1e-4f);
  EXPECT_NEAR(slider("EffectsSlider")->value(), 0.5f, 1e-4f);
  EXPECT_NEAR(slider("VoiceSlider")->value(), 0.75f, 1e-4f);
  EXPECT_NEAR(game_mix::Volume(world(), MixGroup::Voice), 0.75f, 1e-4f);
  EXPECT_FALSE(Get<Toggle>("OptionsCanvas/VideoPanel/CaptionsToggle")->isOn());
  EXPECT_EQ(Get<Dropdown>("OptionsCanvas/VideoPanel/CaptionSizeDropdown")->value(), 2);
}

TEST_F(SettingsPersistence, AQualityChoiceAppliesItsAntiAliasing) {
  LoadOptions();
  // Level 0 is picked before level 8, so the 4 expected at the end cannot be left over from an
  // earlier level.
  qualityList()->SetValue(0);
  EXPECT_EQ(quality().antiAliasing(), 0);
  qualityList()->SetValue(8);
  EXPECT_EQ(quality().antiAliasing(), 4) << "the level's own anti-aliasing, without a restart";
}

TEST_F(SettingsPersistence, AWiredControlIsNotWiredTwice) {
  LoadOptions();
  qualityList()->SetValue(9);
  // If the page added a listener to a list the scene has already wired, one choice would be
  // applied and logged twice. The text searched for stops at the bracket, so it does not depend on
  // what follows it.
  EXPECT_EQ(tw->LogCount("Quality level 9 ("), 1);
}

TEST_F(SettingsPersistence, AMissingControlOnlyLosesItsOwnPart) {
  prefs().SetInt("QualitySettingPreference", 8);
  prefs().SetInt("FullscreenPreference", 1);
  // Settings gets its mixer but none of the three control references that the bare page fills in.
  ASSERT_TRUE(tw->LoadSceneJson(R"({"objects": [{"id": 1, "name": "Options",
      "components": [{"component": "Settings", "audioMixer": "audio/game.mixer.json"}]}]})"));
  tw->Step();
  EXPECT_TRUE(tw->Logged("qualityDropdown is not set"));
  EXPECT_TRUE(tw->Logged("volumeSlider is not set"));
  EXPECT_TRUE(screen().fullScreen());  // what needs no control is still restored
  // With no slider to read, the level set here has to be remembered by the page itself for
  // SaveSettings to write -12.
  page()->SetVolume(-12);
  EXPECT_EQ(MixerVolume(), -12);
  page()->SaveSettings();
  // Without a list there is no choice to save, so the stored 8 must not be overwritten. A lost key
  // would read as the fallback 0.
  EXPECT_EQ(prefs().GetInt("QualitySettingPreference", 0), 8);  // left as it was
  EXPECT_EQ(prefs().GetFloat("VolumePreference", 0), -12);
}

// ExitGame goes to the scene named "Level"; Back to the scene the player came from.
TEST_F(SettingsPersistence, ExitGameLoadsLevelAndBackReturnsWhereThePlayerCameFrom) {
  namespace fs = std::filesystem;
  // A small project of its own, written in full before NewWorld opens it. Only the name of the
  // active scene is checked, so the other scenes can be empty.
  const fs::path assets = prefsDir / "assets";
  fs::create_directories(assets / "scenes");
  std::ofstream(assets / "project.json") << R"({"scenes": ["scenes/Title.scene.json", "scenes/Options.scene.json",
                                                "scenes/Level.scene.json", "scenes/Other.scene.json"]})";
  for (const char* name : {"Title", "Level", "Other"})
    std::ofstream(assets / "scenes" / (std::string(name) + ".scene.json")) << R"({"objects": []})";
  std::ofstream(assets / "scenes" / "Options.scene.json")
      << R"({"objects": [{"id": 1, "name": "Options", "components": [{"component": "Settings"}]}]})";
  NewWorld(assets.string());
  // Loads the scene the player comes from and then the options, so that Back has somewhere to
  // return to; the step lets the page start.
  auto open = [&](const char* from) {
    world().scenes().LoadSceneNow(from);
    world().scenes().LoadSceneNow("Options");
    tw->Step();
  };
  open("Other");
  page()->ExitGame();
  // The active scene is read only after a step, which gives the requested change time to happen.
  tw->Step();
  EXPECT_EQ(world().scenes().GetActiveScene().name, "Level");
  // "Other" is neither the target of ExitGame nor the title Back falls back on, so ending there
  // shows that the previous scene was remembered.
  open("Other");
  page()->Back();
  tw->Step();
  EXPECT_EQ(world().scenes().GetActiveScene().name, "Other");
  // Opened first thing: back to the title.
  NewWorld(assets.string());
  // In this new world no scene was open before the options, so Back has none to return to.
  world().scenes().LoadSceneNow("Options");
  tw->Step();
  page()->Back();
  tw->Step();
  EXPECT_EQ(world().scenes().GetActiveScene().name, "Title");
}

}  // namespace
