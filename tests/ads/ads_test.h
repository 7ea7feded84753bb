#pragma once
// A headless world with every class registered and the test ad network set up for a
// test: settings given in code, a controller and scheduler rig built on demand, and
// spies on the network's events.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ads/ad_controller.h"
#include "ads/ad_events.h"
#include "ads/ad_manager.h"
#include "game/register_all.h"
#include "platform/ads/test_ad_network.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/reflect/registry.h"
#include "platform/scene/dump.h"
#include "platform/testing/test_world.h"

class AdsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterAllClasses(Registry::Default());
    tw = std::make_unique<TestWorld>(GAME_ASSETS_DIR);
    tw->dt = 0.1f;
    network = TestAdNetwork::Of(world());
    ASSERT_NE(network, nullptr);
    network->settings().latency = 0;  // events arrive at the next frame
  }
  World& world() { return tw->world(); }
  void Seconds(double s) { tw->StepSeconds(s); }
  // Game time stands still while a full-screen ad is up; the viewer's clock does not.
  void RealSeconds(double s) {
    const double end = world().time().realtimeSinceStartup + s - 1e-9;
    while (world().time().realtimeSinceStartup < end) tw->Step();
  }
  double Now() { return world().time().time; }

  // The title's ad object: controller, and optionally rotator and scheduler.
  AdController* MakeController(const std::string& name = "Ads") {
    GameObject* go = tw->Create(name);
    return go->AddComponent<AdController>();
  }
  AdManager* MakeScheduler(AdController* controller, std::vector<std::string> units, bool timed = true) {
    GameObject* go = controller->gameObject();
    auto* rotator = go->AddComponent<AdDataRotator>();
    rotator->interRotatedData = std::move(units);
    rotator->levelStartInter = "5d6e7f8091a2b3c4";
    rotator->levelWinInter = "6e7f8091a2b3c4d5";
    rotator->levelLooseInter = "7f8091a2b3c4d5e6";
    auto* manager = go->AddComponent<AdManager>();
    manager->useTimedAds = timed;
    manager->adsClamp = Vector2(60, 90);
    return manager;
  }
  // Times (game seconds) at which an event of a format happened.
  std::vector<double>& Spy(AdEvent<std::string, AdError>& ev) {
    spies.emplace_back(std::make_unique<std::vector<double>>());
    auto* out = spies.back().get();
    ev.Add([this, out](const std::string&, const AdError&) { out->push_back(Now()); });
    return *out;
  }
  std::vector<double>& Spy(AdEvent<std::string, AdInfo>& ev) {
    spies.emplace_back(std::make_unique<std::vector<double>>());
    auto* out = spies.back().get();
    ev.Add([this, out](const std::string&, const AdInfo&) { out->push_back(Now()); });
    return *out;
  }
  FullscreenAdEvents& Inter() { return network->Events(FullscreenAdFormat::Interstitial); }

  std::unique_ptr<TestWorld> tw;
  TestAdNetwork* network = nullptr;
  std::vector<std::unique_ptr<std::vector<double>>> spies;
};
