// Health of the player and of enemies, the damage flash, the player's bullets,
// the gun's magazine, targets and the waypoint maker.

#include "enemies/gun_and_targets.h"
#include "enemies/kestra/waypoint_creator.h"
#include "enemy_test.h"
#include "platform/audio/audio_source.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectables.h"

namespace {

using Tarnel::Kestra::HealthAndDamage::PlayerBullet;

// Fixture for the player's shared health and for enemy health. LoadPlayer builds the scene, Hit
// sends damage to the object named Player, and FlashColour reads the overlay image that a hit
// tints.
class HealthTest : public EnemyTest {
 protected:
  // A player with a health bar, a flash image and a death cry.
  bool LoadPlayer(int managers = 1, bool withCry = true) {
    // The health managers below refer to these objects by id, 61 as damageImage and 62 as
    // healthSlider, so the ids must stay in step. The flash image starts fully transparent; alpha
    // seen later therefore comes from a hit.
    std::vector<Json> objects = {
        {{"id", 60}, {"name", "HUD"}, {"rect", Json::object()}, {"components", {{{"component", "Canvas"}}}}},
        {{"id", 61},
         {"name", "Flash"},
         {"parent", 60},
         {"rect", Json::object()},
         {"components", {{{"component", "Image"}, {"color", {0, 0, 0, 0}}}}}},
        {{"id", 62},
         {"name", "Bar"},
         {"parent", 60},
         {"rect", Json::object()},
         {"components", {{{"component", "Slider"}, {"maxValue", 100}, {"value", 100}}}}}};
    Json player = Player({0, 1, 0}, false);
    // The starting health grows with the index, 100 for the first manager and 120 for the second,
    // so a test can tell which of them set the shared value.
    for (int i = 0; i < managers; ++i)
      player["components"].push_back({{"component", "Tarnel.Kestra.HealthAndDamage.PlayerHealthManager"},
                                      {"startingHealth", 100 + 20 * i},
                                      {"healthSlider", {{"ref", 62}}},
                                      {"damageImage", {{"ref", 61}}},
                                      {"deathAudio", withCry ? Json("audio/monster_scream.wav") : Json()}});
    // The hurt sound goes on whatever Player() placed at index 1. The managers are appended behind
    // the existing components and do not shift that index, but a new component order in Player()
    // would need a change here.
    player["components"][1]["clip"] = "audio/hurt_grunt.wav";
    objects.push_back(player);
    return Load(objects);
  }
  Color FlashColour() { return Find("HUD/Flash")->GetComponent<Image>()->color; }
  // The damage goes through a message looked up by its text, so renaming the handler still
  // compiles and shows up as failed health checks instead.
  void Hit(float amount) { Find("Player")->SendMessage("PlayerTakeDamage", Arg(amount)); }
};

// Health and slider change inside the hit itself, which is why both are read before another frame
// runs. The flash colour is applied by the following frame and fades in the frames after that.
TEST_F(HealthTest, EnemyShotLowersTheSharedHealthAndFlashesTheScreen) {
  ASSERT_TRUE(LoadPlayer());
  tw->Step();
  ASSERT_FLOAT_EQ(PlayerHealth(), 100);
  Hit(10);
  EXPECT_FLOAT_EQ(PlayerHealth(), 90);
  EXPECT_FLOAT_EQ(Find("HUD/Bar")->GetComponent<Slider>()->value(), 90);
  tw->Step();
  EXPECT_FLOAT_EQ(FlashColour().a, 0.1f);
  EXPECT_FLOAT_EQ(FlashColour().r, 1);
  tw->Step();
  // One 60 Hz frame of a fade with rate 5 moves the colour 5/60, about 0.083, of the way to clear:
  // alpha goes from 0.1 to about 0.0917 and red from 1 to about 0.917. After two seconds, 120 such
  // steps leave practically nothing.
  const float t = 5.0f / 60;
  EXPECT_NEAR(FlashColour().a, 0.1f * (1 - t), 1e-5f);
  EXPECT_NEAR(FlashColour().r, 1 - t, 1e-5f);
  tw->StepSeconds(2);
  EXPECT_NEAR(FlashColour().a, 0, 1e-3f);
  // The component keeps its own currentHealth beside the shared number, and both must agree on 90.
  EXPECT_FLOAT_EQ(FieldOf(Find("Player")->GetComponent<PlayerHealthManager>(), "currentHealth").get<float>(), 90);
}

// The two hits add up to exactly the starting 100, so this pins down that zero counts as dead and
// not just values below it.
TEST_F(HealthTest, HealthReachingExactlyZeroIsDeathAndTheCryComesOnlyOnce) {
  ASSERT_TRUE(LoadPlayer());
  tw->Step();
  auto* health = Find("Player")->GetComponent<PlayerHealthManager>();
  Hit(40);
  EXPECT_EQ(SoundCount("audio/hurt_grunt.wav"), 1);
  Hit(60);  // the fatal hit still grunts, then the cry
  EXPECT_TRUE(health->dead());
  EXPECT_EQ(SoundCount("audio/hurt_grunt.wav"), 2);
  EXPECT_EQ(SoundCount("audio/monster_scream.wav"), 1);
  // The reset takes the world and not a component, since the health is shared per world. It brings
  // the number back to 100, but the manager still behaves as one that has died: the next fatal hit
  // raises the scream count from 1 to 2. A repeated cry on top of the hurt step would have made it
  // 3.
  PlayerHealthManager::ResetHealth(world());
  EXPECT_FLOAT_EQ(PlayerHealth(), 100);
  Hit(100);  // a second death: the hurt step now plays the death clip, nothing more
  EXPECT_EQ(SoundCount("audio/monster_scream.wav"), 2);
  EXPECT_EQ(SoundCount("audio/hurt_grunt.wav"), 2);
}

// The hurt clip is still set on the player here; leaving out the death clip silences it as well.
// Damage itself is unaffected, 100 - 40 - 60 = 0.
TEST_F(HealthTest, WithoutADeathCryThePlayerTakesHitsInSilence) {
  ASSERT_TRUE(LoadPlayer(1, false));
  tw->Step();
  Hit(40);
  Hit(60);
  EXPECT_FLOAT_EQ(PlayerHealth(), 0);
  EXPECT_EQ(SoundCount("audio/hurt_grunt.wav"), 0);
}

// The managers carry 100 and 120 in that order and the later one wins, for the current health and
// for the starting value alike. No frame is stepped first, so both numbers must be in place once
// loading has finished.
TEST_F(HealthTest, ASecondPlayerHealthManagerResetsTheSharedHealthToItsOwnStart) {
  ASSERT_TRUE(LoadPlayer(2));
  EXPECT_FLOAT_EQ(PlayerHealth(), 120);
  EXPECT_FLOAT_EQ(PlayerHealthManager::startingH(world()), 120);
}

// Unlike the player's health, this number lives in each component: 25 off the first rig leaves 75
// there and 100 in the second. Damage and reset act at once, without a frame in between.
TEST_F(HealthTest, EachEnemyKeepsItsOwnHealth) {
  Json standing = {{"enemyBehavior", "Standing"}, {"canHear", false}};
  ASSERT_TRUE(Load(
      Scene(Floor(), Player({0, 1.5f, -36}), Rig(100, standing, {}, {0, 1, 0}), Rig(200, standing, {}, {4, 1, 0}))));
  tw->Step();
  auto* first = Find("Rig100/Body")->GetComponent<EnemyHealthManager>();
  auto* second = Find("Rig200/Body")->GetComponent<EnemyHealthManager>();
  first->TakeDamage(25);
  EXPECT_FLOAT_EQ(first->currentEnemyHealth, 75);
  EXPECT_FLOAT_EQ(second->currentEnemyHealth, 100);
  first->ResetHealth();
  EXPECT_FLOAT_EQ(first->currentEnemyHealth, 100);
}

// Fixture for PlayerAttack and its bullets. Shooter() supplies the firing hierarchy, Body()
// something to hit, and Bullets() counts the shots in flight.
class BulletTest : public EnemyTest {
 protected:
  // The shooter looks along +z from (0, 1.5, 0) with its spawn point just ahead.
  std::vector<Json> Shooter(Json attack = Json::object()) {
    // These three keys overwrite whatever the caller passed under the same names; other fields of
    // the attack go through untouched.
    attack["component"] = "Tarnel.Kestra.HealthAndDamage.PlayerAttack";
    attack["bulletPrefab"] = "enemies/prefabs/bullet.prefab.json";
    attack["enemyTag"] = "Enemy";
    // The collider sits on the root, the attack on its child and the muzzle below that. Keep
    // BulletSpawnPos as the last entry, because one test removes it with pop_back().
    return {{{"id", 70},
             {"name", "Shooter"},
             {"position", {0, 1, 0}},
             {"components", {{{"component", "CapsuleCollider"}, {"radius", 0.4}, {"height", 1.8}}}}},
            {{"id", 71}, {"name", "Eye"}, {"parent", 70}, {"position", {0, 0.5, 0}}, {"components", {attack}}},
            {{"id", 72}, {"name", "BulletSpawnPos"}, {"parent", 71}, {"position", {0, 0, 0.2}}}};
  }
  int Bullets() {
    int n = 0;
    // A prefab template can carry PlayerBullet too. Counting it would report a shot that was not
    // fired and keep the count from coming back to zero.
    for (GameObject* go : world().AllObjects())
      if (go->GetComponent<PlayerBullet>() && !go->isTemplate()) ++n;
    return n;
  }
  // A target body tagged "Enemy" 6 ahead of the shooter.
  static Json Body(int id, int parent) {
    // The box is 1 deep around z = 6, so its near face stands at 5.5. The position holds with or
    // without a parent, as the rig used in the test has no offset of its own.
    Json b = {{"id", id},
              {"name", "Target"},
              {"tag", "Enemy"},
              {"position", {0, 1.5, 6}},
              {"components",
               {{{"component", "BoxCollider"}, {"size", {2, 2, 1}}},
                {{"component", "Tarnel.Kestra.HealthAndDamage.EnemyHealthManager"}}}}};
    // A parent id of 0 means a root object.
    if (parent) b["parent"] = parent;
    return b;
  }
};

TEST_F(BulletTest, HoldingTheKeyFiresABulletEachFrameThatIgnoresTheShooterAndExpires) {
  ASSERT_TRUE(Load(Scene(Floor(), Shooter(), Box(2, "Wall", {0, 1.5f, 6}, {4, 3, 0.5f}))));
  tw->Step();
  tw->Key(KeyCode::LeftControl, true);
  tw->Step(60);
  tw->Key(KeyCode::LeftControl, false);
  // This extra frame with the key up must add no bullet: 60 frames held give 60 bullets, and the
  // count below would show a 61st.
  tw->Step();
  EXPECT_EQ(Bullets(), 60);
  // The aiming ray rested on the wall all along: said once for the press, not each frame.
  EXPECT_EQ(tw->LogCount("Has hit of tag: "), 1);
  Collider* shooter = Find("Shooter")->GetComponent<Collider>();
  // The muzzle is 0.2 in front of the shooter's axis and the capsule has a radius of 0.4, so a
  // bullet is born inside the shooter. Without the ignored pair it would collide with the one who
  // fired it.
  for (GameObject* go : world().AllObjects()) {
    if (go->GetComponent<PlayerBullet>()) {
      EXPECT_TRUE(world().Get<Physics>()->GetIgnoreCollision(go->GetComponent<Collider>(), shooter));
    }
  }
  tw->StepSeconds(3);
  EXPECT_EQ(Bullets(), 0);
}

TEST_F(BulletTest, EachPressReportsWhereItAimsAndAShooterWithoutAMuzzleOnlySaysSo) {
  ASSERT_TRUE(Load(Scene(Floor(), Shooter(), Box(2, "Wall", {0, 1.5f, 6}, {4, 3, 0.5f}))));
  tw->Step();
  // Two presses of five frames each must give two messages. Reporting per frame would give ten,
  // and reporting once per shooter would give one.
  for (int press = 0; press < 2; ++press) {
    tw->Key(KeyCode::LeftControl, true);
    tw->Step(5);
    tw->Key(KeyCode::LeftControl, false);
    tw->Step();
  }
  EXPECT_EQ(tw->LogCount("Has hit of tag: "), 2);

  // No "BulletSpawnPos" under the shooter: nothing to fire from, said once, no crash.
  tw = std::make_unique<TestWorld>(GAME_ASSETS_DIR);
  std::vector<Json> shooter = Shooter();
  // Drops object 72, the muzzle, which is the last entry that Shooter() returns.
  shooter.pop_back();
  ASSERT_TRUE(Load(Scene(Floor(), shooter)));
  tw->Step();
  tw->Key(KeyCode::LeftControl, true);
  tw->Step(30);
  EXPECT_EQ(Bullets(), 0);
  // The key is held for 30 frames, so a count of one shows that neither message is repeated per
  // frame.
  EXPECT_EQ(tw->LogCount("PlayerAttack needs a child named \"BulletSpawnPos\""), 1);
  EXPECT_EQ(tw->LogCount("has no 'spawnPoint'"), 1);
}

// The amount of damage comes from the AIData on the rig above the body. With 25 set there, one
// bullet takes the health from 100 to 75; without such a parent the tag alone costs nothing.
TEST_F(BulletTest, ABulletHurtsOnlyATaggedBodyOfARig) {
  struct Case {
    const char* what;
    bool inRig;
    float health;
  } cases[] = {{"a rig's body", true, 75}, {"a tagged object outside any rig", false, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh world for each case also starts a fresh log, so the hit logged in the first case
    // cannot satisfy the check in the second.
    tw = std::make_unique<TestWorld>(GAME_ASSETS_DIR);
    std::vector<Json> scene = Scene(Floor(), Shooter());
    if (c.inRig)
      scene.push_back({{"id", 80},
                       {"name", "Rig"},
                       {"components", {{{"component", "Tarnel.Kestra.Enemy.AIData"}, {"enemyTakeDamageValue", 25}}}}});
    scene.push_back(Body(81, c.inRig ? 80 : 0));
    ASSERT_TRUE(Load(scene));
    tw->Step();
    tw->Key(KeyCode::LeftControl, true);
    // Exactly one frame with the key down, hence one bullet and one deduction of 25.
    tw->Step();
    tw->Key(KeyCode::LeftControl, false);
    tw->StepSeconds(0.5);
    GameObject* body = c.inRig ? Find("Rig/Target") : Find("Target");
    // Expected in both cases: the bullet does reach the untethered target, so its unchanged health
    // is not the result of a miss.
    EXPECT_TRUE(tw->Logged("Bullet Hit Enemy"));
    EXPECT_FLOAT_EQ(body->GetComponent<EnemyHealthManager>()->currentEnemyHealth, c.health);
  }
}

TEST_F(BulletTest, BulletsWoundTheControllerOfTheEnemyTheyHit) {
  ASSERT_TRUE(Load(Scene(Floor(), Player({0, 1.5f, -36}),
                         Rig(100, {{"enemyBehavior", "Standing"}, {"canHear", false}}, {}, {0, 1, 6}, 180))));
  tw->Step();
  // The bullet is made straight from the prefab, without a shooter, so its damage cannot depend on
  // PlayerAttack having launched it. From z = 2 at 40 units a second it covers the 4 units to the
  // rig in about 0.1 s, well inside the half second stepped.
  GameObject* bullet = world().Instantiate(world().assets().LoadPrefab("enemies/prefabs/bullet.prefab.json"));
  bullet->transform()->SetPosition(Vector3(0, 1.2f, 2));
  bullet->GetComponent<Rigidbody>()->SetVelocity(Vector3(0, 0, 40));
  tw->StepSeconds(0.5);
  // The hit has to arrive in two places, the rig's controller and the health manager on its body;
  // both go from 100 to 75.
  EXPECT_FLOAT_EQ(AI(100)->currentEnemyHealth, 75);
  EXPECT_FLOAT_EQ(Find("Rig100/Body")->GetComponent<EnemyHealthManager>()->currentEnemyHealth, 75);
}

TEST_F(EnemyTest, TheGunCountsDownItsMagazineAndClicksWhenEmpty) {
  ASSERT_TRUE(
      Load({{{"id", 1},
             {"name", "Camera"},
             {"tag", "MainCamera"},
             {"components", {{{"component", "Camera"}}, {{"component", "AudioSource"}, {"playOnAwake", false}}}}},
            {{"id", 2}, {"name", "HUD"}, {"rect", Json::object()}, {"components", {{{"component", "Canvas"}}}}},
            {{"id", 3},
             {"name", "Count"},
             {"parent", 2},
             {"rect", Json::object()},
             {"components", {{{"component", "Text"}}}}},
            {{"id", 4},
             {"name", "Gun"},
             {"parent", 1},
             {"components",
              {{{"component", "Gun"},
                {"myClip", "audio/gunshot.wav"},
                {"myClip1", "audio/empty_click.wav"},
                {"quantityPatron", 2},
                {"patronCounter", {{"ref", 3}}}}}}},
            // Tagged as an enemy but no brain to kill: the shot is harmless.
            {{"id", 5},
             {"name", "Dummy"},
             {"tag", "Enemy"},
             {"position", {0, 0, 4}},
             {"components", {{{"component", "BoxCollider"}}}}}}));
  tw->Step(2);
  Text* count = Find("HUD/Count")->GetComponent<Text>();
  EXPECT_EQ(count->text, "2");
  // The numbers are running totals after each press, not counts per press. Starting with two
  // cartridges, the third press finds none left: shots stay at 2 and clicks go from 1 to 2.
  struct Press {
    int shots, clicks;
    const char* shown;
  } presses[] = {{1, 0, "1"}, {2, 1, "0"}, {2, 2, "0"}};  // the last cartridge plays both
  for (const Press& p : presses) {
    tw->MouseButton(0, true);
    tw->Step();
    // The release and the frame after it make the next round a new press rather than a held
    // button.
    tw->MouseButton(0, false);
    tw->Step();
    EXPECT_EQ(SoundCount("audio/gunshot.wav"), p.shots);
    EXPECT_EQ(SoundCount("audio/empty_click.wav"), p.clicks);
    EXPECT_EQ(count->text, p.shown);
  }
  EXPECT_NE(Find("Dummy"), nullptr);
}

// The trigger's enemy link points at the board, which has a Target but no Enemy component. It logs
// that and still removes itself, as the last check shows.
TEST_F(EnemyTest, TargetsBreakAtZeroAndATriggerWithoutABrainOnlySaysSo) {
  ASSERT_TRUE(Load({{{"id", 1}, {"name", "Board"}, {"components", {{{"component", "Target"}, {"health", 50}}}}},
                    {{"id", 2},
                     {"name", "Handover"},
                     {"components",
                      {{{"component", "BoxCollider"}, {"isTrigger", true}, {"size", {4, 4, 4}}},
                       {{"component", "TargetTrigger"}, {"enemy", {{"ref", 1}}}, {"target", {{"ref", 1}}}}}}},
                    {{"id", 3},
                     {"name", "Ball"},
                     {"position", {0, 4, 0}},
                     {"components", {{{"component", "Rigidbody"}}, {{"component", "SphereCollider"}}}}}}));
  tw->Step();
  // The pointer serves for the two hits only. Once the second has destroyed the board, the test
  // goes by name.
  auto* board = Find("Board")->GetComponent<Target>();
  board->TakeDamage(30);
  tw->Step();
  EXPECT_NE(Find("Board"), nullptr);
  // 50 - 30 left 20, so this hit lands on exactly zero, which must already break the board.
  board->TakeDamage(20);
  tw->StepSeconds(1.5);  // the ball falls into the trigger meanwhile
  EXPECT_EQ(Find("Board"), nullptr);
  EXPECT_TRUE(tw->Logged("TargetTrigger has no Enemy"));
  EXPECT_EQ(Find("Handover"), nullptr);
}

TEST_F(EnemyTest, TheGunReachesTenUnitsAndPassesThroughTriggerVolumes) {
  // One distance on either side of the reach of 10. The board is 0.1 thick, so adding 0.05 to its
  // centre puts the near face at d.
  for (float d : {9.9f, 10.1f}) {
    SCOPED_TRACE(d);
    tw = std::make_unique<TestWorld>(GAME_ASSETS_DIR);
    // The board's face stands d ahead of the muzzle, behind a trigger volume.
    ASSERT_TRUE(Load({{{"id", 1}, {"name", "Gun"}, {"components", {{{"component", "Gun"}}}}},
                      {{"id", 2},
                       {"name", "Zone"},
                       {"position", {0, 0, 2}},
                       {"components", {{{"component", "BoxCollider"}, {"isTrigger", true}}}}},
                      {{"id", 3},
                       {"name", "Board"},
                       {"position", {0, 0, d + 0.05f}},
                       {"scale", {1, 1, 0.1f}},
                       {"components", {{{"component", "BoxCollider"}}, {{"component", "Target"}, {"health", 50}}}}}}));
    tw->Step();
    tw->MouseButton(0, true);
    tw->Step();
    tw->MouseButton(0, false);
    tw->Step();
    // A shot costs 25, leaving 25 of 50 at 9.9. A ray that stopped at the trigger volume would
    // leave 50 in both cases.
    EXPECT_FLOAT_EQ(Find("Board")->GetComponent<Target>()->health, d < 10 ? 25 : 50);
  }
}

TEST_F(EnemyTest, ATargetTriggerHandsItsTargetToThePatrollerOnceAndGoes) {
  ASSERT_TRUE(Load({{{"id", 1},
                     {"name", "Walker"},
                     {"position", {30, 0, 0}},
                     {"components", {{{"component", "Enemy"}, {"targets", Json::array({{{"ref", 4}}})}}}}},
                    {{"id", 2},
                     {"name", "Handover"},
                     {"components",
                      {{{"component", "BoxCollider"}, {"isTrigger", true}, {"size", {4, 4, 4}}},
                       {{"component", "TargetTrigger"}, {"enemy", {{"ref", 1}}}, {"target", {{"ref", 5}}}}}}},
                    {{"id", 3},
                     {"name", "Ball"},
                     {"position", {0, 4, 0}},
                     {"components", {{{"component", "Rigidbody"}}, {{"component", "SphereCollider"}}}}},
                    {{"id", 4}, {"name", "Post"}, {"position", {20, 0, 0}}},
                    {{"id", 5}, {"name", "NewPost"}, {"position", {-20, 0, 0}}}}));
  tw->StepSeconds(1.5);  // the ball falls into the trigger
  const Json targets = FieldOf(Find("Walker")->GetComponent("Enemy"), "targets");
  // One post from the scene plus the one handed over makes two; a second handover would make
  // three. The next check rules out that the old post was merely added again.
  ASSERT_EQ(targets.size(), 2u) << targets.dump();
  EXPECT_NE(targets[0], targets[1]);
  EXPECT_EQ(Find("Handover"), nullptr);
}

// The root is 4 high in scale, so a quarter of it gives the local height of 1 expected below.
TEST_F(EnemyTest, NewWaypointsSitAQuarterOfTheRootHeightUpAndComeLast) {
  ASSERT_TRUE(
      Load({{{"id", 1},
             {"name", "Rig"},
             {"scale", {1, 4, 1}},
             {"components", {{{"component", "Tarnel.Kestra.Waypoint.WaypointCreator"}}}}},
            {{"id", 2}, {"name", "Old"}, {"parent", 1}, {"components", {{{"component", "WaypointIdentifier"}}}}}}));
  GameObject* rig = Find("Rig");
  auto* maker = rig->GetComponent<Tarnel::Kestra::Waypoint::WaypointCreator>();
  maker->CreateNewWaypoint(rig);
  maker->CreateNewWaypoint(rig);
  // Child 0 is the old waypoint and the two new ones follow as 1 and 2. They must differ in x, as
  // otherwise a second waypoint would land on top of the first.
  ASSERT_EQ(rig->transform()->childCount(), 3);
  Transform* made = rig->transform()->GetChild(2);
  EXPECT_EQ(made->gameObject()->name, "waypoint");
  EXPECT_FLOAT_EQ(made->localPosition().y, 1);
  EXPECT_LE(std::abs(made->localPosition().x), 5);
  EXPECT_NE(made->localPosition().x, rig->transform()->GetChild(1)->localPosition().x);
  EXPECT_NE(made->gameObject()->GetComponent<WaypointIdentifier>(), nullptr);
  EXPECT_TRUE(made->gameObject()->GetComponent<Collider>()->isTrigger());
  const Color yellow = made->gameObject()->GetComponent<MeshRenderer>()->sharedMaterial()->color;
  EXPECT_FLOAT_EQ(yellow.g, 0.92156863f);
}

}  // namespace
