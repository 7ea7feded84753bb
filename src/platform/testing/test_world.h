#pragma once
// A headless world for tests: a fixed frame time, scripted input, log capture
// (quiet unless GAME_TEST_LOG is set), a seeded random and a fixed display.

#include <memory>
#include <string>

#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/reflect/registry.h"
#include "platform/scene/scene_manager.h"

class TestWorld {
 public:
  static WorldOptions Options(const std::string& assetsDir = "");
  explicit TestWorld(const std::string& assetsDir = "");
  explicit TestWorld(WorldOptions options);

  World& world() { return *world_; }
  World* operator->() { return world_.get(); }
  Log& log() { return world_->log(); }
  Input& input() { return world_->input(); }
  Time& time() { return world_->time(); }

  float dt = 1.0f / 60.0f;
  void Step(int frames = 1);
  // Steps whole frames until at least this much game time has passed.
  void StepSeconds(double seconds);

  GameObject* Create(const std::string& name = "GameObject", Transform* parent = nullptr) {
    return world_->CreateGameObject(name, parent);
  }
  // Loads a scene given as JSON text (parsing errors fail the load).
  bool LoadSceneJson(const std::string& json, const std::string& name = "TestScene");
  bool LoadSceneFile(const std::string& nameOrPath) { return world_->scenes().LoadSceneNow(nameOrPath); }

  // Input for the next Step.
  void Key(KeyCode key, bool down) { world_->input().QueueKey(key, down); }
  void MouseButton(int button, bool down) { world_->input().QueueMouseButton(button, down); }

  bool Logged(const std::string& fragment) const { return world_->log().Contains(fragment); }
  int LogCount(const std::string& fragment) const { return world_->log().Count(fragment); }

 private:
  std::unique_ptr<World> world_;
};

// Records calls into a shared list: what a test spy behaviour saw, in order.
struct CallLog {
  std::vector<std::string> calls;
  void Add(std::string s) { calls.push_back(std::move(s)); }
  std::string Joined() const;
  void Clear() { calls.clear(); }
};
