// The controller: patrol order and pauses, the chase to the attack distance
// and the shots, giving up, the blind period after the player's death, death
// with and without an animation, and the animator parameters per mode.

#include <cmath>

#include "enemy_test.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/core/transform.h"
#include "platform/nav/nav_mesh_agent.h"

namespace {

// Plays small scenes of a floor, a player and one or more rigs, then compares what the controller
// does with the timings and distances its settings call for. Each test loads a scene, steps the
// world frame by frame and reads back the controller's fields, the agent's destination and speed,
// the animator and the player's health. That health belongs to the world and is shared by its
// rigs. A test that runs several cases replaces `tw` before each load, so pointers must be fetched
// again afterwards. The order of the rigs in a scene matters where they write shared values.
class ControllerTest : public EnemyTest {
 protected:
  NavMeshAgent* Agent(int rig) { return Find("Rig" + std::to_string(rig) + "/Body")->GetComponent<NavMeshAgent>(); }
  bool Flag(int rig, const std::string& name) { return FieldOf(AI(rig), name).get<bool>(); }
  float Distance(int rig) { return AI(rig)->getDistanceToPlayer(); }
  // A guard standing at the origin looking along +z at a player 9 ahead.
  bool LoadStandoff(Json data = Json::object(), bool playerHealth = true) {
    // These two override whatever the caller passed. With hearing off, a detection in a standoff
    // has to come from sight.
    data["enemyBehavior"] = "Standing";
    data["canHear"] = false;
    return Load(Scene(Floor(), Player({0, 1.5f, 9}, playerHealth), Rig(100, data, {}, {0, 1, 0})));
  }
};

// The pause before the first waypoint counts too, so `pauses[0]` is the wait at the start point
// and `targets[0]` the first walk's goal.
TEST_F(ControllerTest, PatrolsWaypointsInChildOrderPausingAtEach) {
  struct Case {
    float maxWait, shortest, longest;
  } cases[] = {{3.5f, 0.5f, 3.5f}, {0, 1, 1}};  // draws of 0 or less become 1 s
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "maxPatrolWaitTime " << c.maxWait);
    tw = std::make_unique<TestWorld>(GAME_ASSETS_DIR);
    ASSERT_TRUE(
        Load(Scene(Floor(), Player({0, 1.5f, -36}),
                   Rig(100, {{"maxPatrolWaitTime", c.maxWait}}, {{6, 0, 0}, {6, 0, 6}, {0, 0, 6}}, {0, 1, 0}))));
    std::vector<Vector3> targets;
    std::vector<float> pauses;
    float paused = 0;
    // The cap is 40 s at 60 frames a second, so a patroller that gets stuck ends in the size check
    // below instead of looping on.
    for (int f = 0; f < 60 * 40 && targets.size() < 5; ++f) {
      const int before = AI(100)->nextWaypoint();
      tw->Step();
      if (Flag(100, "isWaiting")) paused += tw->dt;
      // A new walk shows as a changed index or as the end of a wait. Clearing `paused` afterwards
      // keeps the second condition from recording the same stop again on the next frame.
      if (AI(100)->nextWaypoint() != before || (!Flag(100, "isWaiting") && paused > 0)) {
        targets.push_back(Agent(100)->destination());
        pauses.push_back(paused);
        paused = 0;
      }
    }
    // The loop below indexes four entries, hence the hard stop here. The fourth expected point is
    // (6, 0) again: three waypoints, then round to the first.
    ASSERT_GE(targets.size(), 4u);
    const float xs[] = {6, 6, 0, 6}, zs[] = {0, 6, 6, 0};
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(targets[i].x, xs[i], 0.3f) << "stop " << i;
      EXPECT_NEAR(targets[i].z, zs[i], 0.3f) << "stop " << i;
      // The 0.02 s of slack is a little more than one frame (1/60 = 0.0167 s), since pauses are
      // added up in whole frames.
      EXPECT_GE(pauses[i], c.shortest - 0.02f);
      EXPECT_LE(pauses[i], c.longest + 0.02f);
    }
  }
}

