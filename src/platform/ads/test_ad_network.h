#pragma once
// The local test ad network: the ad SDK without a server. It fills, fails and delays
// loads as its settings say, shows full-screen ads as an overlay that takes all input
// until the viewer closes it, draws banners and rectangles where they were placed, and
// pays rewards and revenue. Its events come at the start of a frame, on the main thread,
// timed on the unscaled clock (so a paused game still gets them). Its random numbers are
// its own, so ads never change what the game's seeded random draws.
//
// Settings come from assets/ads/ads.json (see LoadSettings); tests may set them directly.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/ads/ad_sdk.h"
#include "platform/core/component.h"
#include "platform/core/world.h"
#include "platform/math/random.h"
#include "platform/math/rect.h"

// How the network answers loads, for tests and for trying the game on a bad connection:
// Slow answers every load after slowLatency, Failing fails every load with failureCode,
// Offline never answers a load at all (as a real SDK can stay silent).
enum class TestAdNetworkMode { Normal, Slow, Failing, Offline };
const char* TestAdNetworkModeName(TestAdNetworkMode mode);

struct TestAdNetworkSettings {
  std::string sdkKey;                // the account key the game hands the SDK; never logged
  std::vector<std::string> adUnits;  // known units; empty: any 16-hex-digit identifier
  float fill = 1;                    // chance that a load fills, 0..1
  float latency = 0.5f;              // seconds from a load (or initialise) to its event
  AdErrorCode failureCode = AdErrorCode::NoFill;
  float displayFailure = 0;    // chance that showing a ready ad fails, 0..1
  float closeAfter = 3;        // seconds until the viewer closes a full-screen ad
  float closableAfter = 0.5f;  // seconds before a tap, click or Escape may close it
  float clickChance = 0;       // chance that the viewer clicks a shown full-screen ad
  AdReward reward{"coins", 10};
  double revenue = 0.01;  // dollars paid per shown ad
  TestAdNetworkMode mode = TestAdNetworkMode::Normal;
  float slowLatency = 45;  // seconds a load takes in Slow mode
};

class TestAdNetwork : public WorldSystem, public AdSdk {
 public:
  explicit TestAdNetwork(World& world);
  static TestAdNetwork* Of(World& world) { return world.Get<TestAdNetwork>(); }

  // Reads assets/ads/ads.json: {"sdkKey": "...", "adUnits": [...], "network": {"fill": 1,
  // "latency": 0.5, "failureCode": "NoFill", "displayFailure": 0, "closeAfter": 3,
  // "clickChance": 0, "reward": {"label": "coins", "amount": 10}, "revenue": 0.01,
  // "mode": "normal" | "slow" | "failing" | "offline", "slowLatency": 45}}.
  // Bad entries are logged and keep their defaults.
  void LoadSettings();
  TestAdNetworkSettings& settings();

  // The SDK.
  void SetSdkKey(const std::string& key) override;
  void InitializeSdk() override;
  SdkConfiguration GetSdkConfiguration() const override { return configuration_; }
  void LoadAd(FullscreenAdFormat format, const std::string& adUnitId) override;
  bool IsAdReady(FullscreenAdFormat format, const std::string& adUnitId) const override;
  void ShowAd(FullscreenAdFormat format, const std::string& adUnitId, const std::string& placement = "",
              const std::string& customData = "") override;
  void CreateAdView(AdViewFormat format, const std::string& adUnitId, AdViewPosition position) override;
  void SetAdViewBackgroundColor(AdViewFormat format, const std::string& adUnitId, Color color) override;
  void ShowAdView(AdViewFormat format, const std::string& adUnitId) override;
  void HideAdView(AdViewFormat format, const std::string& adUnitId) override;

  // What is on screen.
  struct Showing {
    FullscreenAdFormat format;
    std::string adUnitId;
    std::string placement;
    double shownAt = 0;
    double closesAt = 0;
  };
  const std::optional<Showing>& showing() const { return showing_; }
  struct View {
    AdViewFormat format;
    std::string adUnitId;
    AdViewPosition position = AdViewPosition::TopCenter;
    Color background = Color(0, 0, 0, 0);
    bool loaded = false;
    bool visible = false;
  };
  const std::vector<View>& views() const { return views_; }
  Rect ScreenRectOf(const View& view) const;  // GUI coordinates: pixels, origin top left
  void CloseShowingAd();                      // the viewer closes the full-screen ad
  int pendingEvents() const { return static_cast<int>(pending_.size()); }
  int loadsRequested() const { return loadsRequested_; }

  void BeginFrame() override;
  void SceneLoaded() override;
  nlohmann::json Dump() const override;

 private:
  struct Pending {
    double due;
    std::function<void()> fire;
  };
  bool ValidUnit(const std::string& unit) const;
  AdInfo InfoFor(const std::string& format, const std::string& unit, const std::string& placement = "") const;
  void Later(double seconds, std::function<void()> fire);
  double Now() const;
  void EnsureOverlay();

  TestAdNetworkSettings settings_;
  bool settingsLoaded_ = false;
  std::string sdkKey_;
  bool initialized_ = false;
  bool initializing_ = false;
  SdkConfiguration configuration_;
  std::set<std::pair<int, std::string>> ready_;  // (format, unit) with a loaded ad
  std::optional<Showing> showing_;
  std::vector<View> views_;
  std::vector<Pending> pending_;
  Random random_;
  int loadsRequested_ = 0;
  Ref<GameObject> overlay_;
};

// Draws what the test network has on screen, in the interface pass. The network puts
// it on an object of its own that survives scene loads.
class TestAdOverlay : public Behaviour {
 public:
  void OnGUI() override;
};

void RegisterTestAdNetwork(class Registry& r);
