/*
 * Runs the ads of a world through one controller: it starts the SDK, keeps one ad of each
 * fullscreen format loading or loaded, and shows ads when the game allows it. Awake claims the
 * shared instance, Start subscribes to the SDK's initialized event, and that event sets up each
 * format and requests its first ad. SDK events then drive the cycle: a load frees its slot, a
 * failure schedules a retry, a dismissal requests the next ad. Requests to show go through Show,
 * which either shows at once, drops the request or parks it in pending_ for Update to settle.
 */
#include "ads/ad_controller.h"

#include <algorithm>

#include "platform/ads/ad_hold.h"
#include "platform/ads/ad_sdk.h"
#include "platform/ads/test_ad_network.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/reflect/registration.h"

namespace {

// Reached through World::Shared, so the instance belongs to a world and not to the process.
struct AdControllerShared {
  Ref<AdController> instance;
};

// The enum value doubles as the index into retry_, loading_ and loadStarted_. Update walks slots 0
// to 2, so the fullscreen formats have to stay within that range.
int FormatSlot(FullscreenAdFormat f) { return static_cast<int>(f); }

}  // namespace

// Returns the remembered controller, or else searches the world and remembers the first one found.
// Copies marked removed_ are skipped, because a copy can still turn up in the search after it has
// asked to be destroyed. The result is null when no usable controller exists.
AdController* AdController::Instance(World& world) {
  auto& shared = world.Shared<AdControllerShared>();
  if (AdController* c = shared.instance.Get()) return c;
  for (AdController* c : world.FindObjectsOfType<AdController>()) {
    if (c->removed_) continue;
    shared.instance = c;
    return c;
  }
  return nullptr;
}

AdSdk* AdController::sdk() { return AdSdkOf(world()); }

void AdController::Awake() {
  // Two controllers would each retry and show: a later scene's copy takes itself away.
  AdController* first = Instance(world());
  // The search in Instance may find this very object, which then goes on as the one controller.
  if (first && first != this) {
    // Start, Update and Instance check this flag, so the copy stays inert for as long as it still
    // exists.
    removed_ = true;
    log().Info("AdController: a controller is already running; this copy removes itself");
    world().Destroy(gameObject());
    return;
  }
  world().Shared<AdControllerShared>().instance = this;
  AdSdk* s = sdk();
  if (!s) {
    log().Error("AdController: this build has no ad SDK; ads are off");
    return;
  }
  // When a test network is present, its key replaces the one set on the component, and Start
  // passes on the same replaced key.
  if (auto* network = TestAdNetwork::Of(world())) SdkKey = network->settings().sdkKey;
  s->SetSdkKey(SdkKey);
  s->InitializeSdk();
  gameObject()->name = "AdController";
  DontDestroyOnLoad(gameObject());
}

void AdController::Start() {
  AdSdk* s = sdk();
  if (removed_ || !s) return;
  // The handler is added before InitializeSdk is called again below, so an event raised during
  // that call finds it. The flag keeps a repeated Start from adding it twice.
  if (!subscribed_[0]) {
    subscribed_[0] = true;
    s->OnSdkInitializedEvent.Add([this](const SdkConfiguration&) { OnSdkInitialized(); }, this);
  }
  s->SetSdkKey(SdkKey);
  s->InitializeSdk();
}

double AdController::Now() { return time().realtimeSinceStartup; }

