#include "sound/device_sounds.h"

#include "platform/audio/audio_source.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectables.h"
#include "player/usable.h"
#include "sound_test.h"
#include "world/doors.h"

namespace {

using ::testing::ElementsAre;

class DeviceSoundsTest : public SoundTest {
 protected:
  static Json Source() { return {{"component", "AudioSource"}, {"playOnAwake", false}}; }
};

// The doors testbed's pad as shipped: its keys beep, and its enter key plays
// the accept chime on the right code and the deny buzz on a wrong one.
TEST_F(DeviceSoundsTest, TheShippedKeypadAcceptsTheRightCodeAndDeniesAWrongOne) {
  ASSERT_TRUE(tw->LoadSceneFile("DoorsTestbed"));
  tw->Step();
  auto press = [&](const std::string& key) {
    GameObject* k = nullptr;  // the pad is hidden until its room is entered
    for (GameObject* go : world().AllObjects())
      if (go->name == key) k = go;
    ASSERT_NE(k, nullptr) << key;
    k->GetComponent<Button>()->onClick.Invoke();
    tw->Step();
  };
  press("Key1");
  press("Key2");
  press("KeyOK");
  EXPECT_THAT(Started("KeypadSound"), ElementsAre("audio/keypad_error.wav"));
  press("KeyOK");  // the display now reads "Invalid": still wrong
  EXPECT_THAT(Started("KeypadSound"), ElementsAre("audio/keypad_error.wav", "audio/keypad_error.wav"));
  EXPECT_EQ(Started("KeypadDoor").size(), 4u) << "every key beeps";

  // A fresh pad, the code typed right.
  ASSERT_TRUE(tw->LoadSceneFile("DoorsTestbed"));
  tw->Step();
  for (const char* k : {"Key5", "Key0", "Key8", "Key1", "Key7", "Key3"}) press(k);
  press("KeyOK");
  const std::vector<std::string> both = Started("KeypadSound");
  ASSERT_EQ(both.size(), 3u) << "the sounds of both visits";
  EXPECT_EQ(both.back(), "audio/keypad_accept.wav");
}

// A key door used without the key rattles, each time; with the key it opens
// and does not.
TEST_F(DeviceSoundsTest, ALockedDoorRattlesWhenUsedAndNotOnceTheKeyOpensIt) {
  const Json trigger = {{"component", "BoxCollider"}, {"isTrigger", true}};
  const Json sound = {{"component", "LockedDoorSound"}, {"door", Ref(1)}, {"rattle", "audio/door_locked.wav"}};
  ASSERT_TRUE(Load({Obj(1, "KeyDoor", {0, 0, 0}, Json::array({trigger, {{"component", "DoorScript"}}})),
                    Obj(2, "Rattle", {0, 0, 0}, Json::array({Source(), sound}))}));
  tw->Step();
  auto* door = Find("KeyDoor")->GetComponent<DoorScript>();
  door->inTrigger = true;
  tw->Step();
  auto use = [&] {
    Find("KeyDoor")->GetComponent<Usable>()->Use();
    tw->Step();
  };
  use();
  use();
  EXPECT_THAT(Started("Rattle"), ElementsAre("audio/door_locked.wav", "audio/door_locked.wav"));
  EXPECT_FALSE(door->open);
  door->GiveKey();
  tw->Step();
  use();
  EXPECT_TRUE(door->open);
  EXPECT_EQ(Started("Rattle").size(), 2u);
}

// A lift at rest is silent; setting off it clunks and its motor runs; at rest
// again the motor stops and it clunks to a halt.
TEST_F(DeviceSoundsTest, ALiftSoundsItsStartTravelAndStop) {
  const Json lift = {{"component", "LiftSound"},
                     {"lift", Ref(1)},
                     {"startClip", "audio/lift_start.wav"},
                     {"motorClip", "audio/lift_motor_loop.wav"},
                     {"stopClip", "audio/lift_stop.wav"}};
  ASSERT_TRUE(Load({Obj(1, "Platform", {0, 0, 0}), Obj(2, "LiftSound", {0, 0, 0}, Json::array({Source(), lift}))}));
  tw->StepSeconds(1);
  EXPECT_TRUE(Started("LiftSound").empty());
  Transform* p = Find("Platform")->transform();
  AudioSource* s = Find("LiftSound")->GetComponent<AudioSource>();
  for (int i = 0; i < 360; ++i) {  // longer than the motor's loop
    p->SetPosition(p->position() + Vector3(0, 1.0f / 60, 0));
    tw->Step();
  }
  EXPECT_THAT(Started("LiftSound"), ElementsAre("audio/lift_start.wav", "audio/lift_motor_loop.wav"));
  EXPECT_TRUE(s->isPlaying()) << "the motor runs as long as the ride";
  EXPECT_NEAR((Find("LiftSound")->transform()->position() - p->position()).Magnitude(), 0, 1e-4)
      << "heard from the lift";
  EXPECT_EQ(s->clip.Get()->name, "lift_motor_loop");
  tw->StepSeconds(2);
  EXPECT_THAT(Started("LiftSound"),
              ElementsAre("audio/lift_start.wav", "audio/lift_motor_loop.wav", "audio/lift_stop.wav"));
  EXPECT_FALSE(s->isPlaying()) << "the motor stops with the lift";
  p->SetPosition(Vector3(0, 0, 0));  // snapped back down: not a ride
  tw->StepSeconds(1);
  EXPECT_EQ(Started("LiftSound").size(), 3u);
}

// Sounds set up without their source, their clips or what they listen to stay
// silent and say so; nothing breaks.
TEST_F(DeviceSoundsTest, ASoundMissingItsPartsStaysSilentAndSaysSo) {
  const Json walker = {{"component", "Footfalls"}, {"walker", Ref(1)}};
  const Json voiced = {{"component", "Footfalls"}, {"walker", Ref(1)}, {"clips", Json::array({"audio/land.wav"})}};
  const Json lifts = {{"component", "LiftSound"}, {"startClip", "audio/lift_start.wav"}};
  const Json silentLift = {{"component", "LiftSound"}, {"lift", Ref(1)}, {"startClip", "audio/lift_start.wav"}};
  const Json pad = {{"component", "KeypadSound"}};
  const Json door = {{"component", "LockedDoorSound"}, {"door", Ref(1)}};
  ASSERT_TRUE(
      Load({Obj(1, "Walker", {0, 0, 0}), Obj(2, "NoClips", {0, 0, 0}, Json::array({Source(), walker})),
            Obj(3, "NoSource", {0, 0, 0}, Json::array({voiced})),
            Obj(4, "NoLift", {0, 0, 0}, Json::array({Source(), lifts})),
            Obj(5, "NoDisplay", {0, 0, 0}, Json::array({pad})), Obj(6, "NotADoor", {0, 0, 0}, Json::array({door})),
            Obj(7, "SilentLift", {0, 0, 0}, Json::array({silentLift}))}));
  Transform* w = Find("Walker")->transform();
  for (int i = 0; i < 120; ++i) {
    w->SetPosition(w->position() + Vector3(2.0f / 60, 0, 0));
    tw->Step();
  }
  Find("NoDisplay")->GetComponent<KeypadSound>()->Verdict();
  tw->Step();
  EXPECT_TRUE((*tw)->Get<AudioSystem>()->Dump()["sounds"].empty());
  int warnings = 0;
  for (const auto& line : world().log().lines()) warnings += line.level == LogLevel::Warning;
  EXPECT_GE(warnings, 4) << "the missing sources, display and use prompt are told";
  for (const auto& line : world().log().lines()) EXPECT_NE(line.level, LogLevel::Error) << line.text;
}

}  // namespace
