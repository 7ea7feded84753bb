/*
 * Checks when a source counts as playing, where its play head stands and what gets logged, by
 * stepping the world's clock instead of listening to samples. A test takes a source and a clip
 * from the fixture, starts it, moves on by whole frames with Steps and reads isPlaying or time. An
 * end is usually bracketed by one check just before the expected moment and one just after, since
 * time moves in 0.01 s frames. The step lengths rest on click.wav lasting 0.3 s and long.wav more
 * than 0.5 s. Times add up within a test, so changing one step shifts the later checks.
 */
#include "audio_fixture.h"

namespace {

// Steps whole frames of the fixture's 0.01 s until `seconds` of real time passed.
void Steps(TestWorld& tw, double seconds) { tw.Step(static_cast<int>(std::lround(seconds / tw.dt))); }

// Both times are real seconds counted from Play, one frame either side of length over pitch. At
// pitch 2 the 0.3 s clip ends at 0.15, hence 0.14 and 0.16.
struct TimingCase {
  const char* name;
  float pitch;
  float timeScale;
  double stillPlayingAt;
  double endedBy;
};

// AudioTest is already a test fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class ClipTiming : public AudioTest, public ::testing::WithParamInterface<TimingCase> {};

TEST_P(ClipTiming, EndsOnTheUnscaledClockAtLengthOverPitch) {
  const TimingCase& c = GetParam();
  tw()->time().timeScale = c.timeScale;
  AudioSource* s = Source();
  s->clip = Clip("audio/click.wav");  // 0.3 s
  s->SetPitch(c.pitch);
  s->Play();
  Steps(tw(), c.stillPlayingAt);
  EXPECT_TRUE(s->isPlaying()) << c.name;
  // Steps only the difference, because endedBy also counts from Play: 0.31 - 0.29 is two frames.
  Steps(tw(), c.endedBy - c.stillPlayingAt);
  EXPECT_FALSE(s->isPlaying()) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Audio, ClipTiming,
                         ::testing::Values(TimingCase{"pitch 1", 1, 1, 0.29, 0.31},
                                           TimingCase{"game paused", 1, 0, 0.29, 0.31},
                                           TimingCase{"slow motion", 1, 0.25f, 0.29, 0.31},
                                           TimingCase{"pitch 2", 2, 1, 0.14, 0.16},
                                           TimingCase{"pitch 0.5", 0.5f, 1, 0.59, 0.61}),
                         [](const auto& info) {
                           std::string n = info.param.name;
                           // GoogleTest takes only letters, digits and underscores in these names,
                           // so "pitch 0.5" becomes "pitch_0_5". Case names must still differ
                           // after that.
                           for (char& ch : n)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

TEST_F(AudioTest, OneShotsOverlapCountInIsPlayingAndStopCutsThem) {
  AudioSource* s = Source();
  AudioClip* click = Clip("audio/click.wav");
  s->PlayOneShot(click, 0.5f);
  Steps(tw(), 0.2);
  s->PlayOneShot(click);
  Steps(tw(), 0.25);  // the first ended at 0.3, the second runs to 0.5
  EXPECT_TRUE(s->isPlaying());
  // Now at 0.55 s, past the second one-shot's end at 0.5.
  Steps(tw(), 0.1);
  EXPECT_FALSE(s->isPlaying());

  // A one-shot keeps the source playing after its own clip ended, and Stop cuts all.
  s->clip = Clip("audio/click.wav");
  s->Play();
  s->PlayOneShot(Clip("audio/long.wav"));
  Steps(tw(), 0.5);
  EXPECT_TRUE(s->isPlaying());
  // The play head rests at the clip's end; it neither returns to 0 nor follows the one-shot that
  // is still running.
  EXPECT_FLOAT_EQ(s->time(), 0.3f);
  s->Stop();
  EXPECT_FALSE(s->isPlaying());
  // One more frame shows that the update doesn't bring a stopped sound back.
  Steps(tw(), 0.01);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, LoopKeepsPlayingAndTurningItOffFinishesThePass) {
  AudioSource* s = Source();
  s->clip = Clip("audio/click.wav");
  s->SetLoop(true);
  s->Play();
  Steps(tw(), 1.0);
  EXPECT_TRUE(s->isPlaying());
  // 1.0 s is three passes of 0.3 s plus 0.1 s into the fourth.
  EXPECT_NEAR(s->time(), 0.1f, 1e-3);
  // 0.2 s of this pass remain, so the source still plays after 0.19 s and has ended after 0.21 s.
  s->SetLoop(false);
  Steps(tw(), 0.19);
  EXPECT_TRUE(s->isPlaying());
  Steps(tw(), 0.02);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, PauseAndPitchZeroHoldThePlayHead) {
  AudioSource* s = Source();
  s->clip = Clip("audio/click.wav");
  s->Play();
  Steps(tw(), 0.1);
  s->Pause();
  // Pause makes isPlaying false, while pitch 0 below holds the head just as still but leaves it
  // true.
  EXPECT_FALSE(s->isPlaying());
  Steps(tw(), 1.0);
  EXPECT_NEAR(s->time(), 0.1f, 1e-4);
  s->UnPause();
  Steps(tw(), 0.1);
  s->SetPitch(0);  // silent, still playing, going nowhere
  Steps(tw(), 5.0);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), 0.2f, 1e-4);
  // A negative pitch is refused with a log line and leaves 0, so the head stays at 0.2 s and 0.1 s
  // is left to play.
  s->SetPitch(-1);
  EXPECT_EQ(s->pitch(), 0);
  EXPECT_TRUE(tw().Logged("pitch -1 is not supported"));
  s->SetPitch(1);
  Steps(tw(), 0.09);
  EXPECT_TRUE(s->isPlaying());
  Steps(tw(), 0.02);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, PlayDelayedWaitsOnTheClockThenPlaysTheWholeClip) {
  AudioSource* s = Source();
  s->clip = Clip("audio/click.wav");
  s->PlayDelayed(0.5f);
  Steps(tw(), 0.4);
  // Waiting already counts as playing, though the head stays at 0 until the delay is over.
  EXPECT_TRUE(s->isPlaying());
  EXPECT_EQ(s->time(), 0);
  Steps(tw(), 0.39);  // 0.29 s into the clip
  EXPECT_TRUE(s->isPlaying());
  Steps(tw(), 0.02);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, ListenerPauseFreezesEveryClockAndResumes) {
  AudioSource* s = Source();
  s->clip = Clip("audio/click.wav");
  s->Play();
  Steps(tw(), 0.2);
  AudioListener::SetPause(tw().world(), true);
  Steps(tw(), 2.0);
  // Unlike a source's own Pause, the listener's pause leaves isPlaying true.
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), 0.2f, 1e-4);
  AudioListener::SetPause(tw().world(), false);
  Steps(tw(), 0.09);
  EXPECT_TRUE(s->isPlaying());
  Steps(tw(), 0.02);
  EXPECT_FALSE(s->isPlaying());
  // Focus loss holds the clock the same way.
  s->Play();
  tw()->SetPaused(true);
  // A full second would outlast the 0.3 s clip, so still playing afterwards means the clock was
  // held.
  Steps(tw(), 1.0);
  tw()->SetPaused(false);
  EXPECT_TRUE(s->isPlaying());
}