// Does two jobs each frame: it turns loads that got no answer into failures, then tries to settle
// the parked request. The timeouts come first and run even while ads are held.
void AdController::Update() {
  if (removed_) return;
  const double now = Now();
  // The attempt pointer is null until SubscribeFullscreen fills the slot, and LoadFailed writes
  // through it, so slots not yet subscribed are passed over.
  for (int slot = 0; slot < 3; ++slot)
    if (loading_[slot] && now - loadStarted_[slot] >= kLoadTimeout && retry_[slot].attempt) {
      // Freed before the failure is handled, or the retry's call to Load would be refused as
      // already in flight.
      loading_[slot] = false;
      LoadFailed(slot, {AdErrorCode::NetworkTimeout, "no answer from the SDK"});
    }
  // Returning here while ads are held also stops waitLeft from running down, so the wait is spent
  // only on frames when an ad could be shown.
  if (!pending_.active || AdsHeld()) return;
  AdSdk* s = sdk();
  if (!s) {
    pending_.active = false;
    return;
  }
  if (!pending_.onlyIfReady || s->IsAdReady(pending_.format, pending_.unit)) {
    // Cleared before ShowAd, so a request parked during that call is not wiped afterwards.
    pending_.active = false;
    s->ShowAd(pending_.format, pending_.unit);
    return;
  }
  // Unscaled time keeps the wait independent of the game's time scale. Readiness is tested before
  // the countdown, so even a wait of 0 gets one check. With 0.05 left and frames of 0.02, the
  // request is dropped on the third frame without an ad.
  pending_.waitLeft -= time().unscaledDeltaTime;
  if (pending_.waitLeft <= 0) pending_.active = false;
}

// A fullscreen ad on screen counts as a hold too, so a second request waits for the first ad to
// close.
bool AdController::AdsHeld() {
  AdHold& hold = AdHoldOf(world());
  return hold.Held() || hold.fullscreenAdShowing();
}

// Before the SDK is initialized only the unit is stored, and InitializeInterstitialAds loads it
// later. If another interstitial load is in flight, Load refuses this one, and the loaded handler
// in SubscribeFullscreen fetches the new unit once that load succeeds.
void AdController::setMidInterAdUnitId(const std::string& adUnit) {
  const bool changed = adUnit != _adUnitId;
  _adUnitId = adUnit;
  // Without this the new unit would only load after the next dismissal, and every show
  // of it before then would find nothing.
  AdSdk* s = sdk();
  if (changed && s && s->GetSdkConfiguration().isSuccessfullyInitialized &&
      !s->IsAdReady(FullscreenAdFormat::Interstitial, _adUnitId))
    LoadInterstitial();
}

// Shared by SDK failures and by the timeout in Update. Counts the failure through the pointer kept
// in the slot and schedules the format's load operation by name.
void AdController::LoadFailed(int slot, const AdError& error) {
  Retry& r = retry_[slot];
  *r.attempt += 1;
  // Doubles with each failure in a row and stops growing at the sixth: 2, 4, 8, 16, 32, then 64
  // from there on. A successful load sets the count back to 0.
  float delay = static_cast<float>(1 << std::min(6, *r.attempt));
  log().Info(r.title + " failed to load with error code: " + AdErrorCodeName(error.code));
  // One retry waits at a time: a second failure before it runs must not start a second chain.
  if (!IsInvoking(r.operation)) Invoke(r.operation, delay);
}

void AdController::OnSdkInitialized() {
  log().Info("KELDA SDK Initialized");
  InitializeInterstitialAds();
  InitializeRewardedAds();
  InitializeRewardedInterstitialAds();
  InitializeBannerAds();
  InitializeMRecAds();
}

