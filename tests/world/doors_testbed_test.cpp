// The doors testbed as shipped, walked through by its own player: every door kind opens
// for the player, the keypad code opens its door, and the exit marks the level done.

#include <filesystem>

#include "menus/menu_window.h"
#include "platform/anim/animation.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/input/input.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/scene_manager.h"
#include "platform/ui/graphic.h"
#include "player/player_rig.h"
#include "player/usable.h"
#include "world/doors.h"
#include "world/keypad_and_items.h"
#include "world/level_flow.h"
#include "world/triggers.h"
#include "world_test.h"

namespace {

class DoorsTestbed : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    dir = std::filesystem::temp_directory_path() / ("doors_testbed_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    WorldOptions o = TestWorld::Options(GAME_ASSETS_DIR);
    o.prefsDir = dir.string();
    tw = std::make_unique<TestWorld>(o);
    ASSERT_TRUE(tw->LoadSceneFile("DoorsTestbed"));
    world().scenes().sceneLoaded.push_back([this](const Scene& s) { loaded.push_back(s.name); });
    tw->Step();
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // Any object of the scene by name or "Parent/Child" path, shown or hidden.
  GameObject* Obj(const std::string& path) {
    std::string name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    for (GameObject* go : world().AllObjects())
      if (go->name == name && !go->destroyRequested()) return go;
    return nullptr;
  }
  template <class T>
  T* Of(const std::string& path) {
    GameObject* go = Obj(path);
    return go ? go->GetComponent<T>() : nullptr;
  }
  Transform* player() { return Find("Player")->transform(); }
  float Z() { return player()->position().z; }
  // Walks forward until the player is past z, or gives up after the time.
  bool WalkTo(float z, double seconds = 6) {
    tw->Key(KeyCode::W, true);
    double until = world().time().time + seconds;
    while (Z() < z && world().time().time < until) tw->Step();
    tw->Key(KeyCode::W, false);
    tw->Step(3);
    return Z() >= z;
  }
  void Click(Vector2 at) {
    world().input().QueueMousePosition(at);
    tw->Step();
    world().input().QueueMouseButton(0, true);
    tw->Step();
    world().input().QueueMouseButton(0, false);
    tw->Step();
  }
  void PressE() {
    tw->Key(KeyCode::E, true);
    tw->Step();
    tw->Key(KeyCode::E, false);
    tw->Step();
  }
  static float Yaw(Transform* t) {
    float y = t->eulerAngles().y;
    return y > 180 ? y - 360 : y;
  }
  std::filesystem::path dir;
  std::vector<std::string> loaded;
};

TEST_F(DoorsTestbed, ThePlayerOpensEveryDoorAndTheExitReturnsToTheTitleUnlockingNothing) {
  // The look-and-press door: aimed at, the crosshair turns red and the use
  // prompt names it; one use swings it open.
  ASSERT_FALSE(WalkTo(8.5f, 3)) << "the first door is shut";
  EXPECT_EQ(Of<Image>("Canvas/Crosshair")->color, Color(1, 0, 0, 1));
  EXPECT_EQ(Of<PlayerRig>("Player/Controls")->Target(), Obj("LookDoor")->GetComponent<Usable>());
  PressE();
  tw->StepSeconds(1);
  EXPECT_TRUE(Of<Door>("LookDoor")->doorOpen);
  ASSERT_TRUE(WalkTo(11)) << "through the first door, at " << Z();

  // The key: the reach volume shows the button and hint; taking it shows its icon.
  EXPECT_TRUE(Obj("Canvas/TakeKeyButton")->activeSelf());
  EXPECT_TRUE(Obj("Canvas/KeyHint")->activeSelf());
  Click(Vector2(640, 240));
  EXPECT_FALSE(Obj("Key")->activeSelf());
  EXPECT_TRUE(Obj("Canvas/Inventory/KeyIcon")->activeSelf());
  EXPECT_FALSE(Obj("Canvas/TakeKeyButton")->activeSelf());

  // The key door opens on one use with the key (here the pad's X); standing in
  // its volume is enough for the use prompt.
  ASSERT_FALSE(WalkTo(16.5f, 2));
  auto* keyDoor = Of<DoorScript>("KeyDoor");
  ASSERT_TRUE(keyDoor->inTrigger);
  EXPECT_TRUE(keyDoor->doorKey());
  auto* rig = Of<PlayerRig>("Player/Controls");
  EXPECT_EQ(rig->Target(), Obj("KeyDoor")->GetComponent<Usable>());
  EXPECT_TRUE(keyDoor->close);
  EXPECT_FALSE(keyDoor->open);
  world().input().QueueJoystickButton(2, true);
  tw->Step();
  world().input().QueueJoystickButton(2, false);
  tw->Step();
  EXPECT_TRUE(keyDoor->open);
  tw->StepSeconds(0.6);
  EXPECT_NEAR(Yaw(Obj("KeyDoor")->transform()), -90, 0.1f);
  ASSERT_TRUE(WalkTo(19)) << "through the key door, at " << Z();

  // The keypad room shows the pad and wakes the watcher; the code opens the door.
  EXPECT_TRUE(Obj("Canvas/Keypad")->activeSelf());
  EXPECT_TRUE(Obj("Watcher")->activeSelf());
  const Vector2 pad(1130, 360);
  auto keyAt = [&](int digit) {
    int i = digit == 0 ? 10 : digit - 1;
    return pad + Vector2(-75 + (i % 3) * 75, 75 - (i / 3) * 66 - 40);
  };
  for (int d : {5, 0, 8, 1, 7, 3}) Click(keyAt(d));
  EXPECT_EQ(Of<Text>("Canvas/Keypad/KeypadDisplay/KeypadText")->text, "508173");
  Click(pad + Vector2(75, 75 - 3 * 66 - 40));  // OK
  EXPECT_EQ(Of<Text>("Canvas/Keypad/KeypadDisplay/KeypadText")->text, "Correct");
  tw->StepSeconds(1);
  EXPECT_FALSE(Of<Animator>("KeypadDoor")->enabled()) << "frozen open";
  ASSERT_TRUE(WalkTo(25.5f)) << "through the keypad door, at " << Z();
  EXPECT_FALSE(Obj("Canvas/Keypad")->activeSelf()) << "the pad goes with its room";

  // Three walk-in doors, each opening as the player walks up.
  ASSERT_TRUE(WalkTo(35, 12)) << "through the walk-in doors, at " << Z();
  EXPECT_NEAR(Yaw(Obj("SwingHinge")->transform()), -95, 2);
  EXPECT_TRUE(Of<OpenDoorOnCollision>("HeavyVolume")->isOpening || Of<OpenDoorOnCollision>("HeavyVolume")->isOpen);
  EXPECT_TRUE(Of<Doorbeta>("SnapVolume")->isOpen);

  // The card machine hands out the card; the machine beyond takes it for the pass; the lab
  // door opens for whoever stands at it.
  ASSERT_TRUE(WalkTo(41.5f)) << Z();
  EXPECT_TRUE(Obj("CarriedCard")->activeSelf());
  EXPECT_FALSE(Obj("Prize")->activeSelf());
  ASSERT_TRUE(WalkTo(45.5f, 8)) << "through the lab door, at " << Z();
  EXPECT_TRUE(Obj("Canvas/Inventory/PassIcon")->activeSelf());
  EXPECT_FALSE(Obj("CarriedCard")->activeSelf());

  // The hall of volumes, then the exit: a showcase, so it unlocks nothing and goes back to
  // the title.
  ASSERT_TRUE(WalkTo(59, 10)) << Z();
  EXPECT_TRUE(Obj("LateLampA")->activeSelf());
  EXPECT_EQ(Obj("ShutterDrop"), nullptr) << "spent and removed";
  EXPECT_TRUE(Obj("Crawler")->activeSelf());
  EXPECT_EQ(Of<TriggerSoundManager>("Voices")->currentIndex, 1) << "one visit, one voice line";
  EXPECT_EQ(Of<TriggerLightController>("FlickerVolume")->currentLightChangeCount, 1);
  EXPECT_TRUE(Of<Animation>("HangingLamp")->isPlaying());
  EXPECT_TRUE(Of<FirstTriggerSound>("SnapVolume")->alreadyPlayed);
  EXPECT_NE(Of<AudioSource>("GhostVoice")->clip.Get(), nullptr) << "the apparition came and went";
  EXPECT_FALSE(Of<Image>("Canvas/WatchedEye")->enabled()) << "hidden again once the player walked on";
  tw->StepSeconds(2.5);
  ASSERT_EQ(loaded, std::vector<std::string>{"Title"});
  for (int level = 0; level < 10; ++level)
    EXPECT_FALSE(world().prefs().HasKey("UnlockLevel" + std::to_string(level))) << level;
  for (const auto& line : world().log().lines()) EXPECT_NE(line.level, LogLevel::Error) << line.text;
  tw.reset();  // the game ends here; the scene change has saved the preferences

  WorldOptions o = TestWorld::Options(GAME_ASSETS_DIR);
  o.prefsDir = dir.string();
  TestWorld fresh(o);
  EXPECT_FALSE(fresh->prefs().HasKey("UnlockLevel3")) << "nothing of the campaign was saved";
}

}  // namespace
