/*
 * Plays audio clips through a fixed pool of OpenAL sources, either on the default output or into
 * memory through a loopback device. A caller takes a voice with Acquire, gives it a clip with
 * Start, calls Update regularly and hands it back with Release. Short clips share one uploaded
 * buffer per clip, while long ones move through a per-voice queue that is topped up from Update,
 * so a streamed voice that is not updated runs dry. The voices, the buffer map and the reverb sit
 * in Impl, whose destructor takes them down while the context is still current.
 */
#include "platform/audio/al_device.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/audio/al_reverb.h"
#include "platform/audio/audio_clip.h"

// Also cleans up after a failed Init: the destructor checks context and device separately, so Open
// and OpenLoopback can just drop the object.
struct AlDevice::Impl {
  struct Voice {
    ALuint source = 0;
    bool inUse = false;
    bool held = false;  // paused on pitch 0
    // Long clips are fed through a small queue of buffers instead of one
    // buffer holding the whole clip a second time.
    bool streaming = false;
    bool loop = false;
    const AudioClip* clip = nullptr;
    std::shared_ptr<ObjectHandle> clipHandle;
    // Counted in sample frames, not single samples, and it runs ahead of what is heard by whatever
    // is still queued.
    int64_t nextFrame = 0;
    ALuint queue[kStreamBuffers] = {};
  };
  struct Buffer {
    ALuint buffer = 0;
    std::shared_ptr<ObjectHandle> handle;
    // Compared with the clip's version to notice changed samples and upload them again.
    unsigned version = 0;
  };

  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  bool loopback = false;
  bool perSourceDistanceModel = false;
  LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
  LPALCDEVICEPAUSESOFT devicePause = nullptr;
  LPALCDEVICERESUMESOFT deviceResume = nullptr;
  std::vector<Voice> voices;
  // Keyed by address, which a new clip may reuse after an old one is gone; the stored handle tells
  // the two apart.
  std::unordered_map<const AudioClip*, Buffer> buffers;
  std::unique_ptr<AlReverb> reverb;  // null: no effects extension, dry

  ~Impl() {
    if (context) {
      alcMakeContextCurrent(context);
      // Sources go before buffers, because OpenAL refuses to delete a buffer that is still
      // attached to a source.
      for (Voice& v : voices) {
        alSourceStop(v.source);
        alSourcei(v.source, AL_BUFFER, 0);
        alDeleteSources(1, &v.source);
        alDeleteBuffers(kStreamBuffers, v.queue);
      }
      for (auto& [clip, b] : buffers) alDeleteBuffers(1, &b.buffer);
      // Reset by hand here: left to member destruction, it would make its OpenAL calls after the
      // context is gone. The sources that send to its slot are already deleted.
      reverb.reset();
      alcMakeContextCurrent(nullptr);
      alcDestroyContext(context);
    }
    if (device) alcCloseDevice(device);
  }

  bool Init(const ALCint* attributes, std::string& error) {
    context = alcCreateContext(device, attributes);
    if (!context || !alcMakeContextCurrent(context)) {
      error = "cannot create an OpenAL context";
      return false;
    }
    if (alcIsExtensionPresent(device, "ALC_SOFT_pause_device")) {
      devicePause = reinterpret_cast<LPALCDEVICEPAUSESOFT>(alcGetProcAddress(device, "alcDevicePauseSOFT"));
      deviceResume = reinterpret_cast<LPALCDEVICERESUMESOFT>(alcGetProcAddress(device, "alcDeviceResumeSOFT"));
    }
    // With the extension each source picks its own curve in Update; without it all share the
    // clamped inverse model set below, and linearRolloff has no effect.
    perSourceDistanceModel = alIsExtensionPresent("AL_EXT_source_distance_model");
    if (perSourceDistanceModel) alEnable(AL_SOURCE_DISTANCE_MODEL);
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    // Sources are made up front: creating them mid-game would allocate per sound.
    voices.reserve(kMaxVoices);
    for (int i = 0; i < kMaxVoices; ++i) {
      Voice v;
      // Clears any older error, so the check after the call speaks for that call alone.
      alGetError();
      alGenSources(1, &v.source);
      // Running out of sources is no failure: the pool keeps those made so far, and Init fails
      // only when there are none.
      if (alGetError() != AL_NO_ERROR) break;
      alGenBuffers(kStreamBuffers, v.queue);
      if (alGetError() != AL_NO_ERROR) {
        alDeleteSources(1, &v.source);
        break;
      }
      voices.push_back(v);
    }
    if (voices.empty()) {
      error = "the OpenAL device gives no sources";
      return false;
    }
    reverb = AlReverb::Create(device);
    if (reverb)
      for (const Voice& v : voices) reverb->Attach(v.source);
    return true;
  }

