#pragma once
// The ad mediation SDK as the game sees it: a key and initialisation, three full-screen
// formats (interstitial, rewarded, rewarded interstitial) and two ad views (banner and
// medium rectangle), each with its events. Every event arrives on the main thread, at
// the start of a frame. In this build the local test ad network stands behind it.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/object.h"
#include "platform/math/color.h"

class World;

// The SDK's named error codes.
enum class AdErrorCode {
  Unspecified,
  NoFill,
  AdLoadFailed,
  NetworkError,
  NetworkTimeout,
  NoNetwork,
  FullscreenAdAlreadyShowing,
  FullscreenAdNotReady,
  InvalidAdUnitId,
  SdkNotInitialized,
};
const char* AdErrorCodeName(AdErrorCode code);
bool ParseAdErrorCode(std::string_view name, AdErrorCode& out);

struct AdError {
  AdErrorCode code = AdErrorCode::Unspecified;
  std::string message;
};

struct AdInfo {
  std::string adUnitIdentifier;
  std::string format;  // "INTER", "REWARDED", "REWARDED_INTER", "BANNER", "MREC"
  std::string networkName;
  std::string placement;
  double revenue = 0;  // in dollars, for revenue-paid events
};

struct AdReward {
  std::string label;
  int amount = 0;
};

struct SdkConfiguration {
  bool isSuccessfullyInitialized = false;
  std::string countryCode;
};

enum class AdViewPosition {
  TopLeft,
  TopCenter,
  TopRight,
  Centered,
  CenterLeft,
  CenterRight,
  BottomLeft,
  BottomCenter,
  BottomRight
};

// The handlers of one SDK event. A handler added with an owner is dropped once the owner
// is destroyed, so a behaviour that goes with its scene is never called back.
template <class... A>
class AdEvent {
 public:
  using Handler = std::function<void(const A&...)>;

  int Add(Handler handler, Object* owner = nullptr) {
    handlers_.push_back({nextId_, std::move(handler), owner != nullptr, Ref<Object>(owner)});
    return nextId_++;
  }
  void Remove(int id) {
    std::erase_if(handlers_, [id](const Entry& e) { return e.id == id; });
  }
  void Invoke(const A&... args) {
    std::erase_if(handlers_, [](const Entry& e) { return e.owned && !e.owner.Get(); });
    // A handler may add or remove handlers: call a copy.
    std::vector<Entry> now = handlers_;
    for (const Entry& e : now)
      if (!e.owned || e.owner.Get()) e.handler(args...);
  }
  int count() const {
    int n = 0;
    for (const Entry& e : handlers_) n += !e.owned || e.owner.Get();
    return n;
  }

 private:
  struct Entry {
    int id;
    Handler handler;
    bool owned;
    Ref<Object> owner;
  };
  std::vector<Entry> handlers_;
  int nextId_ = 1;
};

enum class FullscreenAdFormat { Interstitial, Rewarded, RewardedInterstitial };
enum class AdViewFormat { Banner, MRec };

struct FullscreenAdEvents {
  AdEvent<std::string, AdInfo> OnAdLoadedEvent;
  AdEvent<std::string, AdError> OnAdLoadFailedEvent;
  AdEvent<std::string, AdError, AdInfo> OnAdDisplayFailedEvent;
  AdEvent<std::string, AdInfo> OnAdDisplayedEvent;
  AdEvent<std::string, AdInfo> OnAdClickedEvent;
  AdEvent<std::string, AdInfo> OnAdHiddenEvent;
  AdEvent<std::string, AdReward, AdInfo> OnAdReceivedRewardEvent;  // rewarded formats only
  AdEvent<std::string, AdInfo> OnAdRevenuePaidEvent;
};

struct AdViewEvents {
  AdEvent<std::string, AdInfo> OnAdLoadedEvent;
  AdEvent<std::string, AdError> OnAdLoadFailedEvent;
  AdEvent<std::string, AdInfo> OnAdClickedEvent;
  AdEvent<std::string, AdInfo> OnAdRevenuePaidEvent;
};

class AdSdk {
 public:
  virtual ~AdSdk() = default;

  virtual void SetSdkKey(const std::string& key) = 0;
  virtual void InitializeSdk() = 0;
  virtual SdkConfiguration GetSdkConfiguration() const = 0;
  AdEvent<SdkConfiguration> OnSdkInitializedEvent;

  virtual void LoadAd(FullscreenAdFormat format, const std::string& adUnitId) = 0;
  virtual bool IsAdReady(FullscreenAdFormat format, const std::string& adUnitId) const = 0;
  virtual void ShowAd(FullscreenAdFormat format, const std::string& adUnitId, const std::string& placement = "",
                      const std::string& customData = "") = 0;
  FullscreenAdEvents& Events(FullscreenAdFormat format) { return fullscreen_[static_cast<int>(format)]; }

  virtual void CreateAdView(AdViewFormat format, const std::string& adUnitId, AdViewPosition position) = 0;
  virtual void SetAdViewBackgroundColor(AdViewFormat format, const std::string& adUnitId, Color color) = 0;
  virtual void ShowAdView(AdViewFormat format, const std::string& adUnitId) = 0;
  virtual void HideAdView(AdViewFormat format, const std::string& adUnitId) = 0;
  AdViewEvents& ViewEvents(AdViewFormat format) { return views_[static_cast<int>(format)]; }

 private:
  FullscreenAdEvents fullscreen_[3];
  AdViewEvents views_[2];
};

// The world's ad SDK; null when the ads system is not registered.
AdSdk* AdSdkOf(World& world);