TEST_F(AudioTest, DisabledSourceDoesNotPlayAndDisablingStopsIt) {
  AudioSource* s = Source();
  s->clip = Clip("audio/long.wav");
  s->Play();
  s->SetEnabled(false);
  EXPECT_FALSE(s->isPlaying());
  s->Play();
  s->PlayOneShot(s->clip.Get());
  EXPECT_FALSE(s->isPlaying());
  // Two starts were refused, but only one line is logged.
  EXPECT_EQ(tw().LogCount("Can not play a disabled audio source: Speaker"), 1);
  s->clip.Reset();
  // Enabled again first, so that the missing clip and not the disabled state is what refuses the
  // calls below.
  s->SetEnabled(true);
  s->Play();
  s->PlayOneShot(nullptr);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_TRUE(tw().Logged("has no clip to play"));
  EXPECT_TRUE(tw().Logged("PlayOneShot was called with no clip"));
}

TEST_F(AudioTest, PlayOnAwakeFromASceneAndOperationsByName) {
  ASSERT_TRUE(tw().LoadSceneJson(R"({"objects": [
    {"id": 1, "name": "Radio", "components": [
      {"component": "AudioSource", "clip": "audio/long.wav", "volume": 2.5, "loop": true, "pitch": 1.5}]},
    {"id": 2, "name": "Quiet", "components": [
      {"component": "AudioSource", "clip": "audio/long.wav", "playOnAwake": false}]}]})"));
  auto* radio = tw()->Find("Radio")->GetComponent<AudioSource>();
  auto* quiet = tw()->Find("Quiet")->GetComponent<AudioSource>();
  // The scene leaves playOnAwake out for this source, so this also pins its default to on.
  EXPECT_TRUE(radio->isPlaying());
  EXPECT_FLOAT_EQ(radio->volume, 2.5f);
  EXPECT_TRUE(radio->loop());
  EXPECT_FLOAT_EQ(radio->pitch(), 1.5f);
  EXPECT_FALSE(quiet->isPlaying());
  EXPECT_TRUE(tw()->CallOperation(quiet, "Play", {}));
  EXPECT_TRUE(quiet->isPlaying());
  EXPECT_TRUE(tw()->CallOperation(radio, "Stop", {}));
  EXPECT_FALSE(radio->isPlaying());
  // Re-enabling plays on awake again.
  radio->gameObject()->SetActive(false);
  radio->gameObject()->SetActive(true);
  EXPECT_TRUE(radio->isPlaying());
}

