// The two monster levels as shipped, headless, driven with the keyboard and mouse: the
// hall's runner restarts the level once when it reaches the player, and the crawler
// lured into the grinder opens the way to the next level; in the daycare the tall one
// patrols the cots and runs at a player who comes near, and the sleeper falls apart when
// it is shot.

#include "enemies/chasers.h"
#include "enemies/creatures.h"
#include "monsters_test.h"
#include "platform/input/keycode.h"
#include "platform/physics/rigidbody.h"

namespace {

class MonsterLevels : public MonsterTest {
 protected:
  void Walk(bool down) { tw->Key(KeyCode::W, down); }
};

TEST_F(MonsterLevels, HallRunnerCatchesAStandingPlayerAndTheLevelRestartsOnce) {
  ASSERT_TRUE(tw->LoadSceneFile("Level"));
  int* loads = CountLoads();
  const Vector3 start = T("Spindra")->position();
  double caughtAt = -1;
  for (int f = 0; f < 60 * 40 && caughtAt < 0; ++f) {
    tw->Step();
    if (Get<Animator>("Spindra")->currentStates().at(0) == "Attack") caughtAt = world().time().time;
  }
  ASSERT_GT(caughtAt, 0) << "the runner never reached the player";
  EXPECT_LE(Vector3::Distance(T("Spindra")->position(), T("Player")->position()), 2.05f);
  EXPECT_EQ(*loads, 0);
  tw->StepSeconds(1.9);
  EXPECT_EQ(*loads, 0);
  tw->StepSeconds(0.2);
  EXPECT_EQ(*loads, 1);
  EXPECT_EQ(world().scenes().GetActiveScene().name, "Level");
  EXPECT_LT(Vector3::Distance(T("Spindra")->position(), start), 0.5f);  // the level from its start
  tw->StepSeconds(2);
  EXPECT_EQ(*loads, 1);
}

TEST_F(MonsterLevels, HallCrawlerLuredIntoTheGrinderOpensTheNextLevel) {
  ASSERT_TRUE(tw->LoadSceneFile("Level"));
  // Without the campaign's director the grinder moves on to the next scene itself.
  world().Destroy(Find("LevelDirector"));
  const int here = world().scenes().GetActiveScene().buildIndex;
  int* loads = CountLoads();
  tw->Step();
  Walk(true);  // up the hall to stand by the side room's doorway
  while (T("Player")->position().z < 1) tw->Step();
  Walk(false);
  bool lit = false;
  for (int f = 0; f < 60 * 8 && !lit; ++f) {
    tw->Step();
    lit = Find("ExitLamp") != nullptr;
  }
  ASSERT_TRUE(lit) << "the crawler never reached the grinder";
  EXPECT_EQ(Find("Crawler"), nullptr);
  EXPECT_EQ(*loads, 0);
  tw->StepSeconds(2.1);
  EXPECT_EQ(*loads, 1);
  EXPECT_EQ(world().scenes().GetActiveScene().buildIndex, here + 1);
  EXPECT_EQ(world().scenes().GetActiveScene().name, "Daycare");
}

TEST_F(MonsterLevels, HallDenLightsAndScreamsOnceWhenThePlayerComesNear) {
  ASSERT_TRUE(tw->LoadSceneFile("Level"));
  tw->Step();
  EXPECT_EQ(Find("DenAlarm"), nullptr);
  T("Player")->SetPosition({-1, 1, 13});
  tw->Step(3);
  EXPECT_NE(Find("DenAlarm"), nullptr);
}

TEST_F(MonsterLevels, DaycareTallOnePatrolsTheCotsThenRunsAtANearPlayer) {
  ASSERT_TRUE(tw->LoadSceneFile("Daycare"));
  auto* anim = Get<Animator>("Stalker");
  tw->StepSeconds(4.5);
  EXPECT_EQ(anim->currentStates().at(0), "Idle");
  tw->StepSeconds(1.0);
  ASSERT_EQ(anim->currentStates().at(0), "Patrol");
  const Vector3 from = T("Stalker")->position();
  tw->StepSeconds(4);
  EXPECT_GT(Vector3::Distance(from, T("Stalker")->position()), 2) << "it does not walk its patrol";
  // The player walks over towards the cots.
  T("Player")->SetPosition({-4, 1, -2});
  tw->Key(KeyCode::A, true);
  Walk(true);
  bool chased = false;
  for (int f = 0; f < 60 * 6 && !chased; ++f) {
    tw->Step();
    chased = anim->currentStates().at(0) == "Chase";
  }
  Walk(false);
  tw->Key(KeyCode::A, false);
  ASSERT_TRUE(chased);
  EXPECT_FLOAT_EQ(Get<NavMeshAgent>("Stalker")->speed, 4);
  const float gap = Vector3::Distance(T("Stalker")->position(), T("Player")->position());
  tw->StepSeconds(1);
  EXPECT_LT(Vector3::Distance(T("Stalker")->position(), T("Player")->position()), gap - 1);
}

// Both stop 0.3 short of each post and must still go on to the next, round the
// cots and the crib, for as long as the player keeps away. A post inside a cot is
// reached as near as the floor allows, so coming to rest at a new place counts too.
TEST_F(MonsterLevels, DaycareStalkerAndSleeperKeepOnPatrollingForMinutes) {
  ASSERT_TRUE(tw->LoadSceneFile("Daycare"));
  // The campaign's hunter would end the standing player's life (and the patrol with it).
  world().Destroy(Find("LevelDirector"));
  world().Destroy(Find("Hunter"));
  struct Walker {
    const char* path;
    std::vector<Vector3> points;
    int visits = 0, last = -1, still = 0;
    Vector3 at{}, rest{1e6f, 0, 1e6f};
  } walkers[] = {{"Stalker", {{-12, 0, 12}, {-3, 0, 12}, {-12, 0, 2}, {-3, 0, 3}}},
                 {"Sleeper", {{0, 0, -4}, {6, 0, 0}}}};
  for (int f = 0; f < 60 * 120; ++f) {
    tw->Step();
    for (Walker& w : walkers) {
      const Vector3 now = T(w.path)->position();
      w.still = Vector3::Distance(now, w.at) < 0.01f ? w.still + 1 : 0;
      w.at = now;
      const Vector3 ground(now.x, 0, now.z);
      bool arrived = false;
      for (int i = 0; i < static_cast<int>(w.points.size()); ++i)
        if (i != w.last && Vector3::Distance(ground, w.points[i]) < 0.6f) {
          w.last = i;
          arrived = true;
        }
      if (w.still == 20 && Vector3::Distance(now, w.rest) > 1.5f) arrived = true;
      if (arrived) {
        ++w.visits;
        w.rest = now;
      }
    }
  }
  for (const Walker& w : walkers) EXPECT_GE(w.visits, 6) << w.path;
}

TEST_F(MonsterLevels, DaycareSleeperShotFallsApart) {
  ASSERT_TRUE(tw->LoadSceneFile("Daycare"));
  tw->Step(20);
  EXPECT_TRUE(Get<Rigidbody>("Sleeper/Model/Chest")->isKinematic());
  tw->MouseButton(0, true);
  tw->Step();
  tw->MouseButton(0, false);
  tw->Step();
  EXPECT_FALSE(Get<::Enemy>("Sleeper")->enabled());
  EXPECT_FALSE(Get<Rigidbody>("Sleeper/Model/Chest")->isKinematic());
  const float skull = T("Sleeper/Model/Skull")->position().y;
  tw->StepSeconds(2);
  EXPECT_LT(T("Sleeper/Model/Skull")->position().y, skull - 0.8f);
}

}  // namespace
