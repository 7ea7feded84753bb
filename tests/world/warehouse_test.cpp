// The Warehouse level as shipped, played through its own player and interface.

#include "platform/input/input.h"
#include "platform/ui/graphic.h"
#include "world/collectables.h"
#include "world/platforms.h"
#include "world_test.h"

namespace {

class Warehouse : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    ASSERT_TRUE(tw->LoadSceneFile("scenes/Warehouse.scene.json"));
  }
  // A mouse click at a screen pixel (origin bottom left), as a player clicks a button.
  void Click(float x, float y) {
    world().input().QueueMousePosition(Vector2(x, y));
    tw->Step();
    world().input().QueueMouseButton(0, true);
    tw->Step();
    world().input().QueueMouseButton(0, false);
    tw->Step();
  }
  void Hold(KeyCode key, double seconds) {
    tw->Key(key, true);
    tw->StepSeconds(seconds);
    tw->Key(key, false);
    tw->Step();
  }
  Transform* player() { return world().FindWithTag("Player")->transform(); }
};

TEST_F(Warehouse, ThePlayerRidesTheLiftUpAndArrivesWhereItStoodOnIt) {
  Transform* platform = Find("Platform")->transform();
  tw->StepSeconds(7.5);  // the lift has jumped down to the floor and waits there
  ASSERT_NEAR(platform->position().y, 0.4f, 0.05f);
  Click(1160, 360);  // "Call the lift"
  tw->StepSeconds(0.5);
  ASSERT_EQ(player()->parent(), platform) << "the player rides as the lift's child";
  const Vector3 boarded = player()->position() - platform->position();
  tw->StepSeconds(13.6 - world().time().time);
  EXPECT_NEAR(platform->position().y, 4.0f, 0.05f) << "at the top";
  const Vector3 arrived = player()->position() - platform->position();
  EXPECT_NEAR(arrived.x, boarded.x, 0.05f);
  EXPECT_NEAR(arrived.y, boarded.y, 0.05f);
  EXPECT_NEAR(arrived.z, boarded.z, 0.05f);
}

TEST_F(Warehouse, WalkingThroughTheThreeOrbsShowsThirtyExperience) {
  // Face the orbs' row (to the left), walk to it, then along it.
  tw->Step();
  world().input().QueueMouseDelta(Vector2(-450, 0));  // 90 degrees left
  tw->Step();
  Hold(KeyCode::W, 1.2);
  world().input().QueueMouseDelta(Vector2(450, 0));
  tw->Step();
  Hold(KeyCode::W, 1.4);
  tw->StepSeconds(0.5);
  EXPECT_EQ(Get<Text>("Canvas/XPText")->text, "XP: 30")
      << "player at " << player()->position().x << ", " << player()->position().z;
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(Find("XPOrb" + std::to_string(i)));
}

TEST_F(Warehouse, TheStaticPlaysAtTheStartAndGoesAndTheLevelLoadsCleanly) {
  ASSERT_NE(Find("Static"), nullptr);
  tw->StepSeconds(3);
  EXPECT_EQ(Find("Static"), nullptr) << "the data-folder clip ended and took its object";
  for (const auto& line : world().log().lines()) EXPECT_EQ(line.level, LogLevel::Info) << line.text;
}

}  // namespace

namespace {

TEST_F(WorldTest, TheSceneOfEmptyBehavioursLoadsAndDoesNothing) {
  ASSERT_TRUE(tw->LoadSceneFile("scenes/extra/Placeholders.scene.json"));
  EXPECT_EQ(world().AllObjects().size(), 20u);
  tw->StepSeconds(1);
  for (const auto& line : world().log().lines()) EXPECT_EQ(line.level, LogLevel::Info) << line.text;
  for (GameObject* go : world().AllObjects())
    if (go->name != "Camera") {
      EXPECT_EQ(go->transform()->position().y, 0.0f) << go->name;
    }
}

}  // namespace
