#include "settings/settings.h"

#include <algorithm>

#include "platform/audio/captions.h"
#include "platform/audio/game_mix.h"
#include "platform/core/world.h"
#include "platform/engine/application.h"
#include "platform/prefs/prefs.h"
#include "platform/reflect/registration.h"
#include "platform/scene/scene_manager.h"

std::string ResolutionText(const Resolution& r) {
  std::string text = std::to_string(r.width) + "x" + std::to_string(r.height);
  // Some displays do not say their rate; "0Hz" would read as a broken mode.
  if (r.refreshRate > 0) text += ' ' + std::to_string(r.refreshRate) + "Hz";
  return text;
}

namespace {

// A control's notification carries its new value as an int (lists) or a float (sliders).
float ArgNumber(const Arg& a) {
  if (const int* i = std::get_if<int>(&a)) return static_cast<float>(*i);
  if (const float* f = std::get_if<float>(&a)) return *f;
  if (const bool* b = std::get_if<bool>(&a)) return *b ? 1.0f : 0.0f;
  return 0;
}

}  // namespace

void Settings::Awake() {
  // The sound-effects level has no slider of its own yet; a first run gets
  // full effects instead of the silence an absent key reads as. Written
  // before any Start, so effect sources of this scene read it too.
  if (!prefs().HasKey(kSfxVolumeKey)) prefs().SetFloat(kSfxVolumeKey, 1);
}

void Settings::Start() {
  Screen& screen = Screen::Of(world());
  resolutions = screen.resolutions();
  const Resolution now = screen.currentResolution();
  std::vector<std::string> texts;
  int currentResolutionIndex = 0;
  for (size_t i = 0; i < resolutions.size(); ++i) {
    const Resolution& r = resolutions[i];
    texts.push_back(ResolutionText(r));
    // The last mode of the current size wins, whatever its refresh rate.
    if (r.width == now.width && r.height == now.height) currentResolutionIndex = static_cast<int>(i);
  }
  if (Dropdown* d = resolutionDropdown.Get()) {
    d->ClearOptions();
    d->AddOptions(texts);
    d->RefreshShownValue();
  } else {
    Missing("resolutionDropdown");
  }
  // A quality list authored without options would pin every choice to 0.
  if (Dropdown* q = qualityDropdown.Get(); q && q->options().empty())
    q->AddOptions(QualitySettings::Of(world()).names());

  WireUnwiredControls();
  LoadSettings(currentResolutionIndex);
}

void Settings::Update() {
  // Preset buttons and keys change the level without the list: it shows the level in
  // force, so what the page shows is what Save keeps.
  Dropdown* q = qualityDropdown.Get();
  const int level = QualitySettings::Of(world()).GetQualityLevel();
  if (q && q->value() != level && level < static_cast<int>(q->options().size())) q->SetValueWithoutNotify(level);
}

void Settings::SetVolume(float volume) {
  currentVolume = volume;
  AudioMixer* mixer = audioMixer.Get();
  if (!mixer) {
    Missing("audioMixer");
    return;
  }
  if (!mixer->SetFloat("Volume", volume))
    log().Once("Settings-no-Volume-" + mixer->path, LogLevel::Warning,
               "Settings on " + Path() + ": the mixer " + mixer->path + " exposes no \"Volume\" parameter");
}

void Settings::SetMusicVolume(float volume) { game_mix::SetVolume(world(), MixGroup::Music, volume, false); }
void Settings::SetEffectsVolume(float volume) { game_mix::SetVolume(world(), MixGroup::Effects, volume, false); }
void Settings::SetVoiceVolume(float volume) { game_mix::SetVolume(world(), MixGroup::Voice, volume, false); }

void Settings::SetCaptions(bool on) { prefs().SetInt(CaptionSystem::kEnabledKey, on ? 1 : 0); }
void Settings::SetCaptionSize(int size) { prefs().SetInt(CaptionSystem::kSizeKey, std::clamp(size, 0, 2)); }

void Settings::SetFullscreen(bool isFullscreen) { Screen::Of(world()).SetFullScreen(isFullscreen); }

void Settings::SetResolution(int resolutionIndex) {
  if (resolutionIndex < 0 || resolutionIndex >= static_cast<int>(resolutions.size())) {
    log().Warning("Settings on " + Path() + ": resolution " + std::to_string(resolutionIndex) +
                  " is not one of the display's " + std::to_string(resolutions.size()) + " modes; the screen stays");
    return;
  }
  Screen& screen = Screen::Of(world());
  const Resolution& r = resolutions[resolutionIndex];
  screen.SetResolution(r.width, r.height, screen.fullScreen());
}

