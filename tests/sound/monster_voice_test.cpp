/*
 * Checks the voices of three kinds of monster and the chase music against what the audio dump says
 * was started. The scene keeps the monsters still, so a test steers them by moving the player or
 * changing a target's health, then steps the world and reads the clips in the order they began.
 * The idle loop is the first clip of every voice, so the counts below include it.
 */
#include "sound/monster_voice.h"

#include <algorithm>

#include "enemies/gun_and_targets.h"
#include "sound/chase_music.h"
#include "sound_test.h"

namespace {

using ::testing::ElementsAre;

class MonsterVoiceTest : public SoundTest {
 protected:
  // A chaser (isChasing within 10 m) that the player walks up to, a spindra
  // that strikes within 1.5 m, and a target that only takes damage; each with
  // a voice of its own at the end of the scene.
  void SetUp() override {
    SoundTest::SetUp();
    // The player starts 30 m from the chaser and 50 m from the spindra, outside every range set
    // here, so only idle loops sound until a test moves them. With a movement speed of 0 the
    // distances change only through PlayerAt.
    ASSERT_TRUE(Load({
        Obj(1, "Player", {0, 0, -30}),
        Obj(2, "Chaser", {0, 0, 0},
            Json::array({{{"component", "EN"}, {"player", Ref(1)}, {"detectionRange", 10}, {"movementSpeed", 0}}})),
        Obj(3, "Spindra", {40, 0, 0},
            Json::array({{{"component", "SpindraAI"},
                          {"player", Ref(1)},
                          {"movementSpeed", 0},
                          {"attackDistance", 1.5},
                          {"attackDelay", 100}}})),
        Obj(4, "Target", {-40, 0, 0}, Json::array({{{"component", "Target"}, {"health", 50}}})),
        Voice(10, "ChaserVoice", 2, "chaser", {{"alertWhen", "isChasing"}}),
        Voice(11, "SpindraVoice", 3, "spindra", {{"attackWhen", "isAttacking"}, {"player", Ref(1)}, {"alertRange", 8}}),
        Voice(12, "TargetVoice", 4, "brute", {{"healthField", "health"}}),
        Obj(20, "ChaseMusic", {0, 0, 0},
            Json::array({{{"component", "AudioSource"}, {"clip", "audio/music_chase_loop.wav"}, {"playOnAwake", false}},
                         {{"component", "ChaseMusic"}, {"riseTime", 1}, {"fallTime", 2}, {"holdTime", 1}}})),
    }));
    tw->Step(2);
  }
  static Json Voice(int id, const std::string& name, int monster, const std::string& kind, Json extra) {
    Json v = {{"component", "MonsterVoice"},
              {"monster", Ref(monster)},
              {"idleClip", "audio/monster_" + kind + "_idle_loop.wav"},
              {"alertClip", "audio/monster_" + kind + "_alert.wav"},
              {"attackClip", "audio/monster_" + kind + "_attack.wav"},
              {"hurtClip", "audio/monster_" + kind + "_hurt.wav"},
              {"deathClip", "audio/monster_" + kind + "_death.wav"}};
    // Keys in extra are added to the common ones or replace them, which is how each voice gets its
    // own triggers.
    v.update(extra);
    return Obj(id, name, {0, 0, 0},
               Json::array({{{"component", "AudioSource"}, {"spatialBlend", 1}, {"playOnAwake", false}}, v}));
  }
  void PlayerAt(float x, float z) { Find("Player")->transform()->SetPosition({x, 0, z}); }
};

TEST_F(MonsterVoiceTest, IdlesFromTheStartAndFollowsItsMonster) {
  EXPECT_THAT(Started("ChaserVoice"), ElementsAre("audio/monster_chaser_idle_loop.wav"));
  EXPECT_THAT(Started("SpindraVoice"), ElementsAre("audio/monster_spindra_idle_loop.wav"));
  // The voice was placed at the origin and the spindra stands at x = 40, so the two agree only if
  // the voice has moved to its monster.
  EXPECT_EQ(Find("SpindraVoice")->transform()->position(), Find("Spindra")->transform()->position());
}

// The alert sounds once when the chase starts, not every frame of it, and again
// for a new chase only after its cool-down.
TEST_F(MonsterVoiceTest, AlertsOncePerChase) {
  // 5 m away is inside the chaser's detection range of 10 m, and 30 m is outside it.
  PlayerAt(0, -5);
  tw->Step(10);
  EXPECT_THAT(Started("ChaserVoice"),
              ElementsAre("audio/monster_chaser_idle_loop.wav", "audio/monster_chaser_alert.wav"));
  PlayerAt(0, -30);
  tw->Step(5);
  PlayerAt(0, -5);
  tw->Step(5);
  // Still the idle loop and the first alert: the second chase began only a few frames after the
  // first.
  EXPECT_EQ(Started("ChaserVoice").size(), 2u) << "a second alert within the cool-down";
  PlayerAt(0, -30);
  // Four seconds out of range outlast the cool-down, so the next approach brings the third clip.
  tw->StepSeconds(4);
  PlayerAt(0, -5);
  tw->Step(5);
  EXPECT_EQ(Started("ChaserVoice").size(), 3u);
}

// A monster that always hunts alerts when the player comes near, and roars when it strikes.
TEST_F(MonsterVoiceTest, AlertsByRangeAndRoarsOnAttack) {
  // The spindra stands at x = 40, so this is 6 m away: within the alert range of 8 but beyond the
  // 1.5 m at which it strikes. The move to 39 leaves 1 m and sets off the attack.
  PlayerAt(34, 0);
  tw->Step(3);
  EXPECT_EQ(Started("SpindraVoice").back(), "audio/monster_spindra_alert.wav");
  PlayerAt(39, 0);
  tw->Step(3);
  EXPECT_EQ(Started("SpindraVoice").back(), "audio/monster_spindra_attack.wav");
  // Idle, alert and attack, once each, though both conditions held for several frames.
  EXPECT_EQ(Started("SpindraVoice").size(), 3u);
}

// Health is compared from frame to frame: a drop from 50 to 30 hurts once, reaching 0 plays the
// death clip, and a further drop to -10 adds nothing because the voice is already dead.
TEST_F(MonsterVoiceTest, HurtWhenHealthFallsDeathAtZeroThenSilent) {
  Target* t = Find("Target")->GetComponent<Target>();
  t->health = 30;
  tw->Step(5);
  EXPECT_THAT(Started("TargetVoice"), ElementsAre("audio/monster_brute_idle_loop.wav", "audio/monster_brute_hurt.wav"))
      << "hurt once per blow, not on every frame at the same health";
  t->health = 0;
  tw->Step(2);
  EXPECT_EQ(Started("TargetVoice").back(), "audio/monster_brute_death.wav");
  EXPECT_TRUE(Find("TargetVoice")->GetComponent<MonsterVoice>()->dead());
  const size_t said = Started("TargetVoice").size();
  t->health = -10;
  tw->Step(2);
  EXPECT_EQ(Started("TargetVoice").size(), said);
}

// A destroyed monster has no health left to read, so its disappearance itself has to count as the
// death. A flag name the monster lacks is logged once over five frames, and the idle loop plays
// on.
TEST_F(MonsterVoiceTest, AMonsterRemovedDiesAndAMissingFlagIsSaidOnce) {
  world().Destroy(Find("Chaser"));
  tw->Step(2);
  EXPECT_EQ(Started("ChaserVoice").back(), "audio/monster_chaser_death.wav");

  ASSERT_TRUE(Load({Obj(2, "Thing", {0, 0, 0}), Voice(10, "Voice", 2, "doll", {{"alertWhen", "isWatching"}})}));
  tw->Step(5);
  EXPECT_EQ(tw->LogCount("the monster has no flag 'isWatching'"), 1);
  EXPECT_THAT(Started("Voice"), ElementsAre("audio/monster_doll_idle_loop.wav")) << "a missing flag is not an alert";
}

// The chase layer rises while a monster is on to the player, holds a moment
// after it lets go, then falls away and stops.
TEST_F(MonsterVoiceTest, ChaseMusicRisesAndFallsWithTheChase) {
  // With a rise time of 1 s, half a second brings the level to about 0.5, and the next second
  // takes it to its top of 1. After the player leaves, 0.8 s is still inside the 1 s hold. At 2 s
  // the layer has been falling for about 1 s of its 2 s, and two seconds later it is at 0 with its
  // source stopped.
  ChaseMusic* music = Find("ChaseMusic")->GetComponent<ChaseMusic>();
  EXPECT_EQ(music->level(), 0);
  EXPECT_TRUE(Started("ChaseMusic").empty());
  PlayerAt(0, -5);
  tw->StepSeconds(0.5);
  EXPECT_GT(music->level(), 0.3f);
  EXPECT_LT(music->level(), 0.7f);
  tw->StepSeconds(1);
  EXPECT_EQ(music->level(), 1);
  EXPECT_THAT(Started("ChaseMusic"), ElementsAre("audio/music_chase_loop.wav"));
  PlayerAt(0, -30);
  tw->StepSeconds(0.8);
  EXPECT_EQ(music->level(), 1) << "held after the chase";
  tw->StepSeconds(1.2);
  EXPECT_LT(music->level(), 0.8f);
  tw->StepSeconds(2);
  EXPECT_EQ(music->level(), 0);
  EXPECT_FALSE(Find("ChaseMusic")->GetComponent<AudioSource>()->isPlaying());
}

}  // namespace
