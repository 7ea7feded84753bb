#pragma once
// A headless world with the player behaviours and the engine facilities they
// stand on registered, and helpers to build a player and play input.

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/anim/anim_classes.h"
#include "platform/audio/audio_classes.h"
#include "platform/audio/audio_clip.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/nav/nav_classes.h"
#include "platform/physics/physics_classes.h"
#include "platform/reflect/registry.h"
#include "platform/render/render_classes.h"
#include "platform/testing/test_world.h"
#include "platform/ui/event_system.h"
#include "platform/ui/ui_classes.h"
#include "player/player_classes.h"

// A pointer event at screen pixel (x, y) for a finger.
inline PointerEventData At(float x, float y, int id = 0) {
  PointerEventData e;
  e.pointerId = id;
  e.position = Vector2(x, y);
  return e;
}

class PlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Registry& r = Registry::Default();
    RegisterPhysicsClasses(r);
    RegisterRenderClasses(r);
    RegisterAudioClasses(r);
    RegisterUiClasses(r);
    RegisterAnimClasses(r);
    RegisterNavClasses(r);
    RegisterPlayerClasses(r);
    r.Finish();
    tw = std::make_unique<TestWorld>(GAME_ASSETS_DIR);
  }
  World& world() { return tw->world(); }
  Input& input() { return tw->input(); }
  GameObject* Find(const std::string& path) { return world().Find(path); }
  bool Load(const std::string& json) { return tw->LoadSceneJson(json); }

  // A silent clip of the given length, kept by the world's assets.
  AudioClip* Clip(const std::string& name, float seconds) {
    auto clip = AudioClip::Create(name, static_cast<int>(seconds * 44100), 1, 44100);
    return world().assets().Add(std::move(clip));
  }
  // One frame with a finger event (bottom-left origin pixels).
  void Touch(int finger, TouchPhase phase, float x, float y) {
    input().QueueTouch(finger, phase, Vector2(x, y));
    tw->Step();
  }

  // A registered field of a component as the dump writes it (run-time ones too).
  static nlohmann::json FieldOf(Object* c, const std::string& name) {
    for (const ClassInfo* k = Registry::Default().FindByType(typeid(*c)); k; k = k->base)
      for (const FieldInfo& f : k->fields)
        if (f.name == name) {
          WriteContext ctx;
          return f.write(k->cast(c), ctx);
        }
    ADD_FAILURE() << "no field " << name;
    return nullptr;
  }
  static float FloatOf(Object* c, const std::string& name) { return FieldOf(c, name).get<float>(); }
  static bool BoolOf(Object* c, const std::string& name) { return FieldOf(c, name).get<bool>(); }

  std::unique_ptr<TestWorld> tw;
};
