// The Warehouse level as shipped, played through its own player and interface.

#include "platform/input/input.h"
#include "platform/render/render_settings.h"
#include "platform/ui/graphic.h"
#include "player/player_rig.h"
#include "player/usable.h"
#include "world/activators.h"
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
  // Beside the sled, turned to it and looking down at its top.
  void AimAtTheSled() {
    player()->SetPosition(Vector3(4.7f, 1, -10));
    world().input().QueueMouseDelta(Vector2(90 * 5, -45 * 5));  // 5 pixels a degree
    tw->StepSeconds(0.5);
  }
};

TEST_F(Warehouse, ThePlayerRidesTheLiftUpAndArrivesWhereItStoodOnIt) {
  Transform* platform = Find("Platform")->transform();
  tw->StepSeconds(7.5);  // the lift has jumped down to the floor and waits there
  ASSERT_NEAR(platform->position().y, 0.4f, 0.05f);
  Click(1160, 360);  // "Call the lift"
  tw->StepSeconds(0.5);
  ASSERT_EQ(player()->parent(), platform) << "the player rides as the lift's child";
  const Vector3 boarded = player()->position() - platform->position();
  // A rider stays the lift's child all the way up, not only while it waits.
  while (world().time().time < 13.6) {
    tw->Step();
    ASSERT_EQ(player()->parent(), platform)
        << "let go at " << world().time().time << " s, lift at y " << platform->position().y;
  }
  EXPECT_NEAR(platform->position().y, 4.0f, 0.05f) << "at the top";
  const Vector3 arrived = player()->position() - platform->position();
  EXPECT_NEAR(arrived.x, boarded.x, 0.05f);
  EXPECT_NEAR(arrived.y, boarded.y, 0.05f);
  EXPECT_NEAR(arrived.z, boarded.z, 0.05f);
}

