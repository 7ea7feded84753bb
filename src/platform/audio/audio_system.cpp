/*
 * Keeps a world's audio play state and, while an output device is open, carries that state over to
 * it once per Render. Sources and listeners are registered through the add and remove calls;
 * Render clears finished temporary objects, lets the reverb follow the active listener, then has
 * SyncDevice pass every source's main voice and one-shots to SyncVoice. An AudioVoice holds the
 * index of its device voice in its device field, where a negative value means it has none. device_
 * can be null, so code outside the sync methods tests it first or hands the null pointer on.
 */
#include "platform/audio/audio_system.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/al_device.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/game_mix.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"

// Without the audioDevice option, or when opening fails, device_ stays null and the class works on
// play state alone. The reserve only saves early regrowth and is no limit on sources.
AudioSystem::AudioSystem(World& world) : WorldSystem(world) {
  sources_.reserve(64);
  if (!world.options().audioDevice) return;
  std::string error;
  device_ = AlDevice::Open(error);
  if (device_)
    world.log().Info("Audio: playing through " + device_->name());
  else
    world.log().Once("audio.device", LogLevel::Warning, "Audio: " + error + "; the game goes on without sound");
}

// The world destroys its objects (and so every source) before its systems.
AudioSystem::~AudioSystem() = default;

// An index left over from the old device would make SyncVoice skip Acquire and Start and update a
// voice the new device never started. The old device is closed before the new one opens, so a
// failed open returns false and leaves the world with no device.
bool AudioSystem::OpenLoopback(int frequency, std::string& error) {
  // Voices held on the old device are let go first; they find new ones on the next sync.
  for (AudioSource* s : sources_) {
    s->mainVoice().device = -1;
    for (AudioVoice& v : s->oneShots()) v.device = -1;
  }
  device_.reset();
  device_ = AlDevice::OpenLoopback(frequency, error);
  return device_ != nullptr;
}

// Without a device this returns false and leaves out unwritten.
bool AudioSystem::RenderSamples(int16_t* out, int frames) { return device_ && device_->Render(out, frames); }

// systemIndex is the source's slot in sources_, negative while it is not listed, so a repeated add
// is ignored without a search.
void AudioSystem::AddSource(AudioSource* s) {
  if (s->systemIndex >= 0) return;
  s->systemIndex = static_cast<int>(sources_.size());
  sources_.push_back(s);
}

// Removes without a search by moving the last source into the freed slot, so the order of sources_
// is not kept. With four sources, removing slot 1 moves the source from slot 3 there and renumbers
// it to 1.
void AudioSystem::RemoveSource(AudioSource* s) {
  int i = s->systemIndex;
  if (i < 0 || i >= static_cast<int>(sources_.size()) || sources_[i] != s) return;
  sources_[i] = sources_.back();
  sources_[i]->systemIndex = i;
  sources_.pop_back();
  // Must come last: when s is itself the final element, the renumbering above has just written i
  // into it.
  s->systemIndex = -1;
}

// Dead references are dropped first, so the count in the warning is right and front() can be
// dereferenced.
void AudioSystem::AddListener(AudioListener* l) {
  listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(), [](const Ref<AudioListener>& r) { return !r; }),
                   listeners_.end());
  for (const auto& r : listeners_)
    if (r.Get() == l) return;
  listeners_.emplace_back(l);
  if (listeners_.size() > 1)
    world_.log().Once("audio.listeners", LogLevel::Warning,
                      Str("There are ", listeners_.size(), " audio listeners in the scene; only the one on '",
                          listeners_.front()->Path(), "' hears"));
}

void AudioSystem::RemoveListener(AudioListener* l) {
  listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                  [l](const Ref<AudioListener>& r) { return !r || r.Get() == l; }),
                   listeners_.end());
}

