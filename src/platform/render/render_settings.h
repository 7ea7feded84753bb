#pragma once
// World-wide render state: scene lighting (RenderSettings), the quality
// levels of project.json (QualitySettings), the screen and its modes
// (Screen) and what the device reports (SystemInfo). Each lives once per
// world (World::Shared) and is reached with Of(world).

#include <functional>
#include <string>
#include <vector>

#include "platform/math/color.h"
#include "platform/render/render_types.h"

class World;

// Fog and ambient light: what a scene sets (SceneLighting) and the renderer
// draws with.
struct SceneLightingValues {
  bool fog = false;
  Color fogColor = Color(0.5f, 0.5f, 0.5f, 1);
  FogMode fogMode = FogMode::ExponentialSquared;
  float fogDensity = 0.01f;
  float fogStartDistance = 0;
  float fogEndDistance = 300;
  Color ambientLight = Color(0.212f, 0.227f, 0.259f, 1);
};

struct RenderSettings : SceneLightingValues {
  float ambientIntensity = 1;

  static RenderSettings& Of(World& world);
};

class QualitySettings {
 public:
  static QualitySettings& Of(World& world);

  // Level names in project order.
  const std::vector<std::string>& names() const { return names_; }
  int count() const { return static_cast<int>(names_.size()); }
  int GetQualityLevel() const { return level_; }
  // Out-of-range indices are logged and change nothing. Anti-aliasing is an
  // expensive change (the frame targets are remade), applied only when asked.
  bool SetQualityLevel(int index, bool applyExpensiveChanges = true);
  void IncreaseLevel(bool applyExpensiveChanges = false);
  void DecreaseLevel(bool applyExpensiveChanges = false);

  // Top mip levels every texture skips (0 full size, 1 half, …).
  int masterTextureLimit() const { return masterTextureLimit_; }
  void SetMasterTextureLimit(int limit);
  bool shadows() const { return shadows_; }
  void SetShadows(bool on) {
    shadows_ = on;
    ++stamp_;
  }
  // Texels a side of the shadow map, and how far from the camera the sun's
  // shadows reach (metres). A level may name them ("shadowResolution",
  // "shadowDistance"); otherwise the map grows with the level: 512 in the
  // lower half, 1024 up to three quarters, 2048 above.
  int shadowResolution() const { return shadowResolution_; }
  float shadowDistance() const { return shadowDistance_; }
  // The phone tiers: a level with "softShadows": false samples its shadow map
  // once (the map's own 2x2 filter) where soft lights ask for four taps, and
  // one with "postProcessing": "cheap" brightens highlights in place instead
  // of blurring them from 25 taps: one texture read a pixel.
  bool softShadows() const { return softShadows_; }
  bool cheapPostProcessing() const { return cheapPost_; }
  // Point and spot lights that light one object, nearest first ("pixelLightCount", 0-4).
  int pixelLightCount() const { return pixelLights_; }
  int antiAliasing() const { return antiAliasing_; }
  void SetAntiAliasing(int samples);
  // Rises with every change, so the renderer can follow without polling each field.
  unsigned stamp() const { return stamp_; }

 private:
  void Init(World& world);
  void ApplyShadowSettings(int index);
  World* world_ = nullptr;
  std::vector<std::string> names_;
  int level_ = 0;
  int masterTextureLimit_ = 0;
  bool shadows_ = true;
  int shadowResolution_ = 1024;
  float shadowDistance_ = 40;
  bool softShadows_ = true;
  bool cheapPost_ = false;
  int pixelLights_ = 4;
  int antiAliasing_ = 0;
  unsigned stamp_ = 1;
};

struct Resolution {
  int width = 0;
  int height = 0;
  int refreshRate = 60;
  bool operator==(const Resolution& o) const {
    return width == o.width && height == o.height && refreshRate == o.refreshRate;
  }
};

class Screen {
 public:
  static Screen& Of(World& world);

  int width() const { return width_; }
  int height() const { return height_; }
  float dpi() const { return dpi_; }
  bool fullScreen() const { return fullScreen_; }
  // Reads back at once; the window follows as soon as it can.
  void SetFullScreen(bool value);
  // Full-screen modes of the display, without duplicates, in the platform's order.
  const std::vector<Resolution>& resolutions() const { return resolutions_; }
  Resolution currentResolution() const;
  void SetResolution(int width, int height, bool fullScreen, int refreshRate = 0);

  // Platform side: the window layer (or a test's fake display) reports here.
  void SetDisplayModes(const std::vector<Resolution>& modes, Resolution desktop);
  void SetSize(int width, int height) {
    width_ = width;
    height_ = height;
  }
  void SetDpi(float dpi) { dpi_ = dpi; }
  // Called with each request, so the window can apply it.
  std::function<void(int width, int height, bool fullScreen)> onChange;

 private:
  void Init(World& world);
  World* world_ = nullptr;
  bool ready_ = false;
  int width_ = 1280;
  int height_ = 720;
  float dpi_ = 96;
  bool fullScreen_ = false;
  std::vector<Resolution> resolutions_;
  Resolution desktop_;
};

struct SystemInfo {
  int graphicsMemorySize = 1024;  // MB; the GL device reports the real value, tests set their own
  std::string graphicsDeviceName = "Null Device";
  std::string graphicsDeviceVersion;
  int systemMemorySize = 4096;  // MB
  bool supportsRenderTextures = true;
  int maxTextureSize = 8192;

  static SystemInfo& Of(World& world);
};
