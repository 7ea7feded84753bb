#include "platform/video/video_system.h"

#include <algorithm>

#include "platform/video/video_player.h"

void VideoSystem::Add(VideoPlayer* p) {
  for (auto& r : players_)
    if (r.Get() == p) return;
  players_.push_back(Ref<VideoPlayer>(p));
}

void VideoSystem::Remove(VideoPlayer* p) {
  players_.erase(std::remove_if(players_.begin(), players_.end(), [p](const Ref<VideoPlayer>& r) { return !r.Get() || r.Get() == p; }),
                 players_.end());
}

void VideoSystem::Advance(float dt) {
  auto snapshot = players_;
  for (auto& r : snapshot)
    if (VideoPlayer* p = r.Get(); p && p->isActiveAndEnabled()) p->Advance(dt);
}
