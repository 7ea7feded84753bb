// The radar: the sight cone with line-of-sight rays, the detection latch and
// its real-time clearing, and hearing by the volume of the player's sounds.

#include <cmath>

#include "enemy_test.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"

namespace {

// The radar sits 1.5 above the origin looking along +z; players stand at its height.
std::vector<float> AtAngle(float degrees, float distance) {
  const float r = degrees * 3.14159265f / 180;
  return {distance * std::sin(r), 1.5f, distance * std::cos(r)};
}

struct ConeCase {
  float angle, viewAngle, distance;
  bool seen;
};

class RadarTest : public EnemyTest {
 protected:
  bool LoadGuard(std::vector<float> playerAt, Json data = Json::object(), std::vector<Json> extra = {}) {
    data["enemyBehavior"] = "Standing";
    return Load(Scene(Floor(), Player(playerAt), Rig(100, data, {}, {0, 1, 0}), extra));
  }
  AudioSource* PlayerSound(float volume, bool playing) {
    auto* source = Find("Player")->GetComponent<AudioSource>();
    source->volume = volume;
    source->clip = world().assets().Load<AudioClip>("audio/room_tone_loop.wav");
    source->SetLoop(true);
    if (playing) source->Play();
    return source;
  }
};

TEST_F(RadarTest, SeesThePlayerOnlyStrictlyInsideTheConeAndTheSightRadius) {
  const ConeCase cases[] = {
      {0, 90, 6, true},    {40, 90, 6, true},     {50, 90, 6, false}, {90, 180, 6, false},  // exactly half: not seen
      {170, 360, 6, true}, {180, 360, 6, false},  // straight behind, even with a full circle
      {0, 90, 11, true},   {0, 90, 13.5f, false},
  };
  for (const ConeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "angle " << c.angle << " view " << c.viewAngle << " at " << c.distance);
    tw = std::make_unique<TestWorld>(GAME_ASSETS_DIR);
    ASSERT_TRUE(LoadGuard({0, 1.5f, -40}, {{"viewAngle", c.viewAngle}, {"canHear", false}}));
    tw->Step(1);
    // Level with the radar, wherever the agent put the body on the mesh.
    const Vector3 eye = AI(100)->radar()->transform()->position();
    const std::vector<float> at = AtAngle(c.angle, c.distance);
    Find("Player")->transform()->SetPosition(eye + Vector3(at[0], 0, at[2]));
    tw->Step(1);
    EXPECT_EQ(AI(100)->playerDetected, c.seen);
  }
}

TEST_F(RadarTest, AWallInBetweenIsRecordedAndHidesThePlayer) {
  ASSERT_TRUE(LoadGuard({0, 1.5f, 8}, {{"canHear", false}}, {Box(60, "Wall", {0, 1.5f, 4}, {4, 3, 0.3f})}));
  tw->Step(3);
  EXPECT_FALSE(AI(100)->playerDetected);
  bool wallSeen = false, playerSeen = false;
  for (const auto& seen : Radar(100)->seen()) {
    wallSeen |= seen.Get() == Find("Wall");
    playerSeen |= seen.Get() == Find("Player");
  }
  EXPECT_TRUE(wallSeen);
  EXPECT_FALSE(playerSeen);
}

TEST_F(RadarTest, DetectionLatchesAndTheSeenListClearsOnRealTime) {
  ASSERT_TRUE(LoadGuard({0, 1.5f, 6}, {{"canHear", false}, {"sightDistance", 20}}));
  tw->Step(2);
  ASSERT_TRUE(AI(100)->playerDetected);
  // Out of the cone, behind the guard, with the game clock stopped.
  Find("Player")->transform()->SetPosition(Vector3(0, 1.5f, -6));
  tw->time().timeScale = 0;
  tw->Step(1);
  EXPECT_TRUE(AI(100)->playerDetected);
  EXPECT_FALSE(Radar(100)->seen().empty());
  tw->Step(27);  // 0.45 s of real time
  EXPECT_FALSE(Radar(100)->seen().empty());
  tw->Step(6);
  EXPECT_TRUE(Radar(100)->seen().empty());
  EXPECT_TRUE(AI(100)->playerDetected);
  // Switching the radar on again clears the latch.
  AI(100)->radar()->SetActive(false);
  AI(100)->radar()->SetActive(true);
  EXPECT_FALSE(AI(100)->playerDetected);
}

TEST_F(RadarTest, ARadarSwitchedOffWhileClearingStillForgetsWhatItSaw) {
  ASSERT_TRUE(LoadGuard(
      {0, 1.5f, 6}, {{"canHear", false}, {"sightDistance", 20}, {"minAttackDistance", 2}, {"maxAttackDistance", 2}}));
  tw->time().timeScale = 0;  // the guard stays put; the clearing runs on real time
  tw->Step(2);
  ASSERT_FALSE(Radar(100)->seen().empty());
  // Off in the middle of its clearing; the controller switches it on again.
  AI(100)->radar()->SetActive(false);
  tw->Step(2);
  ASSERT_TRUE(AI(100)->radar()->activeSelf());
  Find("Player")->transform()->SetPosition(Vector3(0, 1.5f, -6));
  tw->Step(40);
  EXPECT_TRUE(Radar(100)->seen().empty());
  AI(100)->setPlayerNotDetected();
  tw->Step(5);
  EXPECT_FALSE(AI(100)->playerDetected);  // it does not see a player who has left
}

TEST_F(RadarTest, HearsAPlayingPlayerSoundLouderThanTheThreshold) {
  struct Case {
    float volume;
    bool playing, heard;
    float behind = 5;
  } cases[] = {{0.5f, true, true},
               {0.35f, true, false},
               {0.2f, true, false},
               {0.9f, false, false},
               {0.9f, true, false, 16}};  // out of the hearing radius of 15
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "volume " << c.volume << (c.playing ? " playing" : " silent") << " at "
                                    << c.behind);
    tw = std::make_unique<TestWorld>(GAME_ASSETS_DIR);
    // Behind the guard and out of sight; the rig's own colliders and a wall
    // come after the player in the overlap results.
    ASSERT_TRUE(LoadGuard({0, 1.5f, -c.behind}, {}, {Box(60, "Wall", {1, 1.5f, -2}, {0.3f, 3, 2})}));
    tw->Step(1);
    PlayerSound(c.volume, c.playing);
    AI(100)->isSeeking = !c.heard;
    tw->Step(1);
    EXPECT_EQ(AI(100)->isSeeking, c.heard);
  }
}

TEST_F(RadarTest, DeafRadarLeavesTheHearingFlagAlone) {
  ASSERT_TRUE(LoadGuard({0, 1.5f, -5}, {{"canHear", false}}));
  tw->Step(1);
  PlayerSound(0.9f, false);
  AI(100)->isSeeking = true;
  tw->Step(2);
  EXPECT_TRUE(AI(100)->isSeeking);
}

}  // namespace
