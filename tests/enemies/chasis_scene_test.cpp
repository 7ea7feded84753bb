// The chasis level as shipped, headless: walking down the entry corridor into
// the hall guard's view gets the player chased and shot in steps of the rig's
// damage; the player's death sends the guard back blind for 10 s; bullets and
// the pistol work with the level's own player and HUD.

#include "enemies/gun_and_targets.h"
#include "enemy_test.h"
#include "platform/audio/audio_source.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/render/light.h"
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
  // ... and stopped at its attack distance, past the pillars, not in the player's face.
  const float attackFrom = FieldOf(Guard(), "distanceToAttackFrom").get<float>();
  EXPECT_GE(Guard()->getDistanceToPlayer(), attackFrom - 1) << "attack distance " << attackFrom;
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

TEST_F(Chasis, AKilledPatrolDropsAmmunitionAndACardThatWaitToBePickedUp) {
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
  tw->StepSeconds(5);
  for (const auto& d : drops) EXPECT_TRUE(d);

  Find("Player")->transform()->SetPosition(Vector3(fell.x, 1, fell.z));
  tw->Step(5);
  for (const auto& d : drops) EXPECT_FALSE(d);
  EXPECT_EQ(Find("HUD/Cartridges")->GetComponent<Text>()->text, "10");
  EXPECT_EQ(SoundCount("audio/reload.wav"), 1);
  EXPECT_EQ(SoundCount("audio/pickup_chime.wav"), 1);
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

TEST_F(Chasis, ThePistolBreaksTheTargetsAndBringsTheGuardDownIntoACorpseThatNoLongerBlocksOrGlows) {
  tw->Step(3);
  Transform* player = Find("Player")->transform();
  Transform* pistol = Find("Player/Head/Main Camera/Pistol")->transform();
  auto press = [&] {
    tw->MouseButton(0, true);
    tw->Step();
    tw->MouseButton(0, false);
    tw->Step();
  };
  // Point-blank at the guard: its own 100 go in steps of the rig's 25.
  player->SetRotation(Quaternion::identity);
  player->SetPosition(Vector3(0, 1, 3.2f));
  tw->Step();
  for (int i = 0; i < 3; ++i) press();
  EXPECT_FLOAT_EQ(Guard()->currentEnemyHealth, 25);
  press();
  press();  // the fifth round meets no one: the corpse takes no more hits
  tw->Step(60);
  ASSERT_TRUE(Guard()->killed());
  EXPECT_FLOAT_EQ(Guard()->currentEnemyHealth, 0);

  GameObject* body = Find("HallGuard/Enemy");
  for (Collider* c : body->GetComponents<Collider>()) EXPECT_FALSE(c->enabled());
  EXPECT_FALSE(Find("HallGuard/Enemy/Eyes")->GetComponent<Light>()->enabled());
  RaycastHit hit;
  const bool blocked = world().Get<Physics>()->Raycast(Vector3(0, 1, 3.2f), Vector3::forward, hit, 6);
  EXPECT_FALSE(blocked && hit.gameObject() == body);
  const int hits = tw->LogCount("Bullet Hit Enemy");
  tw->Key(KeyCode::LeftControl, true);
  tw->StepSeconds(0.5);
  tw->Key(KeyCode::LeftControl, false);
  tw->Step(20);
  EXPECT_EQ(tw->LogCount("Bullet Hit Enemy"), hits);

  // Turned round to the board behind the spawn point, the muzzle in line with it.
  Find("Player/Head/Main Camera/Pistol")->GetComponent<Gun>()->AddCartridges(2);
  player->SetRotation(Quaternion::Euler(0, 180, 0));
  player->SetPosition(Vector3(0, 1, -17));
  tw->Step();
  Ref<GameObject> board = Find("Target1");
  const Vector3 at = board->transform()->position();
  player->SetPosition(player->position() + Vector3(at.x - pistol->position().x, 0, 0));
  tw->Step();
  press();
  EXPECT_TRUE(board);
  press();
  EXPECT_FALSE(board);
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
