/*
 * Gives each test a fresh world and lets it reach objects by slash-separated path. Paths are
 * resolved by Find, which Get, Shown and Click build on, and time advances only when a test or
 * Click steps the world. A derived SetUp must call this one first, because the helpers all need
 * tw.
 */
#pragma once
// A headless world with every class of the game registered, a private
// preferences folder, and pointer helpers that click retained-UI controls
// where the screen shows them.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "game/register_all.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/reflect/registry.h"
#include "platform/testing/test_world.h"
#include "platform/ui/rect_transform.h"

class TitleWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterAllClasses(Registry::Default());
    // Process id and test name together keep tests apart, whether they run in one process or
    // several.
    prefsDir =
        std::filesystem::temp_directory_path() / ("menus_prefs_" + std::to_string(::getpid()) + "_" +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Leftovers of an earlier run with the same process id would otherwise act as saved
    // preferences.
    std::filesystem::remove_all(prefsDir);
    std::filesystem::create_directories(prefsDir);
    WorldOptions o = TestWorld::Options(GAME_ASSETS_DIR);
    o.prefsDir = prefsDir.string();
    tw = std::make_unique<TestWorld>(o);
  }
  void TearDown() override {
    // The world goes before its folder, so nothing it does while closing can follow the removal.
    tw.reset();
    std::filesystem::remove_all(prefsDir);
  }

  World& world() { return tw->world(); }
  // Inactive objects too, below an active root.
  GameObject* Find(const std::string& path) {
    const size_t slash = path.find('/');
    GameObject* root = world().Find(path.substr(0, slash));
    if (!root || slash == std::string::npos) return root;
    Transform* t = root->transform()->Find(path.substr(slash + 1));
    return t ? t->gameObject() : nullptr;
  }
  template <class T>
  T* Get(const std::string& path) {
    GameObject* go = Find(path);
    // The test continues after this failure, so callers must cope with null.
    EXPECT_NE(go, nullptr) << path;
    return go ? go->GetComponent<T>() : nullptr;
  }
  // A missing object counts as not shown.
  bool Shown(const std::string& path) {
    GameObject* go = Find(path);
    return go && go->activeInHierarchy();
  }
  std::string Scene() { return world().scenes().GetActiveScene().name; }

  // Moves the pointer onto the control, presses and releases: three frames.
  void Click(const std::string& path) {
    GameObject* go = Find(path);
    ASSERT_NE(go, nullptr) << path;
    auto* rect = dynamic_cast<RectTransform*>(go->transform());
    ASSERT_NE(rect, nullptr) << path << " is not an interface element";
    Vector3 c[4];
    rect->GetWorldCorners(c);
    // Corners 0 and 2 are opposite, so their mean is the centre: (100, 40) and (300, 80) give
    // (200, 60).
    tw->input().QueueMousePosition(Vector2((c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2));
    // The move gets its own frame, so the control is hovered before the press arrives.
    tw->Step();
    tw->MouseButton(0, true);
    tw->Step();
    tw->MouseButton(0, false);
    tw->Step();
  }

  std::filesystem::path prefsDir;
  std::unique_ptr<TestWorld> tw;
};
