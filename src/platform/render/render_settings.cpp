/*
 * Holds the world's quality, screen and device settings, each made on the first call of its
 * Of(world) and shared from then on. Quality levels come from the project: picking one first
 * resets the shadow, light and post options to defaults, then lays the level's own JSON values
 * over them, with a logged warning for a value that does not fit. Changes to quality raise a stamp
 * that others can compare. Screen requests change the stored size at once and are then passed to
 * onChange for the window to apply.
 */
#include "platform/render/render_settings.h"

#include <algorithm>

#include "platform/core/world.h"
#include "platform/scene/project_settings.h"

RenderSettings& RenderSettings::Of(World& world) { return world.Shared<RenderSettings>(); }
SystemInfo& SystemInfo::Of(World& world) { return world.Shared<SystemInfo>(); }

// --- quality -----------------------------------------------------------------

QualitySettings& QualitySettings::Of(World& world) {
  QualitySettings& q = world.Shared<QualitySettings>();
  // A null world_ marks an object that has not been set up, so Init runs on the first access and
  // not again.
  if (!q.world_) q.Init(world);
  return q;
}

void QualitySettings::Init(World& world) {
  world_ = &world;
  const auto& levels = world.project().quality;
  for (const auto& l : levels) names_.push_back(l.name);
  // A project without levels still gets one name, so level_ is a valid index into names_ and the
  // members keep their header defaults.
  if (names_.empty()) {
    names_ = {"Default"};
    level_ = 0;
    return;
  }
  int start = world.project().defaultQuality;
  // A default outside the list falls to the last level: with 5 levels, a default of 7 starts at
  // level 4.
  if (start < 0 || start >= count()) start = count() - 1;
  level_ = start;
  const QualityLevel& l = levels[level_];
  masterTextureLimit_ = std::max(0, l.textureLimit);
  shadows_ = l.shadows;
  antiAliasing_ = l.msaa;
  ApplyShadowSettings(level_);
}

// Works out a level's options from defaults and its JSON extras. It touches neither the stamp nor
// the level, which stay with the caller.
void QualitySettings::ApplyShadowSettings(int index) {
  // Place runs from 0 for the first level to 1 for the last. With 5 levels the places are 0, 0.25,
  // 0.5, 0.75 and 1, giving maps of 512, 512, 1024, 2048 and 2048; a single level counts as the
  // top one.
  float place = count() > 1 ? static_cast<float>(index) / (count() - 1) : 1.0f;
  shadowResolution_ = place < 0.5f ? 512 : place < 0.75f ? 1024 : 2048;
  // These are reset on each call, so an option named by the level before does not linger in a
  // level that leaves it out.
  shadowDistance_ = 40;
  softShadows_ = true;
  cheapPost_ = false;
  pixelLights_ = 4;
  const auto& levels = world_->project().quality;
  if (index < 0 || index >= static_cast<int>(levels.size())) return;
  const nlohmann::json& extra = levels[index].extra;
  if (!extra.is_object()) return;
  if (auto it = extra.find("softShadows"); it != extra.end()) {
    if (it->is_boolean())
      softShadows_ = it->get<bool>();
    else
      world_->log().Once("quality-softShadows-" + std::to_string(index), LogLevel::Warning,
                         "project.json: quality level " + names_[index] + ": softShadows " + it->dump() +
                             " is not true or false; using true");
  }
  if (auto it = extra.find("pixelLightCount"); it != extra.end()) {
    // A value that is not an integer becomes -1, which the range test below turns away together
    // with real out-of-range numbers.
    int n = it->is_number_integer() ? it->get<int>() : -1;
    if (n >= 0 && n <= 4)
      pixelLights_ = n;
    else
      world_->log().Once("quality-pixelLightCount-" + std::to_string(index), LogLevel::Warning,
                         "project.json: quality level " + names_[index] + ": pixelLightCount " + it->dump() +
                             " is not 0 to 4; using 4");
  }
  if (auto it = extra.find("postProcessing"); it != extra.end()) {
    if (it->is_string() && (*it == "cheap" || *it == "full"))
      cheapPost_ = *it == "cheap";
    else
      world_->log().Once("quality-postProcessing-" + std::to_string(index), LogLevel::Warning,
                         "project.json: quality level " + names_[index] + ": postProcessing " + it->dump() +
                             " is not \"cheap\" or \"full\"; using \"full\"");
  }
  if (auto it = extra.find("shadowResolution"); it != extra.end()) {
    int size = it->is_number_integer() ? it->get<int>() : 0;
    // A power of two shares no bit with the number below it: 1024 & 1023 is 0, while 1000 & 999 is
    // 992 and is refused.
    if (size >= 256 && size <= 4096 && (size & (size - 1)) == 0) {
      shadowResolution_ = size;
    } else {
      world_->log().Once("quality-shadowResolution-" + std::to_string(index), LogLevel::Warning,
                         "project.json: quality level " + names_[index] + ": shadowResolution " + it->dump() +
                             " is not a power of two in 256..4096; using " + std::to_string(shadowResolution_));
    }
  }
  if (auto it = extra.find("shadowDistance"); it != extra.end()) {
    float distance = it->is_number() ? it->get<float>() : 0;
    if (distance > 0 && distance <= 10000) {
      shadowDistance_ = distance;
    } else {
      world_->log().Once("quality-shadowDistance-" + std::to_string(index), LogLevel::Warning,
                         "project.json: quality level " + names_[index] + ": shadowDistance " + it->dump() +
                             " is not a distance in metres; using " +
                             std::to_string(static_cast<int>(shadowDistance_)));
    }
  }
}

