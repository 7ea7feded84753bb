// An audio mixer file: loaded, its groups and exposed values used.
#include "platform/audio/audio_mixer.h"
#include "platform/core/world.h"
#include "support.h"

// Loads the input as a mixer, and if that succeeds, reads its groups by index and its values by
// name. Each name is read before being set, so GetFloat meets the file's own state first.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::WriteAsset("fuzz/input.mixer.json", data, size);
  auto world = fuzz::MakeWorld();
  if (AudioMixer* mixer = world->assets().Load<AudioMixer>(path)) {
    for (int i = 0; i < mixer->groupCount(); ++i) {
      (void)mixer->GroupGain(i);
      (void)mixer->Group(i);
    }
    float value = 0;
    for (const char* name : {"MasterVolume", "MusicVolume", "SfxVolume", ""}) {
      mixer->GetFloat(name, value);
      mixer->SetFloat(name, -12.0f);
      mixer->ClearFloat(name);
    }
  }
  return 0;
}