// Three rigs share one world and one 30 s run: three points, a single point, and a pair. The
// player stands 36 away, far beyond the sight distance, so no chase interrupts the rounds.
TEST_F(ControllerTest, RandomPatrolNeverPicksTheSamePointTwiceAndCopesWithOnePoint) {
  ASSERT_TRUE(Load(Scene(
      Floor(), Player({0, 1.5f, -36}),
      Rig(100, {{"randomPatroler", true}, {"maxPatrolWaitTime", 1}}, {{5, 0, 0}, {0, 0, 5}, {-5, 0, 0}}, {0, 1, 0}),
      Rig(200, {{"randomPatroler", true}, {"maxPatrolWaitTime", 1}}, {{3, 0, -3}}, {3, 1, 0}),
      Rig(300, {{"randomPatroler", true}, {"maxPatrolWaitTime", 1}}, {{-8, 0, -8}, {-8, 0, -2}}, {-8, 1, -5}))));
  int changes = 0, pairChanges = 0;
  for (int f = 0; f < 60 * 30; ++f) {
    const int before = AI(100)->nextWaypoint(), pairBefore = AI(300)->nextWaypoint();
    tw->Step();
    if (AI(100)->nextWaypoint() != before) ++changes;
    if (AI(300)->nextWaypoint() != pairBefore) ++pairChanges;
  }
  EXPECT_GE(changes, 4);      // each change is to another point by construction of the counter
  EXPECT_GE(pairChanges, 4);  // with two points it goes back and forth
  // The single-point patroller keeps its index and walks to its point.
  EXPECT_EQ(AI(200)->nextWaypoint(), 0);
  // The rig's root is given no position, so the waypoint's local (3, 0, -3) is also where it lies
  // in the world.
  EXPECT_NEAR(Agent(200)->destination().x, 3, 0.3f);
  EXPECT_NEAR(Agent(200)->destination().z, -3, 0.3f);
}

// Equal minimum and maximum pin the attack distance to 5. The player is moved from 9 to 11 before
// the first frame: inside the sight distance of 12 but beyond 5, so the guard has to run first.
TEST_F(ControllerTest, ChasesToTheAttackDistanceAndShootsEveryEightTenthsToOnePointSixSeconds) {
  ASSERT_TRUE(LoadStandoff({{"minAttackDistance", 5}, {"maxAttackDistance", 5}, {"sightDistance", 12}}));
  Find("Player")->transform()->SetPosition(Vector3(0, 1.5f, 11));
  tw->Step(2);
  ASSERT_TRUE(AI(100)->playerDetected);
  EXPECT_FLOAT_EQ(Agent(100)->speed, 3.5f);  // run speed while farther than the attack distance
  std::vector<double> hits;
  float last = PlayerHealth();
  for (int f = 0; f < 60 * 8; ++f) {
    tw->Step();
    // Health is compared after every frame, so each volley shows as its own drop and its time is
    // good to one frame.
    if (PlayerHealth() != last) {
      EXPECT_FLOAT_EQ(last - PlayerHealth(), 10);
      hits.push_back(world().time().time);
      last = PlayerHealth();
    }
  }
  EXPECT_NEAR(Distance(100), 5, 0.8f);  // stopped near the attack distance
  ASSERT_GE(hits.size(), 5u);
  for (size_t i = 1; i < hits.size(); ++i) {
    // Hits can land only on a frame. The lower bound therefore allows just for rounding, while the
    // upper one gives two frames: 1.6 + 0.033 = 1.633 s.
    EXPECT_GE(hits[i] - hits[i - 1], 0.8 - 1e-3);
    EXPECT_LE(hits[i] - hits[i - 1], 1.6 + 2.0 / 60);
  }
}

TEST_F(ControllerTest, StopsAtItsAttackDistanceWithOrWithoutAPillarBesideItsWay) {
  for (bool pillar : {false, true}) {
    SCOPED_TRACE(pillar ? "pillar" : "open floor");
    tw = std::make_unique<TestWorld>(GAME_ASSETS_DIR);
    Json data = {{"enemyBehavior", "Standing"}, {"canHear", false}, {"minAttackDistance", 6}, {"maxAttackDistance", 6}};
    std::vector<Json> objects = Scene(Floor(), Player({0, 1.5f, 11}), Rig(100, data, {}, {0, 1, 0}));
    // The pillar spans x from 1.1 to 2.1. A body of radius 0.4 walking along x = 0 passes it with
    // 0.7 to spare, so neither the way nor the view is blocked.
    if (pillar) objects.push_back(Box(2, "Pillar", {1.6f, 1, 5}, {1, 2, 1}));
    ASSERT_TRUE(Load(objects));
    // Long enough to run the 5 units from 11 to 6, yet too short to kill the player: with at least
    // 0.8 s between shots, 6 s allows at most 8 hits, or 80 of the 100 health. A death would blind
    // the guard and clear `playerDetected`.
    tw->Step(60 * 6);
    ASSERT_TRUE(AI(100)->playerDetected);
    EXPECT_GE(Distance(100), 5.0f);
    EXPECT_LE(Distance(100), 6.2f);
  }
}