// The earliest added listener that is active and enabled wins, so a second one takes over while
// the first is disabled. The result may be null.
AudioListener* AudioSystem::activeListener() const {
  for (const auto& r : listeners_)
    if (AudioListener* l = r.Get(); l && l->isActiveAndEnabled()) return l;
  return nullptr;
}

void AudioSystem::SceneLoaded() { game_mix::ApplySavedVolumes(world_); }

// Mute only brings the gain to 0; it does not stop the voice, which keeps its place in the sound.
// Otherwise the factors multiply: volume 0.5, scale 0.8 and route gain 0.5 give 0.2.
float AudioSystem::MixGain(const AudioSource& s, const AudioVoice& v) {
  if (s.mute) return 0;
  return s.volume * v.volumeScale * game_mix::RouteGain(world_, s, v.clip.Get());
}

float AudioSystem::HeardGain(const AudioSource& s, const AudioVoice& v) {
  return MixGain(s, v) * AudioState(world_).volume;
}

// The gain is a snapshot taken at the start; later volume changes do not alter the entry.
void AudioSystem::VoiceStarted(const AudioSource& s, const AudioVoice& v) {
  StartedSound e;
  e.frame = world_.frame();
  e.source = s.gameObject() ? s.gameObject()->Path() : std::string();
  if (const AudioClip* c = v.clip.Get()) e.clip = c->path.empty() ? c->name : c->path;
  e.volumeScale = v.volumeScale;
  e.gain = HeardGain(s, v);
  e.oneShot = v.oneShot;
  if (sounds_.size() >= kKeptSounds) sounds_.pop_front();
  sounds_.push_back(std::move(e));
}

void AudioSystem::ReleaseVoice(int device) {
  if (device_) device_->Release(device);
}

void AudioSystem::AddTemporary(GameObject* go, AudioSource* s) {
  temporaries_.push_back({Ref<GameObject>(go), Ref<AudioSource>(s)});
}

// The pause goes into the world's audio state even without a device, because SyncVoice and the
// play-state rules read it from there.
void AudioSystem::Pause(bool paused) {
  AudioWorldState& state = AudioState(world_);
  state.Freeze(state.pause, paused, world_.time().unscaledTime);
  if (device_) device_->Pause(paused);
}

void AudioSystem::Render() {
  // Temporary one-shot objects go once their sound has ended; the destroy
  // takes effect at the end of this frame.
  if (!temporaries_.empty()) {
    // Entries still needed are packed towards the front in one pass, and the tail is erased
    // afterwards. An entry is dropped when its object is gone, is already being destroyed, or is
    // destroyed here.
    auto keep = temporaries_.begin();
    for (auto it = temporaries_.begin(); it != temporaries_.end(); ++it) {
      GameObject* go = it->object.Get();
      if (!go || go->destroyRequested()) continue;
      AudioSource* s = it->source.Get();
      if (!s || !s->isPlaying()) {
        world_.Destroy(go);
        continue;
      }
      // Moving an entry onto itself could empty its references, so one already in place is left
      // alone.
      if (keep != it) *keep = std::move(*it);
      ++keep;
    }
    temporaries_.erase(keep, temporaries_.end());
  }
  reverb_.Follow(world_, activeListener(), device_.get());
  if (device_) SyncDevice();
}

void AudioSystem::SyncDevice() {
  const AudioWorldState& state = AudioState(world_);
  if (AudioListener* l = activeListener()) {
    Transform* t = l->transform();
    device_->SetListener(t->position(), t->forward(), t->up(), state.volume);
  } else {
    if (!sources_.empty() && !warnedNoListener_) {
      warnedNoListener_ = true;
      world_.log().Warning("There are no audio listeners in the scene; sounds are heard from the origin");
    }
    device_->SetListener(Vector3(0, 0, 0), Vector3(0, 0, 1), Vector3(0, 1, 0), state.volume);
  }
  double now = AudioClock(world_);
  for (AudioSource* s : sources_) {
    SyncVoice(*s, s->mainVoice(), now);
    for (AudioVoice& v : s->oneShots()) SyncVoice(*s, v, now);
  }
  if (world_.frame() % 300 == 0) device_->CollectBuffers();
}

