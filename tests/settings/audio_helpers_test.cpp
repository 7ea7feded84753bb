// The named sound bank, the effect-volume source, and what the volume
// slider of the options room does to what the player hears.

#include "settings/audio_helpers.h"

#include <cmath>

#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "settings_test.h"

namespace {

using AudioHelpers = SettingsTest;

const char* kBank = R"({"objects": [{"id": 1, "name": "Bank", "components": [{"component": "AudioManager", "sounds": [
    {"name": "Door", "clip": "audio/door_open.wav", "volume": 0.5, "pitch": 1.2},
    {"name": "Door", "clip": "audio/door_close.wav", "volume": 0.9, "pitch": 1},
    {"name": "Silent"}]}]}]})";

TEST_F(AudioHelpers, BankGivesEveryEntryItsOwnSourceAtCreation) {
  ASSERT_TRUE(tw->LoadSceneJson(kBank));
  auto* bank = Get<AudioManager>("Bank");
  const auto sources = Find("Bank")->GetComponents<AudioSource>();
  ASSERT_EQ(sources.size(), 3u);  // before any frame, and for the entry without a clip too
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(bank->sounds[i].source.Get(), sources[i]);
  EXPECT_FLOAT_EQ(sources[0]->volume, 0.5f);
  EXPECT_FLOAT_EQ(sources[0]->pitch(), 1.2f);
  EXPECT_EQ(sources[1]->clip->path, "audio/door_close.wav");
  EXPECT_EQ(sources[2]->clip.Get(), nullptr);
  tw->Step();
  for (AudioSource* s : sources) EXPECT_FALSE(s->isPlaying());  // nothing plays by itself
  GameObject* go = Find("Bank");
  go->SetActive(false);
  go->SetActive(true);
  for (AudioSource* s : sources) EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioHelpers, PlayUsesTheFirstExactMatch) {
  ASSERT_TRUE(tw->LoadSceneJson(kBank));
  tw->Step();
  auto* bank = Get<AudioManager>("Bank");
  bank->Play("door");  // names are case-sensitive
  bank->Play("Nothing");
  for (const Sound& s : bank->sounds) EXPECT_FALSE(s.source->isPlaying());
  EXPECT_TRUE(tw->Logged("no sound named \"Nothing\""));
  bank->Play("Door");
  EXPECT_TRUE(bank->sounds[0].source->isPlaying());
  EXPECT_FALSE(bank->sounds[1].source->isPlaying());
}

TEST_F(AudioHelpers, EffectSourceFollowsTheSavedEffectVolume) {
  ASSERT_TRUE(tw->LoadSceneJson(R"({"objects": [{"id": 1, "name": "Fx", "components": [
      {"component": "AudioSource", "playOnAwake": false}, {"component": "CheckSFXVolume"}]},
      {"id": 2, "name": "Bare", "components": [{"component": "CheckSFXVolume"}]}]})"));
  tw->Step();
  AudioSource* fx = Get<AudioSource>("Fx");
  EXPECT_EQ(fx->volume, 0);  // no key yet: silent
  EXPECT_TRUE(tw->Logged("SFX volume: 0"));
  prefs().SetFloat("SFXVolume", 0.6f);
  EXPECT_EQ(fx->volume, 0);  // only read when asked
  Get<CheckSFXVolume>("Fx")->UpdateVolume();
  EXPECT_FLOAT_EQ(fx->volume, 0.6f);
  AudioVoice voice;
  EXPECT_FLOAT_EQ(world().Get<AudioSystem>()->HeardGain(*fx, voice), 0.6f) << "the effects level counts once";
  EXPECT_EQ(tw->LogCount("SFX volume:"), 1);
  EXPECT_TRUE(tw->Logged("CheckSFXVolume on Bare: no audio source"));
  Get<CheckSFXVolume>("Bare")->UpdateVolume();
}

TEST_F(AudioHelpers, PlayerCarriesTheBankInTheOptionsRoom) {
  LoadOptions();
  auto* bank = Get<AudioManager>("Player/SoundBank");
  ASSERT_NE(bank, nullptr);
  EXPECT_GE(bank->sounds.size(), 6u);
  for (const Sound& s : bank->sounds) {
    EXPECT_NE(s.clip.Get(), nullptr) << s.name;
    EXPECT_GT(s.pitch, 0) << s.name;
  }
  // First run: the page writes full effect volume before the bank's effect source reads it.
  EXPECT_FLOAT_EQ(Get<AudioSource>("Player/SoundBank/Effects")->volume, 1);
  Get<Button>("OptionsCanvas/GraphicsPanel/TestSoundButton")->Press();
  EXPECT_TRUE(bank->sounds[0].source->isPlaying());
  EXPECT_EQ(bank->sounds[0].name, "Chime");
}

// The real mix: the room tone gets quieter as the volume slider goes down.
TEST_F(AudioHelpers, VolumeSliderChangesWhatThePlayerHears) {
  std::string error;
  if (!world().Get<AudioSystem>()->OpenLoopback(22050, error)) GTEST_SKIP() << error;
  LoadOptions();
  auto listen = [&] {
    tw->Step();
    std::vector<int16_t> pcm(2 * 2205);
    world().Get<AudioSystem>()->RenderSamples(pcm.data(), 2205);
    world().Get<AudioSystem>()->RenderSamples(pcm.data(), 2205);
    double sum = 0;
    for (int16_t v : pcm) sum += double(v) * v;
    return std::sqrt(sum / pcm.size());
  };
  const double full = listen();
  ASSERT_GT(full, 20) << "the room tone should be audible at 0 dB";
  volumeSlider()->SetValue(-40);
  const double quiet = listen();
  EXPECT_NEAR(quiet / full, 0.01, 0.004);  // -40 dB is a hundredth of the amplitude
  volumeSlider()->SetValue(-80);
  EXPECT_LT(listen(), 1.0);
}

}  // namespace
