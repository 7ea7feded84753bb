/*
 * Opens a video file into a decoder, moves a playback clock over it and passes each new picture on
 * to a texture. Prepare turns the url into a file and opens it, Play decodes the picture at the
 * current time, and Advance then steps the clock and deals with the end. Every new picture raises
 * pictureVersion_, and UpdateTexture compares that with textureVersion_ so one picture is uploaded
 * once. Stop closes the decoder and sets the clock to 0, while Pause leaves both as they are.
 */
#include "platform/video/video_player.h"

#include <cstring>
#include <filesystem>

#include "platform/core/world.h"
#include "platform/render/texture.h"
#include "platform/video/video_decoder.h"
#include "platform/video/video_system.h"

namespace fs = std::filesystem;

VideoPlayer::VideoPlayer() : decoder_(std::make_unique<VideoDecoder>()) {}
VideoPlayer::~VideoPlayer() = default;

void VideoPlayer::Awake() {
  if (playOnAwake && !url.empty()) Play();
}

void VideoPlayer::OnEnable() {
  if (auto* sys = world_->Get<VideoSystem>()) sys->Add(this);
}

void VideoPlayer::OnDisable() {
  if (auto* sys = world_->Get<VideoSystem>()) sys->Remove(this);
}

void VideoPlayer::OnDestroyComponent() {
  if (auto* sys = world_ ? world_->Get<VideoSystem>() : nullptr) sys->Remove(this);
  decoder_->Close();
  // The picture was made for this player alone: it goes with it, or every scene that
  // holds a video would leave one behind.
  if (Texture2D* t = texture_.Get()) {
    t->gpu.reset();
    // If the asset store does not let go of the texture, shrinking it to 1 by 1 keeps a full-size
    // picture from staying in memory.
    if (!world_->assets().Release(t)) t->Reinitialize(1, 1);
  }
}

void VideoPlayer::UpdateTexture() {
  if (pictureVersion_ == textureVersion_) return;
  // Marked as taken before the checks below, so a picture they turn down is skipped once and not
  // tried again each frame.
  textureVersion_ = pictureVersion_;
  const std::vector<uint8_t>& px = decoder_->pixels();
  int w = decoder_->width(), h = decoder_->height();
  // A 640 by 360 picture must hold exactly 921600 bytes. The cast comes first so that the product
  // is not worked out in int.
  if (w <= 0 || h <= 0 || px.size() != static_cast<size_t>(w) * h * 4) return;
  Texture2D* tex = texture_.Get();
  if (!tex) {
    tex = Texture2D::Create(*world_, w, h, false);
    tex->name = "VideoPlayer '" + Path() + "'";
    tex->wrapMode = TextureWrapMode::Clamp;
    texture_ = tex;
  } else if (tex->width() != w || tex->height() != h) {
    tex->Reinitialize(w, h);
  }
  // Decoded rows run top first; textures keep the bottom row first.
  rows_.resize(static_cast<size_t>(w) * h);
  // Row y lands in row h - 1 - y: with three rows, 0, 1, 2 go to 2, 1, 0. rows_ is indexed in
  // pixels and px in bytes, hence the factor 4 on one side only.
  for (int y = 0; y < h; ++y)
    std::memcpy(&rows_[static_cast<size_t>(h - 1 - y) * w], &px[static_cast<size_t>(y) * w * 4],
                static_cast<size_t>(w) * 4);
  if (!tex->SetPixels32(rows_)) return;
  tex->Apply(false);
  if (renderMode == VideoRenderMode::RenderTexture) {
    if (RenderTexture* target = targetTexture.Get())
      Graphics::Blit(*world_, tex, target);
    else
      world_->log().Once("video-no-target:" + std::to_string(GetInstanceID()), LogLevel::Warning,
                         "VideoPlayer on '" + Path() + "' plays into a render texture but has no targetTexture");
  }
}

// Setting the same url again leaves a running video alone. A new one is not opened here but by the
// next Prepare or Play.
void VideoPlayer::SetUrl(const std::string& value) {
  if (value == url) return;
  url = value;
  Stop();
}

