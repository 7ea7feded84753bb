// The small chasers: when they notice, move and strike at the edges of their ranges, the
// level reload that ends the chase, and the contact helpers that reload or advance.

#include "enemies/chasers.h"
#include "monsters_test.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"

namespace {

class Chasers : public MonsterTest {
 protected:
  // A monster (id 10) at the origin with one behaviour, turned by `yaw`, and the player.
  bool Monster(Json behaviour, std::vector<float> playerAt, float yaw = 0, Json more = Json::array()) {
    Json comps = Json::array({behaviour});
    for (const Json& c : more) comps.push_back(c);
    return Load({Obj(10, "Monster", {0, 0, 0}, comps, {{"rotation", {0, yaw, 0}}}), Target(playerAt)});
  }
  Vector3 MonsterAt() { return T("Monster")->position(); }
};

TEST_F(Chasers, SpindraAttacksAtReachAndReloadsTheLevelOnceAfterTheDelay) {
  ASSERT_TRUE(
      Monster({{"component", "SpindraAI"}, {"player", Ref(50)}, {"levelToRestart", "Title"}}, {0, 0, 6}, 0,
              Json::array({{{"component", "Animator"}, {"controller", "enemies/monsters/spindra.controller.json"}}})));
  int* loads = CountLoads();
  auto* ai = Get<SpindraAI>("Monster");
  auto* anim = Get<Animator>("Monster");
  tw->Step(30);  // 0.5 s at 3 units/s: 1.5 closer, still out of reach
  EXPECT_NEAR(MonsterAt().z, 1.5f, 0.06f);
  EXPECT_EQ(anim->currentStates().at(0), "Run");
  tw->StepSeconds(1.0);  // reaches 2 units from the player and stops there
  EXPECT_TRUE(FieldOf(ai, "isAttacking").get<bool>());
  EXPECT_EQ(anim->currentStates().at(0), "Attack");
  const float stoppedAt = MonsterAt().z;
  EXPECT_GE(6 - stoppedAt, 1.9f);
  // The player runs off: the reload comes anyway, 2 s after the attack, and only once.
  T("Player")->SetPosition({0, 0, 40});
  tw->StepSeconds(1.8);
  EXPECT_EQ(*loads, 0);
  EXPECT_FLOAT_EQ(MonsterAt().z, stoppedAt);
  ai->RestartLevel();  // an early second call is the only one that loads
  tw->Step();
  EXPECT_EQ(*loads, 1);
  EXPECT_EQ(world().scenes().GetActiveScene().name, "Title");
  tw->StepSeconds(1.0);
  EXPECT_EQ(*loads, 1);
}

TEST_F(Chasers, SpindraTheDelayedReloadComesOnceWithoutHelp) {
  ASSERT_TRUE(Monster({{"component", "SpindraAI"}, {"player", Ref(50)}, {"levelToRestart", "Title"}}, {0, 0, 2}));
  int* loads = CountLoads();
  tw->Step();  // exactly at attackDistance: attacks at once, no animator needed
  EXPECT_TRUE(FieldOf(Get<SpindraAI>("Monster"), "isAttacking").get<bool>());
  EXPECT_EQ(MonsterAt(), Vector3(0, 0, 0));
  tw->StepSeconds(1.9);
  EXPECT_EQ(*loads, 0);
  tw->StepSeconds(0.2);
  EXPECT_EQ(*loads, 1);
  tw->StepSeconds(2.0);
  EXPECT_EQ(*loads, 1);
}

// Steps given in the monster's own frame: straight below or above the player it has no
// horizontal way to go; turned round it walks away from the player (kept as the levels
// were built).
TEST_F(Chasers, LocalStepsOfATurnedOrStackedMonster) {
  ASSERT_TRUE(Monster({{"component", "SpindraAI"}, {"player", Ref(50)}}, {0, 8, 0}));
  tw->Step(30);
  EXPECT_EQ(MonsterAt(), Vector3(0, 0, 0));

  ASSERT_TRUE(Monster({{"component", "SpindraAI"}, {"player", Ref(50)}}, {0, 0, 8}, 180));
  tw->Step(30);
  EXPECT_LT(MonsterAt().z, -1.4f);
  ASSERT_TRUE(Monster({{"component", "EN"}, {"player", Ref(50)}}, {0, 0, 8}, 90));
  tw->Step(30);
  EXPECT_GT(MonsterAt().x, 1.4f);  // sideways
}

// Each chaser with the player straight ahead at a distance on or next to one of its edges.
struct Edge {
  const char* what;
  const char* behaviour;
  Json fields;
  float distance;
  bool moves;
};

TEST_F(Chasers, RangeEdgesDecideWhoMoves) {
  const Edge edges[] = {
      {"EN at its detection range waits", "EN", Json::object(), 10, false},
      {"EN inside its detection range comes", "EN", Json::object(), 9.99f, true},
      {"BOLLO at its attack range still chases", "BOLLO", Json::object(), 2, true},
      {"BOLLO inside its attack range stands and strikes", "BOLLO", Json::object(), 1.99f, false},
      {"BOLLO at its detection range stays", "BOLLO", Json::object(), 5, false},
      {"BOLLO inside its detection range comes", "BOLLO", Json::object(), 4.99f, true},
      {"PRO at its minimum distance stays", "PRO", Json::object(), 3, false},
      {"PRO beyond its minimum distance comes", "PRO", Json::object(), 3.01f, true},
      {"bollo has no range", "bollo", Json::object(), 500, true},
  };
  for (const Edge& e : edges) {
    SCOPED_TRACE(e.what);
    Json b = e.fields;
    b["component"] = e.behaviour;
    b[std::string(e.behaviour) == "BOLLO" || std::string(e.behaviour) == "PRO" ? "target" : "player"] = Ref(50);
    ASSERT_TRUE(Monster(b, {0, 0, e.distance}));
    tw->Step(3);
    if (e.moves) {
      EXPECT_GT(MonsterAt().z, 0.01f);
    } else {
      EXPECT_EQ(MonsterAt(), Vector3(0, 0, 0));
    }
  }
}

TEST_F(Chasers, ENStartsBelowItsRangeAndGivesUpOnlyBeyondIt) {
  ASSERT_TRUE(Monster({{"component", "EN"}, {"player", Ref(50)}, {"movementSpeed", 0}}, {0, 0, 5}));
  auto* en = Get<EN>("Monster");
  tw->Step();
  EXPECT_TRUE(FieldOf(en, "isChasing").get<bool>());
  T("Player")->SetPosition({0, 0, 10});
  tw->Step(3);
  EXPECT_TRUE(FieldOf(en, "isChasing").get<bool>());
  T("Player")->SetPosition({0, 0, 10.01f});
  tw->Step();
  EXPECT_FALSE(FieldOf(en, "isChasing").get<bool>());
}

TEST_F(Chasers, BOLLOStrikeLastsItsCooldownAndReArms) {
  ASSERT_TRUE(Monster({{"component", "BOLLO"}, {"target", Ref(50)}}, {0, 0, 1}));
  auto* b = Get<BOLLO>("Monster");
  tw->Step();
  EXPECT_TRUE(FieldOf(b, "isAttacking").get<bool>());
  tw->StepSeconds(1.9);
  EXPECT_TRUE(FieldOf(b, "isAttacking").get<bool>());
  T("Player")->SetPosition({0, 0, 30});  // out of everything: the cooldown still ends
  tw->StepSeconds(0.2);
  EXPECT_FALSE(FieldOf(b, "isAttacking").get<bool>());
  // No target: it stands, whatever else is near.
  ASSERT_TRUE(Monster({{"component", "BOLLO"}}, {0, 0, 3}));
  tw->Step(10);
  EXPECT_EQ(MonsterAt(), Vector3(0, 0, 0));
}

// The agent of this monster never sets off on its own: nothing remains of a path it does
// not have, so it waits even with the target in plain sight.
TEST_F(Chasers, BooloWaitsForeverWithTheTargetInSight) {
  ASSERT_TRUE(Load(
      {Floor(), Obj(10, "Monster", {0, 1, 0}, Json::array({Agent(), {{"component", "boolo"}, {"target", Ref(50)}}})),
       Target({0, 1, 6})}));
  tw->Step();
  const Vector3 start = MonsterAt();
  tw->StepSeconds(3);
  EXPECT_LT(Vector3::Distance(start, MonsterAt()), 0.01f);
  EXPECT_FLOAT_EQ(Get<NavMeshAgent>("Monster")->stoppingDistance, 2);
}

TEST_F(Chasers, ZorvOnceItSensedThePlayerChasesForGood) {
  ASSERT_TRUE(Load({Floor(),
                    Obj(10, "Monster", {0, 1, 0}, Json::array({Agent(), {{"component", "zorv"}, {"player", Ref(50)}}})),
                    Target({0, 1, 6})}));
  tw->Step(2);
  EXPECT_TRUE(FieldOf(Get<zorv>("Monster"), "isPlayerDetected").get<bool>());
  T("Player")->SetPosition({30, 1, 30});
  tw->StepSeconds(3);
  EXPECT_TRUE(FieldOf(Get<zorv>("Monster"), "isPlayerDetected").get<bool>());
  EXPECT_LT(Vector3::Distance(Get<NavMeshAgent>("Monster")->destination(), {30, 1, 30}), 1.5f);
}

TEST_F(Chasers, ZorvGoesOnlyWhereItCanArriveAndPicksItsNextPointOnlyOnArriving) {
  // Its point: first out on an island it cannot reach, then on its own floor.
  ASSERT_TRUE(Load({Floor(), Box(2, "Island", {60, -0.5f, 0}, {8, 1, 8}), Obj(20, "Point", {60, 0, 0}),
                    Obj(10, "Monster", {0, 1, 0},
                        Json::array({Agent(), {{"component", "zorv"}, {"target", Ref(20)}, {"detectionRadius", 2}}})),
                    Target({-30, 1, -30})}));
  auto* agent = Get<NavMeshAgent>("Monster");
  tw->StepSeconds(2);
  EXPECT_FALSE(agent->hasPath());
  const Vector3 at = T("Monster")->position();
  EXPECT_LT(Vector3(at.x, 0, at.z).Magnitude(), 0.05f);  // it has not set off for the island's edge

  T("Point")->SetPosition({12, 0, 0});
  tw->StepSeconds(1);
  ASSERT_TRUE(agent->hasPath());
  // Moved while it walks: it keeps to the point it set out for until it gets there.
  T("Point")->SetPosition({0, 0, 12});
  tw->StepSeconds(1);
  EXPECT_NEAR(agent->destination().x, 12, 0.3f);
  tw->StepSeconds(5);
  EXPECT_NEAR(agent->destination().z, 12, 0.3f);
  EXPECT_NEAR(agent->destination().x, 0, 0.3f);
}

TEST_F(Chasers, ProximityHandlerSwitchesOnOnce) {
  ASSERT_TRUE(Load(
      {Obj(10, "Sensor", {0, 0, 0},
           Json::array({{{"component", "EnemyProximityHandler"}, {"player", Ref(50)}, {"objectToActivate", Ref(11)}}})),
       Obj(11, "Lamp", {0, 3, 0}, Json::array(), {{"active", false}}), Target({0, 0, 5.01f})}));
  tw->Step(3);
  auto* handler = Get<EnemyProximityHandler>("Sensor");
  EXPECT_FALSE(FieldOf(handler, "isActivated").get<bool>());
  T("Player")->SetPosition({0, 0, 5});
  tw->Step();
  EXPECT_TRUE(FieldOf(handler, "isActivated").get<bool>());
  GameObject* on = world().Find("Lamp");
  ASSERT_NE(on, nullptr);
  on->SetActive(false);
  tw->Step(3);
  EXPECT_EQ(world().Find("Lamp"), nullptr);  // fired once: it does not switch it on again
}

// An enemy body dropped on the handler: it is destroyed, the object goes on, and after
// the delay the next scene of the build loads, unless this one is the last.
TEST_F(Chasers, CollisionHandlerAdvancesToTheNextBuildSceneButNotPastTheLast) {
  const int count = world().scenes().sceneCountInBuildSettings();
  ASSERT_GT(count, 2);
  for (int index : {0, count - 1}) {
    SCOPED_TRACE(index);
    ASSERT_TRUE(tw->LoadSceneFile(world().scenes().SceneNameAt(index)));
    tw->Step();
    GameObject* pad = tw->Create("Pad");
    pad->transform()->SetPosition({0, -100, 0});
    pad->transform()->SetLocalScale({4, 1, 4});
    pad->AddComponent<BoxCollider>();
    GameObject* flag = tw->Create("Flag");
    flag->SetActive(false);
    auto* handler = pad->AddComponent<EnemyCollisionHandler>();
    handler->objectToActivate = flag;
    GameObject* enemy = tw->Create("Crawler");
    enemy->tag = "Enemy";
    enemy->transform()->SetPosition({0, -98, 0});
    enemy->AddComponent<BoxCollider>();
    enemy->AddComponent<Rigidbody>();
    int* loads = CountLoads();
    tw->StepSeconds(1.0);
    EXPECT_EQ(world().Find("Crawler"), nullptr);
    EXPECT_TRUE(flag->activeSelf());
    EXPECT_EQ(*loads, 0);
    tw->StepSeconds(1.5);
    if (index == count - 1) {
      EXPECT_EQ(*loads, 0);
      EXPECT_EQ(world().scenes().GetActiveScene().buildIndex, index);
    } else {
      EXPECT_EQ(*loads, 1);
      EXPECT_EQ(world().scenes().GetActiveScene().buildIndex, index + 1);
    }
  }
}

TEST_F(Chasers, CollisionWithAnEnemyReloadsTheNamedScene) {
  ASSERT_TRUE(
      Load({Obj(10, "Player", {0, 0, 0},
                Json::array(
                    {{{"component", "BoxCollider"}}, {{"component", "EnemyCollision"}, {"sceneToRestart", "Title"}}})),
            Obj(11, "Rock", {0, 3, 0}, Json::array({{{"component", "BoxCollider"}}, {{"component", "Rigidbody"}}})),
            Obj(12, "Crawler", {5, 3, 0}, Json::array({{{"component", "BoxCollider"}}, {{"component", "Rigidbody"}}}),
                {{"tag", "Enemy"}})}));
  int* loads = CountLoads();
  tw->StepSeconds(1.5);  // a rock is not an enemy
  EXPECT_EQ(*loads, 0);
  T("Rock")->SetPosition({20, 3, 0});
  T("Crawler")->SetPosition({0, 3, 0});
  tw->StepSeconds(1.5);
  EXPECT_EQ(*loads, 1);
  EXPECT_EQ(world().scenes().GetActiveScene().name, "Title");
}

}  // namespace
