// The monster whose brain lives in its animation states, run through the shipped
// controller (instant transitions): idle 5 s, patrol the "Points" for 10 s, idle again,
// chase a player closer than 10 until the player is farther than 10.

#include "enemies/state_brains.h"
#include "monsters_test.h"

namespace {

class StateBrains : public MonsterTest {
 protected:
  bool Stalker(std::vector<float> playerAt, int points = 3) {
    std::vector<Json> objects = {
        Floor(),
        Obj(10, "Stalker", {0, 1, 0},
            Json::array({{{"component", "NavMeshAgent"}, {"baseOffset", 1}, {"radius", 0.4}, {"stoppingDistance", 0.3}},
                         {{"component", "Animator"}, {"controller", "enemies/monsters/stalker.controller.json"}}})),
        Target(playerAt), Obj(20, "Points", {0, 0, 0}, Json::array(), {{"tag", "Points"}})};
    for (int i = 0; i < points; ++i)
      objects.push_back(Obj(21 + i, "P" + std::to_string(i), {-4.0f + 4 * i, 0, 3}, Json::array(), {{"parent", 20}}));
    if (!Load(objects)) return false;
    anim = Get<Animator>("Stalker");
    agent = Get<NavMeshAgent>("Stalker");
    tw->Step();
    return anim && agent;
  }
  std::string State() { return anim->currentStates().at(0); }
  // The player `d` units from the monster, level with it.
  void PlayerAt(float d) { T("Player")->SetPosition(T("Stalker")->position() + Vector3(d, 0, 0)); }
  PatrolBehaviour* Patrol() { return anim->GetBehaviours<PatrolBehaviour>().at(0); }

  Animator* anim = nullptr;
  NavMeshAgent* agent = nullptr;
};

TEST_F(StateBrains, IdlePatrolIdleThenChaseUntilThePlayerIsBeyondTen) {
  ASSERT_TRUE(Stalker({30, 1, -30}));
  EXPECT_EQ(State(), "Idle");
  tw->StepSeconds(4.9);
  EXPECT_EQ(State(), "Idle");
  tw->StepSeconds(0.2);
  ASSERT_EQ(State(), "Patrol");
  // First to the first point, then wandering among the three.
  EXPECT_LT(Vector3::Distance(agent->destination(), T("Points/P0")->position()), 1.2f);
  const Vector3 before = T("Stalker")->position();
  std::vector<Vector3> goals;
  for (int f = 0; f < 60 * 9.7; ++f) {
    tw->Step();
    const Vector3 d = agent->destination();
    if (goals.empty() || Vector3::Distance(goals.back(), d) > 0.5f) goals.push_back(d);
  }
  EXPECT_EQ(State(), "Patrol");
  EXPECT_GT(Vector3::Distance(before, T("Stalker")->position()), 3);
  EXPECT_GE(goals.size(), 2u) << "it walks on from the first point";
  tw->StepSeconds(0.3);
  EXPECT_EQ(State(), "Idle");
  const Vector3 stopped = T("Stalker")->position();
  tw->StepSeconds(0.5);
  EXPECT_EQ(State(), "Idle");                                             // the idle timer started again on entry
  EXPECT_LT(Vector3::Distance(stopped, T("Stalker")->position()), 0.2f);  // standing, not walking on

  PlayerAt(9.5f);
  tw->Step(2);
  ASSERT_EQ(State(), "Chase");
  EXPECT_FLOAT_EQ(agent->speed, 4);
  tw->StepSeconds(1.0);
  EXPECT_LT(Vector3::Distance(T("Stalker")->position(), T("Player")->position()), 9.4f);
  PlayerAt(10.5f);
  tw->Step(2);
  EXPECT_EQ(State(), "Idle");
  EXPECT_FLOAT_EQ(agent->speed, 2);
  const Vector3 stop = agent->destination() - T("Stalker")->position();
  EXPECT_LT(Vector3(stop.x, 0, stop.z).Magnitude(), 0.2f);
}

TEST_F(StateBrains, APlayerAtExactlyTenNeitherStartsNorEndsAChase) {
  ASSERT_TRUE(Stalker({30, 1, -30}));
  PlayerAt(10);
  tw->StepSeconds(2);
  EXPECT_EQ(State(), "Idle");
  EXPECT_FALSE(anim->GetBool("Chase"));
  PlayerAt(9.9f);
  tw->Step(2);
  ASSERT_EQ(State(), "Chase");
  // Held at 10 each frame while it runs at the player.
  for (int f = 0; f < 30; ++f) {
    PlayerAt(10);
    tw->Step();
  }
  EXPECT_EQ(State(), "Chase");
}

TEST_F(StateBrains, EachPatrolEntryRestartsItsTimerAndKeepsOneCopyOfThePoints) {
  ASSERT_TRUE(Stalker({30, 1, -30}));
  tw->StepSeconds(5.2);
  ASSERT_EQ(State(), "Patrol");
  EXPECT_EQ(Patrol()->points.size(), 3u);
  tw->StepSeconds(10.2);
  ASSERT_EQ(State(), "Idle");
  tw->StepSeconds(5.2);
  ASSERT_EQ(State(), "Patrol");
  EXPECT_EQ(Patrol()->points.size(), 3u);
  EXPECT_LT(Patrol()->timer, 1.0f);
  EXPECT_LT(Vector3::Distance(agent->destination(), T("Points/P0")->position()), 1.2f);
}

TEST_F(StateBrains, PatrolWithNoPointsIsLoggedAndStandsStill) {
  ASSERT_TRUE(Stalker({30, 1, -30}, 0));
  tw->StepSeconds(5.2);
  ASSERT_EQ(State(), "Patrol");
  const Vector3 at = T("Stalker")->position();
  tw->StepSeconds(2);
  EXPECT_TRUE(tw->Logged("no children under the object tagged \"Points\""));
  EXPECT_LT(Vector3::Distance(at, T("Stalker")->position()), 0.05f);
  PlayerAt(5);  // it still notices the player
  tw->Step(2);
  EXPECT_EQ(State(), "Chase");
}

// The attack state of the variant clears its booleans by distance: 3 < d clears
// "isAttacking", 15 < d clears "isChasing" too; it always faces the player.
TEST_F(StateBrains, AttackStateClearsItsBooleansByDistance) {
  struct Case {
    float d;
    bool attacking, chasing;
  } cases[] = {{3, true, true}, {3.01f, false, true}, {15, false, true}, {15.01f, false, false}, {1, true, true}};
  ASSERT_TRUE(
      Load({Obj(10, "Brute", {0, 0, 0},
                Json::array({{{"component", "Animator"}, {"controller", "enemies/monsters/brute.controller.json"}}})),
            Target({0, 0, 30})}));
  auto* brute = Get<Animator>("Brute");
  AttackBehaviour attack;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.d);
    T("Player")->SetPosition({c.d, 0, 0});
    brute->SetBool("isAttacking", true);
    brute->SetBool("isChasing", true);
    attack.OnStateEnter(brute, {}, 0);
    attack.OnStateUpdate(brute, {}, 0);
    EXPECT_EQ(brute->GetBool("isAttacking"), c.attacking);
    EXPECT_EQ(brute->GetBool("isChasing"), c.chasing);
    EXPECT_GT(T("Brute")->forward().x, 0.999f);
  }
}

}  // namespace
