// The chasis level as shipped, headless: walking down the entry corridor into
// the hall guard's view gets the player chased and shot in steps of the rig's
// damage; the player's death sends the guard back blind for 10 s; bullets and
// the pistol work with the level's own player and HUD.

#include "enemies/gun_and_targets.h"
#include "enemy_test.h"
#include "platform/audio/audio_source.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/ui/graphic.h"

namespace {

class Chasis : public EnemyTest {
 protected:
  void SetUp() override {
    EnemyTest::SetUp();
    ASSERT_TRUE(tw->LoadSceneFile("chasis"));
    // The enemy package on its own: the campaign's death and retry stay out of the way.
    tw->world().Destroy(Find("LevelDirector"));
    tw->Step();
  }
  EnemyAI* Guard() { return Find("HallGuard/Enemy")->GetComponent<EnemyAI>(); }
  void Walk(bool down) { tw->Key(KeyCode::W, down); }
};

TEST_F(Chasis, AWalkIntoTheGuardsViewIsAChaseShotsInStepsAndBlindnessAfterDeath) {
  tw->Step(10);
  EXPECT_FALSE(Guard()->playerDetected);  // too far down the corridor to be seen
  EXPECT_FLOAT_EQ(PlayerHealth(), 100);
  Walk(true);
  int detectedAt = -1;
  for (int f = 0; f < 60 * 8 && detectedAt < 0; ++f) {
    tw->Step();
    if (Guard()->playerDetected) detectedAt = f;
  }
  ASSERT_GE(detectedAt, 0) << "the guard never saw the player";
  Walk(false);
  const Vector3 post = Guard()->transform()->position();

  // Shot until the health runs out, always in steps of the rig's 10.
  float last = PlayerHealth();
  int drops = 0;
  bool died = false;
  for (int f = 0; f < 60 * 30 && !died; ++f) {
    tw->Step();
    const float now = PlayerHealth();
    if (now < last) {
      EXPECT_FLOAT_EQ(last - now, 10 * std::round((last - now) / 10));
      ++drops;
    }
    if (Guard()->blind()) died = true;
    last = now;
  }
  EXPECT_GT(drops, 3);
  EXPECT_GT(Vector3::Distance(post, Guard()->transform()->position()), 0.5f);  // it came for the player
  ASSERT_TRUE(died);
  EXPECT_FALSE(Guard()->playerDetected);

  // Blind for 10 s with the player standing in plain view, then it sees again.
  tw->StepSeconds(9.8);
  EXPECT_FALSE(Guard()->radar()->activeSelf());
  EXPECT_FALSE(Guard()->playerDetected);
  tw->StepSeconds(0.5);
  EXPECT_FALSE(Guard()->blind());
}

TEST_F(Chasis, BulletsFromThePlayersCameraBringTheGuardDownIntoItsDeathAnimation) {
  tw->Step(5);
  Walk(true);
  tw->StepSeconds(2.5);
  Walk(false);
  tw->Key(KeyCode::LeftControl, true);
  tw->StepSeconds(1.5);
  tw->Key(KeyCode::LeftControl, false);
  tw->Step(20);
  EXPECT_TRUE(tw->Logged("Bullet Hit Enemy"));
  EXPECT_TRUE(Guard()->killed());
  EXPECT_NE(Find("HallGuard"), nullptr);  // it lies where it fell
  EXPECT_EQ(Find("HallGuard/Enemy")->GetComponent<Animator>()->GetCurrentAnimatorStateInfo(0).name, "Death");
}

TEST_F(Chasis, EachEnemySpeaksThroughItsOwnPositionedSourceAtTheRigsVolume) {
  tw->Step(2);
  for (const char* body : {"HallGuard/Enemy", "ChassisPatrol/Enemy", "BayProwler/Enemy"}) {
    SCOPED_TRACE(body);
    std::vector<AudioSource*> sources = Find(body)->GetComponents<AudioSource>();
    ASSERT_EQ(sources.size(), 1u);
    EXPECT_FLOAT_EQ(sources[0]->volume, 0.6f);
    EXPECT_FLOAT_EQ(sources[0]->spatialBlend, 1);
  }
}

TEST_F(Chasis, AKilledPatrolDropsItsItemsWhichFadeAfterThreeSeconds) {
  tw->Step(2);
  EnemyAI* patrol = Find("BayProwler/Enemy")->GetComponent<EnemyAI>();
  const Vector3 fell = patrol->transform()->position();
  for (int i = 0; i < 4; ++i) patrol->enemyTakeDamage();
  tw->Step(2);
  EXPECT_EQ(Find("BayProwler"), nullptr);
  std::vector<Ref<GameObject>> drops;
  for (GameObject* go : world().AllObjects())
    if (go->CompareTag("Item") && !go->isTemplate()) drops.push_back(go);
  ASSERT_EQ(drops.size(), 2u);  // the ammunition and the card
  for (const auto& d : drops) EXPECT_LT(Vector3::Distance(d->transform()->position(), fell), 1e-3f);
  tw->StepSeconds(3.1);
  for (const auto& d : drops) EXPECT_FALSE(d);
}

TEST_F(Chasis, ThePistolShowsItsCartridgesOnTheHud) {
  tw->Step(3);
  Text* count = Find("HUD/Cartridges")->GetComponent<Text>();
  EXPECT_EQ(count->text, "5");
  for (int i = 0; i < 6; ++i) {
    tw->MouseButton(0, true);
    tw->Step();
    tw->MouseButton(0, false);
    tw->Step();
  }
  EXPECT_EQ(count->text, "0");
  EXPECT_EQ(SoundCount("audio/gunshot.wav"), 5);
  EXPECT_EQ(SoundCount("audio/empty_click.wav"), 2);
}

TEST_F(Chasis, ThePatrolsWalkTheirRoundsAndTheHudFlashesOnAHit) {
  GameObject* patrol = Find("ChassisPatrol/Enemy");
  const Vector3 start = patrol->transform()->position();
  tw->StepSeconds(8);
  EXPECT_GT(Vector3::Distance(start, patrol->transform()->position()), 2);
  Find("Player")->SendMessage("PlayerTakeDamage", Arg(10.0f));
  tw->Step();
  EXPECT_GT(Find("HUD/DamageFlash")->GetComponent<Image>()->color.a, 0.3f);
  EXPECT_FLOAT_EQ(PlayerHealth(), 90);
}

}  // namespace