  // Loads the next piece of a streamed clip into `buffer`; false at the end.
  bool Fill(Voice& v, ALuint buffer) {
    // Must come before v.clip is dereferenced: the raw pointer dangles once the clip is destroyed,
    // while the handle lives on with a null object.
    if (!v.clipHandle || v.clipHandle->object == nullptr) return false;
    const AudioClip& clip = *v.clip;
    const int64_t total = clip.samples();
    // A looping clip wraps only here, so the last piece before the wrap may be short. The test for
    // an empty clip keeps a loop from going on with nothing to play.
    if (v.nextFrame >= total) {
      if (!v.loop || total == 0) return false;
      v.nextFrame = 0;
    }
    // At 44100 Hz a chunk is 11025 frames, so four full buffers hold about one second of sound.
    const int64_t chunk = std::max<int64_t>(1, static_cast<int64_t>(clip.frequency() * kStreamChunkSeconds));
    const int64_t n = std::min(chunk, total - v.nextFrame);
    const int16_t* data = clip.pcm().data() + v.nextFrame * clip.channels();
    alBufferData(buffer, clip.channels() == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, data,
                 static_cast<ALsizei>(n * clip.channels() * sizeof(int16_t)), clip.frequency());
    v.nextFrame += n;
    return true;
  }

  // Swaps played buffers for fresh ones. At the end of a clip that does not loop, Fill returns
  // false and the buffer stays off the queue, so the source plays out what is left and stops by
  // itself.
  void Refill(Voice& v) {
    ALint processed = 0;
    alGetSourcei(v.source, AL_BUFFERS_PROCESSED, &processed);
    while (processed-- > 0) {
      ALuint b = 0;
      alSourceUnqueueBuffers(v.source, 1, &b);
      if (Fill(v, b)) alSourceQueueBuffers(v.source, 1, &b);
    }
    // A frame hitch can drain the queue; pick up again rather than fall silent.
    ALint state = 0, queued = 0;
    alGetSourcei(v.source, AL_SOURCE_STATE, &state);
    alGetSourcei(v.source, AL_BUFFERS_QUEUED, &queued);
    if (state == AL_STOPPED && queued > 0 && !v.held) alSourcePlay(v.source);
  }

  ALuint BufferFor(const AudioClip& clip) {
    Buffer& b = buffers[&clip];
    // Stale means that another clip now lives at this address or that the samples have changed;
    // the same buffer name is then filled again.
    bool stale = b.buffer && (b.handle != clip.handle() || b.version != clip.version());
    if (b.buffer && !stale) return b.buffer;
    if (!b.buffer) alGenBuffers(1, &b.buffer);
    ALenum format = clip.channels() == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    alGetError();
    alBufferData(b.buffer, format, clip.pcm().data(), static_cast<ALsizei>(clip.pcm().size() * sizeof(int16_t)),
                 clip.frequency());
    // The old handle and version are left in place on failure, so a later call tries the upload
    // again.
    if (alGetError() != AL_NO_ERROR) return 0;
    b.handle = clip.handle();
    b.version = clip.version();
    return b.buffer;
  }
};

namespace {
// OpenAL is right-handed with -z forward; the engine is left-handed with +z forward.
void ToAl(const Vector3& v, ALfloat* out) {
  // For example (1, 2, 3) becomes (1, 2, -3); directions are converted the same way as positions.
  out[0] = v.x;
  out[1] = v.y;
  out[2] = -v.z;
}
}  // namespace