// Fills the retry slot of a format and attaches its handlers. Callers check that the SDK exists
// and use subscribed_ to call this once per format, since a second call would attach every handler
// again. The name in retryOperation is what LoadFailed gives to Invoke, so it has to match an
// operation named in RegisterAdController.
void AdController::SubscribeFullscreen(FullscreenAdFormat format, const char* title, int* retryAttempt,
                                       const char* retryOperation, bool rewarded) {
  FullscreenAdEvents& ev = sdk()->Events(format);
  const int slot = FormatSlot(format);
  const std::string t = title;
  retry_[slot] = {t, retryAttempt, retryOperation};
  ev.OnAdLoadedEvent.Add(
      [this, t, slot, retryAttempt, format](const std::string& unit, const AdInfo&) {
        // Has to come before the LoadInterstitial below, which would otherwise return at once
        // because the slot is still taken.
        loading_[slot] = false;
        log().Info(t + " loaded");
        *retryAttempt = 0;
        // The unit was switched while this load was in flight: fetch the one now wanted.
        if (format == FullscreenAdFormat::Interstitial && unit != _adUnitId && !sdk()->IsAdReady(format, _adUnitId))
          LoadInterstitial();
      },
      this);
  ev.OnAdLoadFailedEvent.Add(
      [this, slot](const std::string&, const AdError& error) {
        loading_[slot] = false;
        LoadFailed(slot, error);
      },
      this);
  // An ad that could not be displayed is replaced straight away, without the growing delay that
  // failed loads get.
  ev.OnAdDisplayFailedEvent.Add(
      [this, t, format](const std::string&, const AdError& error, const AdInfo&) {
        log().Info(t + " failed to display with error code: " + AdErrorCodeName(error.code));
        Load(format, "");
      },
      this);
  if (rewarded) {
    ev.OnAdDisplayedEvent.Add([this, t](const std::string&, const AdInfo&) { log().Info(t + " displayed"); }, this);
    ev.OnAdClickedEvent.Add([this, t](const std::string&, const AdInfo&) { log().Info(t + " clicked"); }, this);
  }
  // Requests the next ad as soon as this one closes, so that it has time to load before the next
  // show.
  ev.OnAdHiddenEvent.Add(
      [this, t, format](const std::string&, const AdInfo&) {
        log().Info(t + " dismissed");
        Load(format, "");
      },
      this);
  if (rewarded)
    ev.OnAdReceivedRewardEvent.Add(
        [this, t](const std::string&, const AdReward&, const AdInfo&) { log().Info(t + " received reward"); }, this);
  ev.OnAdRevenuePaidEvent.Add([this, t](const std::string&, const AdInfo&) { log().Info(t + " revenue paid"); }, this);
}

// Handlers go in before the load, so an answer that comes at once is heard and the retry slot is
// already filled. Calling this again only requests another load. In subscribed_, index 0 is the
// SDK event, 1 to 3 are the fullscreen formats, 4 is the banner and 5 the MRec.
void AdController::InitializeInterstitialAds() {
  if (!sdk()) return;
  if (!subscribed_[1]) {
    subscribed_[1] = true;
    SubscribeFullscreen(FullscreenAdFormat::Interstitial, "Interstitial", &interstitialRetryAttempt, "LoadInterstitial",
                        false);
  }
  LoadInterstitial();
}

void AdController::InitializeRewardedAds() {
  if (!sdk()) return;
  if (!subscribed_[2]) {
    subscribed_[2] = true;
    SubscribeFullscreen(FullscreenAdFormat::Rewarded, "Rewarded ad", &rewardedRetryAttempt, "LoadRewardedAd", true);
  }
  LoadRewardedAd();
}

void AdController::InitializeRewardedInterstitialAds() {
  if (!sdk()) return;
  if (!subscribed_[3]) {
    subscribed_[3] = true;
    SubscribeFullscreen(FullscreenAdFormat::RewardedInterstitial, "Rewarded interstitial ad",
                        &rewardedInterstitialRetryAttempt, "LoadRewardedInterstitialAd", true);
  }
  LoadRewardedInterstitialAd();
}

// Banner failures are only logged here: the view has no slot in retry_ and takes no part in the
// timeouts. A repeated call skips the handlers but still asks for the view and its opaque black
// background.
void AdController::InitializeBannerAds() {
  AdSdk* s = sdk();
  if (!s) return;
  if (!subscribed_[4]) {
    subscribed_[4] = true;
    AdViewEvents& ev = s->ViewEvents(AdViewFormat::Banner);
    ev.OnAdLoadedEvent.Add([this](const std::string&, const AdInfo&) { log().Info("Banner ad loaded"); }, this);
    ev.OnAdLoadFailedEvent.Add(
        [this](const std::string&, const AdError& e) {
          log().Info(std::string("Banner ad failed to load with error code: ") + AdErrorCodeName(e.code));
        },
        this);
    ev.OnAdClickedEvent.Add([this](const std::string&, const AdInfo&) { log().Info("Banner ad clicked"); }, this);
    ev.OnAdRevenuePaidEvent.Add([this](const std::string&, const AdInfo&) { log().Info("Banner ad revenue paid"); },
                                this);
  }
  s->CreateAdView(AdViewFormat::Banner, BannerAdUnitId, AdViewPosition::TopCenter);
  s->SetAdViewBackgroundColor(AdViewFormat::Banner, BannerAdUnitId, Color(0, 0, 0, 1));
}

