#pragma once
// A headless world with every class registered, for the level devices: scenes given as
// JSON text, a player collider to walk into volumes, and finders.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/register_all.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/reflect/registry.h"
#include "platform/testing/test_world.h"

class WorldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterAllClasses(Registry::Default());
    tw = std::make_unique<TestWorld>(GAME_ASSETS_DIR);
  }
  World& world() { return tw->world(); }
  GameObject* Find(const std::string& path) { return world().Find(path); }
  template <class T>
  T* Get(const std::string& path) {
    GameObject* go = Find(path);
    return go ? go->GetComponent<T>() : nullptr;
  }
  bool Load(const std::string& json) { return tw->LoadSceneJson(json); }
  // A collider that stands in for whatever walks into a volume.
  Collider* Walker(const std::string& name, const std::string& tag = "Player") {
    GameObject* go = tw->Create(name);
    go->tag = tag;
    return go->AddComponent<BoxCollider>();
  }

  std::unique_ptr<TestWorld> tw;
};