// On success full holds a path relative to the data folder, not an absolute one; on failure why
// holds the reason for the log.
bool VideoPlayer::Resolve(std::string& full, std::string& why) const {
  std::string path = url;
  if (path.rfind("file://", 0) == 0)
    path = path.substr(7);
  else if (path.rfind("file:", 0) == 0)
    path = path.substr(5);
  else if (auto colon = path.find(':'); colon != std::string::npos && path.find('/') > colon) {
    // A colon before the first slash marks a scheme. With no slash at all, find gives npos, which
    // is larger than the colon's place, so "scheme:clip.mp4" is refused too, while "video/a:b.mp4"
    // gets past this test.
    why = "only files in the game's data folder are played";
    return false;
  }
  const AssetReader& reader = world_->assets().reader();
  if (!path.empty() && path[0] == '/') {
    // Absolute: fine only inside the data folder.
    std::error_code ec;
    fs::path root = fs::weakly_canonical(fs::absolute(reader.root(), ec), ec);
    fs::path p = fs::path(path).lexically_normal();
    // With root /game/data, /game/data/video/a.mp4 becomes video/a.mp4, but /game/other/a.mp4
    // becomes ../other/a.mp4 and is refused for its leading "..".
    fs::path rel = p.lexically_relative(root);
    if (rel.empty() || *rel.begin() == "..") {
      why = "the file is outside the game's data folder";
      return false;
    }
    path = rel.string();
  }
  if (!reader.Resolve(path, full, why)) return false;
  // No link may lead out of the data folder either.
  std::error_code ec;
  fs::path real = fs::weakly_canonical(full, ec);
  fs::path root = fs::weakly_canonical(fs::absolute(reader.root(), ec), ec);
  fs::path rel = real.lexically_relative(root);
  if (rel.empty() || *rel.begin() == "..") {
    why = "the file is outside the game's data folder";
    return false;
  }
  full = rel.generic_string();
  return true;
}

bool VideoPlayer::Prepare() {
  // Already open for this url: keep the decoder and its position instead of reading the file
  // again.
  if (decoder_->isOpen() && preparedUrl_ == url) return true;
  decoder_->Close();
  preparedUrl_ = url;
  failed_ = false;
  std::string full, why;
  if (url.empty()) {
    why = "no url is set";
  } else if (Resolve(full, why)) {
    const AssetReader& reader = world_->assets().reader();
    resolved_ = (fs::path(reader.root()) / full).string();
    std::vector<unsigned char> bytes;
    // The steps run in order and stop at the first failure, so why tells of the step that failed.
    if (reader.ReadBytes(full, bytes, why) && decoder_->Open(full, std::move(bytes), why)) return true;
  }
  failed_ = true;
  world_->log().Error("VideoPlayer on '" + Path() + "' cannot play \"" + url + "\": " + why);
  return false;
}

// url is a public field and can change without SetUrl, so an open decoder alone does not prove
// that the right file is loaded.
bool VideoPlayer::isPrepared() const { return decoder_->isOpen() && preparedUrl_ == url; }

void VideoPlayer::Play() {
  if (playing_ && !paused_) return;
  if (paused_) {
    paused_ = false;
    return;
  }
  if (!Prepare()) return;
  playing_ = true;
  paused_ = false;
  std::string error;
  // Decodes a picture at once, so there is one to show before the first Advance.
  if (decoder_->AdvanceTo(time_, error)) ++pictureVersion_;
}

void VideoPlayer::Pause() {
  // Set only while playing, so paused_ implies playing_; isPlaying stays true during a pause.
  if (playing_) paused_ = true;
}

void VideoPlayer::Stop() {
  playing_ = false;
  paused_ = false;
  time_ = 0;
  if (decoder_->isOpen()) {
    std::string error;
    decoder_->Close();
    preparedUrl_.clear();
  }
}

long VideoPlayer::frame() const { return decoder_->isOpen() ? decoder_->frame() : -1; }
double VideoPlayer::length() const { return decoder_->isOpen() ? decoder_->duration() : 0; }
int VideoPlayer::width() const { return decoder_->width(); }
int VideoPlayer::height() const { return decoder_->height(); }
const std::vector<uint8_t>& VideoPlayer::pixels() const { return decoder_->pixels(); }

void VideoPlayer::Advance(float dt) {
  if (!playing_ || paused_ || !decoder_->isOpen()) return;
  // A dt of 0.02 at playbackSpeed 2 moves the clock by 0.04 seconds.
  time_ += static_cast<double>(dt) * playbackSpeed;
  std::string error;
  if (decoder_->AdvanceTo(time_, error)) ++pictureVersion_;
  if (!error.empty()) {
    world_->log().Once("video-decode:" + std::to_string(GetInstanceID()), LogLevel::Error,
                       "VideoPlayer on '" + Path() + "': " + error + " (" + url + ")");
  }
  // Running out of frames is not yet the end: the last picture keeps its time on screen until the
  // clock reaches the duration.
  if (!decoder_->ended() || time_ < decoder_->duration()) return;

  // The end: loop or stop first, so a listener that calls Play starts afresh.
  if (isLooping) {
    time_ = 0;
    std::string rewindError;
    if (!decoder_->Rewind(rewindError)) {
      world_->log().Error("VideoPlayer on '" + Path() + "': " + rewindError);
      playing_ = false;
    } else if (decoder_->AdvanceTo(0, rewindError)) {
      ++pictureVersion_;
    }
  } else {
    playing_ = false;
  }
  // A listener may destroy this player, so the reference is tested before each further call.
  Ref<VideoPlayer> self(this);
  loopPointReached.Invoke(Arg(static_cast<Object*>(this)));
  // Iterates over a copy, because a listener that adds another one would change endListeners_
  // during the loop.
  auto listeners = endListeners_;
  for (auto& fn : listeners) {
    if (!self.Get()) break;
    world_->Guard(this, "loopPointReached", [&] { fn(this); });
  }
}
