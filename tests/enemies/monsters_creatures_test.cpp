// The independent creatures: the patrolling enemy's distance bands and ragdoll death, the
// soldier's ranges and throws, the target-hopping runner's jumps at any frame rate, and
// the small watchers, followers and sounds at the edges of their distances.

#include "enemies/creatures.h"
#include "monsters_test.h"
#include "platform/audio/audio_source.h"
#include "platform/input/keycode.h"
#include "platform/physics/rigidbody.h"

namespace {

// Fixture for the single creatures. Patroller() builds the one scene that several tests share; the
// others assemble their own with Obj() and Target().
class Creatures : public MonsterTest {
 protected:
  // The bodies are not marked kinematic and carry no tag, so when a test finds them rigid and
  // tagged "Enemy", the Enemy component has done that.
  static Json Body() {
    return Json::array({{{"component", "Rigidbody"}}, {{"component", "BoxCollider"}, {"size", {0.4, 0.4, 0.4}}}});
  }
  // A patrolling enemy at the origin with three body parts, the player `d` ahead.
  bool Patroller(float d, const std::string& type = "walking", int health = 2) {
    // The player stands along +x and the patrol post far off at (-20, 1, -20), so the agent's
    // destination tells clearly which of the two the enemy is after. The head hangs below the
    // torso, two levels deep, to cover nested parts as well as direct children.
    return Load(
        {Floor(),
         Obj(10, "Enemy", {0, 1, 0},
             Json::array({Agent(),
                          {{"component", "Animator"}, {"controller", "enemies/monsters/walker.controller.json"}},
                          {{"component", "Enemy"},
                           {"enemyType", type},
                           {"target", Ref(50)},
                           {"targets", Json::array({Ref(30)})},
                           {"healthPoints", health}}})),
         Obj(11, "Torso", {0, 0.3, 0}, Body(), {{"parent", 10}}),
         Obj(12, "Head", {0, 0.8, 0}, Body(), {{"parent", 11}}),
         Obj(13, "Legs", {0, -0.5, 0}, Body(), {{"parent", 10}}), Obj(30, "Post", {-20, 1, -20}), Target({d, 1, 0})});
  }
};

TEST_F(Creatures, EnemyDistanceBands) {
  // The rows sit on the edges of the bands. A walking enemy chases at 8 and patrols at 8.01,
  // strikes at 1.6 and still walks at 1.61. A runner at 20 goes back to its post, yet keeps its
  // running animation and its speed of 3.5.
  struct Band {
    float d;
    const char* type;
    const char* on;  // the animation boolean that is set
    bool chasesPlayer, agentOn;
    float speed;
  } bands[] = {
      {8.01f, "walking", "Walk", false, true, 0.4f},  {8, "walking", "Walk", true, true, 0.4f},
      {8, "runner", "Run", true, true, 3.5f},         {20, "runner", "Run", false, true, 3.5f},
      {1.61f, "walking", "Walk", true, true, 0.4f},   {1.6f, "walking", "Attack", false, false, 0.4f},
      {1.6f, "runner", "Attack", false, false, 3.5f},
  };
  for (const Band& b : bands) {
    SCOPED_TRACE(std::to_string(b.d) + " " + b.type);
    ASSERT_TRUE(Patroller(b.d, b.type));
    tw->Step();
    // Exactly `d` apart, level, for the frame that decides.
    T("Enemy")->SetPosition({0, 1.125f, 0});
    T("Player")->SetPosition({b.d, 1.125f, 0});
    tw->Step();
    auto* anim = Get<Animator>("Enemy");
    auto* agent = Get<NavMeshAgent>("Enemy");
    // All four booleans are compared, so a flag left on from another state fails just like a
    // missing one.
    for (const char* name : {"Idle", "Walk", "Run", "Attack"})
      EXPECT_EQ(anim->GetBool(name), std::string(name) == b.on) << name;
    EXPECT_EQ(agent->enabled(), b.agentOn);
    // While it strikes the agent is switched off, so the speed given in the attack rows is not
    // checked.
    if (!b.agentOn) continue;
    EXPECT_FLOAT_EQ(agent->speed, b.speed);
    const Vector3 goal = b.chasesPlayer ? T("Player")->position() : T("Post")->position();
    // The tolerance leaves room for a destination on the walkable floor beneath a goal that stands
    // about 1 above it. The player and the post are more than 20 apart, so it cannot blur the two.
    EXPECT_LT(Vector3::Distance(agent->destination(), goal), 1.2f);
  }
}

TEST_F(Creatures, EnemyBodyPartsStayRigidUntilItDiesThenFallAsARagdoll) {
  ASSERT_TRUE(Patroller(30));
  tw->StepSeconds(1);
  for (const char* part : {"Enemy/Torso", "Enemy/Torso/Head", "Enemy/Legs"}) {
    EXPECT_TRUE(Get<Rigidbody>(part)->isKinematic()) << part;
    EXPECT_EQ(Find(part)->tag, "Enemy");
  }
  auto* enemy = Get<::Enemy>("Enemy");
  // The health is written directly, with no damage call, so the enemy has to notice it in its own
  // update during the next frame.
  enemy->healthPoints = 0;
  // Taken before the frame in which it dies, while the head is still held in place, so the drop is
  // measured from the standing height.
  const float headY = T("Enemy/Torso/Head")->position().y;
  tw->Step();
  EXPECT_FALSE(enemy->enabled());
  EXPECT_FALSE(Get<Animator>("Enemy")->enabled());
  EXPECT_FALSE(Get<NavMeshAgent>("Enemy")->enabled());
  for (const char* part : {"Enemy/Torso", "Enemy/Torso/Head", "Enemy/Legs"})
    EXPECT_FALSE(Get<Rigidbody>(part)->isKinematic());
  tw->StepSeconds(1.5);
  EXPECT_LT(T("Enemy/Torso/Head")->position().y, headY - 0.5f);
}

// Striking switches the agent off, and an enemy that did not switch it on again would stand there
// for good. The player starts at 1.5, inside the reach of 1.6, and moves to 5, where both types
// chase.
TEST_F(Creatures, EnemyThatStruckSetsOffAgainWhenThePlayerBacksAway) {
  for (const char* type : {"walking", "runner"}) {
    SCOPED_TRACE(type);
    ASSERT_TRUE(Patroller(1.5f, type));
    tw->Step(2);
    auto* agent = Get<NavMeshAgent>("Enemy");
    EXPECT_FALSE(agent->enabled());  // striking, it stands
    T("Player")->SetPosition({5, 1, 0});
    tw->Step(2);
    EXPECT_TRUE(agent->enabled());
    const Vector3 from = T("Enemy")->position();
    tw->StepSeconds(1);
    // The slow type covers about 0.4 in this second at its speed of 0.4, so 0.2 proves movement
    // and still allows for getting started.
    EXPECT_GT(Vector3::Distance(from, T("Enemy")->position()), 0.2f);
  }
}

// With zero health from the start, setting up the body parts and letting them go fall into the
// same frame, and the release must have the last word.
TEST_F(Creatures, EnemyBornDeadDiesInItsFirstFrameAndOneWithoutTargetsWaits) {
  ASSERT_TRUE(Patroller(30, "walking", 0));
  tw->Step();
  EXPECT_FALSE(Get<::Enemy>("Enemy")->enabled());
  EXPECT_FALSE(Get<Rigidbody>("Enemy/Legs")->isKinematic());

  ASSERT_TRUE(Patroller(30));
  // Cleared before the first frame, so the enemy sees an empty list from the beginning. The player
  // is 30 away, which leaves patrolling as its only choice; it must log the empty list and stay
  // enabled.
  Get<::Enemy>("Enemy")->targets.clear();
  tw->StepSeconds(1);
  EXPECT_TRUE(tw->Logged("Enemy has no patrol targets"));
  EXPECT_TRUE(Get<::Enemy>("Enemy")->enabled());
}

// Fixture for EnemyAiTutorial. Its Load hides the one of the base class and calls it by its full
// name, with sight, reach and the player's distance as the values that vary.
class Soldier : public MonsterTest {
 protected:
  bool Load(float sight, float attack, float playerAt, bool named = true) {
    Json player = Target({playerAt, 1, 0});
    // The soldier's whatIsPlayer mask names this layer, while the object itself is looked up by
    // the name "PlayerObj". A test can leave out the name and keep everything else.
    player["layer"] = "Player";
    if (named) player["name"] = "PlayerObj";
    return MonsterTest::Load({Floor(),
                              Obj(10, "Soldier", {0, 1, 0},
                                  Json::array({Agent(),
                                               {{"component", "EnemyAiTutorial"},
                                                {"whatIsGround", Json::array({"Default"})},
                                                {"whatIsPlayer", Json::array({"Player"})},
                                                {"walkPointRange", 6},
                                                {"timeBetweenAttacks", 1},
                                                {"projectile", Ref(40)},
                                                {"sightRange", sight},
                                                {"attackRange", attack},
                                                {"health", 3}}})),
                              Obj(40, "Shot", {0, -30, 0},
                                  Json::array({{{"component", "SphereCollider"}, {"radius", 0.1}},
                                               {{"component", "Rigidbody"}, {"useGravity", false}}}),
                                  {{"tag", "Shot"}}),
                              player});
  }
  // The projectile in the scene has the same tag as the copies thrown from it, so one is taken
  // off: no throws means one tagged object and a result of 0.
  int Shots() { return static_cast<int>(world().FindGameObjectsWithTag("Shot").size()) - 1; }
  EnemyAiTutorial* AI() { return Get<EnemyAiTutorial>("Soldier"); }
};

// The four rows cover each combination of the two flags. The last has a reach of 10 but a sight of
// 4 with the player at 7, and being in reach alone must start neither a throw nor a patrol.
TEST_F(Soldier, RangesPickPatrolChaseAttackOrNothing) {
  struct Case {
    const char* what;
    float sight, attack, at;
    bool sees, inReach;
    int shots;
  } cases[] = {{"far: patrols", 10, 4, 16, false, false, 0},
               {"in sight: chases", 10, 4, 7, true, false, 0},
               {"in reach: throws", 10, 4, 2, true, true, 1},
               {"in reach but out of sight: nothing", 4, 10, 7, false, true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(Load(c.sight, c.attack, c.at));
    tw->Step(2);
    EXPECT_EQ(AI()->playerInSightRange, c.sees);
    EXPECT_EQ(AI()->playerInAttackRange, c.inReach);
    EXPECT_EQ(Shots(), c.shots);
    const Vector3 dest = Get<NavMeshAgent>("Soldier")->destination();
    if (c.sees && !c.inReach) EXPECT_LT(Vector3::Distance(dest, T("PlayerObj")->position()), 1.2f);
    if (!c.sees && !c.inReach) {
      EXPECT_TRUE(FieldOf(AI(), "walkPointSet").get<bool>());
      // When patrolling, the agent heads for the point the soldier picked itself; the tolerance
      // allows for the height between that point and the floor.
      EXPECT_LT(Vector3::Distance(dest, AI()->walkPoint), 1.2f);
    }
    if (!c.sees && c.inReach) EXPECT_FALSE(FieldOf(AI(), "walkPointSet").get<bool>());
  }
}

TEST_F(Soldier, ThrowsOncePerIntervalAndEachThrowGoesAfterFiveSeconds) {
  ASSERT_TRUE(Load(10, 4, 2));
  tw->Step();
  EXPECT_EQ(Shots(), 1);
  ::Ref<GameObject> first;
  // The original projectile waits at y = -30 and the thrown one starts near the soldier, so a
  // limit of -20 tells them apart. The reference reads as null once the object is destroyed, which
  // is how its end is observed below.
  for (GameObject* s : world().FindGameObjectsWithTag("Shot"))
    if (s->transform()->position().y > -20) first = s;
  ASSERT_NE(first.Get(), nullptr);
  const Vector3 from = first->transform()->position();
  tw->StepSeconds(0.95);
  EXPECT_EQ(Shots(), 1);
  EXPECT_GT(Vector3::Distance(from, first->transform()->position()), 2);  // it flies
  // 0.95 s and then 0.1 s bracket the interval of one second. Two more seconds bring the throws at
  // roughly 0, 1, 2 and 3 s, four in total.
  tw->StepSeconds(0.1);
  EXPECT_EQ(Shots(), 2);
  tw->StepSeconds(2.0);
  EXPECT_EQ(Shots(), 4);
  tw->StepSeconds(1.8);  // 4.9 s after the first throw
  EXPECT_NE(first.Get(), nullptr);
  tw->StepSeconds(0.2);
  EXPECT_EQ(first.Get(), nullptr);
  EXPECT_EQ(Shots(), 4);  // the throws of seconds 1 to 4 remain
}

// The player stands at 2, inside both ranges and on the right layer; only the name is different.
// Until the object is found, neither flag may be raised and nothing thrown.
TEST_F(Soldier, WithoutThePlayerObjectItSaysSoAndOnlyPatrols) {
  ASSERT_TRUE(Load(10, 4, 2, false));
  tw->StepSeconds(1);
  EXPECT_TRUE(tw->Logged("finds no object named \"PlayerObj\""));
  EXPECT_FALSE(AI()->playerInSightRange);
  EXPECT_EQ(Shots(), 0);
}

// Health 3 less 2 leaves 1, and a full second later the soldier must still be there. The next
// point takes it to 0, and the checks at 0.4 s and 0.6 s bracket the half second until it is
// removed.
TEST_F(Soldier, DamageRemovesItHalfASecondAfterHealthRunsOut) {
  ASSERT_TRUE(Load(10, 4, 16));
  tw->Step();
  AI()->TakeDamage(2);
  tw->StepSeconds(1);
  ASSERT_NE(Find("Soldier"), nullptr);
  AI()->TakeDamage(1);
  tw->StepSeconds(0.4);
  EXPECT_NE(Find("Soldier"), nullptr);
  tw->StepSeconds(0.2);
  EXPECT_EQ(Find("Soldier"), nullptr);
}

// One press of "Jump" is one jump, however frames and physics steps line up.
TEST_F(Creatures, RunnerJumpsOncePerPressAtAnyFrameRate) {
  // From 240 down to 15 frames a second. A short frame may pass without a physics step and a long
  // one may contain several, so a press can neither be dropped between steps nor applied once per
  // step.
  for (float dt : {1 / 240.0f, 1 / 90.0f, 1 / 60.0f, 1 / 50.0f, 1 / 30.0f, 1 / 15.0f}) {
    SCOPED_TRACE(dt);
    Json floor = Floor();
    floor["tag"] = "Ground";
    ASSERT_TRUE(Load({floor,
                      Obj(10, "Runner", {0, 0.55, 0},
                          Json::array({{{"component", "Rigidbody"}, {"constraints", {"FreezeRotation"}}},
                                       {{"component", "BoxCollider"}},
                                       {{"component", "timer2"}, {"targets", Json::array({Ref(30)})}}})),
                      Obj(30, "Far", {0, 0, 60})}));
    tw->dt = dt;
    auto* rb = Get<Rigidbody>("Runner");
    // Lets the runner, placed slightly high, come to rest before the first press.
    tw->StepSeconds(0.5);
    int jumps = 0;
    for (int press = 0; press < 3; ++press) {
      for (int f = 0; f < press; ++f) tw->Step();  // a different phase against the steps each time
      tw->Key(KeyCode::Space, true);
      tw->Step();
      tw->Key(KeyCode::Space, false);
      bool rising = false;
      // Counts upward crossings of a vertical speed of 2. One jump stays above that for several
      // frames but counts once, and a second boost after the speed has dropped would count again.
      // Two seconds also leave time to land before the next press.
      for (double t = 0; t < 2.0; t += dt) {
        tw->Step();
        const bool up = rb->velocity().y > 2;
        if (up && !rising) ++jumps;
        rising = up;
      }
    }
    EXPECT_EQ(jumps, 3);
  }
}

TEST_F(Creatures, RunnerHopsToTheNextTargetAndWrapsAfterTheLast) {
  Json trigger = Json::array({{{"component", "BoxCollider"}, {"isTrigger", true}, {"size", {2, 2, 2}}}});
  ASSERT_TRUE(Load({Obj(10, "Runner", {0, 10, 0},
                        Json::array({{{"component", "Rigidbody"}, {"useGravity", false}},
                                     {{"component", "SphereCollider"}, {"radius", 0.3}},
                                     {{"component", "timer2"}, {"targets", Json::array({Ref(30), Ref(31)})}}})),
                    Obj(30, "A", {20, 0, 0}, trigger, {{"tag", "Target"}}),
                    Obj(31, "B", {-20, 0, 0}, trigger, {{"tag", "Target"}}), Obj(32, "Junk", {0, 0, 20}, trigger)}));
  auto* runner = Get<timer2>("Runner");
  tw->Step(2);
  // Each entry gives the place to visit and the index expected afterwards. The untagged trigger
  // leaves it at 0, the first target moves it to 1, and the second wraps it back to 0 because the
  // list has two entries.
  for (auto [where, index] : std::vector<std::pair<Vector3, int>>{{{0, 0, 20}, 0}, {{20, 0, 0}, 1}, {{-20, 0, 0}, 0}}) {
    // Going back up to y = 10 takes the runner out of the trigger volumes, so the next placement
    // counts as a fresh entry. Gravity is off, so it stays where it is put.
    T("Runner")->SetPosition({0, 10, 0});
    tw->Step(3);
    T("Runner")->SetPosition(where);
    tw->Step(3);
    EXPECT_EQ(FieldOf(runner, "currentTargetIndex").get<int>(), index);
  }
}

// The player stands at exactly 1, which already counts as in reach: the walker strikes in the
// first frame and does not take a step.
TEST_F(Creatures, WalkerAttacksAtExactlyItsRangeAndWalksBeyondIt) {
  ASSERT_TRUE(
      Load({Obj(10, "Walker", {0, 0, 0},
                Json::array({{{"component", "Animator"}, {"controller", "enemies/monsters/brute.controller.json"}},
                             {{"component", "EnemyAI"}, {"target", Ref(50)}}})),
            Target({0, 0, 1})}));
  auto* anim = Get<Animator>("Walker");
  tw->Step();
  EXPECT_TRUE(anim->GetBool("isAttacking"));
  EXPECT_FALSE(anim->GetBool("isMoving"));
  EXPECT_EQ(T("Walker")->position(), Vector3(0, 0, 0));
  tw->StepSeconds(1.05);  // the attack routine ends and re-arms at once while in reach
  EXPECT_TRUE(anim->GetBool("isAttacking"));
  // Out of reach in the middle of a strike. The walker may set off again while the attack flag is
  // still up, so isMoving is checked first and isAttacking only after enough time for the strike
  // to run out.
  T("Player")->SetPosition({30, 0, 1.01f});
  tw->Step(10);
  EXPECT_TRUE(anim->GetBool("isMoving"));
  tw->StepSeconds(1.2);  // the strike begun in reach ends on its own
  EXPECT_FALSE(anim->GetBool("isAttacking"));
  EXPECT_GT(T("Walker")->position().x, 0.1f);
}

TEST_F(Creatures, WalkerKeepsToTheGroundWhileItFacesATallerTarget) {
  // The target's middle stands above the walker's feet; walking at it must not lift it.
  ASSERT_TRUE(Load({Obj(10, "Walker", {0, 0, 0}, Json::array({{{"component", "EnemyAI"}, {"target", Ref(50)}}})),
                    Target({0, 1.5f, 20})}));
  // Heading straight for the target's middle would climb 1.5 over 20 units, about 0.67 after 9
  // units of walking. A height of exactly 0 and a level forward vector show that the difference in
  // height is left out.
  tw->StepSeconds(3);
  const Vector3 at = T("Walker")->position();
  EXPECT_FLOAT_EQ(at.y, 0);
  EXPECT_NEAR(at.z, 9, 0.2f);  // 3 s at 3 units a second, straight on
  EXPECT_NEAR(T("Walker")->forward().y, 0, 1e-4f);
}

// A level that leaves a link unset, or removes what it pointed at, gets one
// line per creature and a creature that waits, never a crash.
TEST_F(Creatures, CreaturesMissingASceneLinkSayWhichOnceAndWait) {
  // The fields describe a complete setup, and the last member names the link that the message must
  // report. For IAenemy that is IA, which the setup does not contain, so it is unset in both
  // rounds.
  struct Case {
    const char* component;
    Json fields;
    const char* field;
  } cases[] = {
      {"SoundDetected", {{"obj1", Ref(10)}, {"obj2", Ref(50)}}, "obj2"},
      {"EnemyAI", {{"target", Ref(50)}}, "target"},
      {"Patrullador", {{"puntoDePatrulla", Ref(50)}}, "puntoDePatrulla"},
      {"Enemy", {{"target", Ref(50)}, {"targets", Json::array({Ref(50)})}}, "target"},
      {"Escapespa", {{"player", Ref(50)}}, "player"},
      {"SpindraAI", {{"player", Ref(50)}}, "player"},
      {"EN", {{"player", Ref(50)}}, "player"},
      {"PRO", {{"target", Ref(50)}}, "target"},
      {"IAenemy", {{"objetivo", Ref(50)}}, "IA"},
      {"EnemyProximityHandler", {{"player", Ref(50)}}, "player"},
      {"BOLLO", {{"target", Ref(50)}}, "target"},
      {"EnemyMovement", {{"target", Ref(50)}}, "target"},
  };
  for (const Case& c : cases) {
    for (bool removedLater : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.component << (removedLater ? ", target removed" : ", never set"));
      // The log has to start empty for each round, since the message is counted below.
      tw = std::make_unique<TestWorld>(GAME_ASSETS_DIR);
      Json component = c.fields;
      component["component"] = c.component;
      // In the first round the link is missing from the start. In the second it is valid for two
      // frames and its object is then destroyed, so a check made only at startup would not be
      // enough.
      if (!removedLater) component.erase(c.field);
      ASSERT_TRUE(Load({Floor(), Obj(10, "Creature", {0, 0, 0}, Json::array({component})), Target({0, 0, 8})}));
      tw->Step(2);
      if (removedLater) world().Destroy(Find("Player"));
      // This frame lets the removal take effect before the resting place is noted; up to here the
      // creature was allowed to move.
      tw->Step();
      const Vector3 stood = T("Creature")->position();
      tw->Step(30);
      const std::string line = std::string(c.component) + " has no '" + c.field + "'";
      // More than thirty frames have passed without the link, so a count of one rules out a
      // message per frame.
      EXPECT_EQ(tw->LogCount(line), 1);
      EXPECT_FALSE(tw->Logged("MissingReferenceError"));
      EXPECT_EQ(T("Creature")->position(), stood);
    }
  }
}

// The edge belongs to the range: at 10 the sound plays, at 10.01 it does not. The source does not
// play by itself on load, so playing must be the work of SoundDetected.
TEST_F(Creatures, ProximitySoundPlaysFromTenUnitsIn) {
  for (float d : {10.0f, 10.01f}) {
    SCOPED_TRACE(d);
    ASSERT_TRUE(
        Load({Obj(10, "Crib", {0, 0, 0},
                  Json::array({{{"component", "AudioSource"}, {"clip", "audio/heartbeat.wav"}, {"playOnAwake", false}},
                               {{"component", "SoundDetected"}, {"obj1", Ref(10)}, {"obj2", Ref(50)}}})),
              Target({0, 0, d})}));
    tw->Step(2);
    EXPECT_FLOAT_EQ(Get<SoundDetected>("Crib")->distantion, d);
    EXPECT_EQ(Get<AudioSource>("Crib")->isPlaying(), d <= 10);
  }
}

TEST_F(Creatures, PointFollowerEasesInAndFollowsOnlyAPointThatMovedAway) {
  ASSERT_TRUE(
      Load({Obj(10, "Follower", {0, 0, 0}, Json::array({{{"component", "Patrullador"}, {"puntoDePatrulla", Ref(11)}}})),
            Obj(11, "Point", {4, 0, 0})}));
  tw->StepSeconds(0.5);
  // The limits are wide because the follower eases in and has no constant speed. After half a
  // second it must be well on its way over the 4 units but not yet there.
  const float halfway = T("Follower")->position().x;
  EXPECT_GT(halfway, 1.5f);
  EXPECT_LT(halfway, 3.5f);
  tw->StepSeconds(4);
  const Vector3 arrived = T("Follower")->position();
  EXPECT_LT(4 - arrived.x, 0.1f);
  // Placed relative to where the follower really stopped, so the gap is 0.09 whatever distance was
  // left over. The next check wants an exactly equal position, which rules out slow creeping.
  T("Point")->SetPosition({arrived.x + 0.09f, 0, 0});  // still within reach: it stays put
  tw->StepSeconds(1);
  EXPECT_EQ(T("Follower")->position(), arrived);
  // A gap of 2 is out of reach again, so the follower has to set off a second time after having
  // come to rest.
  T("Point")->SetPosition({arrived.x + 2, 0, 0});
  tw->StepSeconds(4);
  EXPECT_LT(Vector3::Distance(T("Follower")->position(), T("Point")->position()), 0.1f);
}

// The wall stands at x = 20, away from the first half of the test, and matters only once both are
// moved there. The distance of 4 is the same both times, so the blocked view makes the difference.
TEST_F(Creatures, FleerRunsOnlyFromAPlayerItCanSee) {
  ASSERT_TRUE(Load({Obj(10, "Fleer", {0, 1, 0}, Json::array({{{"component", "Escapespa"}, {"player", Ref(50)}}})),
                    Target({0, 1, 4}), Box(20, "Wall", {20, 1, 2}, {4, 3, 0.2f})}));
  tw->StepSeconds(1);
  EXPECT_NEAR(T("Fleer")->position().z, -3.5f, 0.1f);  // 3.5 units/s straight away
  EXPECT_TRUE(FieldOf(Get<Escapespa>("Fleer"), "isRunning").get<bool>());
  T("Fleer")->SetPosition({20, 1, 0});  // the wall between them
  T("Player")->SetPosition({20, 1, 4});
  tw->StepSeconds(0.5);
  EXPECT_EQ(T("Fleer")->position(), Vector3(20, 1, 0));
  EXPECT_FALSE(FieldOf(Get<Escapespa>("Fleer"), "isRunning").get<bool>());
}

TEST_F(Creatures, WatcherTurnsOnlyToAPlayerInsideItsFieldOfView) {
  ASSERT_TRUE(
      Load({Obj(10, "Watcher", {0, 1, 0},
                Json::array({{{"component", "Animator"}, {"controller", "enemies/monsters/spindra.controller.json"}},
                             {{"component", "lookedin"}, {"player", Ref(50)}}})),
            Target({-6, 1, -6})}));
  tw->StepSeconds(1);  // behind it: no turn
  EXPECT_GT(T("Watcher")->forward().z, 0.999f);
  EXPECT_FALSE(Get<Animator>("Watcher")->GetBool("IsLookingAtPlayer"));
  T("Player")->SetPosition({4, 2, 5});  // 40 degrees off, above: it turns level towards it
  tw->StepSeconds(2);
  const Vector3 f = T("Watcher")->forward();
  // From the watcher the player is 4 to the side and 5 ahead, so a finished turn gives x = 4/5 of
  // z. The player is also 1 higher, and the forward vector must stay level all the same.
  EXPECT_NEAR(f.x, 0.8f * f.z, 0.02f);
  EXPECT_NEAR(f.y, 0, 1e-3f);
  EXPECT_TRUE(Get<Animator>("Watcher")->GetBool("IsLookingAtPlayer"));

  // Behind a wall it is not seen, even inside the field of view.
  ASSERT_TRUE(Load({Obj(10, "Watcher", {0, 1, 0}, Json::array({{{"component", "lookedin"}, {"player", Ref(50)}}})),
                    Target({4, 1, 5}), Box(20, "Wall", {2, 1, 2.5f}, {6, 3, 0.2f})}));
  // The wall is centred on (2, 1, 2.5), halfway along the line to a player in the same direction
  // as before, so a forward vector still along z comes from the blocked view and not from the
  // angle.
  tw->StepSeconds(1);
  EXPECT_GT(T("Watcher")->forward().z, 0.999f);
}

TEST_F(Creatures, RunnerHeadsForItsTargetAndShiesFromObstaclesNearOne) {
  Json floor = Floor();
  floor["tag"] = "Ground";
  ASSERT_TRUE(Load({floor,
                    Obj(10, "Runner", {0, 0.5, 0},
                        Json::array({{{"component", "Rigidbody"}, {"isKinematic", true}},
                                     {{"component", "SphereCollider"}, {"radius", 0.4}},
                                     {{"component", "NavMeshAgent"}, {"baseOffset", 0.5}, {"radius", 0.4}},
                                     {{"component", "timer2"}, {"targets", Json::array({Ref(30)})}}})),
                    Obj(30, "Chest", {0, 0, 20})}));
  tw->StepSeconds(1);
  auto* agent = Get<NavMeshAgent>("Runner");
  // The scene gives the agent no speed; the 6 is set by the runner.
  EXPECT_FLOAT_EQ(agent->speed, 6);
  EXPECT_LT(Vector3::Distance(agent->destination(), {0, 0, 20}), 1.2f);
  EXPECT_GT(T("Runner")->position().z, 3);

  // Within reach of its target it only turns, away from the obstacles around it.
  ASSERT_TRUE(Load(
      {floor,
       Obj(10, "Runner", {0, 0.5, 0}, Json::array({{{"component", "timer2"}, {"targets", Json::array({Ref(30)})}}})),
       Obj(30, "Chest", {0, 0.5, 3}),
       Obj(31, "Blocks", {2, 0.5, 0}, Json::array({{{"component", "BoxCollider"}}}),
           {{"tag", "Obstacle"}, {"static", true}})}));
  tw->StepSeconds(3);
  // The obstacle is at +x and the target at +z, so a forward vector close to -x can only mean
  // turning away from the blocks, not towards the target.
  EXPECT_LT(T("Runner")->forward().x, -0.95f);
  EXPECT_EQ(T("Runner")->position(), Vector3(0, 0.5f, 0));
}

// The second press comes seven frames after the first, while the runner is still off the ground.
TEST_F(Creatures, RunnerDoesNotJumpAgainInTheAir) {
  Json floor = Floor();
  floor["tag"] = "Ground";
  ASSERT_TRUE(Load({floor,
                    Obj(10, "Runner", {0, 0.55, 0},
                        Json::array({{{"component", "Rigidbody"}, {"constraints", {"FreezeRotation"}}},
                                     {{"component", "BoxCollider"}},
                                     {{"component", "timer2"}, {"targets", Json::array({Ref(30)})}}})),
                    Obj(30, "Far", {0, 0, 60})}));
  auto* rb = Get<Rigidbody>("Runner");
  tw->StepSeconds(0.5);
  for (int press = 0; press < 2; ++press) {
    tw->Key(KeyCode::Space, true);
    tw->Step();
    tw->Key(KeyCode::Space, false);
    tw->Step(6);
  }
  EXPECT_LT(rb->velocity().y, 5.0f);  // the second press, in the air, added nothing
  // The speed above is a single sample. Following the height for 120 more frames also catches a
  // boost that arrives late, as one would carry the runner higher than 2.
  float top = 0;
  for (int f = 0; f < 120; ++f) {
    tw->Step();
    top = std::max(top, T("Runner")->position().y);
  }
  EXPECT_LT(top, 2.0f);
}

// The source has neither a clip nor play on awake, so bollo has to supply the sound and start it.
// The player is 100 away, which shows that the sound does not wait for closeness.
TEST_F(Creatures, ChaseSoundRepeatsForAsLongAsTheMonsterLives) {
  ASSERT_TRUE(Load({Obj(10, "Monster", {0, 0, 0},
                        Json::array({{{"component", "AudioSource"}, {"playOnAwake", false}},
                                     {{"component", "bollo"}, {"player", Ref(50)}, {"bolloSound", "audio/jump.wav"}}})),
                    Target({0, 0, 100})}));
  auto* source = Get<AudioSource>("Monster");
  tw->Step();
  EXPECT_TRUE(source->isPlaying());
  tw->StepSeconds(5);  // far longer than the clip
  EXPECT_TRUE(source->isPlaying());
}

TEST_F(Creatures, AgentFollowersGoForTheirGoalAtTheirSpeed) {
  for (auto [name, goal] :
       {std::pair{"IAenemy", "objetivo"}, std::pair{"online", "Objetivo"}, std::pair{"EnemyMovement", "target"}}) {
    SCOPED_TRACE(name);
    Json brain = {{"component", name}, {goal, Ref(50)}};
    // Two of the followers take their speed and the object with the agent from the scene, here
    // their own object. EnemyMovement is given neither and has to manage with the agent beside it.
    if (std::string(name) != "EnemyMovement") {
      brain["Velocidad"] = 1.5;
      brain["IA"] = Ref(10);
    }
    ASSERT_TRUE(Load({Floor(), Obj(10, "Follower", {0, 1, 0}, Json::array({Agent(), brain})), Target({0, 1, 12})}));
    tw->StepSeconds(2);
    EXPECT_LT(Vector3::Distance(Get<NavMeshAgent>("Follower")->destination(), {0, 1, 12}), 1.2f);
    // At 1.5 units a second two seconds allow for about 3 units, so more than 1 leaves time to
    // speed up.
    EXPECT_GT(T("Follower")->position().z, 1);
    if (std::string(name) != "EnemyMovement") EXPECT_FLOAT_EQ(Get<NavMeshAgent>("Follower")->speed, 1.5f);
  }
}

// The player starts along +x, so following shows as a velocity of 2 in x and none in z. Later the
// player is put at 40 and the zombie has to go back to patrolling.
TEST_F(Creatures, ZombieFollowsThePlayerInSightAndPatrolsAfreshWhereItLostThem) {
  ASSERT_TRUE(Load({Floor(),
                    Obj(10, "Zombie", {0, 1, 0},
                        Json::array({{{"component", "CapsuleCollider"}, {"radius", 0.4}, {"height", 1.8}},
                                     {{"component", "Rigidbody"}, {"constraints", {"FreezeRotation"}}},
                                     {{"component", "SimpleZombieAI"},
                                      {"player", Ref(50)},
                                      {"attractor", Ref(10)},
                                      {"playerLayer", Json::array({"Default"})},
                                      {"attractorSpeed", 2},
                                      {"patrolDistance", 1}}})),
                    Target({6, 1, 0})}));
  auto* zombie = Get<SimpleZombieAI>("Zombie");
  tw->StepSeconds(1);
  EXPECT_TRUE(FieldOf(zombie, "isFollowing").get<bool>());
  const Vector3 v = Get<Rigidbody>("Zombie")->velocity();
  EXPECT_NEAR(v.x, 2, 0.05f);
  EXPECT_NEAR(v.z, 0, 0.05f);
  // The player slips out of reach of its sight: it patrols around the spot it lost them.
  T("Player")->SetPosition({40, 1, 0});
  // One frame for the zombie to find the player gone; the position after it stands for the place
  // where it lost them.
  tw->Step();
  const Vector3 lost = T("Zombie")->position();
  tw->StepSeconds(3);
  EXPECT_FALSE(FieldOf(zombie, "isFollowing").get<bool>());
  // Still following at 2 units a second, it would be about 6 away after these three seconds. A
  // patrol distance of 1 keeps it close to the spot.
  EXPECT_LT(Vector3::Distance(T("Zombie")->position(), lost), 2.2f);
  // The spot must lie well away from the starting point at x = 0, as otherwise patrolling around
  // the old place would pass as well.
  EXPECT_GT(lost.x, 1.5f);
}

}  // namespace
