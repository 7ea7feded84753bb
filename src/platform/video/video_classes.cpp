/*
 * Describes VideoPlayer to the reflection registry, with its data, read-only state and callable
 * operations, and registers VideoSystem.
 */
#include "platform/video/video_classes.h"

#include "platform/reflect/registration.h"
#include "platform/render/camera.h"
#include "platform/render/render_classes.h"
#include "platform/render/texture.h"
#include "platform/video/video_player.h"
#include "platform/video/video_system.h"

void RegisterVideoClasses(Registry& r) {
  // FirstRun is keyed by this very function, so a repeated call returns before registering
  // anything twice.
  if (!r.FirstRun(RegisterVideoClasses)) return;
  // Goes first because targetCamera and targetTexture refer to render types.
  RegisterRenderClasses(r);
  r.Enum<VideoRenderMode>();
  // Setting url goes through SetUrl, so its code runs on each change, while the entries added with
  // Field bind straight to the members.
  r.Class<VideoPlayer, Behaviour>("VideoPlayer")
      .Property("url", &VideoPlayer::GetUrl, &VideoPlayer::SetUrl)
      .Field("playOnAwake", &VideoPlayer::playOnAwake)
      .Field("isLooping", &VideoPlayer::isLooping)
      .Field("renderMode", &VideoPlayer::renderMode)
      .Field("playbackSpeed", &VideoPlayer::playbackSpeed)
      .Field("targetCameraAlpha", &VideoPlayer::targetCameraAlpha)
      .Field("targetCamera", &VideoPlayer::targetCamera)
      .Field("targetTexture", &VideoPlayer::targetTexture)
      .Field("loopPointReached", &VideoPlayer::loopPointReached)
      .ReadOnly("isPlaying", &VideoPlayer::isPlaying)
      .ReadOnly("time", &VideoPlayer::time)
      .ReadOnly("frame", &VideoPlayer::frame)
      .Op("Play", &VideoPlayer::Play)
      .Op("Pause", &VideoPlayer::Pause)
      .Op("Stop", &VideoPlayer::Stop)
      .Op("set_url", &VideoPlayer::SetUrl);
  r.System<VideoSystem>("Video", 250);
}