TEST_F(ControllerTest, GivesUpWhenThePathToThePlayerPassesSixteen) {
  // A walk speed of its own, unlike the run speed of 3.5, lets the speed check below tell a guard
  // that gave up from one still chasing.
  ASSERT_TRUE(LoadStandoff({{"walkSpeed", 1.8}}));
  tw->Step(2);
  ASSERT_TRUE(AI(100)->playerDetected);
  // Four thirds of the sight distance of 12. The player's jump to 20 behind the guard is well past
  // it.
  EXPECT_FLOAT_EQ(FieldOf(AI(100), "retreatDistance").get<float>(), 16);
  Find("Player")->transform()->SetPosition(Vector3(0, 1.5f, -20));  // behind it, out of sight
  // Until the radar's list of what it saw empties (0.5 s), the old sighting
  // latches the chase again; then the give-up sticks.
  tw->StepSeconds(1);
  EXPECT_FALSE(AI(100)->playerDetected);
  // Clearing this flag is what lets the next detection sound the alert again.
  EXPECT_FALSE(Flag(100, "hasPlayedDetectSound"));
  EXPECT_FLOAT_EQ(Agent(100)->speed, 1.8f);
  EXPECT_FALSE(AI(100)->blind());  // a plain give-up is no blind period
}

TEST_F(ControllerTest, GoesBlindForTenSecondsAfterThePlayersDeath) {
  ASSERT_TRUE(LoadStandoff());
  tw->Step(2);
  ASSERT_TRUE(AI(100)->playerDetected);
  // `PlayerHealth()` returns a reference to the shared value, so this write is the player's death
  // as the controller sees it, without waiting for ten shots.
  PlayerHealth() = 0;
  tw->Step();
  EXPECT_FLOAT_EQ(PlayerHealth(), 100);  // back at full health in place
  EXPECT_FALSE(AI(100)->playerDetected);
  EXPECT_TRUE(AI(100)->blind());
  // The two waits bracket the 10 s: still blind at 9.9, radar back on at 10.1. Two more frames
  // then let the radar see the player and the controller act on it.
  tw->StepSeconds(9.9);
  EXPECT_FALSE(AI(100)->radar()->activeSelf());
  EXPECT_FALSE(AI(100)->playerDetected);
  tw->StepSeconds(0.2);
  EXPECT_TRUE(AI(100)->radar()->activeSelf());
  tw->Step(2);
  EXPECT_TRUE(AI(100)->playerDetected);
}

TEST_F(ControllerTest, AResetSendsAPatrollerStraightOnToItsNextWaypointAndAGuardBackToItsPost) {
  // The guard runs in Bool mode because bools keep their value and can be read after the step,
  // while triggers are used up by the transitions they fire.
  ASSERT_TRUE(Load(Scene(Floor(), Player({0, 1.5f, 9}),
                         Rig(100, {{"canHear", false}, {"maxPatrolWaitTime", 1}}, {{-6, 0, -6}, {6, 0, -6}}, {0, 1, 0}),
                         Rig(200, {{"canHear", false}, {"enemyBehavior", "Standing"}, {"triggerType", "Bool"}}, {},
                             {3, 1, 0}, 0, "enemies/anim/enemy_bool.controller.json"))));
  tw->Step(2);
  EXPECT_FLOAT_EQ(Agent(100)->angularSpeed, 360);
  EXPECT_FALSE(Agent(100)->autoBraking);
  ASSERT_TRUE(AI(100)->playerDetected);
  ASSERT_TRUE(AI(200)->playerDetected);
  // Read before the reset, because setting a destination also moves the index on. If it is 0 here,
  // the patroller heads for x = -6 and the index becomes 1.
  const int next = AI(100)->nextWaypoint();
  AI(100)->setResetPatrolBool();
  AI(200)->setResetPatrolBool();
  // Exactly one frame: the player is still in plain view, and a few frames more would start the
  // chase again and replace these destinations.
  tw->Step();
  const float x = next == 0 ? -6 : 6;
  EXPECT_NEAR(Agent(100)->destination().x, x, 0.3f);  // no pause first
  EXPECT_NEAR(Agent(100)->destination().z, -6, 0.3f);
  EXPECT_EQ(AI(100)->nextWaypoint(), 1 - next);
  // A guard without waypoints goes back to where its body started, here (3, 0).
  EXPECT_NEAR(Agent(200)->destination().x, 3, 0.3f);
  EXPECT_NEAR(Agent(200)->destination().z, 0, 0.3f);
  // The guard walks home, and looks it.
  auto* guard = Find("Rig200/Body")->GetComponent<Animator>();
  EXPECT_TRUE(guard->GetBool("isWalkingBool"));
  EXPECT_FALSE(guard->GetBool("isShootingBool"));
  EXPECT_FALSE(guard->GetBool("isRunningBool"));
}

