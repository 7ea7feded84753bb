/*
 * Checks which sounds become caption lines, what the lines say, how long they stay and where they
 * are laid out on screen. Play starts a source in a world built on the game's own assets, a step
 * lets the caption system take it in, and Texts reads the lines now shown. A source can still be
 * adjusted between Play and the step, which several tests use to change its blend, volume or
 * reach. Layout needs no step: it follows the preferences as they stand at each call.
 */
#include "platform/audio/captions.h"

#include <gtest/gtest.h>

#include "platform/audio/audio_classes.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/prefs/prefs.h"
#include "platform/testing/test_world.h"

namespace {

class Captions : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterAudioClasses(Registry::Default());
    tw = std::make_unique<TestWorld>(GAME_ASSETS_DIR);
    // The listener stands at the origin looking down +z.
    tw->Create("Camera")->AddComponent<AudioListener>();
  }
  // Gives a fully spatial source at a world position, even under a parent, since the position is
  // set after parenting. Play on awake is off, so the call at the end is what starts it.
  AudioSource* Play(const std::string& clip, Vector3 at, GameObject* parent = nullptr, const char* name = "Thing") {
    GameObject* go = tw->Create(name, parent ? parent->transform() : nullptr);
    go->transform()->SetPosition(at);
    auto* s = go->AddComponent<AudioSource>();
    s->playOnAwake = false;
    s->spatialBlend = 1;
    s->clip = tw->world().assets().Load<AudioClip>(clip);
    s->Play();
    return s;
  }
  std::vector<std::string> Texts() {
    std::vector<std::string> out;
    for (const auto& c : CaptionSystem::Of(tw->world())->shown()) out.push_back(c.text);
    return out;
  }
  std::unique_ptr<TestWorld> tw;
};

TEST_F(Captions, EachCueSaysWhatItIsAndWhereItComesFrom) {
  struct Case {
    const char* clip;
    Vector3 at;
    const char* text;
  };
  // The stronger axis picks the side: {-5, 1, 1} is a little ahead but mostly left, and {4, 0, -1}
  // counts as right, not behind. A voice line shows its words alone, with no brackets or
  // direction.
  for (Case k : {Case{"audio/monster_growl.wav", {0, 0, -6}, "[growl, behind you]"},
                 Case{"audio/monster_scream.wav", {-5, 1, 1}, "[scream, to your left]"},
                 Case{"audio/door_open.wav", {1, 0, 12}, "[door opens, ahead]"},
                 Case{"audio/footstep_concrete_3.wav", {4, 0, -1}, "[footsteps, to your right]"},
                 Case{"audio/voice_they_never_left.wav",
                      {3, 0, 3},
                      "They never left this place. Listen. Can you hear them breathing?"}}) {
    SCOPED_TRACE(k.clip);
    // Builds a fresh world for each case, or captions from the earlier cases would still be
    // showing.
    SetUp();
    Play(k.clip, k.at);
    tw->Step();
    EXPECT_EQ(Texts(), std::vector<std::string>{k.text});
  }
}

TEST_F(Captions, ACaptionStaysWhileItsSoundPlaysAndLongEnoughToReadAShortOne) {
  AudioSource* voice = Play("audio/voice_they_never_left.wav", {0, 0, 2});
  const float length = voice->clip->length();
  // The line must outlast the minimum time clearly, or the checks below would measure the minimum
  // instead of the sound's length.
  ASSERT_GT(length, CaptionSystem::kMinSeconds + 0.5);
  tw->StepSeconds(length - 0.2);
  EXPECT_EQ(Texts().size(), 1u) << "still speaking";
  tw->StepSeconds(1);
  EXPECT_TRUE(Texts().empty()) << "gone once the line is over";

  AudioSource* click = Play("audio/gunshot.wav", {0, 0, 20});
  // The shot lasts under a second, so its caption at 1.5 s is there only because of the minimum
  // reading time. By 2.5 s that has run out too.
  ASSERT_LT(click->clip->length(), 1.0f);
  tw->StepSeconds(1.5);
  EXPECT_EQ(Texts(), std::vector<std::string>{"[gunshot, ahead]"});
  tw->StepSeconds(1);
  EXPECT_TRUE(Texts().empty());
}

// A placed sound is told only where it carries: a growl far down the hall has faded
// to nothing, one that fades out linearly is gone past its reach, and a flat (2D)
// sound is told wherever the player is.
TEST_F(Captions, OnlySoundsThatReachThePlayerAreTold) {
  Play("audio/monster_growl.wav", {0, 0, -60});
  AudioSource* linear = Play("audio/monster_scream.wav", {8, 0, 0});
  linear->rolloffMode = AudioRolloffMode::Linear;
  // The scream is 8 units away, one beyond this reach, so it has faded to nothing.
  linear->maxDistance = 7;
  AudioSource* flat = Play("audio/door_open.wav", {0, 0, 300});
  // At 300 units this is much farther off than the growl, yet it is told, and without a direction,
  // because a flat sound has no place.
  flat->spatialBlend = 0;
  // Flat music held at silence until a chase is not heard, so not told.
  AudioSource* waiting = Play("audio/music_chase_loop.wav", {0, 0, 0});
  waiting->spatialBlend = 0;
  waiting->volume = 0;
  tw->Step();
  EXPECT_EQ(Texts(), std::vector<std::string>{"[door opens]"});
  // A second source of the same sound on the same side adds no second line.
  AudioSource* twin = Play("audio/door_open.wav", {0, 0, 200});
  twin->spatialBlend = 0;
  tw->Step();
  EXPECT_EQ(Texts(), std::vector<std::string>{"[door opens]"});
}