void Settings::SetQuality(int qualityIndex) {
  QualitySettings& quality = QualitySettings::Of(world());
  if (qualityIndex < 0 || qualityIndex >= quality.count()) {
    log().Warning("Settings on " + Path() + ": quality " + std::to_string(qualityIndex) + " is outside 0.." +
                  std::to_string(quality.count() - 1) + "; the level stays " +
                  std::to_string(quality.GetQualityLevel()));
    return;
  }
  quality.SetQualityLevel(qualityIndex, true);
}

void Settings::SaveSettings() {
  Prefs& p = prefs();
  // The level in force, whichever control picked it (the list, a preset button, a key).
  p.SetInt(kQualityKey, QualitySettings::Of(world()).GetQualityLevel());
  if (Dropdown* r = resolutionDropdown.Get())
    p.SetInt(kResolutionKey, r->value());
  else
    Missing("resolutionDropdown");
  p.SetInt(kFullscreenKey, Screen::Of(world()).fullScreen() ? 1 : 0);
  p.SetFloat(kVolumeKey, currentVolume);
  for (auto [slider, group] : GroupSliders())
    if (slider) p.SetFloat(game_mix::PrefKey(group), slider->value());
  // Written through at once: the options page is often the last thing a
  // player touches before the app is swiped away.
  p.Save();
}

void Settings::ExitGame() { scenes().LoadScene("Level"); }

void Settings::Back() {
  SceneTrail* trail = SceneTrail::Of(world());
  const std::string previous = trail ? trail->previous() : std::string();
  if (!previous.empty() && previous != scenes().GetActiveScene().name)
    scenes().LoadScene(previous);
  else
    scenes().LoadScene(0);
}

void SceneTrail::SceneLoaded() {
  const std::string name = world_.scenes().GetActiveScene().name;
  // A reload of the same scene (a restart) is no step back.
  if (name == current_) return;
  previous_ = current_;
  current_ = name;
}

void Settings::LoadSettings(int currentResolutionIndex) {
  Prefs& p = prefs();
  // Setting a control notifies only when its value changes, so a stored value
  // equal to the control's authored one is applied here; otherwise the engine
  // would keep its own level and a later save would store what the page never set.
  if (Dropdown* q = qualityDropdown.Get()) {
    const int before = q->value();
    q->SetValue(p.HasKey(kQualityKey) ? p.GetInt(kQualityKey) : kDefaultQuality);
    if (q->value() == before) SetQuality(q->value());
  } else {
    Missing("qualityDropdown");
    // Without the list the saved level still applies, or the next save would drop it.
    if (p.HasKey(kQualityKey)) SetQuality(p.GetInt(kQualityKey));
  }
  if (Dropdown* r = resolutionDropdown.Get()) {
    if (p.HasKey(kResolutionKey)) {
      const int before = r->value();
      r->SetValue(p.GetInt(kResolutionKey));
      if (r->value() == before) SetResolution(r->value());
    } else {
      // Until the player picks one, the window keeps the size it was opened at.
      r->SetValueWithoutNotify(currentResolutionIndex);
    }
  }
  // A phone plays full screen from the start; a desktop window only once asked to.
  SetFullscreen(p.HasKey(kFullscreenKey) ? p.GetInt(kFullscreenKey) != 0 : ApplicationOf(world()).isMobilePlatform());
  ShowFullscreenOnToggles();
  if (Slider* s = volumeSlider.Get()) {
    const float before = s->value();
    s->SetValue(p.GetFloat(kVolumeKey, 0));
    if (s->value() == before) SetVolume(s->value());
  } else {
    Missing("volumeSlider");
  }
  LoadCaptionControls();
  for (auto [slider, group] : GroupSliders()) {
    if (!slider) continue;
    const float before = slider->value();
    slider->SetValue(p.GetFloat(game_mix::PrefKey(group), game_mix::Volume(world(), group)));
    if (slider->value() == before) game_mix::SetVolume(world(), group, slider->value(), false);
  }
}

void Settings::LoadCaptionControls() {
  Prefs& p = prefs();
  if (Toggle* t = captionsToggle.Get()) t->SetIsOnWithoutNotify(p.GetInt(CaptionSystem::kEnabledKey, 1) != 0);
  if (Dropdown* d = captionSizeDropdown.Get()) {
    if (d->options().empty()) d->AddOptions({"Small", "Medium", "Large"});
    d->SetValueWithoutNotify(std::clamp(p.GetInt(CaptionSystem::kSizeKey, 1), 0, 2));
  }
}

std::vector<std::pair<Slider*, MixGroup>> Settings::GroupSliders() {
  return {{musicSlider.Get(), MixGroup::Music},
          {effectsSlider.Get(), MixGroup::Effects},
          {voiceSlider.Get(), MixGroup::Voice}};
}