AlDevice::AlDevice(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
AlDevice::~AlDevice() = default;

std::unique_ptr<AlDevice> AlDevice::Open(std::string& error) {
  auto impl = std::make_unique<Impl>();
  impl->device = alcOpenDevice(nullptr);
  if (!impl->device) {
    error = "no audio output device could be opened";
    return nullptr;
  }
  // On failure impl goes out of scope and its destructor closes the device.
  if (!impl->Init(nullptr, error)) return nullptr;
  std::unique_ptr<AlDevice> d(new AlDevice(std::move(impl)));
  const ALCchar* n = alcGetString(d->impl_->device, ALC_DEVICE_SPECIFIER);
  d->name_ = n ? n : "OpenAL";
  return d;
}

std::unique_ptr<AlDevice> AlDevice::OpenLoopback(int frequency, std::string& error) {
  if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
    error = "OpenAL has no loopback extension";
    return nullptr;
  }
  auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  auto impl = std::make_unique<Impl>();
  impl->renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  impl->device = open ? open(nullptr) : nullptr;
  if (!impl->device || !impl->renderSamples) {
    error = "cannot open an OpenAL loopback device";
    return nullptr;
  }
  impl->loopback = true;
  // Key and value pairs ended by a 0. Stereo shorts fix the layout that Render writes.
  const ALCint attributes[] = {
      ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT, ALC_FREQUENCY, frequency, 0};
  if (!impl->Init(attributes, error)) return nullptr;
  std::unique_ptr<AlDevice> d(new AlDevice(std::move(impl)));
  d->name_ = "loopback";
  return d;
}

// Takes the lowest free index and only marks it; the source itself was already stopped and emptied
// by Release.
int AlDevice::Acquire() {
  auto& voices = impl_->voices;
  for (size_t i = 0; i < voices.size(); ++i)
    if (!voices[i].inUse) {
      voices[i].inUse = true;
      voices[i].held = false;
      return static_cast<int>(i);
    }
  return -1;
}

void AlDevice::Release(int voice) {
  if (voice < 0 || voice >= static_cast<int>(impl_->voices.size())) return;
  Impl::Voice& v = impl_->voices[voice];
  alSourceStop(v.source);
  // Detaching also empties a stream's queue, which frees its buffers for the next Start and lets
  // CollectBuffers delete a shared one.
  alSourcei(v.source, AL_BUFFER, 0);
  v.inUse = false;
  v.held = false;
  v.streaming = false;
  v.clip = nullptr;
  v.clipHandle.reset();
}

