/*
 * Gives each settings test a world that can be thrown away and rebuilt over the same stored
 * preferences, which is how a test acts out a later run of the game. The accessors go through tw
 * on every call and so follow the current world, but pointers and references kept from an earlier
 * one are dead after NewWorld. Preferences, screen size and display modes have to be set before a
 * page is loaded, because the loading helper also takes the step that restores them.
 */
#pragma once
// A headless world with every class of the game registered, a private
// preferences folder per test, and helpers for the options page scene.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "game/register_all.h"
#include "platform/audio/audio_mixer.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/prefs/prefs.h"
#include "platform/reflect/registry.h"
#include "platform/render/render_settings.h"
#include "platform/testing/test_world.h"
#include "platform/ui/selectables.h"
#include "settings/settings.h"

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterAllClasses(Registry::Default());
    // Process id and test name together keep test processes running side by side out of each
    // other's folder.
    prefsDir =
        std::filesystem::temp_directory_path() / ("settings_prefs_" + std::to_string(::getpid()) + "_" +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids are reused, so a folder left by an aborted run is cleared first.
    std::filesystem::remove_all(prefsDir);
    std::filesystem::create_directories(prefsDir);
    NewWorld();
  }
  void TearDown() override {
    // The world goes first, so that nothing is still using the folder when it is deleted.
    tw.reset();
    std::filesystem::remove_all(prefsDir);
  }

  // A fresh run on the same preferences folder (what was saved survives).
  void NewWorld(const std::string& assetsDir = GAME_ASSETS_DIR) {
    // The old world must be gone before the new one opens the same preferences.
    tw.reset();
    WorldOptions o = TestWorld::Options(assetsDir);
    o.prefsDir = prefsDir.string();
    tw = std::make_unique<TestWorld>(o);
  }
  World& world() { return tw->world(); }
  Prefs& prefs() { return world().prefs(); }
  QualitySettings& quality() { return QualitySettings::Of(world()); }
  Screen& screen() { return Screen::Of(world()); }
  GameObject* Find(const std::string& path) { return world().Find(path); }
  template <class T>
  T* Get(const std::string& path) {
    // A wrong path fails the test and gives null; the component itself is not checked here.
    GameObject* go = Find(path);
    EXPECT_NE(go, nullptr) << path;
    return go ? go->GetComponent<T>() : nullptr;
  }

  // The shipped options page and its parts.
  void LoadOptions() {
    ASSERT_TRUE(tw->LoadSceneFile("GraphicsOptions"));
    tw->Step();
  }
  Settings* settings() { return Get<Settings>("Options"); }
  Dropdown* qualityList() { return Get<Dropdown>("OptionsCanvas/VideoPanel/QualityDropdown"); }
  Dropdown* resolutionList() { return Get<Dropdown>("OptionsCanvas/VideoPanel/ResolutionDropdown"); }
  Slider* volumeSlider() { return Get<Slider>("OptionsCanvas/VideoPanel/VolumeSlider"); }
  float MixerVolume() {
    // A value no test expects, so a failed read cannot pass for a volume.
    float db = -1234;
    // Loads the path the page's mixer is loaded from, so both look at the same shared mixer.
    AudioMixer* mixer = world().assets().Load<AudioMixer>("audio/game.mixer.json");
    EXPECT_TRUE(mixer && mixer->GetFloat("Volume", db));
    return db;
  }

  std::filesystem::path prefsDir;
  std::unique_ptr<TestWorld> tw;
};
