// The rig's settings: the derived give-up distance and who the rig hunts.

#include "enemy_test.h"

namespace {

TEST_F(EnemyTest, TheGiveUpDistanceIsAlwaysFourThirdsOfTheSightDistance) {
  ASSERT_TRUE(Load(Scene(Floor(), Player({0, 1.5f, -36}),
                         Rig(100, {{"retreatDistance", 99}, {"enemyBehavior", "Standing"}}, {}, {0, 1, 0}))));
  auto* data = Find("Rig100")->GetComponent<AIData>();
  EXPECT_FLOAT_EQ(data->retreatDistance, 16);  // the scene's 99 is replaced at creation
  data->sightDistance = 30;
  tw->Step();
  EXPECT_FLOAT_EQ(data->retreatDistance, 40);
  tw->Step();
  EXPECT_FLOAT_EQ(FieldOf(AI(100), "retreatDistance").get<float>(), 40);
}

TEST_F(EnemyTest, ARigHuntsTheObjectNamedPlayerBeforeOneMerelyTaggedSo) {
  Json decoy = {{"id", 40}, {"name", "Decoy"}, {"tag", "Player"}};
  Json named = {{"id", 41}, {"name", "Player"}};
  ASSERT_TRUE(Load(Scene(Floor(), decoy, named, Rig(100, {{"enemyBehavior", "Standing"}}, {}, {0, 1, 0}))));
  EXPECT_EQ(Find("Rig100")->GetComponent<AIData>()->player.Get(), Find("Player"));
  // The controller marks the player it hunts.
  EXPECT_NE(Find("Player/playerLookAt"), nullptr);
  EXPECT_EQ(Find("Decoy/playerLookAt"), nullptr);

  // With nothing named so, the tagged one is hunted.
  tw = std::make_unique<TestWorld>(GAME_ASSETS_DIR);
  ASSERT_TRUE(Load(Scene(Floor(), decoy, Rig(100, {{"enemyBehavior", "Standing"}}, {}, {0, 1, 0}))));
  EXPECT_EQ(Find("Rig100")->GetComponent<AIData>()->player.Get(), Find("Decoy"));
}

}  // namespace
