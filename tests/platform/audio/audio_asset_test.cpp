/*
 * Checks how sound data gets from files or memory into clips, and how mixer files turn decibel
 * values into group gains. The file-based tests write their input with the fixture, load it
 * through the world's assets, and then look at both the result and the log. Broken input has to
 * give null or a default together with a log message, never a failed scene. The gain functions are
 * tested without a world, since the mixer expectations further down build on them.
 */
#include "audio_fixture.h"

namespace {

TEST_F(AudioTest, WavDecodesThroughTheAssetReaderWithItsShape) {
  Write("audio/stereo.wav", WavBytes(0.5f, 44100, 2));
  AudioClip* mono = Clip("audio/click.wav");
  AudioClip* stereo = Clip("audio/stereo.wav");
  ASSERT_NE(mono, nullptr);
  ASSERT_NE(stereo, nullptr);
  EXPECT_EQ(mono->name, "click");
  EXPECT_EQ(mono->path, "audio/click.wav");
  // 0.3 s at 22050 Hz is 6615 samples.
  EXPECT_EQ(mono->samples(), 6615);
  EXPECT_EQ(mono->channels(), 1);
  EXPECT_EQ(mono->frequency(), 22050);
  EXPECT_FLOAT_EQ(mono->length(), 0.3f);
  EXPECT_EQ(stereo->channels(), 2);
  // Samples are counted per channel: 0.5 s at 44100 Hz is 22050, though the file holds 44100
  // values.
  EXPECT_EQ(stereo->samples(), 22050);
  EXPECT_FLOAT_EQ(stereo->length(), 0.5f);
  float first[8];
  // Reading starts at sample 1 because a sine starts at exactly 0, which would not prove that the
  // tone was decoded.
  ASSERT_TRUE(mono->GetData(first, 8, 1));
  EXPECT_GT(first[0], 0.0f);
  // Two samples are left at this offset and eight are asked for, so the read is refused.
  EXPECT_FALSE(mono->GetData(first, 8, mono->samples() - 2));  // past the end
}

TEST_F(AudioTest, BadClipFilesAreLoggedAndLeaveFieldsNull) {
  std::string wav = WavBytes(0.3f);
  Write("audio/garbage.wav", "this is not a sound at all, just text in a .wav file");
  Write("audio/empty.wav", "");
  // Twenty bytes end right after the length of the format chunk, before the channel count and
  // rate.
  Write("audio/header_only.wav", wav.substr(0, 20));
  struct Case {
    const char* path;
    const char* logged;
  } cases[] = {
      {"audio/missing.wav", "audio/missing.wav"},     {"audio/garbage.wav", "audio/garbage.wav"},
      {"audio/empty.wav", "audio/empty.wav"},         {"audio/header_only.wav", "audio/header_only.wav"},
      {"../outside.wav", "leaves the assets folder"},
  };
  // A failed load returns null and names the cause in the log; the path outside the assets folder
  // has a message of its own.
  for (const Case& c : cases) {
    EXPECT_EQ(Clip(c.path), nullptr) << c.path;
    EXPECT_TRUE(tw().Logged(c.logged)) << c.path;
  }
  // A clip cut off mid-data keeps what is there.
  Write("audio/cut.wav", wav.substr(0, 44 + 2000));
  // After the 44-byte header come 2000 bytes, which is 1000 mono samples of 16 bits, while the
  // header still announces 13230 bytes.
  ASSERT_NE(Clip("audio/cut.wav"), nullptr);
  EXPECT_EQ(Clip("audio/cut.wav")->samples(), 1000);

  // The scene itself must load although one of its clips is broken, and the object beside it must
  // start as usual.
  ASSERT_TRUE(tw().LoadSceneJson(R"({"objects": [
    {"name": "Broken", "components": [{"component": "AudioSource", "clip": "audio/garbage.wav"}]},
    {"name": "Fine", "components": [{"component": "AudioSource", "clip": "audio/click.wav"}]}]})"));
  auto* broken = tw()->Find("Broken")->GetComponent<AudioSource>();
  EXPECT_EQ(broken->clip.Get(), nullptr);
  EXPECT_FALSE(broken->isPlaying());
  EXPECT_TRUE(tw()->Find("Fine")->GetComponent<AudioSource>()->isPlaying());
  tw().Step(3);
}

