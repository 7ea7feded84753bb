#pragma once
// A headless world with every class of the game registered, a screen of a
// chosen size, and helpers that build window menus and point at them.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/register_all.h"
#include "menus/menu_element.h"
#include "menus/menu_manager.h"
#include "menus/menu_window.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/reflect/registry.h"
#include "platform/testing/test_world.h"

using Kind = MenuElement::ElementTypes;

class MenuTest : public ::testing::Test {
 public:
  World& world() { return tw->world(); }
  Input& input() { return tw->input(); }
  Time& time() { return tw->time(); }

 protected:
  void SetUp() override {
    RegisterAllClasses(Registry::Default());
    Registry::Default().Finish();
    MakeWorld(800, 480);
  }
  void MakeWorld(int width, int height) {
    WorldOptions o = TestWorld::Options(GAME_ASSETS_DIR);
    o.screenWidth = width;
    o.screenHeight = height;
    screenHeight = static_cast<float>(height);
    tw = std::make_unique<TestWorld>(o);
  }
  // An open window on a new object.
  MenuWindow* Window(const std::string& name, Vector2 size, std::vector<MenuElement> elements = {},
                     bool withSound = false) {
    GameObject* go = tw->Create(name);
    if (withSound) go->AddComponent<AudioSource>()->playOnAwake = false;
    auto* w = go->AddComponent<MenuWindow>();
    w->size = size;
    w->Elements = std::move(elements);
    // Opened again with its fields set, as a scene would have opened it.
    w->SetEnabled(false);
    w->SetEnabled(true);
    return w;
  }
  static MenuElement Element(Kind type, Vector2 position, Vector2 size, float parameterFloat = 0,
                             const std::string& caption = "Button") {
    MenuElement e;
    e.type = type;
    e.position = position;
    e.size = size;
    e.parameterFloat = parameterFloat;
    e.caption = caption;
    return e;
  }
  AudioClip* Clip(const std::string& name, float seconds) {
    return world().assets().Add(AudioClip::Create(name, static_cast<int>(seconds * 44100), 1, 44100));
  }

  // One frame with the pointer at (x, y) in interface pixels (top left).
  void Frame(float x, float y, int button = -1, bool down = false) {
    input().QueueMousePosition(Vector2(x, screenHeight - y));
    if (button >= 0) input().QueueMouseButton(button, down);
    tw->Step();
  }
  // Moves there, presses and releases: one click, three frames.
  void Click(Vector2 p) {
    Frame(p.x, p.y);
    Frame(p.x, p.y, 0, true);
    Frame(p.x, p.y, 0, false);
  }
  // The same with a finger (the touch stands in for the pointer).
  void Tap(Vector2 p) {
    input().QueueTouch(0, TouchPhase::Began, Vector2(p.x, screenHeight - p.y));
    tw->Step();
    input().QueueTouch(0, TouchPhase::Ended, Vector2(p.x, screenHeight - p.y));
    tw->Step();
    tw->Step();
  }
  // The middle of a window's element on the screen (content not scrolled).
  static Vector2 CenterOf(MenuWindow* w, size_t element) {
    const Rect r = w->GetWindowRect();
    const MenuElement& e = w->Elements.at(element);
    return Vector2(r.x + e.currentPosition.x + e.size.x / 2, r.y + e.currentPosition.y + e.size.y / 2);
  }

  std::unique_ptr<TestWorld> tw;
  float screenHeight = 480;
};
