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
  std::unique_ptr<TestWorld> tw;
};

}  // namespace

TEST(Lamps, AFailingTubeWaversDropsOutNowAndThenAndReplaysWithItsSeed) {
  LampRun a(7, {{"dropoutChance", 1.5}});
  const std::vector<float> seen = a.Intensities(20);
  int dark = 0, wavering = 0;
  for (size_t i = 0; i < seen.size(); ++i) {
    ASSERT_LE(seen[i], 2.0f + 1e-4f) << "never above the lamp's own intensity";
    if (seen[i] < 0.2f) ++dark;
    if (seen[i] > 2 * (1 - 0.35f) - 1e-3f && (i == 0 || std::abs(seen[i] - seen[i - 1]) > 1e-4f)) ++wavering;
  }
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
  // Two runs of one seed start their swing at one place; another seed elsewhere.
  LampRun b(3, {}, {{"amplitude", 20}, {"period", 2}});
  LampRun c(4, {}, {{"amplitude", 20}, {"period", 2}});
  b.tw->Step();
  c.tw->Step();
  EXPECT_NEAR(b.Swing(), first[0], 1e-4f);
  EXPECT_GT(std::abs(c.Swing() - first[0]), 0.01f);
}