TEST_F(AudioTest, GeneratedClipsHoldTheirSamples) {
  auto clip = AudioClip::Create("tone", 4, 1, 8000);
  ASSERT_NE(clip, nullptr);
  const float in[4] = {0, 0.5f, -1, 2};  // 2 is clipped
  EXPECT_TRUE(clip->SetData(in, 4, 0));
  // Four samples from offset 1 would need a fifth place. The refused write must change nothing:
  // had it gone through in part, out[1] below would be 0 and not 0.5.
  EXPECT_FALSE(clip->SetData(in, 4, 1));
  float out[4];
  ASSERT_TRUE(clip->GetData(out, 4, 0));
  // Samples are kept as 16-bit integers, so a value comes back off by up to a rounding step of
  // about 0.00003, well inside the tolerance.
  EXPECT_NEAR(out[1], 0.5f, 1e-4);
  EXPECT_NEAR(out[2], -1.0f, 1e-4);
  EXPECT_NEAR(out[3], 1.0f, 1e-4);
  EXPECT_FLOAT_EQ(clip->length(), 4.0f / 8000);
  // No channels, no frequency or a negative length gives null and not an unusable clip.
  EXPECT_EQ(AudioClip::Create("bad", 10, 0, 8000), nullptr);
  EXPECT_EQ(AudioClip::Create("bad", 10, 1, 0), nullptr);
  EXPECT_EQ(AudioClip::Create("bad", -1, 1, 8000), nullptr);
}

// Gain is 10^(dB/20), so -6.0206 dB is 0.5 and 20 dB is 10. At -80 dB and below the gain is
// exactly 0.
TEST(AudioGain, DecibelsToGainAndBack) {
  struct Case {
    float db, gain;
  } cases[] = {{-200, 0}, {-80, 0}, {-6.0206f, 0.5f}, {0, 1}, {6, 1.99526f}, {20, 10}};
  for (const Case& c : cases) {
    EXPECT_NEAR(DbToGain(c.db), c.gain, 1e-4) << c.db;
    // Silence has no single way back, since -200 and -80 both become 0.
    if (c.gain > 0) {
      EXPECT_NEAR(GainToDb(c.gain), c.db, 1e-3) << c.gain;
    }
  }
  EXPECT_EQ(GainToDb(0), -80);
  EXPECT_EQ(GainToDb(-1), -80);
  // By the formula 1e-9 would be -180 dB; results stop at the -80 floor, as they do for zero and
  // negative gains.
  EXPECT_EQ(GainToDb(1e-9f), -80);
  EXPECT_EQ(DbToGain(std::nanf("")), 0);
}

// Steps lies under SFX with -6 dB of its own. The two exposed names set the volume of Master and
// of Music.
const char* kMixer = R"({"groups": ["Master", "SFX", "Music", {"name": "Steps", "parent": "SFX", "volume": -6}],
  "exposed": {"Volume": {"group": "Master", "value": 0}, "MusicVolume": {"group": "Music", "value": -10}}})";