bool AlDevice::Start(int voice, const AudioClip& clip, double offset, bool loop) {
  if (voice < 0 || voice >= static_cast<int>(impl_->voices.size())) return false;
  if (clip.channels() > 2) return false;  // surround clips are not played
  if (clip.lengthExact() > kStreamAboveSeconds) {
    Impl::Voice& v = impl_->voices[voice];
    // OpenAL does not let the buffer of a playing or paused source be changed, so it is stopped
    // first.
    alSourceStop(v.source);
    alSourcei(v.source, AL_BUFFER, 0);
    alSourcei(v.source, AL_LOOPING, AL_FALSE);  // the queue loops by refilling from the start
    alSourcef(v.source, AL_MAX_GAIN, 16.0f);
    v.streaming = true;
    v.loop = loop;
    v.clip = &clip;
    v.clipHandle = clip.handle();
    // An offset of 2.5 s at 44100 Hz starts at frame 110250. An offset past the end is clamped to
    // the clip's length: a loop then starts over at frame 0, and a clip without loop queues
    // nothing and returns false.
    v.nextFrame = std::clamp<int64_t>(static_cast<int64_t>(offset * clip.frequency()), 0, clip.samples());
    int queued = 0;
    for (ALuint b : v.queue)
      if (impl_->Fill(v, b)) {
        alSourceQueueBuffers(v.source, 1, &b);
        ++queued;
      }
    if (queued == 0) return false;
    alSourcePlay(v.source);
    v.held = false;
    return true;
  }
  ALuint buffer = impl_->BufferFor(clip);
  if (!buffer) return false;
  Impl::Voice& v = impl_->voices[voice];
  alSourceStop(v.source);
  alSourcei(v.source, AL_BUFFER, static_cast<ALint>(buffer));
  alSourcei(v.source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
  // Gains above 1 are allowed; OpenAL clamps to AL_MAX_GAIN, which is 1 by default.
  alSourcef(v.source, AL_MAX_GAIN, 16.0f);
  // Set while the source is stopped, so it takes effect when the play call below starts it.
  alSourcef(v.source, AL_SEC_OFFSET, static_cast<ALfloat>(offset));
  alSourcePlay(v.source);
  v.held = false;
  return true;
}

void AlDevice::Update(int voice, const DeviceVoiceParams& p) {
  if (voice < 0 || voice >= static_cast<int>(impl_->voices.size())) return;
  Impl::Voice& v = impl_->voices[voice];
  ALuint s = v.source;
  // Runs before the pitch is handled, so a held stream still has its finished buffers replaced.
  if (v.streaming) impl_->Refill(v);
  alSourcef(s, AL_GAIN, std::max(0.0f, p.gain));
  if (p.pitch <= 0) {
    // OpenAL refuses a pitch of 0, so a held voice is paused instead.
    if (!v.held) alSourcePause(s);
    v.held = true;
  } else {
    alSourcef(s, AL_PITCH, p.pitch);
    // Resumes a paused source where it stopped. Done only when leaving the hold, since playing a
    // source that is already playing would restart it from the beginning.
    if (v.held) alSourcePlay(s);
    v.held = false;
  }
  if (p.spatial) {
    ALfloat pos[3];
    ToAl(p.position, pos);
    alSourcei(s, AL_SOURCE_RELATIVE, AL_FALSE);
    alSourcefv(s, AL_POSITION, pos);
    alSourcef(s, AL_REFERENCE_DISTANCE, std::max(0.0f, p.minDistance));
    // Keeps the maximum from falling below the minimum: 10 and 5 give 10 and 10.
    alSourcef(s, AL_MAX_DISTANCE, std::max(p.minDistance, p.maxDistance));
    alSourcef(s, AL_ROLLOFF_FACTOR, p.rolloff);
    if (impl_->perSourceDistanceModel)
      alSourcei(s, AL_DISTANCE_MODEL, p.linearRolloff ? AL_LINEAR_DISTANCE_CLAMPED : AL_INVERSE_DISTANCE_CLAMPED);
  } else {
    const ALfloat zero[3] = {0, 0, 0};
    // Placed on the listener itself with no rolloff, so neither the listener's movement nor the
    // distance changes the sound.
    alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcefv(s, AL_POSITION, zero);
    alSourcef(s, AL_ROLLOFF_FACTOR, 0.0f);
  }
}

void AlDevice::SetListener(const Vector3& position, const Vector3& forward, const Vector3& up, float gain) {
  ALfloat pos[3], orientation[6];
  ToAl(position, pos);
  ToAl(forward, orientation);
  // OpenAL takes one array of six floats, forward first and then up.
  ToAl(up, orientation + 3);
  alListenerfv(AL_POSITION, pos);
  alListenerfv(AL_ORIENTATION, orientation);
  alListenerf(AL_GAIN, std::max(0.0f, gain));
}

void AlDevice::Pause(bool paused) {
  // A loopback device advances only when Render is called, so there is nothing to pause. On a real
  // device without the pause extension both pointers are null and the call does nothing.
  if (impl_->loopback) return;
  if (paused && impl_->devicePause) impl_->devicePause(impl_->device);
  if (!paused && impl_->deviceResume) impl_->deviceResume(impl_->device);
}

// The output needs room for two samples per frame: 512 frames fill 1024 values.
bool AlDevice::Render(int16_t* out, int frames) {
  if (!impl_->loopback || !out || frames <= 0) return false;
  impl_->renderSamples(impl_->device, out, frames);
  return true;
}

void AlDevice::CollectBuffers() {
  auto& buffers = impl_->buffers;
  for (auto it = buffers.begin(); it != buffers.end();) {
    const auto& handle = it->second.handle;
    // An entry without a handle is one whose first upload failed.
    bool dead = !handle || !handle->object;
    if (dead) {
      // Only released voices point at no buffer; a dead clip's voices are released first.
      alDeleteBuffers(1, &it->second.buffer);
      it = buffers.erase(it);
    } else {
      ++it;
    }
  }
}

void AlDevice::SetReverb(int preset) {
  if (impl_->reverb) impl_->reverb->Set(preset);
}
