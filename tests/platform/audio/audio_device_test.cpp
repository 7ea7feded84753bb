#include "audio_fixture.h"

namespace {

// The real OpenAL mix, rendered into memory by a loopback device.
class AudioMix : public AudioTest {
 protected:
  void SetUp() override {
    std::string error;
    if (!System().OpenLoopback(22050, error)) GTEST_SKIP() << error;
    GameObject* ears = tw().Create("Camera");
    ears->AddComponent<AudioListener>();
    source = Source();
    source->clip = Clip("audio/long.wav");
    source->SetLoop(true);
  }
  struct Level {
    double left = 0, right = 0;
  };
  // Steps a frame (the device follows the sources), then mixes 0.1 s and
  // measures it; the first block is dropped so gain ramps have settled.
  Level Listen() {
    tw().Step();
    std::vector<int16_t> pcm(2 * 2205);
    System().RenderSamples(pcm.data(), 2205);
    System().RenderSamples(pcm.data(), 2205);
    Level l;
    for (size_t i = 0; i < pcm.size(); i += 2) {
      l.left += double(pcm[i]) * pcm[i];
      l.right += double(pcm[i + 1]) * pcm[i + 1];
    }
    l.left = std::sqrt(l.left / 2205);
    l.right = std::sqrt(l.right / 2205);
    return l;
  }
  AudioSource* source = nullptr;
};

TEST_F(AudioMix, PlayingSourcesAreHeardAndSilencedSourcesAreNot) {
  EXPECT_LT(Listen().left, 1);
  source->Play();
  Level on = Listen();
  EXPECT_GT(on.left, 1000);
  EXPECT_NEAR(on.left, on.right, on.left * 0.05);  // a 2D source sits in the middle

  source->mute = true;
  EXPECT_LT(Listen().left, 1);
  source->mute = false;
  source->SetPitch(0);  // held: silent but still playing
  EXPECT_LT(Listen().left, 1);
  EXPECT_TRUE(source->isPlaying());
  source->SetPitch(1);
  EXPECT_GT(Listen().left, 1000);
  AudioListener::SetVolume(tw().world(), 0);
  EXPECT_LT(Listen().left, 1);
  AudioListener::SetVolume(tw().world(), 1);
  source->Stop();
  EXPECT_LT(Listen().left, 1);
}

TEST_F(AudioMix, GainsAboveOneAndMixerGroupsScaleTheMix) {
  Write("audio/game.mixer.json", R"({"groups": ["Master", "SFX"], "exposed": {"Volume": {"group": "SFX"}}})");
  source->Play();
  double plain = Listen().left;
  source->volume = 2;
  EXPECT_NEAR(Listen().left / plain, 2.0, 0.1);
  auto* mixer = tw()->assets().Load<AudioMixer>("audio/game.mixer.json");
  ASSERT_NE(mixer, nullptr);
  source->outputAudioMixerGroup = mixer->FindGroup("SFX");
  mixer->SetFloat("Volume", -6.0206f);
  EXPECT_NEAR(Listen().left / plain, 1.0, 0.05);
  mixer->SetFloat("Volume", -80);
  EXPECT_LT(Listen().left, 1);
}

TEST_F(AudioMix, SpatialSourcesArePlacedAroundTheListener) {
  source->spatialBlend = 1;
  source->transform()->SetPosition(Vector3(3, 0, 0));  // to the listener's right
  source->Play();
  Level right = Listen();
  EXPECT_GT(right.right, right.left * 1.5);
  source->transform()->SetPosition(Vector3(-3, 0, 0));
  Level left = Listen();
  EXPECT_GT(left.left, left.right * 1.5);
  // Turning the listener round swaps the sides.
  tw()->Find("Camera")->transform()->SetEulerAngles(Vector3(0, 180, 0));
  Level turned = Listen();
  EXPECT_GT(turned.right, turned.left * 1.5);
  // Farther is quieter, and beyond minDistance only.
  source->transform()->SetPosition(Vector3(0, 0, 0.5f));
  double near = Listen().left;
  source->transform()->SetPosition(Vector3(0, 0, 8));
  double far = Listen().left;
  EXPECT_LT(far, near * 0.3);
}

TEST_F(AudioMix, AnImportantSoundTakesAVoiceFromTheLeastImportantWhenAllAreBusy) {
  for (int i = 0; i < 70; ++i) {
    AudioSource* filler = Source("Filler" + std::to_string(i));
    filler->clip = source->clip;
    filler->SetLoop(true);
    filler->volume = 0;  // holds a voice, adds nothing to the mix
    filler->priority = 200;
    filler->Play();
  }
  source->priority = 0;
  tw().Step();
  source->Play();
  EXPECT_GT(Listen().left, 1000);
  EXPECT_TRUE(tw().Logged("sounds at once"));
}

TEST_F(AudioMix, LongClipsStreamWithoutGapsAndLoopThroughTheirStart) {
  // 12 s of tone: streamed, so the mix must keep being fed well past the first queue.
  const int rate = 22050, frames = 12 * rate;
  auto made = AudioClip::Create("drone", frames, 1, rate);
  std::vector<float> tone(frames);
  for (int i = 0; i < frames; ++i) tone[i] = 0.4f * std::sin(2 * 3.14159265f * 330 * i / rate);
  ASSERT_TRUE(made->SetData(tone.data(), frames, 0));
  source->clip = tw()->assets().Add(std::move(made));
  source->SetTime(11.0f);  // one second before the end, so the loop wraps during the test
  source->Play();
  for (int block = 0; block < 20; ++block) EXPECT_GT(Listen().left, 1000) << "block " << block;
  source->SetLoop(false);
  source->Stop();
  EXPECT_LT(Listen().left, 1);
}

TEST_F(AudioTest, AWorldAskingForADeviceRunsWithOrWithoutOne) {
  WorldOptions o = TestWorld::Options(root_.string());
  o.audioDevice = true;
  TestWorld real(o);
  real.dt = 0.01f;
  auto* s = real.Create("Speaker")->AddComponent<AudioSource>();
  s->playOnAwake = false;
  s->clip = real->assets().Load<AudioClip>("audio/click.wav");
  s->Play();
  real.Step(29);
  EXPECT_TRUE(s->isPlaying());
  real.Step(2);
  EXPECT_FALSE(s->isPlaying());
  auto* sys = real->Get<AudioSystem>();
  EXPECT_TRUE(sys->hasDevice() ? real.Logged("Audio: playing through") : real.Logged("without sound"));
}

}  // namespace