TEST_F(AudioTest, PlayClipAtPointRemovesItsObjectWhenTheClipEnds) {
  tw()->time().timeScale = 0;  // still ends: the clock is unscaled
  AudioSource::PlayClipAtPoint(tw().world(), Clip("audio/click.wav"), Vector3(1, 2, 3), 0.7f);
  GameObject* go = tw()->Find("One shot audio");
  ASSERT_NE(go, nullptr);
  // The raw pointer dangles once the object is destroyed, while the Ref turns empty and can still
  // be asked.
  Ref<GameObject> ref(go);
  EXPECT_EQ(go->transform()->position(), Vector3(1, 2, 3));
  auto* s = go->GetComponent<AudioSource>();
  EXPECT_EQ(s->spatialBlend, 1);
  EXPECT_FLOAT_EQ(s->volume, 0.7f);
  Steps(tw(), 0.29);
  EXPECT_TRUE(ref.Get());
  Steps(tw(), 0.02);
  EXPECT_FALSE(ref.Get());
  AudioSource::PlayClipAtPoint(tw().world(), nullptr, Vector3(), 1);
  // The first object is already gone, so finding none shows that a null clip creates nothing.
  EXPECT_EQ(tw()->Find("One shot audio"), nullptr);
}

TEST_F(AudioTest, DumpListsEverySoundStarted) {
  // Moves off frame 0, so the first sound is listed under frame 1 and, two steps later, the others
  // under frame 3.
  tw().Step();
  GameObject* parent = tw().Create("Enemy");
  auto* s = tw().Create("Mouth", parent->transform())->AddComponent<AudioSource>();
  s->playOnAwake = false;
  s->clip = Clip("audio/click.wav");
  s->Play();
  tw().Step(2);
  s->PlayOneShot(Clip("audio/long.wav"), 0.25f);
  auto clip = AudioClip::Create("beep", 100, 1, 22050);
  s->PlayOneShot(tw()->assets().Add(std::move(clip)));
  nlohmann::json d = System().Dump();
  ASSERT_EQ(d["sounds"].size(), 3u);
  EXPECT_EQ(d["sounds"][0], (nlohmann::json{{"frame", 1},
                                            {"source", "Enemy/Mouth"},
                                            {"clip", "audio/click.wav"},
                                            {"volumeScale", 1.0},
                                            {"gain", 1.0},
                                            {"oneShot", false}}));
  EXPECT_EQ(d["sounds"][1]["frame"], 3);
  EXPECT_EQ(d["sounds"][1]["clip"], "audio/long.wav");
  EXPECT_EQ(d["sounds"][1]["volumeScale"], 0.25);
  EXPECT_EQ(d["sounds"][1]["gain"], 0.25);
  // A clip made in memory is listed by its given name, a loaded one by its asset path.
  EXPECT_EQ(d["sounds"][2]["clip"], "beep");
}

TEST_F(AudioTest, OnlyTheFirstEnabledListenerHearsAndASecondIsLoggedOnce) {
  auto* first = tw().Create("Camera")->AddComponent<AudioListener>();
  auto* second = tw().Create("Other Camera")->AddComponent<AudioListener>();
  tw().Create("Third")->AddComponent<AudioListener>();
  EXPECT_EQ(System().activeListener(), first);
  // Three listeners are enabled, yet the warning comes once.
  EXPECT_EQ(tw().LogCount("audio listeners in the scene"), 1);
  first->SetEnabled(false);
  EXPECT_EQ(System().activeListener(), second);
  AudioListener::SetVolume(tw().world(), 1.5f);
  EXPECT_FLOAT_EQ(AudioListener::volume(tw().world()), 1.5f);
  // Volumes above 1 are kept, but negative ones are raised to 0.
  AudioListener::SetVolume(tw().world(), -1);
  EXPECT_EQ(AudioListener::volume(tw().world()), 0);
}

TEST_F(AudioTest, ManySourcesAndOneShotsStayBounded) {
  AudioClip* click = Clip("audio/click.wav");
  std::vector<AudioSource*> sources;
  for (int i = 0; i < 200; ++i) sources.push_back(Source("S" + std::to_string(i)));
  for (AudioSource* s : sources) {
    // Ten more than the limit, so the size check below sees the cap at work.
    for (int k = 0; k < AudioSource::kMaxOneShots + 10; ++k) s->PlayOneShot(click);
    EXPECT_EQ(s->oneShots().size(), static_cast<size_t>(AudioSource::kMaxOneShots));
  }
  EXPECT_EQ(System().sourceCount(), 200);
  tw()->Destroy(sources[0]->gameObject());
  tw().Step();
  EXPECT_EQ(System().sourceCount(), 199);
}

}  // namespace
