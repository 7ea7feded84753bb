#include "sound/footfalls.h"

#include <algorithm>

#include "platform/audio/captions.h"
#include "sound_test.h"

namespace {

// A listener at the origin and a monster that the test walks along +x, with
// its footsteps on an object of their own.
class FootfallsTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    Json ear = Obj(1, "Ear", {0, 1.6f, 0}, Json::array({{{"component", "AudioListener"}}}));
    const Json source = {{"component", "AudioSource"},
                         {"playOnAwake", false},
                         {"spatialBlend", 1},
                         {"minDistance", 2},
                         {"maxDistance", 25}};
    const Json falls = {{"component", "Footfalls"},
                        {"walker", Ref(2)},
                        {"clips", Json::array({"audio/monster_step_heavy_1.wav", "audio/monster_step_heavy_2.wav"})},
                        {"walkStride", 1},
                        {"runStride", 2},
                        {"runSpeed", 4},
                        {"walkVolume", 0.5},
                        {"runVolume", 1}};
    ASSERT_TRUE(Load({ear, Obj(2, "Monster", {4, 0, 0}), Obj(3, "Steps", {0, 0, 0}, Json::array({source, falls}))}));
    tw->Step(2);
  }
  Transform* monster() { return Find("Monster")->transform(); }
  // Moves the monster at `speed` m/s along +x for `seconds`, a frame at a time.
  void Walk(float speed, double seconds) {
    const double until = world().time().time + seconds;
    while (world().time().time < until) {
      monster()->SetPosition(monster()->position() + Vector3(speed * world().time().deltaTime, 0, 0));
      tw->Step();
    }
  }
  std::vector<Json> Steps() {
    std::vector<Json> out;
    const Json dump = (*tw)->Get<AudioSystem>()->Dump();
    for (const Json& s : dump["sounds"])
      if (s["source"] == "Steps") out.push_back(s);
    return out;
  }
};

// Walking 6 m at a walk puts down a step a metre, in turn from its clips, heard
// at the listener; standing still puts down none.
TEST_F(FootfallsTest, AWalkingMonsterStepsWithinEarshotAndStopsWhenItStops) {
  tw->StepSeconds(1);
  EXPECT_TRUE(Steps().empty()) << "a monster standing makes no steps";
  Walk(1.5f, 4);
  const std::vector<Json> walked = Steps();
  EXPECT_GE(walked.size(), 5u);
  EXPECT_LE(walked.size(), 7u);
  EXPECT_EQ(walked[0]["clip"], "audio/monster_step_heavy_1.wav");
  EXPECT_EQ(walked[1]["clip"], "audio/monster_step_heavy_2.wav");
  EXPECT_FLOAT_EQ(walked[0]["volumeScale"].get<float>(), 0.5f) << "a walk treads lighter";
  for (const Json& s : walked) EXPECT_GT(s["gain"].get<float>(), 0.05f) << s.dump();
  // Heard where the player stands: the caption tells of it.
  ASSERT_NE(CaptionSystem::Of(world()), nullptr);
  const auto& shown = CaptionSystem::Of(world())->shown();
  EXPECT_TRUE(std::any_of(shown.begin(), shown.end(),
                          [](const auto& c) { return c.text.find("heavy footsteps") != std::string::npos; }));
  EXPECT_NEAR((Find("Steps")->transform()->position() - monster()->position()).Magnitude(), 0, 1e-4)
      << "the steps come from where the monster is";

  tw->StepSeconds(0.5);
  const size_t stopped = Steps().size();
  tw->StepSeconds(2);
  EXPECT_EQ(Steps().size(), stopped) << "no steps once it stands";
}

// Running, the strides lengthen and land harder; a jump across the room is no walk.
TEST_F(FootfallsTest, ARunnerStepsHarderAndFewerPerMetreAndATeleportIsNotWalked) {
  Walk(6, 2);  // 12 m at a run: a step every 2 m
  const std::vector<Json> ran = Steps();
  EXPECT_GE(ran.size(), 5u);
  EXPECT_LE(ran.size(), 7u);
  EXPECT_FLOAT_EQ(ran.back()["volumeScale"].get<float>(), 1);
  tw->StepSeconds(1);
  const size_t before = Steps().size();
  monster()->SetPosition(Vector3(-10, 0, 0));
  tw->StepSeconds(1);
  EXPECT_EQ(Steps().size(), before);
  for (int i = 0; i < 60; ++i) {  // dropped down a shaft: falling is not walking
    monster()->SetPosition(monster()->position() + Vector3(0, -0.1f, 0));
    tw->Step();
  }
  EXPECT_EQ(Steps().size(), before);
}

}  // namespace