void Settings::WireUnwiredControls() {
  auto unwired = [](const EventList& e) { return e.GetPersistentEventCount() == 0 && e.listenerCount() == 0; };
  Ref<Settings> self(this);
  if (Dropdown* d = resolutionDropdown.Get(); d && unwired(d->onValueChanged))
    d->onValueChanged.AddListener([self](const Arg& a) {
      if (Settings* s = self.Get()) s->SetResolution(static_cast<int>(ArgNumber(a)));
    });
  if (Dropdown* d = qualityDropdown.Get(); d && unwired(d->onValueChanged))
    d->onValueChanged.AddListener([self](const Arg& a) {
      if (Settings* s = self.Get()) s->SetQuality(static_cast<int>(ArgNumber(a)));
    });
  if (Slider* sl = volumeSlider.Get(); sl && unwired(sl->onValueChanged))
    sl->onValueChanged.AddListener([self](const Arg& a) {
      if (Settings* s = self.Get()) s->SetVolume(ArgNumber(a));
    });
  if (Toggle* t = captionsToggle.Get(); t && unwired(t->onValueChanged))
    t->onValueChanged.AddListener([self](const Arg& a) {
      if (Settings* s = self.Get()) s->SetCaptions(ArgNumber(a) != 0);
    });
  if (Dropdown* d = captionSizeDropdown.Get(); d && unwired(d->onValueChanged))
    d->onValueChanged.AddListener([self](const Arg& a) {
      if (Settings* s = self.Get()) s->SetCaptionSize(static_cast<int>(ArgNumber(a)));
    });
  for (const auto& [slider, boundGroup] : GroupSliders()) {
    const MixGroup group = boundGroup;  // a plain variable, so the listener can keep a copy
    if (slider && unwired(slider->onValueChanged))
      slider->onValueChanged.AddListener([self, group](const Arg& a) {
        if (Settings* s = self.Get()) game_mix::SetVolume(s->world(), group, ArgNumber(a), false);
      });
  }
}

void Settings::ShowFullscreenOnToggles() {
  // The page has no field for its toggle; the one wired to SetFullscreen is it.
  const bool on = Screen::Of(world()).fullScreen();
  for (Toggle* t : FindObjectsOfType<Toggle>(true))
    for (const EventEntry& e : t->onValueChanged.entries)
      if (e.target.Get() == gameObject() && e.method == "SetFullscreen") t->SetIsOnWithoutNotify(on);
}

void Settings::Missing(const std::string& field) {
  log().Once("Settings-missing-" + std::to_string(GetInstanceID()) + "-" + field, LogLevel::Error,
             "Settings on " + Path() + ": " + field + " is not set; that part of the options page does nothing");
}

void RegisterSettings(Registry& r) {
  r.Record<Resolution>("Resolution")
      .Field("width", &Resolution::width)
      .Field("height", &Resolution::height)
      .Field("refreshRate", &Resolution::refreshRate);
  r.System<SceneTrail>("SceneTrail", 70);
  r.Class<Settings, Behaviour>("Settings")
      .Field("audioMixer", &Settings::audioMixer)
      .Field("resolutionDropdown", &Settings::resolutionDropdown)
      .Field("qualityDropdown", &Settings::qualityDropdown)
      .Field("volumeSlider", &Settings::volumeSlider)
      .Field("musicSlider", &Settings::musicSlider)
      .Field("effectsSlider", &Settings::effectsSlider)
      .Field("voiceSlider", &Settings::voiceSlider)
      .Field("captionsToggle", &Settings::captionsToggle)
      .Field("captionSizeDropdown", &Settings::captionSizeDropdown)
      .RunTime("currentVolume", &Settings::currentVolume)
      .RunTime("resolutions", &Settings::resolutions)
      .Op("SetVolume", &Settings::SetVolume)
      .Op("SetMusicVolume", &Settings::SetMusicVolume)
      .Op("SetEffectsVolume", &Settings::SetEffectsVolume)
      .Op("SetVoiceVolume", &Settings::SetVoiceVolume)
      .Op("SetCaptions", &Settings::SetCaptions)
      .Op("SetCaptionSize", &Settings::SetCaptionSize)
      .Op("SetFullscreen", &Settings::SetFullscreen)
      .Op("SetResolution", &Settings::SetResolution)
      .Op("SetQuality", &Settings::SetQuality)
      .Op("SaveSettings", &Settings::SaveSettings)
      .Op("ExitGame", &Settings::ExitGame)
      .Op("Back", &Settings::Back)
      .Op("LoadSettings", &Settings::LoadSettings);
}