bool QualitySettings::SetQualityLevel(int index, bool applyExpensiveChanges) {
  if (index < 0 || index >= count()) {
    world_->log().Warning("QualitySettings.SetQualityLevel: index " + std::to_string(index) + " is outside 0.." +
                          std::to_string(count() - 1) + "; the level stays " + names_[level_]);
    return false;
  }
  level_ = index;
  const auto& levels = world_->project().quality;
  if (index < static_cast<int>(levels.size())) {
    const QualityLevel& l = levels[index];
    masterTextureLimit_ = std::max(0, l.textureLimit);
    shadows_ = l.shadows;
    // Without applyExpensiveChanges the sample count of the former level stays in force, although
    // the other options change.
    if (applyExpensiveChanges) antiAliasing_ = l.msaa;
  }
  ApplyShadowSettings(index);
  ++stamp_;
  world_->log().Info("Quality level " + std::to_string(index) + " (" + names_[index] + ")");
  return true;
}

void QualitySettings::IncreaseLevel(bool applyExpensiveChanges) {
  if (level_ + 1 < count()) SetQualityLevel(level_ + 1, applyExpensiveChanges);
}

void QualitySettings::DecreaseLevel(bool applyExpensiveChanges) {
  if (level_ > 0) SetQualityLevel(level_ - 1, applyExpensiveChanges);
}

void QualitySettings::SetMasterTextureLimit(int limit) {
  masterTextureLimit_ = std::clamp(limit, 0, 12);
  ++stamp_;
}

void QualitySettings::SetAntiAliasing(int samples) {
  // Rounds up to a count of 0, 2, 4 or 8: 1 becomes 0, 3 becomes 4, and 16 is held at 8.
  antiAliasing_ = samples <= 1 ? 0 : samples <= 2 ? 2 : samples <= 4 ? 4 : 8;
  ++stamp_;
}

// --- screen ------------------------------------------------------------------

Screen& Screen::Of(World& world) {
  Screen& s = world.Shared<Screen>();
  if (!s.ready_) s.Init(world);
  return s;
}

void Screen::Init(World& world) {
  ready_ = true;
  world_ = &world;
  width_ = std::max(1, world.options().screenWidth);
  height_ = std::max(1, world.options().screenHeight);
  // A headless run has no display: it offers the common modes up to its own size.
  std::vector<Resolution> modes;
  for (Resolution r :
       {Resolution{640, 480, 60}, Resolution{800, 600, 60}, Resolution{1024, 768, 60}, Resolution{1280, 720, 60},
        Resolution{1366, 768, 60}, Resolution{1600, 900, 60}, Resolution{1920, 1080, 60}})
    if (r.width <= std::max(width_, 1920) && r.height <= std::max(height_, 1080)) modes.push_back(r);
  SetDisplayModes(modes, Resolution{std::max(width_, 1920), std::max(height_, 1080), 60});
}

void Screen::SetDisplayModes(const std::vector<Resolution>& modes, Resolution desktop) {
  resolutions_.clear();
  // Duplicates are judged by size and refresh rate together, so 1920x1080 at 60 and at 120 both
  // stay. Modes without a positive size are dropped.
  for (const Resolution& m : modes)
    if (m.width > 0 && m.height > 0 && std::find(resolutions_.begin(), resolutions_.end(), m) == resolutions_.end())
      resolutions_.push_back(m);
  desktop_ = desktop;
}

Resolution Screen::currentResolution() const {
  // In a window the current mode is the desktop's; full screen it is the screen's own.
  if (fullScreen_) return Resolution{width_, height_, desktop_.refreshRate};
  // Until a desktop mode is known its width is 0, and the window's own size stands in.
  return desktop_.width > 0 ? desktop_ : Resolution{width_, height_, 60};
}

void Screen::SetFullScreen(bool value) {
  fullScreen_ = value;
  if (onChange) onChange(width_, height_, fullScreen_);
}

void Screen::SetResolution(int width, int height, bool fullScreen, int) {
  // A refused size changes nothing, the full-screen flag included, and onChange is not called.
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
    world_->log().Warning("Screen.SetResolution: " + std::to_string(width) + "x" + std::to_string(height) +
                          " is not a usable size; the screen stays " + std::to_string(width_) + "x" +
                          std::to_string(height_));
    return;
  }
  width_ = width;
  height_ = height;
  fullScreen_ = fullScreen;
  if (onChange) onChange(width, height, fullScreen);
}
