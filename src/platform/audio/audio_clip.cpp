/*
 * Turns sound files into 16-bit samples held in memory, and makes silent clips that code can fill.
 * LoadAsset reads the whole file into a byte buffer, lets libsndfile pull from it through the Vio
 * callbacks, and appends decoded chunks to the clip. Create skips decoding and allocates zeros.
 * GetData and SetData then convert between the stored integers and floats, with the same scale in
 * both directions.
 */
#include "platform/audio/audio_clip.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/error_text.h"
#include "platform/core/world.h"

namespace {

// libsndfile reads the clip out of memory, so every byte goes through the
// asset reader (a phone's packaged assets stand in for files later).
struct MemoryFile {
  const unsigned char* data = nullptr;
  sf_count_t size = 0;
  sf_count_t pos = 0;
};

sf_count_t VioLength(void* user) { return static_cast<MemoryFile*>(user)->size; }

// A target outside the buffer gives -1 and leaves the position alone; the end itself is a valid
// target, from which reads return 0.
sf_count_t VioSeek(sf_count_t offset, int whence, void* user) {
  auto* f = static_cast<MemoryFile*>(user);
  sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? f->pos : f->size;
  sf_count_t next = base + offset;
  if (next < 0 || next > f->size) return -1;
  f->pos = next;
  return f->pos;
}

// A read is cut to the bytes that remain: with size 100 and position 90, a request for 64 copies
// 10 and moves to 100.
sf_count_t VioRead(void* out, sf_count_t count, void* user) {
  auto* f = static_cast<MemoryFile*>(user);
  sf_count_t n = std::max<sf_count_t>(0, std::min(count, f->size - f->pos));
  if (n > 0) std::memcpy(out, f->data + f->pos, static_cast<size_t>(n));
  f->pos += n;
  return n;
}

sf_count_t VioWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t VioTell(void* user) { return static_cast<MemoryFile*>(user)->pos; }

int16_t ToPcm(float v) {
  // NaN has to go first, since clamp would pass it through and lround has no defined result for
  // it.
  if (!(v == v)) v = 0;  // NaN
  v = std::clamp(v, -1.0f, 1.0f);
  // The scale is symmetric: 1 becomes 32767, -1 becomes -32767, and 0.5 gives 16383.5, which
  // rounds to 16384.
  return static_cast<int16_t>(std::lround(v * 32767.0f));
}

}  // namespace

std::unique_ptr<AudioClip> AudioClip::LoadAsset(World& world, const std::string& path, std::string& error) {
  std::vector<unsigned char> bytes;
  if (!world.assets().reader().ReadBytes(path, bytes, error)) return nullptr;

  // The decoder keeps pointers to this struct and, through it, to the bytes, so both are declared
  // before the closer and outlive the open handle.
  MemoryFile file{bytes.data(), static_cast<sf_count_t>(bytes.size()), 0};
  SF_VIRTUAL_IO io{VioLength, VioSeek, VioRead, VioWrite, VioTell};
  SF_INFO info{};
  SNDFILE* sf = sf_open_virtual(&io, SFM_READ, &info, &file);
  if (!sf) {
    error = std::string("not a readable sound file (") + ErrorText(sf_strerror(nullptr)) + ")";
    return nullptr;
  }
  std::unique_ptr<SNDFILE, int (*)(SNDFILE*)> closer(sf, sf_close);
  // The channel count must be known to be at least 1 before it divides the sample limit below.
  if (info.channels < 1 || info.channels > kMaxChannels) {
    error = "unsupported channel count " + std::to_string(info.channels);
    return nullptr;
  }
  if (info.samplerate < 1 || info.samplerate > kMaxFrequency) {
    error = "unsupported sample rate " + std::to_string(info.samplerate);
    return nullptr;
  }

  auto clip = std::make_unique<AudioClip>();
  clip->channels_ = info.channels;
  clip->frequency_ = info.samplerate;
  // The header's frame count is only a hint (it can be missing or lie in a
  // damaged file), so read in chunks until the decoder stops.
  const sf_count_t maxFrames = kMaxSamples / info.channels;
  if (info.frames > 0 && info.frames <= maxFrames) clip->pcm_.reserve(static_cast<size_t>(info.frames * info.channels));
  constexpr sf_count_t kChunk = 4096;
  std::vector<int16_t> chunk(static_cast<size_t>(kChunk * info.channels));
  sf_count_t frames = 0;
  for (;;) {
    // The call counts frames, not single values, so a full stereo chunk of 4096 frames fills 8192
    // entries.
    sf_count_t got = sf_readf_short(sf, chunk.data(), kChunk);
    if (got <= 0) break;
    frames += got;
    // Tested before the insert, so the clip never grows past kMaxSamples; for stereo the limit is
    // 67108864 frames.
    if (frames > maxFrames) {
      error = "sound too long to keep in memory";
      return nullptr;
    }
    clip->pcm_.insert(clip->pcm_.end(), chunk.begin(), chunk.begin() + got * info.channels);
  }
  // The loop ends the same way at the end of the sound and on a decoding error; only the handle's
  // error state tells them apart.
  if (sf_error(sf) != SF_ERR_NO_ERROR) {
    error = std::string("damaged sound data (") + ErrorText(sf_strerror(sf)) + ")";
    return nullptr;
  }
  clip->samples_ = static_cast<int>(frames);
  size_t slash = path.find_last_of('/');
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  // Cut at the last dot, so "audio/door.open.ogg" is named "door.open".
  clip->name = base.substr(0, base.find_last_of('.'));
  return clip;
}

std::unique_ptr<AudioClip> AudioClip::Create(const std::string& name, int samples, int channels, int frequency) {
  // The product is widened to 64 bits first, as samples times channels could overflow an int
  // before the comparison.
  if (channels < 1 || channels > kMaxChannels || frequency < 1 || frequency > kMaxFrequency || samples < 0 ||
      static_cast<int64_t>(samples) * channels > kMaxSamples)
    return nullptr;
  auto clip = std::make_unique<AudioClip>();
  clip->name = name;
  clip->samples_ = samples;
  clip->channels_ = channels;
  clip->frequency_ = frequency;
  clip->pcm_.assign(static_cast<size_t>(samples) * channels, 0);
  return clip;
}

bool AudioClip::GetData(float* out, int count, int offsetSamples) const {
  if (!out || count < 0 || offsetSamples < 0) return false;
  // The offset counts frames but count is in single values: offset 100 in a stereo clip starts at
  // entry 200.
  size_t start = static_cast<size_t>(offsetSamples) * channels_;
  if (start + count > pcm_.size()) return false;
  for (int i = 0; i < count; ++i) out[i] = pcm_[start + i] / 32767.0f;
  return true;
}

bool AudioClip::SetData(const float* in, int count, int offsetSamples) {
  if (!in || count < 0 || offsetSamples < 0) return false;
  size_t start = static_cast<size_t>(offsetSamples) * channels_;
  if (start + count > pcm_.size()) return false;
  for (int i = 0; i < count; ++i) pcm_[start + i] = ToPcm(in[i]);
  // Raised only after a successful write; a refused range leaves both samples and version as they
  // were.
  ++version_;
  return true;
}