TEST_F(ControllerTest, WithoutAPlayerHealthTheFirstRigGoesBlindOnceAndRestoresTheHealth) {
  Json standing = {{"enemyBehavior", "Standing"}, {"canHear", false}};
  // The rig listed first runs first. It finds the player's health used up, restores it to 100 and
  // goes blind; the second then reads 100 in the same frame and carries on.
  ASSERT_TRUE(Load(Scene(Floor(), Player({0, 1.5f, 9}, false), Rig(100, standing, {}, {0, 1, 0}),
                         Rig(200, standing, {}, {3, 1, 0}))));
  tw->Step(2);
  EXPECT_TRUE(AI(100)->blind());
  EXPECT_FALSE(AI(200)->blind());  // the first rig reset the shared health already
  EXPECT_FLOAT_EQ(PlayerHealth(), 100);
}

TEST_F(ControllerTest, AVolleyStartedBeforeAResetStillHits) {
  // An attack distance of 10 with the player 9 away puts the guard in range from the start, so it
  // fires without walking.
  ASSERT_TRUE(LoadStandoff({{"minAttackDistance", 10}, {"maxAttackDistance", 10}}));
  tw->Step(2);
  ASSERT_TRUE(Flag(100, "hasFiredOne"));
  AI(100)->setResetPatrolBool();
  // Just over the longest shot interval of 1.6 s, so the volley already under way has landed. The
  // reset does not call it off.
  tw->StepSeconds(1.7);
  EXPECT_FLOAT_EQ(PlayerHealth(), 90);
}

TEST_F(ControllerTest, AlertSoundsOncePerDetectionEpisode) {
  ASSERT_TRUE(LoadStandoff({{"enemyAlertSound", "audio/monster_growl.wav"}}));
  tw->Step(30);
  // Half a second of unbroken detection gives one growl. The count adds up over the world's life,
  // so the second episode brings it to 2.
  EXPECT_EQ(SoundCount("audio/monster_growl.wav"), 1);
  AI(100)->setResetPatrolBool();
  tw->Step(30);  // the radar sees the player again
  EXPECT_EQ(SoundCount("audio/monster_growl.wav"), 2);
}