// With the cursor locked in play the panels cannot be clicked: the consoles in
// the hall do the same, looked at and used by E or the pad's X.
TEST_F(Warehouse, TheConsolesSwapTheSignAndCallTheLiftByUse) {
  auto useFrom = [&](Vector3 at, float turn, bool pad) {
    player()->SetPosition(at);
    world().input().QueueMouseDelta(Vector2(turn * 5, 0));  // 5 pixels a degree
    tw->Step(2);
    if (pad) {
      world().input().QueueJoystickButton(2, true);
      tw->Step();
      world().input().QueueJoystickButton(2, false);
    } else {
      tw->Key(KeyCode::E, true);
      tw->Step();
      tw->Key(KeyCode::E, false);
    }
    tw->Step();
  };
  GameObject *oldSign = Find("OldSign"), *newSign = nullptr;
  for (GameObject* go : world().AllObjects())
    if (go->name == "NewSign") newSign = go;
  ASSERT_TRUE(oldSign && newSign);
  tw->StepSeconds(7.5);  // the lift waits on the floor
  ASSERT_FALSE(newSign->activeSelf());
  useFrom(Vector3(12, 1, -12), 180, false);
  EXPECT_TRUE(newSign->activeSelf());
  EXPECT_FALSE(oldSign->activeSelf());
  useFrom(Vector3(5.5f, 1, 0), -180, true);
  EXPECT_EQ(player()->parent(), Find("Platform")->transform()) << "the lift took the player";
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

// Everything the hall spawns comes out live: pillars at the start, a crate from the
// generator, the sparkle of a pick-up and the toy's scare.
TEST_F(Warehouse, WhatTheHallSpawnsComesOutActive) {
  auto copies = [&](const std::string& name) {
    std::vector<GameObject*> out;
    for (GameObject* go : world().AllObjects())
      if (go->name == name + "(Clone)") out.push_back(go);
    return out;
  };
  auto allActive = [&](const std::string& name, size_t count) {
    const std::vector<GameObject*> made = copies(name);
    EXPECT_EQ(made.size(), count) << name;
    for (GameObject* go : made) EXPECT_TRUE(go->activeInHierarchy()) << go->Path();
  };
  tw->Step(2);
  EXPECT_EQ(copies("PillarA").size() + copies("PillarB").size(), 3u);
  allActive("PillarA", copies("PillarA").size());
  allActive("PillarB", copies("PillarB").size());
  const Vector3 gem = Find("Gem0")->transform()->position();
  player()->SetPosition(gem);
  tw->Step(3);
  allActive("Sparkle", 1);
  if (!copies("Sparkle").empty()) EXPECT_EQ(copies("Sparkle")[0]->transform()->position(), gem) << "where it was";
  player()->SetPosition(Find("ToyVolume")->transform()->position());
  tw->StepSeconds(3.5);
  allActive("ToyScare", 1);
}

// The crate spawner moved to the device room under Extras; its crates come out active too.
TEST_F(Warehouse, TheDeviceRoomsSpawnerMakesActiveCrates) {
  ASSERT_TRUE(tw->LoadSceneFile("Devices"));
  tw->Step(2);
  Get<ObjectGenerator>("Generator")->GenerateObject();
  tw->Step();
  int crates = 0;
  for (GameObject* go : world().AllObjects())
    if (go->name == "SpawnedCrate(Clone)") {
      ++crates;
      EXPECT_TRUE(go->activeInHierarchy());
    }
  EXPECT_EQ(crates, 1);
}

// The sled slides along its own forward for as long as use is held on it, from
// the keyboard, the pad or the on-screen use button, and no longer once let go.
enum class UseBy { Key, Pad, TouchButton };

class WarehouseSled : public Warehouse, public ::testing::WithParamInterface<UseBy> {
 protected:
  void HoldUse(bool down) {
    Input& in = world().input();
    switch (GetParam()) {
      case UseBy::Key:
        tw->Key(KeyCode::E, down);
        break;
      case UseBy::Pad:
        in.QueueJoystickButton(2, down);  // X
        break;
      case UseBy::TouchButton: {
        const Screen& screen = Screen::Of(world());
        Vector2 at;
        for (const PlayerRig::Button& b : rig()->Layout(screen.width(), screen.height()))
          if (b.label == "Use") at = Vector2(b.rect.x + b.rect.width * 0.5f, b.rect.y + b.rect.height * 0.5f);
        in.QueueTouch(0, down ? TouchPhase::Began : TouchPhase::Ended, at);
        break;
      }
    }
  }
  PlayerRig* rig() {
    for (GameObject* go : world().AllObjects())
      if (auto* r = go->GetComponent<PlayerRig>()) return r;
    return nullptr;
  }
};

TEST_P(WarehouseSled, HoldingUseOnTheSledPushesItAlongItsForwardUntilLetGo) {
  GameObject* sled = Find("Sled");
  ASSERT_TRUE(sled && rig());
  auto* push = sled->GetComponent<ButtonPushController>();
  Transform* t = sled->transform();
  AimAtTheSled();
  ASSERT_EQ(rig()->Target(), sled->GetComponent<Usable>()) << "the use ray finds the sled";
  const Vector3 start = t->position();

  HoldUse(true);
  tw->StepSeconds(1.5);
  EXPECT_TRUE(push->isPushing) << "still pushed while held, though it slid out of reach";
  const Vector3 pushed = t->position();
  EXPECT_GT(pushed.z - start.z, 1.0f) << "moved along its forward";
  EXPECT_NEAR(pushed.x, start.x, 0.05f);

  HoldUse(false);
  tw->Step(2);
  EXPECT_FALSE(push->isPushing) << "let go with the use";
  tw->StepSeconds(3);
  const float rest = t->position().z;
  tw->StepSeconds(1);
  EXPECT_NEAR(t->position().z, rest, 0.01f) << "it slides to a stop once no longer pushed";
}

// Opening the pause window lets go of the sled: it is not pushed under the menu
// nor after it, until use is pressed again.
TEST_F(Warehouse, PausingLetsGoOfTheSled) {
  auto* push = Get<ButtonPushController>("Sled");
  AimAtTheSled();
  tw->Key(KeyCode::E, true);
  tw->Step(5);
  ASSERT_TRUE(push->isPushing);
  world().time().timeScale = 0;
  tw->Step(2);
  EXPECT_FALSE(push->isPushing);
  world().time().timeScale = 1;
  tw->Step(5);
  EXPECT_FALSE(push->isPushing) << "a key still held does not press again by itself";
}

INSTANTIATE_TEST_SUITE_P(
    Devices, WarehouseSled, ::testing::Values(UseBy::Key, UseBy::Pad, UseBy::TouchButton), [](const auto& info) {
      return std::string(info.param == UseBy::Key ? "Key" : info.param == UseBy::Pad ? "Pad" : "TouchButton");
    });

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
