/*
 * Keeps the list of enabled video players, moves them forward on each Advance, and draws the ones
 * in a camera mode when the renderer reaches the matching stage. Players enter and leave through
 * Add and Remove as they are enabled, disabled or destroyed. Advance refreshes the textures that
 * the camera pass then draws.
 */
#include "platform/video/video_system.h"

#include <algorithm>

#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "platform/video/video_player.h"

void VideoSystem::Add(VideoPlayer* p) {
  for (auto& r : players_)
    if (r.Get() == p) return;
  players_.push_back(Ref<VideoPlayer>(p));
}

void VideoSystem::Remove(VideoPlayer* p) {
  players_.erase(std::remove_if(players_.begin(), players_.end(),
                                [p](const Ref<VideoPlayer>& r) { return !r.Get() || r.Get() == p; }),
                 players_.end());
}

void VideoSystem::Advance(float dt) {
  if (!hooked_) {
    // Set once and never cleared, since a second pass would draw each picture twice.
    hooked_ = true;
    if (auto* r = world_.Get<Renderer>())
      r->AddCameraPass([this](Camera& camera, Renderer::CameraStage stage) {
        DrawOnCamera(camera, stage == Renderer::CameraStage::AfterScene);
      });
  }
  // Listeners run by p->Advance may change players_ or destroy p, so the loop walks a copy and
  // checks the reference again before UpdateTexture.
  auto snapshot = players_;
  for (auto& r : snapshot)
    if (VideoPlayer* p = r.Get(); p && p->isActiveAndEnabled()) {
      p->Advance(dt);
      if (r.Get()) p->UpdateTexture();
    }
}

void VideoSystem::DrawOnCamera(Camera& camera, bool inFront) {
  VideoRenderMode mode = inFront ? VideoRenderMode::CameraNearPlane : VideoRenderMode::CameraFarPlane;
  Renderer* renderer = world_.Get<Renderer>();
  for (auto& r : players_) {
    VideoPlayer* p = r.Get();
    if (!p || p->renderMode != mode || !p->isActiveAndEnabled() || !p->isPlaying() || !p->texture()) continue;
    Camera* target = p->targetCamera.Get();
    if (!target) target = MainCamera(world_);
    if (target != &camera) continue;
    renderer->DrawViewportPicture(p->texture(), Color(1, 1, 1, std::clamp(p->targetCameraAlpha, 0.0f, 1.0f)));
  }
}