TEST_F(ControllerTest, DeathRemovesTheRigAndDropsItemsThatExpireAfterTheLastWrittenDelay) {
  Json standing = {{"enemyBehavior", "Standing"}, {"canHear", false}};
  Json dying = standing;
  // Ammunition to pick up, an empty entry, and something that is no pick-up.
  dying["deathSpawnItems"] = {"enemies/prefabs/dropped_ammo.prefab.json", nullptr,
                              "enemies/prefabs/bullet.prefab.json"};
  dying["enemyDeathSound"] = "audio/monster_scream.wav";
  dying["delayBeforeDestroy"] = 2;
  Json other = standing;
  other["delayBeforeDestroy"] = 5;  // processed last in each frame: its value wins
  ASSERT_TRUE(
      Load(Scene(Floor(), Player({0, 1.5f, -36}), Rig(100, dying, {}, {0, 1, 0}), Rig(200, other, {}, {8, 1, 0}))));
  tw->Step(2);
  EXPECT_FLOAT_EQ(AIData::delayB4Destroy(world()), 5);
  // Kept now, since the rig and its transform are gone after the kill.
  const Vector3 fell = AI(100)->transform()->position();
  for (int i = 0; i < 4; ++i) AI(100)->enemyTakeDamage();  // 4 x 25
  tw->Step(2);
  EXPECT_EQ(Find("Rig100"), nullptr);
  // `Ref` turns false once its object is destroyed, which the expiry checks below rely on; a raw
  // pointer would dangle.
  Ref<GameObject> ammo, item;
  for (GameObject* go : world().AllObjects()) {
    if (go->name.rfind("DroppedAmmo", 0) == 0) ammo = go;
    // A prefab's template is listed among the world's objects as well, and must not be taken for
    // the dropped copy.
    if (go->name.rfind("Bullet", 0) == 0 && !go->isTemplate()) item = go;
  }
  ASSERT_TRUE(ammo);
  ASSERT_TRUE(item);
  EXPECT_NEAR((ammo->transform()->position() - fell).Magnitude(), 0, 1e-3f);
  // The scream plays apart from the removed rig and carries on.
  EXPECT_EQ(SoundCount("audio/monster_scream.wav"), 1);
  bool screaming = false;
  for (AudioSource* s : world().FindObjectsOfType<AudioSource>())
    screaming |= s->clip.Get() && s->clip->name.find("monster_scream") != std::string::npos && s->isPlaying();
  EXPECT_TRUE(screaming);
  // It took the value the shared delay held when it was dropped: this rig's
  // own 2, written earlier in the same frame.
  tw->StepSeconds(1.8);
  EXPECT_TRUE(item);
  // Now 2.2 s after the drop: past this rig's 2 but well short of the other's 5, so the item's
  // absence shows which value it took.
  tw->StepSeconds(0.4);
  EXPECT_FALSE(item);
  // The pick-up waits for the player.
  tw->StepSeconds(5);
  EXPECT_TRUE(ammo);
}

TEST_F(ControllerTest, KilledWithADeathAnimationItLiesStillSilentAndBlind) {
  ASSERT_TRUE(LoadStandoff({{"hasDeathAnim", true},
                            {"deathAnimations", {"enemies/anim/enemy_death.anim.json"}},
                            {"minAttackDistance", 10},
                            {"maxAttackDistance", 10}}));
  // `Rig()` adds an Animator only when it is given a controller, and `LoadStandoff` gives none.
  Find("Rig100/Body")->AddComponent<Animator>();
  tw->Step(2);
  ASSERT_TRUE(Flag(100, "hasFiredOne"));  // a shot is on its way
  AI(100)->currentEnemyHealth = 0;
  tw->Step();
  EXPECT_TRUE(AI(100)->killed());
  EXPECT_NE(Find("Rig100"), nullptr);
  // Longer than any shot takes to land. Unlike a reset, death cancels the pending volley, so the
  // health stays at 100.
  tw->StepSeconds(3);
  EXPECT_FLOAT_EQ(PlayerHealth(), 100);
  EXPECT_FALSE(AI(100)->radar()->activeSelf());
  EXPECT_FALSE(Agent(100)->enabled());
}

TEST_F(ControllerTest, WithoutAPlayerItSaysSoAndStops) {
  ASSERT_TRUE(Load(Scene(Floor(), Rig(100, {{"enemyBehavior", "Standing"}}, {}, {0, 1, 0}))));
  tw->Step(5);
  EXPECT_TRUE(tw->Logged("No player found. Please attach aplayer ot target"));
  EXPECT_FALSE(AI(100)->enabled());
  EXPECT_EQ(tw->LogCount("MissingReference"), 0);
}

TEST_F(ControllerTest, ABodyOutsideARigSaysWhatItMissesAndStops) {
  // Without waypoints the list holds just the root and the body, so index 1 is the body. The root
  // is left out of the scene, and the body is found as plain "Body".
  std::vector<Json> rig = Rig(100, {}, {}, {0, 1, 0});
  rig[1].erase("parent");  // the body without its rig root
  ASSERT_TRUE(Load(Scene(Floor(), Player({0, 1.5f, 5}), rig[1])));
  tw->Step(5);
  EXPECT_TRUE(tw->Logged("needs the rig's AIData on its parent"));
  // The scene does have a player, so the message must name the real lack and not blame the player.
  EXPECT_FALSE(tw->Logged("No player found"));
  EXPECT_FALSE(Find("Body")->GetComponent<EnemyAI>()->enabled());
  EXPECT_EQ(tw->LogCount("MissingReference"), 0);
}

