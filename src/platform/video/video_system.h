#pragma once
// Advances every playing VideoPlayer on the world's (scaled) clock after
// Update and the routines, and puts their pictures where their render mode
// says: into their textures at once, onto their cameras' views when the
// renderer draws them.

#include <vector>

#include "platform/core/world.h"

class Camera;
class VideoPlayer;

class VideoSystem : public WorldSystem {
 public:
  using WorldSystem::WorldSystem;
  void Advance(float dt) override;
  void Add(VideoPlayer* p);
  void Remove(VideoPlayer* p);

 private:
  void DrawOnCamera(Camera& camera, bool inFront);
  std::vector<Ref<VideoPlayer>> players_;
  bool hooked_ = false;
};
