#pragma once
// What the enemy and monster fixtures share: a headless world with the whole
// game registered, the floor and walls of their small JSON scenes, loading
// them, and reading a registered field as the dump writes it.

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/register_all.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/reflect/registry.h"
#include "platform/testing/test_world.h"

class EnemySceneTest : public ::testing::Test {
 protected:
  using Json = nlohmann::json;
  void SetUp() override {
    RegisterAllClasses(Registry::Default());
    tw = std::make_unique<TestWorld>(GAME_ASSETS_DIR);
  }
  World& world() { return tw->world(); }

  static Json Floor() {
    return {{"id", 1},
            {"name", "Floor"},
            {"static", true},
            {"position", {0, -0.5, 0}},
            {"scale", {80, 1, 80}},
            {"components", Json::array({{{"component", "BoxCollider"}}})}};
  }
  static Json Box(int id, const std::string& name, std::vector<float> pos, std::vector<float> scale) {
    return {{"id", id},        {"name", name},   {"static", true},
            {"position", pos}, {"scale", scale}, {"components", Json::array({{{"component", "BoxCollider"}}})}};
  }
  bool Load(const std::vector<Json>& objects) { return tw->LoadSceneJson(Json({{"objects", objects}}).dump()); }
  GameObject* Find(const std::string& path) { return world().Find(path); }

  // A registered field as the dump writes it (run-time ones too).
  static Json FieldOf(Object* c, const std::string& name) {
    for (const ClassInfo* k = Registry::Default().FindByType(typeid(*c)); k; k = k->base)
      for (const FieldInfo& f : k->fields)
        if (f.name == name) {
          WriteContext ctx;
          return f.write(k->cast(c), ctx);
        }
    ADD_FAILURE() << "no field " << name;
    return nullptr;
  }

  std::unique_ptr<TestWorld> tw;
};