// Brings one device voice in line with its play state: release it when the sound has ended, start
// it when it is due and has none, then send this frame's parameters.
void AudioSystem::SyncVoice(AudioSource& s, AudioVoice& v, double now) {
  if (!v.active) return;
  if (!s.VoicePlaying(v, now)) {
    if (v.device >= 0) device_->Release(v.device);
    v.device = -1;
    return;
  }
  if (now < v.startTime) return;  // PlayDelayed: not yet
  const AudioClip* clip = v.clip.Get();
  const bool looping = s.loop() && !v.oneShot;
  if (v.device < 0) {
    v.device = device_->Acquire();
    if (v.device < 0) v.device = StealVoice(s.priority);
    if (v.device < 0) {
      // Checked every frame while the pool is full, so the log line is latched here.
      if (!warnedVoices_) {
        warnedVoices_ = true;
        world_.log().Warning(
            Str("Audio: more than ", AlDevice::kMaxVoices, " sounds at once; the extra ones are not heard"));
      }
      return;
    }
    // The sound starts at its current play head, so a voice that was stolen or found the pool full
    // comes back in at the right place. For a loop, a head of 7.5 s in a 3 s clip becomes 1.5 s.
    double head = s.Head(v, now);
    if (looping && clip->lengthExact() > 0) head = std::fmod(head, clip->lengthExact());
    if (!device_->Start(v.device, *clip, head, looping)) {
      device_->Release(v.device);
      v.device = -1;
      return;
    }
  }
  DeviceVoiceParams p;
  // The listener's volume is left out because SetListener already received it; using HeardGain
  // here would apply it twice.
  p.gain = MixGain(s, v);
  // A held play head (pitch 0, a paused source or a paused world) holds the device voice too.
  p.pitch = (s.paused() || AudioState(world_).frozen()) ? 0.0f : s.pitch();
  p.spatial = s.spatialBlend > 0;
  if (p.spatial) {
    p.position = s.transform()->position();
    p.minDistance = s.minDistance;
    p.maxDistance = s.maxDistance;
    p.rolloff = std::clamp(s.spatialBlend, 0.0f, 1.0f);
    p.linearRolloff = s.rolloffMode == AudioRolloffMode::Linear;
  }
  device_->Update(v.device, p);
}

// Returns a freshly acquired device voice, or -1 when no source ranks below the newcomer. For
// priority 128 against holders at 128, 200 and 255, the one at 255 loses its voice; equal priority
// is never robbed. The victim stays active and tries for a voice again at its next sync.
int AudioSystem::StealVoice(int priority) {
  // Only while every device voice is busy: the least important sound (highest
  // priority number, strictly below the newcomer's importance) gives its voice up.
  AudioVoice* victim = nullptr;
  int worst = priority;
  for (AudioSource* other : sources_) {
    if (other->priority <= worst) continue;
    if (other->mainVoice().device >= 0) {
      victim = &other->mainVoice();
      worst = other->priority;
      continue;
    }
    for (AudioVoice& ov : other->oneShots())
      if (ov.device >= 0) {
        victim = &ov;
        worst = other->priority;
        break;
      }
  }
  if (!victim) return -1;
  device_->Release(victim->device);
  victim->device = -1;
  return device_->Acquire();
}

nlohmann::json AudioSystem::Dump() const {
  nlohmann::json list = nlohmann::json::array();
  for (const StartedSound& e : sounds_)
    list.push_back({{"frame", e.frame},
                    {"source", e.source},
                    {"clip", e.clip},
                    {"volumeScale", e.volumeScale},
                    {"gain", e.gain},
                    {"oneShot", e.oneShot}});
  return {{"sounds", std::move(list)}, {"reverb", reverb_.Dump()}};
}
