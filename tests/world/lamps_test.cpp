// Flickering and swinging lamps: what a player sees of them, and that a run
// with the same seed lights the same way.

#include "world/lamps.h"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/register_all.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/math/quaternion.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/testing/test_world.h"

namespace {

using Json = nlohmann::json;

struct LampRun {
  explicit LampRun(uint64_t seed, Json flicker = Json::object(), Json swing = Json::object()) {
    RegisterAllClasses(Registry::Default());
    WorldOptions o = TestWorld::Options(GAME_ASSETS_DIR);
    o.seed = seed;
    tw = std::make_unique<TestWorld>(o);
    flicker["component"] = "LampFlicker";
    flicker["bulb"] = {{"ref", 1}};
    swing["component"] = "SwingingLight";
    Json objects = Json::array(
        {{{"id", 1},
          {"name", "Tube"},
          {"components",
           {{{"component", "Light"}, {"intensity", 2}},
            {{"component", "MeshFilter"}, {"mesh", "builtin/quad"}},
            {{"component", "MeshRenderer"}, {"materials", {{{"shader", "Unlit"}, {"emission", {1, 0.5, 0}}}}}},
            flicker}}},
         {{"id", 2}, {"name", "Cord"}, {"rotation", {0, 30, 0}}, {"components", {swing}}}});
    EXPECT_TRUE(tw->LoadSceneJson(Json({{"objects", objects}}).dump()));
  }
  Light* light() { return tw->world().Find("Tube")->GetComponent<Light>(); }
  // The light's intensity each frame for this many seconds.
  std::vector<float> Intensities(double seconds) {
    std::vector<float> out;
    for (int i = 0; i < seconds * 60; ++i) {
      tw->Step();
      out.push_back(light()->intensity);
    }
    return out;
  }
  // The cord's turn away from its rest about its axis, in degrees.
  float Swing() {
    Transform* t = tw->world().Find("Cord")->transform();
    return Quaternion::Angle(Quaternion::Euler(0, 30, 0), t->localRotation());
  }
  // The same turn signed: positive one way about the cord's axis (z), negative the other.
  float Lean() {
    Transform* t = tw->world().Find("Cord")->transform();
    const Quaternion q = Quaternion::Inverse(Quaternion::Euler(0, 30, 0)) * t->localRotation();
    return Swing() * (q.z * q.w >= 0 ? 1.0f : -1.0f);
  }
  std::unique_ptr<TestWorld> tw;
};

}  // namespace

TEST(Lamps, AFailingTubeWaversDropsOutNowAndThenAndReplaysWithItsSeed) {
  LampRun a(7, {{"dropoutChance", 1.5}});
  const std::vector<float> seen = a.Intensities(20);
  int dark = 0, wavering = 0, jumps = 0;
  for (size_t i = 0; i < seen.size(); ++i) {
    ASSERT_LE(seen[i], 2.0f + 1e-4f) << "never above the lamp's own intensity";
    if (seen[i] < 0.2f) ++dark;
    if (seen[i] > 2 * (1 - 0.35f) - 1e-3f && (i == 0 || std::abs(seen[i] - seen[i - 1]) > 1e-4f)) ++wavering;
    // Lit, it glides between levels: at most the whole depth over one of
    // its 1/9 s steps, so no more than 2 x 0.35 x 9 / 60 a frame.
    if (i > 0 && seen[i] > 0.2f && seen[i - 1] > 0.2f && std::abs(seen[i] - seen[i - 1]) > 0.106f) ++jumps;
  }
  EXPECT_EQ(jumps, 0) << "the light wavers, it does not jump";
  // 1.5 dropouts a second of about 0.12 s: some 3.6 s of 20 are dark.
  EXPECT_GT(dark, 60);
  EXPECT_LT(dark, 400);
  EXPECT_GT(wavering, 600) << "lit, the level moves between frames";
  // The bulb's glow goes with it.
  const float share = a.light()->intensity / 2;
  Material* m = a.tw->world().Find("Tube")->GetComponent<MeshRenderer>()->material();
  EXPECT_NEAR(m->emission.r, share, 1e-4f);
  EXPECT_NEAR(m->emission.g, 0.5f * share, 1e-4f);

  EXPECT_EQ(LampRun(7, {{"dropoutChance", 1.5}}).Intensities(20), seen) << "the same seed lights the same way";
  EXPECT_NE(LampRun(8, {{"dropoutChance", 1.5}}).Intensities(20), seen) << "another seed, another flicker";
}

TEST(Lamps, AnEmergencyLampBeatsSlowlyAndALampWithoutALightOnlySaysSo) {
  LampRun a(1, {{"flickerDepth", 0}, {"dropoutChance", 0}, {"pulsePeriod", 2}});
  a.tw->Step();
  EXPECT_NEAR(a.light()->intensity, 2, 0.02f);
  a.tw->StepSeconds(1 - 1.0 / 60);
  EXPECT_NEAR(a.light()->intensity, 2 * 0.1f, 0.02f) << "half a beat on: at its dimmest";
  a.tw->StepSeconds(1);
  EXPECT_NEAR(a.light()->intensity, 2, 0.02f);

  RegisterAllClasses(Registry::Default());
  TestWorld tw(GAME_ASSETS_DIR);
  ASSERT_TRUE(tw.LoadSceneJson(R"({"objects": [{"id": 1, "name": "Bare", "components": [
      {"component": "LampFlicker"}]}]})"));
  tw.Step(10);
  EXPECT_TRUE(tw.Logged("Bare: LampFlicker has no Light to flicker"));

  // A bulb with no period or no axis hangs still at rest.
  for (Json swing : {Json{{"period", 0}}, Json{{"axis", {0, 0, 0}}}}) {
    LampRun still(1, {}, swing);
    still.tw->StepSeconds(1.3);
    EXPECT_NEAR(still.Swing(), 0, 1e-3f) << swing.dump();
  }
  LampRun axisless(1, {}, {{"axis", {0, 0, 0}}});
  axisless.tw->Step();
  EXPECT_TRUE(axisless.tw->Logged("Cord: SwingingLight has no axis to swing about"));
}

TEST(Lamps, ABulbSwingsWithinItsArcOncePerPeriodFromASeededStart) {
  LampRun a(3, {}, {{"amplitude", 20}, {"period", 2}, {"axis", {0, 0, 1}}});
  float widest = 0;
  std::vector<float> first;
  for (int i = 0; i < 120; ++i) {
    a.tw->Step();
    first.push_back(a.Swing());
    widest = std::max(widest, first.back());
  }
  EXPECT_LE(widest, 20.01f);
  EXPECT_GT(widest, 19.5f);
  for (int i = 0; i < 120; ++i) {
    a.tw->Step();
    EXPECT_NEAR(a.Swing(), first[i], 0.05f) << "a period later it is where it was";
  }
  // Half a period on it is as far out on the other side: one swing there and back per period.
  const float now = a.Lean();
  ASSERT_GT(std::abs(now), 1);
  a.tw->Step(60);
  EXPECT_NEAR(a.Lean(), -now, 0.05f);
  // Two runs of one seed start their swing at one place; another seed elsewhere.
  LampRun b(3, {}, {{"amplitude", 20}, {"period", 2}});
  LampRun c(4, {}, {{"amplitude", 20}, {"period", 2}});
  b.tw->Step();
  c.tw->Step();
  EXPECT_NEAR(b.Swing(), first[0], 1e-4f);
  EXPECT_GT(std::abs(c.Swing() - first[0]), 0.01f);
}