TEST_F(Captions, ThePlayersOwnStepsAndUncaptionedSoundsShowNothing) {
  GameObject* player = tw->Create("Player");
  player->tag = "Player";
  // The tag is on the player and the source on a child, so the owner has to be found through the
  // parent.
  Play("audio/footstep_concrete_1.wav", {0, 0, 0}, player, "Feet");
  // Close by and ahead, so distance can't be the reason this sound shows no line.
  Play("audio/ui_click.wav", {0, 0, 3});
  tw->Step();
  EXPECT_TRUE(Texts().empty());
}

TEST_F(Captions, ThePlayerTurnsThemOffAndPicksASizeThatReadsOnAPhone) {
  Play("audio/monster_growl.wav", {0, 0, -6});
  Play("audio/voice_they_never_left.wav", {0, 0, 2});
  tw->Step();
  auto* captions = CaptionSystem::Of(tw->world());
  Prefs& prefs = tw->world().prefs();
  // A 1280x720 phone held sideways: the lines sit at the bottom, inside the screen, newest lowest.
  auto lines = captions->Layout(1280, 720);
  ASSERT_EQ(lines.size(), 2u);
  // The voice was started last, so index 0 is the newest line and the lowest on screen.
  EXPECT_EQ(lines[0].text, "They never left this place. Listen. Can you hear them breathing?");
  EXPECT_LT(lines[1].y + lines[1].height, lines[0].y) << "the older one above, not over it";
  for (const auto& l : lines) {
    EXPECT_GE(l.x, 0);
    EXPECT_LE(l.x + l.width, 1280);
    EXPECT_GT(l.width, 20 * l.fontSize * 0.5f) << "a box wide enough to read a line in";
    EXPECT_GT(l.y, 720 / 2) << "in the lower half";
    EXPECT_LE(l.y + l.height, 720);
  }
  // Starting from 0 and carrying the last font along makes each size setting strictly larger than
  // the one before.
  int last = 0;
  for (int size : {0, 1, 2}) {
    prefs.SetInt(CaptionSystem::kSizeKey, size);
    const int font = captions->Layout(1280, 720)[0].fontSize;
    EXPECT_GE(font, 16) << "readable on a phone";
    EXPECT_GT(font, last);
    last = font;
  }
  prefs.SetInt(CaptionSystem::kSizeKey, 9);
  // A stored size of 9 is out of range and is read as the largest, 2.
  EXPECT_EQ(captions->size(), 2);
  prefs.SetInt(CaptionSystem::kEnabledKey, 0);
  EXPECT_TRUE(captions->Layout(1280, 720).empty());
  EXPECT_EQ(captions->shown().size(), 2u) << "still followed, for when they are turned back on";
}

// A sound that moves keeps its one line, which follows where it now comes from.
TEST_F(Captions, AMovingSoundKeepsOneLineThatFollowsIt) {
  AudioSource* growl = Play("audio/monster_growl.wav", {0, 0, 6});
  tw->Step();
  // The growl was ahead one frame ago. A single line with the new side shows that the old line was
  // rewritten, not joined by a second.
  growl->transform()->SetPosition(Vector3(6, 0, 0));
  tw->Step();
  EXPECT_EQ(Texts(), std::vector<std::string>{"[growl, to your right]"});
}

TEST_F(Captions, OnlyTheNewestFewShowAtOnce) {
  // Different sounds, or one sound from different sides: each its own line.
  const Vector3 sides[] = {{0, 0, 6}, {0, 0, -6}, {6, 0, 0}};
  // Three growls and then screams, each on the next of three sides, give at most six different
  // lines. Repeats would merge, so a kMaxShown above six would need more sounds here.
  for (int i = 0; i < CaptionSystem::kMaxShown + 2; ++i)
    Play(i < 3 ? "audio/monster_growl.wav" : "audio/monster_scream.wav", sides[i % 3]);
  tw->Step();
  EXPECT_EQ(CaptionSystem::Of(tw->world())->shown().size(), static_cast<size_t>(CaptionSystem::kMaxShown));
}

TEST_F(Captions, EveryVoiceLineOfTheGameHasACaption) {
  auto* captions = CaptionSystem::Of(tw->world());
  int voices = 0;
  // The list comes from the assets themselves, so a voice file added without a caption fails here
  // by name.
  for (const std::string& f : tw->world().assets().reader().List("audio", ".wav"))
    if (f.starts_with("audio/voice_")) {
      ++voices;
      const CaptionSystem::Entry* e = captions->Find(f);
      ASSERT_NE(e, nullptr) << f;
      EXPECT_TRUE(e->voice) << f;
    }
  // Without this, an empty listing would pass the loop having checked nothing.
  EXPECT_GT(voices, 0);
  for (const char* cue :
       {"audio/monster_growl.wav", "audio/monster_scream.wav", "audio/door_open.wav", "audio/footstep_wood_1.wav"})
    EXPECT_NE(captions->Find(cue), nullptr) << cue;
}

}  // namespace
