#pragma once
// Plays a video file from the game's read-only data folder: decodes frames
// to RGBA on the world's clock (so a headless run is exact), and tells
// listeners when the end is reached. A missing or damaged file is logged and
// the player simply does not play.
//
// Each new picture goes into the player's texture(); while playing, the
// renderer shows it by renderMode: over the whole view of targetCamera (the
// main camera when none is set) in front of the scene (CameraNearPlane,
// blended by targetCameraAlpha) or behind it (CameraFarPlane), or copied
// into targetTexture (RenderTexture). APIOnly leaves the texture to scripts.
//
// `url` is a path under the data folder ("video/intro.mp4"), the same as an
// absolute path inside it (dataPath + "/video.mp4") or a file: address
// inside it. Anything else (other folders, other schemes) is refused.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/math/color.h"
#include "platform/reflect/enum_names.h"
#include "platform/reflect/event_list.h"

class Camera;
class RenderTexture;
class Texture2D;
class VideoDecoder;

enum class VideoRenderMode {
  CameraFarPlane = 0,
  CameraNearPlane = 1,
  RenderTexture = 2,
  MaterialOverride = 3,
  APIOnly = 4
};
GAME_ENUM_NAMES(VideoRenderMode, CameraFarPlane, CameraNearPlane, RenderTexture, MaterialOverride, APIOnly)

class VideoPlayer : public Behaviour {
 public:
  std::string url;
  bool playOnAwake = true;
  bool isLooping = false;
  VideoRenderMode renderMode = VideoRenderMode::CameraNearPlane;
  float playbackSpeed = 1;
  float targetCameraAlpha = 1;
  Ref<Camera> targetCamera;
  Ref<RenderTexture> targetTexture;
  EventList loopPointReached;  // fired with this player as the argument

  VideoPlayer();
  ~VideoPlayer() override;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  void Play();
  void Pause();
  void Stop();
  bool Prepare();
  bool isPlaying() const { return playing_; }
  bool isPaused() const { return paused_; }
  bool isPrepared() const;
  double time() const { return time_; }
  long frame() const;
  double length() const;
  int width() const;
  int height() const;
  // The picture shown now: width * height RGBA bytes, top row first; empty before the first frame.
  const std::vector<uint8_t>& pixels() const;
  // Rises each time pixels() changes (for whoever uploads them to a texture).
  uint64_t pictureVersion() const { return pictureVersion_; }
  // The picture shown now as a texture (null before the first picture).
  Texture2D* texture() const { return texture_.Get(); }
  // Copies a new picture into texture(), and on into targetTexture in
  // RenderTexture mode (the video system calls it each frame).
  void UpdateTexture();
  void SetUrl(const std::string& value);
  const std::string& GetUrl() const { return url; }
  const std::string& resolvedPath() const { return resolved_; }

  // C++ listeners for the end of the video (after the scene's event list).
  void OnLoopPointReached(std::function<void(VideoPlayer*)> fn) { endListeners_.push_back(std::move(fn)); }

  void Advance(float dt);

 protected:
  void OnDestroyComponent() override;

 private:
  bool Resolve(std::string& relative, std::string& why) const;  // the url as a path under the assets
  std::unique_ptr<VideoDecoder> decoder_;
  std::vector<std::function<void(VideoPlayer*)>> endListeners_;
  std::string preparedUrl_, resolved_;
  bool playing_ = false;
  bool paused_ = false;
  bool failed_ = false;
  double time_ = 0;
  uint64_t pictureVersion_ = 0;
  uint64_t textureVersion_ = 0;  // the picture texture_ holds
  Ref<Texture2D> texture_;
  std::vector<Color32> rows_;  // the picture flipped to bottom row first, reused
};
