/*
 * Turns short calls into the JSON objects a test hands to its scene loader, then finds the loaded
 * objects by path so the test can read or move them. A lookup of a missing path records a test
 * failure and returns null, so the test runs on and must not use that result.
 */
#pragma once
// Small headless scenes for the monster tests, written as JSON with a few shorthands.

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "enemy_scene_test.h"
#include "platform/anim/animator.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/reflect/registry.h"
#include "platform/scene/scene_manager.h"
#include "platform/testing/test_world.h"

class MonsterTest : public EnemySceneTest {
 protected:
  static Json Obj(int id, const std::string& name, std::vector<float> pos, Json components = Json::array(),
                  Json extra = Json::object()) {
    Json o = {{"id", id}, {"name", name}, {"position", pos}, {"components", components}};
    // Keys in extra win over the four above: a tag or parent is added, while a "components" entry
    // would replace the whole array.
    o.update(extra);
    return o;
  }
  static Json Ref(int id) { return {{"ref", id}}; }
  // A bare target tagged "Player" with a capsule (id 50).
  static Json Target(std::vector<float> pos) {
    return Obj(50, "Player", pos, Json::array({{{"component", "CapsuleCollider"}, {"radius", 0.4}, {"height", 1.8}}}),
               {{"tag", "Player"}});
  }
  static Json Agent() { return {{"component", "NavMeshAgent"}, {"baseOffset", 1}, {"radius", 0.4}}; }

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
  // Counts every scene activation from now on.
  int* CountLoads() {
    // Owned by both the callback and the fixture, so the raw pointer handed back stays valid for
    // the whole test.
    auto count = std::make_shared<int>(0);
    loads_.push_back(count);
    world().scenes().sceneLoaded.push_back([count](const ::Scene&) { ++*count; });
    return count.get();
  }

 private:
  std::vector<std::shared_ptr<int>> loads_;
};