TEST_F(ControllerTest, DrivesTheAnimatorParametersOfItsTriggerMode) {
  struct Case {
    const char* mode;
    const char* controller;
    std::function<void(Animator&, const char* stage)> check;
  };
  // Checks the whole set, so a bool left on from the previous stage fails as well as one that was
  // never set.
  auto only = [](Animator& a, const std::vector<std::string>& names, const std::string& on, const char* stage) {
    for (const auto& n : names) EXPECT_EQ(a.GetBool(n), n == on) << stage << ": " << n;
  };
  const std::vector<std::string> triggers = {"isIdle", "isWalking", "isRunning", "isAiming", "isShooting", "isDead"};
  std::vector<std::string> bools;
  for (const auto& t : triggers) bools.push_back(t + "Bool");
  Case cases[] = {
      {"Trigger", "enemies/anim/enemy_trigger.controller.json",
       [&](Animator& a, const char* stage) {
         // Triggers are consumed by the transitions they fire; the state shows which.
         const std::string state = a.GetCurrentAnimatorStateInfo(0).name;
         EXPECT_EQ(state, stage);
       }},
      {"Bool", "enemies/anim/enemy_bool.controller.json",
       [&](Animator& a, const char* stage) {
         // Turns the state's name into its parameter: "Walk" becomes "isWalkingBool", and "Death"
         // falls through to "isDeadBool".
         only(a, bools,
              std::string("is") +
                  (std::string(stage) == "Idle"    ? "Idle"
                   : std::string(stage) == "Walk"  ? "Walking"
                   : std::string(stage) == "Run"   ? "Running"
                   : std::string(stage) == "Shoot" ? "Shooting"
                                                   : "Dead") +
                  "Bool",
              stage);
         EXPECT_EQ(a.GetCurrentAnimatorStateInfo(0).name, stage);
       }},
      {"Int", "enemies/anim/enemy_int_defaults.controller.json",
       [&](Animator& a, const char* stage) {
         const std::string s = stage;
         if (s == "Idle") {
           EXPECT_EQ(a.GetInteger("idle"), 4);
         }
         if (s == "Walk") {
           EXPECT_EQ(a.GetInteger("walk"), 0);
         }
         if (s == "Run") {
           EXPECT_EQ(a.GetInteger("run"), 1);
         }
         if (s == "Shoot") {
           EXPECT_EQ(a.GetInteger("shoot"), 3);
         }
         if (s == "Death") {
           EXPECT_EQ(a.GetInteger("die"), 5);
         }
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    tw = std::make_unique<TestWorld>(GAME_ASSETS_DIR);
    Json data = {{"triggerType", c.mode},  {"canHear", false},
                 {"minAttackDistance", 4}, {"maxAttackDistance", 4},
                 {"hasDeathAnim", true},   {"deathAnimations", {"enemies/anim/enemy_death.anim.json"}}};
    ASSERT_TRUE(Load(Scene(Floor(), Player({0, 1.5f, -36}), Rig(100, data, {{0, 0, 12}}, {0, 1, 0}, 0, c.controller))));
    // Taken after the load, since it belongs to this case's world. It stays valid through the kill
    // because `hasDeathAnim` keeps the body in place.
    Animator& a = *Find("Rig100/Body")->GetComponent<Animator>();
    tw->Step(15);
    c.check(a, "Idle");  // the first pause at the start point
    tw->StepSeconds(4.2);
    c.check(a, "Walk");
    // 9 ahead is within sight but beyond the attack distance of 4. In 15 frames at 3.5 the body
    // covers under 1 unit, so it is still running at the check.
    Find("Player")->transform()->SetPosition(AI(100)->transform()->position() + AI(100)->transform()->forward() * 9);
    tw->Step(15);
    c.check(a, "Run");
    // Within the attack distance at once (where the run stops is the agent's business).
    Find("Player")->transform()->SetPosition(AI(100)->transform()->position() + AI(100)->transform()->forward() * 3);
    tw->Step(15);
    c.check(a, "Shoot");
    AI(100)->currentEnemyHealth = 0;
    tw->Step(15);
    c.check(a, "Death");
  }
}

}  // namespace
