// The held models play their own clips from what the hand or tool does.

#include "player/held_model.h"

#include <map>
#include <string>
#include <vector>

#include "platform/anim/animator.h"
#include "platform/render/light.h"
#include "player_test.h"

namespace {

const char* kHands = R"({"objects": [
  {"id": 1, "name": "Body"},
  {"id": 2, "name": "Hand", "parent": 1, "position": [0.3, -0.2, 0.5]},
  {"id": 3, "name": "HandModel", "parent": 2, "components": [
    {"component": "MeshFilter", "mesh": "player/models/launcher_hand.gltf"},
    {"component": "MeshRenderer", "materials": ["player/models/launcher_hand.material.json"]},
    {"component": "SkinnedMesh"},
    {"component": "Animator", "controller": "player/models/launcher_hand.controller.json"},
    {"component": "HeldModel", "hand": {"ref": 2}}]},
  {"id": 4, "name": "Lamp", "components": [{"component": "Light", "type": "Spot", "intensity": 5}]},
  {"id": 5, "name": "Pistol", "components": [
    {"component": "MeshFilter", "mesh": "player/models/pistol.gltf"},
    {"component": "MeshRenderer", "materials": ["player/models/pistol.material.json"]},
    {"component": "SkinnedMesh"},
    {"component": "Animator", "controller": "player/models/pistol.controller.json"},
    {"component": "HeldModel", "counter": {"ref": 4}, "counterField": "intensity"}]},
  {"id": 6, "name": "Torch", "components": [
    {"component": "MeshFilter", "mesh": "player/models/flashlight.gltf"},
    {"component": "MeshRenderer", "materials": ["player/models/flashlight.material.json"]},
    {"component": "SkinnedMesh"},
    {"component": "Animator", "controller": "player/models/flashlight.controller.json"},
    {"component": "HeldModel", "light": {"ref": 4}}]}
]})";

class HeldModels : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    ASSERT_TRUE(Load(kHands));
    hand = Find("Body/Hand")->transform();
    home = hand->position();
    Step();
  }
  // One frame; notes each state the model's animator goes into.
  void Step(const std::string& model = "Body/Hand/HandModel") {
    tw->Step();
    Animator* a = Find(model)->GetComponent<Animator>();
    ASSERT_NE(a, nullptr);
    const AnimatorStateInfo now =
        a->IsInTransition(0) ? a->GetNextAnimatorStateInfo(0) : a->GetCurrentAnimatorStateInfo(0);
    if (played[model].empty() || played[model].back() != now.name) played[model].push_back(now.name);
  }
  // Moves the hand in a straight line over `frames` frames.
  void Fly(Vector3 to, int frames) {
    const Vector3 from = hand->position();
    for (int i = 1; i <= frames; ++i) {
      hand->SetPosition(Vector3::Lerp(from, to, static_cast<float>(i) / frames));
      Step();
    }
  }
  void Wait(int frames, const std::string& model = "Body/Hand/HandModel") {
    for (int i = 0; i < frames; ++i) Step(model);
  }
  HandFlight Flight() { return Find("Body/Hand/HandModel")->GetComponent<HeldModel>()->flight(); }

  Transform* hand = nullptr;
  Vector3 home;
  std::map<std::string, std::vector<std::string>> played;
  using States = std::vector<std::string>;
};

TEST_F(HeldModels, AHandThatFliesHoldsAndComesBackFiresGrabsAndRetracts) {
  const Vector3 wall = home + Vector3(0, 0, 4);
  Fly(wall, 12);
  EXPECT_EQ(Flight(), HandFlight::Out);
  Wait(3);
  EXPECT_EQ(Flight(), HandFlight::Held);
  Fly(home + Vector3(0, 0, 1), 9);
  EXPECT_EQ(Flight(), HandFlight::Back);
  // Triggered once on the way back, the clip runs on rather than starting over each frame.
  Animator* a = Find("Body/Hand/HandModel")->GetComponent<Animator>();
  EXPECT_GT(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.1f);
  Fly(home, 6);
  EXPECT_EQ(Flight(), HandFlight::Home);
  Wait(60);
  EXPECT_EQ(played["Body/Hand/HandModel"], (States{"Idle", "Fire", "Grab", "Retract", "Idle"}));
}

TEST_F(HeldModels, AMissComesStraightBackWithoutClosing) {
  Fly(home + Vector3(0, 0, 5), 10);
  Fly(home, 10);
  Wait(60);
  EXPECT_EQ(played["Body/Hand/HandModel"], (States{"Idle", "Fire", "Retract", "Idle"}));
}

