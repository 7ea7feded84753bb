/*
 * Gives tests a headless world with a fixed seed, stepped by a constant dt so that runs repeat.
 */
#include "platform/testing/test_world.h"

#include <cstdlib>

#include "platform/core/core_classes.h"
#include "platform/engine/engine_world.h"

WorldOptions TestWorld::Options(const std::string& assetsDir) {
  WorldOptions o;
  o.assetsDir = assetsDir.empty() ? std::string("/nonexistent-assets") : assetsDir;
  o.headless = true;
  o.seed = 1234;
  o.echoLog = std::getenv("GAME_TEST_LOG") != nullptr;
  return o;
}

TestWorld::TestWorld(const std::string& assetsDir) : TestWorld(Options(assetsDir)) {}

TestWorld::TestWorld(WorldOptions options) {
  // Core classes are registered before the world is made.
  RegisterCoreClasses(Registry::Default());
  world_ = MakeWorld(std::move(options));
}

void TestWorld::Step(int frames) {
  for (int i = 0; i < frames; ++i) world_->Step(dt);
}

void TestWorld::StepSeconds(double seconds) {
  // The small margin absorbs rounding: ten steps of 0.1 add up to just under 1.0, which would
  // otherwise cost an eleventh step.
  double end = world_->time().time + seconds - 1e-9;
  while (world_->time().time < end) world_->Step(dt);
}

bool TestWorld::LoadSceneJson(const std::string& json, const std::string& name) {
  return world_->scenes().LoadSceneFromJson(name, json);
}

std::string CallLog::Joined() const {
  std::string s;
  // Puts a space before each call but the first.
  for (size_t i = 0; i < calls.size(); ++i) s += (i ? " " : "") + calls[i];
  return s;
}
