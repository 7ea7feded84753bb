#include "world/campaign.h"

#include <functional>

#include "enemies/chasers.h"
#include "enemies/kestra/health_and_damage.h"
#include "menus/campaign_progress.h"
#include "platform/ads/ad_hold.h"
#include "platform/core/milestones.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/project_settings.h"
#include "world_test.h"

namespace {

using Tarnel::Kestra::HealthAndDamage::PlayerHealthManager;

// A corridor: the player at the origin, a waypoint volume, a checkpoint, the
// exit (hidden until the last objective), and whatever the case adds.
std::string Level(const std::string& directorExtra = "", const std::string& more = "") {
  return R"({"objects": [
    {"id": 1, "name": "Player", "tag": "Player", "position": [0, 1, 0],
     "components": [{"component": "Rigidbody", "isKinematic": true}, {"component": "BoxCollider", "size": [0.6, 1.8, 0.6]}]},
    {"id": 2, "name": "Director", "components": [{"component": "LevelDirector", "levelTitle": "Test",
      "objectives": [{"text": "Find the fuse", "hint": "Press {use} on the fuse box", "hintDelay": 5},
                     {"text": "Open the gate"}, {"text": "Get to the lift"}],
      "exitObject": {"ref": 5})" +
         directorExtra + R"(}]},
    {"id": 3, "name": "Fuse", "position": [0, 1, 10],
     "components": [{"component": "BoxCollider", "isTrigger": true}, {"component": "ObjectiveTrigger", "objective": 0}]},
    {"id": 9, "name": "Lever", "position": [0, 1, 15],
     "components": [{"component": "BoxCollider", "isTrigger": true}, {"component": "ObjectiveTrigger", "objective": 1}]},
    {"id": 4, "name": "Save", "position": [0, 1, 20], "components": [{"component": "BoxCollider", "isTrigger": true},
      {"component": "LevelCheckpoint", "checkpointId": "gate", "objective": 2,
       "onRestore": [{"target": 6, "component": "GameObject", "method": "SetActive", "arg": false}]}]},
    {"id": 5, "name": "Exit", "position": [0, 1, 30],
     "components": [{"component": "BoxCollider", "isTrigger": true}, {"component": "LevelExit"}]},
    {"id": 6, "name": "Gate", "position": [0, 1, 25]})" +
         more + "]}";
}

class Campaign : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    world().project().campaign = {"First", "TestScene", "Next"};
    world().prefs().SetDirectory(::testing::TempDir() + "campaign_prefs_" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  void Walk(const std::string& to) {
    Find("Player")->transform()->SetPosition(Find(to)->transform()->position());
    tw->Step(3);
  }
  LevelDirector* Director() { return Get<LevelDirector>("Director"); }
};

// The goal is told, reached step by step, and the exit that then appears ends
// the level: the milestone, the next level opened, stars, and the next level loads.
TEST_F(Campaign, ObjectivesLeadToAnExitThatCompletesTheLevelOnce) {
  ASSERT_TRUE(Load(Level()));
  tw->Step(2);
  EXPECT_TRUE(tw->Logged("game: level started TestScene"));
  EXPECT_EQ(world().prefs().GetString(campaign::kContinueKey), "TestScene");
  EXPECT_FALSE(Find("Exit"));  // hidden until the way out is the goal
  EXPECT_EQ(Director()->Stage(), 0);
  Walk("Lever");  // the gate's lever before the fuse: nothing yet
  EXPECT_EQ(Director()->Stage(), 0);

  Director()->ObjectiveReached(1);  // a later objective's event cannot skip the order backwards
  EXPECT_EQ(Director()->Stage(), 2);
  Director()->ObjectiveReached(0);
  EXPECT_EQ(Director()->Stage(), 2);
  ASSERT_TRUE(Find("Exit"));

  Walk("Exit");
  EXPECT_EQ(tw->LogCount("game: level complete TestScene"), 1);
  EXPECT_TRUE(Director()->Finished());
  EXPECT_EQ(world().prefs().GetInt("UnlockLevel3"), 1);
  EXPECT_EQ(campaign::Stars(world(), 2), 3);
  EXPECT_EQ(world().prefs().GetString(campaign::kContinueKey), "Next");
  EXPECT_FLOAT_EQ(world().time().timeScale, 0);  // the completion beat holds the world
  Walk("Player");
  Walk("Exit");
  EXPECT_EQ(tw->LogCount("game: level complete TestScene"), 1);
  tw->Step(200);  // frames: game time stands still during the beat
  EXPECT_FLOAT_EQ(world().time().timeScale, 1);
  EXPECT_TRUE(tw->Logged("'Next'"));  // not in the build here: logged, nothing else
}

// A hint names the controls of the device the player last played with.
TEST_F(Campaign, AHintNamesTheControlsOfTheDeviceInUse) {
  ASSERT_TRUE(Load(Level()));
  tw->Step(2);
  struct Case {
    const char* device;
    std::function<void(Input&)> play;
    const char* hint;
  };
  const Case cases[] = {
      {"keyboard", [](Input& in) { in.QueueKey(KeyCode::W, true); },
       "Hold the right mouse button, then E; {jump} stays"},
      {"touch", [](Input& in) { in.QueueTouch(0, TouchPhase::Began, Vector2(100, 100)); },
       "Hold the R button, then the hand button; {jump} stays"},
      {"gamepad", [](Input& in) { in.QueueJoystickAxis(1, 0.8f); }, "Hold the right trigger, then X; {jump} stays"},
  };
  for (const Case& c : cases) {
    c.play(world().input());
    tw->Step(2);
    EXPECT_EQ(Director()->HintText("Hold {right}, then {use}; {jump} stays"), c.hint) << c.device;
    world().input().QueueTouch(0, TouchPhase::Ended);
    world().input().QueueJoystickAxis(1, 0);
    world().input().QueueKey(KeyCode::W, false);
    tw->Step(2);
  }
  EXPECT_EQ(Director()->HintText("an open {brace"), "an open {brace");
}

TEST_F(Campaign, ACheckpointIsSavedOnceAndARetryStartsThereWithTheLevelAsItWas) {
  ASSERT_TRUE(Load(Level()));
  tw->Step(2);
  Walk("Fuse");
  EXPECT_EQ(Director()->Stage(), 1);
  Walk("Save");
  Walk("Fuse");
  Walk("Save");
  EXPECT_EQ(tw->LogCount("game: checkpoint gate"), 1);
  EXPECT_EQ(world().prefs().GetString(campaign::CheckpointKey("TestScene")), "gate");
  EXPECT_EQ(Director()->Stage(), 2);

  // The file was written at the checkpoint: a game killed now keeps it.
  Prefs reread(world().prefs().FilePath().substr(0, world().prefs().FilePath().rfind('/')));
  ASSERT_TRUE(reread.Load());
  EXPECT_EQ(reread.GetString(campaign::CheckpointKey("TestScene")), "gate");

  ASSERT_TRUE(Load(Level()));
  tw->Step(2);
  EXPECT_EQ(Director()->Stage(), 2);
  EXPECT_NEAR(Find("Player")->transform()->position().z, 20, 0.01);
  EXPECT_FALSE(Find("Gate"));  // put back as it was when the checkpoint was reached
  EXPECT_TRUE(Find("Exit"));
  EXPECT_EQ(tw->LogCount("game: checkpoint gate"), 1);

  Walk("Exit");  // finishing forgets the checkpoint
  EXPECT_FALSE(world().prefs().HasKey(campaign::CheckpointKey("TestScene")));
}

// Where monsters roam the player has health; touching one hurts, and at zero
// the attempt ends in death, never play at zero health.
TEST_F(Campaign, AMonsterThatReachesThePlayerKillsThemAndTheDeathCostsTheStars) {
  ASSERT_TRUE(Load(Level(R"(, "dangerous": true, "touchDamage": 50)",
                         R"(, {"id": 7, "name": "Crawler", "tag": "Enemy", "position": [0, 1, 1]})")));
  tw->Step(2);
  ASSERT_TRUE(Find("Player")->GetComponent<PlayerHealthManager>());
  EXPECT_GT(Director()->Health(), 95);
  tw->StepSeconds(1);
  EXPECT_NEAR(Director()->Health(), 50, 3);
  EXPECT_FALSE(tw->Logged("game: player died"));
  tw->Step(70);  // frames: game time stands still once the player is dead
  EXPECT_EQ(tw->LogCount("game: player died"), 1);
  EXPECT_TRUE(Director()->Dying());
  EXPECT_FLOAT_EQ(world().time().timeScale, 0);
  EXPECT_TRUE(AdHoldOf(world()).Held()) << "no ad over the death beat";
  tw->Step(30);
  EXPECT_EQ(tw->LogCount("game: player died"), 1);
  Director()->CompleteLevel();  // a dead player finishes nothing
  EXPECT_FALSE(tw->Logged("game: level complete"));

  // The retry is the same attempt: finishing it earns one star.
  ASSERT_TRUE(Load(Level(R"(, "dangerous": true)")));
  tw->Step(2);
  EXPECT_FLOAT_EQ(world().time().timeScale, 1);
  EXPECT_FLOAT_EQ(Director()->Health(), 100);
  Director()->ObjectiveReached(1);
  Walk("Exit");
  EXPECT_EQ(campaign::Stars(world(), 2), 1);
}

// A guard that shoots the health to zero puts it back to full in the same
// frame, before the director looks: the death still counts.
TEST_F(Campaign, AShotToZeroKillsEvenWhenAGuardRefillsTheHealthAtOnce) {
  ASSERT_TRUE(Load(Level(R"(, "dangerous": true)")));
  tw->Step(2);
  Find("Player")->SendMessage("PlayerTakeDamage", Arg(100.0f));
  PlayerHealthManager::ResetHealth(world());
  tw->Step();
  EXPECT_EQ(tw->LogCount("game: player died"), 1);
}

// Leaving in the middle of a beat (the pause menu's way to the title) does not
// take the frozen clock along.
TEST_F(Campaign, ASceneLeftDuringTheDeathBeatRunsAtFullSpeed) {
  ASSERT_TRUE(Load(Level(R"(, "dangerous": true)")));
  tw->Step(2);
  Director()->KillPlayer();
  EXPECT_FLOAT_EQ(world().time().timeScale, 0);
  ASSERT_TRUE(Load(R"({"objects": [{"id": 1, "name": "Menu"}]})"));
  tw->Step(2);
  EXPECT_FLOAT_EQ(world().time().timeScale, 1);
}

// The ad asked for at a level's end shows as the next level (or the retry)
// starts: the level waits under it, frozen, and runs once it closes.
TEST_F(Campaign, ALevelThatStartsUnderAnAdWaitsForItToClose) {
  AdHoldOf(world()).BeginFullscreenAd();
  ASSERT_TRUE(Load(Level(R"(, "dangerous": true)", R"(, {"id": 20, "name": "Pause",
      "components": [{"component": "MenuManager"}]})")));
  tw->Step(30);
  EXPECT_FLOAT_EQ(world().time().timeScale, 0);
  AdHoldOf(world()).EndFullscreenAd();
  tw->Step(2);
  EXPECT_FLOAT_EQ(world().time().timeScale, 1);
}

TEST_F(Campaign, AChaserThatWouldReloadTheLevelKillsThePlayerInstead) {
  ASSERT_TRUE(Load(Level(R"(, "dangerous": true)", R"(, {"id": 8, "name": "Spindra", "position": [0, 0, 1.5],
      "components": [{"component": "SpindraAI", "player": {"ref": 1}, "attackDelay": 0.5}]})")));
  tw->StepSeconds(1);
  EXPECT_EQ(tw->LogCount("game: player died"), 1);
  EXPECT_EQ(world().scenes().GetActiveScene().name, "TestScene");
}

TEST_F(Campaign, ProgressOpensTheFirstLevelAloneAndKeepsTheBestStars) {
  EXPECT_TRUE(campaign::IsUnlocked(world(), 1));
  EXPECT_FALSE(campaign::IsUnlocked(world(), 2));
  world().prefs().SetInt("UnlockLevel4", 1);  // a hand-edited file names a level past the end
  world().prefs().SetInt("UnlockLevel0", 1);
  EXPECT_FALSE(campaign::IsUnlocked(world(), 4));
  EXPECT_FALSE(campaign::IsUnlocked(world(), 0));
  EXPECT_EQ(campaign::ContinueScene(world()), "First");
  world().prefs().SetString(campaign::kContinueKey, "Next");
  EXPECT_EQ(campaign::ContinueScene(world()), "First");  // saved, but locked
  campaign::Unlock(world(), 3);
  EXPECT_EQ(campaign::ContinueScene(world()), "Next");
  world().prefs().SetString(campaign::kContinueKey, "Warehouse");
  EXPECT_EQ(campaign::ContinueScene(world()), "First");  // not a campaign level

  EXPECT_EQ(campaign::Stars(world(), 1), 0);  // nothing shows before it is earned
  campaign::RecordStars(world(), 1, 3);
  campaign::RecordStars(world(), 1, 1);
  EXPECT_EQ(campaign::Stars(world(), 1), 3);
  world().prefs().SetInt("LevelStars2", 99);  // a hand-edited file
  EXPECT_EQ(campaign::Stars(world(), 2), 3);
  EXPECT_EQ(campaign::StarsFor(false, 10, 60), 3);
  EXPECT_EQ(campaign::StarsFor(false, 61, 60), 2);
  EXPECT_EQ(campaign::StarsFor(true, 10, 60), 1);
}

// The campaign goes from the long hall straight on to the chassis bay: every
// monster of the bay stands on the bay's own mesh, as when the bay is started alone.
TEST_F(WorldTest, TheChassisBayAfterTheLongHallHasEveryAgentOnItsMesh) {
  ASSERT_TRUE(tw->LoadSceneFile("Level"));
  tw->StepSeconds(1);
  world().scenes().LoadScene("chasis");  // as the hall's exit does, at the end of the frame
  tw->Step();
  ASSERT_EQ(world().scenes().GetActiveScene().name, "chasis");
  tw->StepSeconds(1);
  int agents = 0;
  for (GameObject* go : world().AllObjects())
    if (auto* agent = go->GetComponent<NavMeshAgent>(); agent && agent->isActiveAndEnabled()) {
      ++agents;
      EXPECT_TRUE(agent->isOnNavMesh()) << go->Path();
    }
  EXPECT_GE(agents, 2);
  for (const auto& line : world().log().lines())
    EXPECT_EQ(line.text.find("navigation mesh"), std::string::npos) << line.text;
}

}  // namespace
