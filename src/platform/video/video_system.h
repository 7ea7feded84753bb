#pragma once
// Advances every playing VideoPlayer on the world's (scaled) clock at step 6.

#include <vector>

#include "platform/core/world.h"

class VideoPlayer;

class VideoSystem : public WorldSystem {
 public:
  using WorldSystem::WorldSystem;
  void Advance(float dt) override;
  void Add(VideoPlayer* p);
  void Remove(VideoPlayer* p);

 private:
  std::vector<Ref<VideoPlayer>> players_;
};
