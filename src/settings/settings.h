#pragma once
// The video options page: a resolution list, a quality list, a full-screen
// toggle and a volume slider. At start the resolution list is filled with the
// display's modes and the four saved choices are put back into the controls
// (and through them into the engine); each change the player makes is applied
// at once and kept only when the page's save button calls SaveSettings.
//
// The scene gives the mixer (its exposed "Volume" is the master level, in dB)
// and the three controls. It normally wires the controls to SetResolution,
// SetQuality and SetVolume and the toggle to SetFullscreen; a control left
// without any listener is wired here, so a bare page still works. The
// full-screen toggle wired to SetFullscreen is set to show the restored mode.
//
// A page may also carry Music, Effects and Voice sliders (0..1, saved with the
// rest) and the caption controls, which take effect at once. The quality saved
// is the level in force, whoever picked it (the list, a preset button, a key):
// the list follows the level so the page shows what Save keeps.

#include <string>
#include <utility>
#include <vector>

#include "platform/audio/audio_mixer.h"
#include "platform/audio/game_mix.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/render/render_settings.h"
#include "platform/ui/selectables.h"

class Registry;

// "1280x720 60Hz"; the rate is left out when the display does not report one.
std::string ResolutionText(const Resolution& r);

class Settings : public Behaviour {
 public:
  static constexpr const char* kQualityKey = "QualitySettingPreference";
  static constexpr const char* kResolutionKey = "ResolutionPreference";
  static constexpr const char* kFullscreenKey = "FullscreenPreference";
  static constexpr const char* kVolumeKey = "VolumePreference";
  static constexpr const char* kSfxVolumeKey = "SFXVolume";
  static constexpr int kDefaultQuality = 3;

  Ref<AudioMixer> audioMixer;
  Ref<Dropdown> resolutionDropdown;
  Ref<Dropdown> qualityDropdown;
  Ref<Slider> volumeSlider;
  Ref<Slider> musicSlider;              // 0..1, optional: the music level
  Ref<Slider> effectsSlider;            // 0..1, optional: the sound-effects level ("SFXVolume")
  Ref<Slider> voiceSlider;              // 0..1, optional: the voice level
  Ref<Toggle> captionsToggle;           // optional: captions on or off
  Ref<Dropdown> captionSizeDropdown;    // optional: small, medium, large
  float currentVolume = 0;              // last value given to SetVolume; what SaveSettings stores
  std::vector<Resolution> resolutions;  // the display's modes, read at start

  void Awake() override;
  void Start() override;
  void Update() override;

  void SetVolume(float volume);
  void SetMusicVolume(float volume);
  void SetEffectsVolume(float volume);
  void SetVoiceVolume(float volume);
  // Captions take effect at once (the player needs to see what they chose).
  void SetCaptions(bool on);
  void SetCaptionSize(int size);
  void SetFullscreen(bool isFullscreen);
  void SetResolution(int resolutionIndex);
  void SetQuality(int qualityIndex);
  void SaveSettings();
  void ExitGame();
  // Leaves the page for the scene the player came from (the title when there is none).
  void Back();
  void LoadSettings(int currentResolutionIndex);

 private:
  void WireUnwiredControls();
  std::vector<std::pair<Slider*, MixGroup>> GroupSliders();
  void LoadCaptionControls();
  void ShowFullscreenOnToggles();
  void Missing(const std::string& field);
};

// Remembers the scene before the active one, for pages that send the player back.
class SceneTrail : public WorldSystem {
 public:
  explicit SceneTrail(World& world) : WorldSystem(world) {}
  static SceneTrail* Of(World& world) { return world.Get<SceneTrail>(); }
  void SceneLoaded() override;
  const std::string& previous() const { return previous_; }

 private:
  std::string current_, previous_;
};

void RegisterSettings(Registry& r);
