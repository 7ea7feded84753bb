#pragma once
// Small headless scenes for the monster tests, written as JSON with a few shorthands.

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/register_all.h"
#include "platform/anim/animator.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/reflect/registry.h"
#include "platform/scene/scene_manager.h"
#include "platform/testing/test_world.h"

class MonsterTest : public ::testing::Test {
 protected:
  using Json = nlohmann::json;
  void SetUp() override {
    RegisterAllClasses(Registry::Default());
    tw = std::make_unique<TestWorld>(GAME_ASSETS_DIR);
  }
  World& world() { return tw->world(); }

  static Json Obj(int id, const std::string& name, std::vector<float> pos, Json components = Json::array(),
                  Json extra = Json::object()) {
    Json o = {{"id", id}, {"name", name}, {"position", pos}, {"components", components}};
    o.update(extra);
    return o;
  }
  static Json Ref(int id) { return {{"ref", id}}; }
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
  // A bare target tagged "Player" with a capsule (id 50).
  static Json Target(std::vector<float> pos) {
    return Obj(50, "Player", pos, Json::array({{{"component", "CapsuleCollider"}, {"radius", 0.4}, {"height", 1.8}}}),
               {{"tag", "Player"}});
  }
  static Json Agent() { return {{"component", "NavMeshAgent"}, {"baseOffset", 1}, {"radius", 0.4}}; }

  bool Load(const std::vector<Json>& objects) { return tw->LoadSceneJson(Json({{"objects", objects}}).dump()); }
  GameObject* Find(const std::string& path) { return world().Find(path); }
  template <class C>
  C* Get(const std::string& path) {
    GameObject* go = Find(path);
    EXPECT_NE(go, nullptr) << path;
    return go ? go->GetComponent<C>() : nullptr;
  }
  Transform* T(const std::string& path) {
    GameObject* go = Find(path);
    EXPECT_NE(go, nullptr) << path;
    return go ? go->transform() : nullptr;
  }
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
  // Counts every scene activation from now on.
  int* CountLoads() {
    auto count = std::make_shared<int>(0);
    loads_.push_back(count);
    world().scenes().sceneLoaded.push_back([count](const ::Scene&) { ++*count; });
    return count.get();
  }

  std::unique_ptr<TestWorld> tw;

 private:
  std::vector<std::shared_ptr<int>> loads_;
};