TEST_F(AudioTest, MixerExposedParametersDriveGroupGains) {
  Write("audio/game.mixer.json", kMixer);
  auto* mixer = tw()->assets().Load<AudioMixer>("audio/game.mixer.json");
  ASSERT_NE(mixer, nullptr);
  // A start value that no parameter has shows that GetFloat really writes its result.
  float v = 99;
  EXPECT_TRUE(mixer->GetFloat("Volume", v));
  EXPECT_EQ(v, 0);
  EXPECT_TRUE(mixer->GetFloat("MusicVolume", v));
  EXPECT_EQ(v, -10);
  EXPECT_FALSE(mixer->SetFloat("volume", -3));  // names are exact
  EXPECT_FALSE(mixer->GetFloat("Nope", v));
  // A failed read leaves the caller's variable as it was.
  EXPECT_EQ(v, -10);
  EXPECT_FALSE(mixer->SetFloat("Volume", std::nanf("")));

  AudioMixerGroup* steps = mixer->FindGroup("Steps");
  ASSERT_NE(steps, nullptr);
  // Gains multiply up the chain of parents: -6 dB gives 0.501, and Master at half gain makes it
  // 0.251.
  EXPECT_NEAR(steps->Gain(), 0.501f, 1e-3);
  EXPECT_TRUE(mixer->SetFloat("Volume", -6.0206f));
  EXPECT_NEAR(steps->Gain(), 0.251f, 1e-3);
  EXPECT_TRUE(mixer->SetFloat("Volume", -80));
  EXPECT_EQ(mixer->FindGroup("Music")->Gain(), 0);
  // Clearing drops the value set at run time and returns to the file's 0 dB, so Music is left with
  // its own -10 dB, a gain of about 0.316.
  EXPECT_TRUE(mixer->ClearFloat("Volume"));
  EXPECT_NEAR(mixer->FindGroup("Music")->Gain(), DbToGain(-10), 1e-5);
  EXPECT_EQ(mixer->FindGroup("Ambience"), nullptr);

  // Scenes name a group as "file#Group" and get the mixer's own group object.
  ASSERT_TRUE(tw().LoadSceneJson(R"({"objects": [
    {"name": "Feet", "components": [{"component": "AudioSource", "playOnAwake": false,
      "outputAudioMixerGroup": "audio/game.mixer.json#Steps"}]},
    {"name": "Lost", "components": [{"component": "AudioSource", "playOnAwake": false,
      "outputAudioMixerGroup": "audio/game.mixer.json#Nothing"}]}]})"));
  EXPECT_EQ(tw()->Find("Feet")->GetComponent<AudioSource>()->outputAudioMixerGroup.Get(), steps);
  EXPECT_EQ(tw()->Find("Lost")->GetComponent<AudioSource>()->outputAudioMixerGroup.Get(), nullptr);
  EXPECT_TRUE(tw().Logged("has no group \"Nothing\""));
}

TEST_F(AudioTest, BadMixerFilesAreRefusedWithAReason) {
  struct Case {
    const char* json;
    const char* reason;
  } cases[] = {
      {"{not json", "not valid JSON"},
      {R"([1, 2])", "expected"},
      {R"({"groups": []})", "non-empty"},
      {R"({"groups": ["Master", "Master"]})", "duplicate group"},
      {R"({"groups": ["Master", {"name": "A", "parent": "Ghost"}]})", "unknown parent"},
      {R"({"groups": ["Master", {"name": "A", "parent": "B"}, {"name": "B", "parent": "A"}]})", "its own ancestor"},
      {R"({"groups": ["Master"], "exposed": {"Volume": {"group": "SFX"}}})", "unknown group"},
      {R"({"groups": ["Master"], "exposed": {"Volume": {"group": 5}}})", "\"group\" must be a group name"},
      {R"({"groups": ["Master"], "exposed": {"Volume": 3}})", "must be {\"group\": name"},
      {R"({"groups": [[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]})",
       "nested deeper"},
  };
  int i = 0;
  for (const Case& c : cases) {
    std::string path = "audio/bad" + std::to_string(i++) + ".mixer.json";
    Write(path, c.json);
    // The counter gives the first case bad0 and the next bad1, so no case loads a path that was
    // loaded before.
    EXPECT_EQ(tw()->assets().Load<AudioMixer>(path), nullptr) << c.json;
    EXPECT_TRUE(tw().Logged(c.reason)) << c.json;
  }
}

TEST_F(AudioTest, MixerVolumesOutsideTheDecibelRangeAreLoggedAndDefaulted) {
  Write("audio/odd.mixer.json", R"({"groups": ["Master", {"name": "Loud", "volume": 1e308},
      {"name": "Text", "volume": "high"}], "exposed": {"V": {"group": "Loud", "value": -1e308}}})");
  auto* mixer = tw()->assets().Load<AudioMixer>("audio/odd.mixer.json");
  ASSERT_NE(mixer, nullptr);
  // The three faults are the volume 1e308, the volume given as text, and the exposed value -1e308.
  // Each falls back to 0 dB, so Loud ends at gain 1 and the mixer still loads.
  EXPECT_EQ(tw().LogCount("must be dB from -80 to 24"), 3);
  float v = 1;
  ASSERT_TRUE(mixer->GetFloat("V", v));
  EXPECT_EQ(v, 0);
  EXPECT_FLOAT_EQ(mixer->GroupGain(mixer->FindGroupIndex("Loud")), 1);
}

}  // namespace