// Climbing: the body is pulled up to the held hand, which stays where it holds.
TEST_F(HeldModels, ABodyPulledToAHeldHandIsNoRetract) {
  const Vector3 handle = home + Vector3(0, 3, 2);
  Fly(handle, 10);
  Wait(3);
  Transform* body = Find("Body")->transform();
  for (int i = 0; i < 30; ++i) {
    body->SetPosition(body->position() + Vector3(0, 0.08f, 0.05f));
    hand->SetPosition(handle);
    Step();
  }
  EXPECT_EQ(Flight(), HandFlight::Held);
  Wait(60);
  EXPECT_EQ(played["Body/Hand/HandModel"], (States{"Idle", "Fire", "Grab"}));
}

// Let go and put straight back under its parent: it opens as it arrives.
TEST_F(HeldModels, AHandPutBackAtOnceStillRetracts) {
  Fly(home + Vector3(0, 1, 3), 10);
  Wait(30);
  hand->SetPosition(home);
  Wait(60);
  EXPECT_EQ(Flight(), HandFlight::Home);
  EXPECT_EQ(played["Body/Hand/HandModel"], (States{"Idle", "Fire", "Grab", "Retract", "Idle"}));
}

// A round spent fires, a refill reloads; a count that stays put plays nothing.
TEST_F(HeldModels, ACountedToolFiresOnARoundSpentAndReloadsOnARefill) {
  Light* rounds = Find("Lamp")->GetComponent<Light>();
  Wait(5, "Pistol");
  rounds->intensity = 4;
  Wait(60, "Pistol");
  rounds->intensity = 5;
  Wait(90, "Pistol");
  EXPECT_EQ(played["Pistol"], (States{"Idle", "Fire", "Idle", "Reload", "Idle"}));
}

// The launcher's reload goes round for as long as its indicator shows, then stops.
TEST_F(HeldModels, ReloadRepeatsWhileTheIndicatorShows) {
  ASSERT_TRUE(Load(R"({"objects": [
    {"id": 1, "name": "Reloading"},
    {"id": 2, "name": "Launcher", "components": [
      {"component": "MeshFilter", "mesh": "player/models/flare_launcher.gltf"},
      {"component": "SkinnedMesh"},
      {"component": "Animator", "controller": "player/models/flare_launcher.controller.json"},
      {"component": "HeldModel", "reloadShown": {"ref": 1}}]}]})"));
  GameObject* indicator = Find("Reloading");
  ASSERT_NE(indicator, nullptr);
  int reloads = 0;
  std::string last;
  for (int i = 0; i < 150; ++i) {  // 2.5 s: two and a half rounds of the 1 s clip
    tw->Step();
    const std::string now = Find("Launcher")->GetComponent<Animator>()->GetCurrentAnimatorStateInfo(0).name;
    if (now == "Reload" && last != "Reload") ++reloads;
    last = now;
  }
  EXPECT_GE(reloads, 2);
  indicator->SetActive(false);
  Wait(90, "Launcher");
  EXPECT_EQ(played["Launcher"].back(), "Idle");
}

TEST_F(HeldModels, AFlashlightClicksEachTimeItsLightSwitches) {
  Light* lamp = Find("Lamp")->GetComponent<Light>();
  Wait(5, "Torch");
  EXPECT_EQ(played["Torch"], (States{"Idle"}));
  lamp->SetEnabled(false);
  Wait(30, "Torch");
  lamp->SetEnabled(true);
  Wait(30, "Torch");
  EXPECT_EQ(played["Torch"], (States{"Idle", "Fire", "Idle", "Fire", "Idle"}));
}

// A counter that names no number (a missing field, a text, the wrong class) is
// logged once and plays nothing, whatever the object does after.
TEST_F(HeldModels, ACounterThatIsNoNumberIsLoggedAndPlaysNothing) {
  struct Case {
    const char *component, *field;
  };
  for (Case c : {Case{"", "quantityPatron"}, Case{"", "type"}, Case{"Camera", "intensity"}}) {
    SCOPED_TRACE(c.field);
    played.clear();
    const std::string scene = std::string(R"({"objects": [
      {"id": 1, "name": "Lamp", "components": [{"component": "Light"}]},
      {"id": 2, "name": "Gun", "components": [
        {"component": "MeshFilter", "mesh": "player/models/pistol.gltf"},
        {"component": "SkinnedMesh"},
        {"component": "Animator", "controller": "player/models/pistol.controller.json"},
        {"component": "HeldModel", "counter": {"ref": 1}, "counterComponent": ")") +
                              c.component + R"(", "counterField": ")" + c.field + R"("}]}]})";
    ASSERT_TRUE(Load(scene));
    Wait(5, "Gun");
    Find("Lamp")->GetComponent<Light>()->intensity = 3;
    Wait(30, "Gun");
    EXPECT_EQ(world().log().Count(std::string("Lamp has no number field \"") + c.field + "\""), 1);
    EXPECT_EQ(played["Gun"], (States{"Idle"}));
  }
}

}  // namespace