void AdController::InitializeMRecAds() {
  AdSdk* s = sdk();
  if (!s) return;
  if (!subscribed_[5]) {
    subscribed_[5] = true;
    AdViewEvents& ev = s->ViewEvents(AdViewFormat::MRec);
    ev.OnAdLoadedEvent.Add([this](const std::string&, const AdInfo&) { log().Info("MRec ad loaded"); }, this);
    ev.OnAdLoadFailedEvent.Add(
        [this](const std::string&, const AdError& e) {
          log().Info(std::string("MRec ad failed to load with error code: ") + AdErrorCodeName(e.code));
        },
        this);
    ev.OnAdClickedEvent.Add([this](const std::string&, const AdInfo&) { log().Info("MRec ad clicked"); }, this);
    ev.OnAdRevenuePaidEvent.Add([this](const std::string&, const AdInfo&) { log().Info("MRec ad revenue paid"); },
                                this);
  }
  s->CreateAdView(AdViewFormat::MRec, MRecAdUnitId, AdViewPosition::BottomCenter);
}

// The unit of a format at the moment of the request: an empty unit means "the current one".
void AdController::Load(FullscreenAdFormat format, const std::string&) {
  AdSdk* s = sdk();
  if (!s) return;
  int slot = FormatSlot(format);
  // One load of a format in flight at a time; its result (loaded or failed) frees the slot.
  if (loading_[slot]) return;
  // Set before LoadAd, so that an answer arriving inside that call clears the flag instead of
  // being overwritten by it.
  loading_[slot] = true;
  loadStarted_[slot] = Now();
  // The string argument is not read; the unit follows from the format alone. Interstitials use
  // _adUnitId, which setMidInterAdUnitId can change while the game runs.
  const std::string& unit = format == FullscreenAdFormat::Interstitial ? _adUnitId
                            : format == FullscreenAdFormat::Rewarded   ? RewardedAdUnitId
                                                                       : RewardedInterstitialAdUnitId;
  s->LoadAd(format, unit);
}

// Without a hold, the ad is shown if it is ready or if onlyIfReady is false; otherwise the request
// is parked when wait is above 0 and dropped when it is not. There is a single pending_ slot, so a
// newly parked request replaces the earlier one.
void AdController::Show(FullscreenAdFormat format, const std::string& unit, bool onlyIfReady, float wait) {
  AdSdk* s = sdk();
  if (!s) return;
  const bool ready = s->IsAdReady(format, unit);
  if (AdsHeld()) {
    // Kept for when the moment has passed; an ad that is not ready by then is not waited for
    // unless the caller asked to wait.
    if (!onlyIfReady || ready || wait > 0) pending_ = {true, format, unit, onlyIfReady, wait};
    return;
  }
  if (onlyIfReady && !ready) {
    if (wait > 0) pending_ = {true, format, unit, onlyIfReady, wait};
    return;
  }
  s->ShowAd(format, unit);
}

// The small minimum keeps the wait above 0, which Show requires before it parks a request. A call
// with 0 seconds or less therefore still gets a check in Update.
void AdController::ShowInterstitialWhenReady(float seconds) {
  Show(FullscreenAdFormat::Interstitial, _adUnitId, true, std::max(seconds, 0.001f));
}

void AdController::LoadInterstitial() { Load(FullscreenAdFormat::Interstitial, ""); }
void AdController::ShowInterstitial() { Show(FullscreenAdFormat::Interstitial, _adUnitId, true); }
void AdController::LoadRewardedAd() { Load(FullscreenAdFormat::Rewarded, ""); }
void AdController::ShowRewardedAd() { Show(FullscreenAdFormat::Rewarded, RewardedAdUnitId, true); }
void AdController::LoadRewardedInterstitialAd() { Load(FullscreenAdFormat::RewardedInterstitial, ""); }
void AdController::ShowRewardedInterstitialAd() {
  Show(FullscreenAdFormat::RewardedInterstitial, RewardedInterstitialAdUnitId, true);
}
// Passing false skips the readiness test: the SDK is asked to show at once, or on the first Update
// after a hold ends.
void AdController::showinters() { Show(FullscreenAdFormat::Interstitial, InterstitialAdUnitId, false); }
void AdController::showrewared() { Show(FullscreenAdFormat::Rewarded, RewardedAdUnitId, false); }

void AdController::showbanner() {
  if (AdSdk* s = sdk()) s->ShowAdView(AdViewFormat::Banner, BannerAdUnitId);
}
void AdController::hidebanner() {
  if (AdSdk* s = sdk()) s->HideAdView(AdViewFormat::Banner, BannerAdUnitId);
}
void AdController::showmrec() {
  if (AdSdk* s = sdk()) s->ShowAdView(AdViewFormat::MRec, MRecAdUnitId);
}
void AdController::hidemrec() {
  if (AdSdk* s = sdk()) s->HideAdView(AdViewFormat::MRec, MRecAdUnitId);
}

// The load operations are also named as text in the SubscribeFullscreen calls and started through
// Invoke, so renaming one means changing both places.
void RegisterAdController(Registry& r) {
  r.Class<AdController, Behaviour>("AdController")
      .Field("InterstitialAdUnitId", &AdController::InterstitialAdUnitId)
      .Field("RewardedAdUnitId", &AdController::RewardedAdUnitId)
      .Field("RewardedInterstitialAdUnitId", &AdController::RewardedInterstitialAdUnitId)
      .Field("BannerAdUnitId", &AdController::BannerAdUnitId)
      .Field("MRecAdUnitId", &AdController::MRecAdUnitId)
      .Field("interstitialRetryAttempt", &AdController::interstitialRetryAttempt)
      .Field("rewardedRetryAttempt", &AdController::rewardedRetryAttempt)
      .Field("rewardedInterstitialRetryAttempt", &AdController::rewardedInterstitialRetryAttempt)
      .RunTime("_adUnitId", &AdController::_adUnitId)
      .Op("setMidInterAdUnitId", &AdController::setMidInterAdUnitId)
      .Op("InitializeInterstitialAds", &AdController::InitializeInterstitialAds)
      .Op("InitializeRewardedAds", &AdController::InitializeRewardedAds)
      .Op("InitializeRewardedInterstitialAds", &AdController::InitializeRewardedInterstitialAds)
      .Op("InitializeBannerAds", &AdController::InitializeBannerAds)
      .Op("InitializeMRecAds", &AdController::InitializeMRecAds)
      .Op("LoadInterstitial", &AdController::LoadInterstitial)
      .Op("ShowInterstitial", &AdController::ShowInterstitial)
      .Op("LoadRewardedAd", &AdController::LoadRewardedAd)
      .Op("ShowRewardedAd", &AdController::ShowRewardedAd)
      .Op("LoadRewardedInterstitialAd", &AdController::LoadRewardedInterstitialAd)
      .Op("ShowRewardedInterstitialAd", &AdController::ShowRewardedInterstitialAd)
      .Op("showbanner", &AdController::showbanner)
      .Op("hidebanner", &AdController::hidebanner)
      .Op("showmrec", &AdController::showmrec)
      .Op("hidemrec", &AdController::hidemrec)
      .Op("showinters", &AdController::showinters)
      .Op("showrewared", &AdController::showrewared);
}
