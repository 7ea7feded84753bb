#pragma once
// The game's one contact with the ad SDK. It starts the SDK with the account key, sets up
// the five formats once the SDK is ready, keeps one interstitial, one rewarded ad and one
// rewarded interstitial loaded (retrying failed loads after 2, 4, … 64 seconds), and logs
// every SDK event. It lives on the title scene's object that survives scene loads; the
// ad scheduler picks its interstitial unit and asks it to show. The account key is read
// from the ads settings file, never from the scene, and is never logged.
//
// A load the SDK never answers is given up after kLoadTimeout seconds and retried like a
// failed one. Switching the interstitial unit starts a load for the new unit, so the next
// show of it finds an ad. A show asked for while ads are held off (a scare, a death, a
// code being typed) waits until the hold ends and then shows if the ad is still ready.

#include <string>

#include "platform/core/component.h"

class AdSdk;
class Registry;
class World;
struct AdError;
enum class FullscreenAdFormat;

class AdController : public Behaviour {
 public:
  std::string InterstitialAdUnitId = "4f1c2a9b7d3e6058";
  std::string RewardedAdUnitId = "8b2e5d1f9a4c7063";
  std::string RewardedInterstitialAdUnitId = "ENTER_REWARD_INTER_AD_UNIT_ID_HERE";
  std::string BannerAdUnitId = "c3a91f7e2b5d8046";
  std::string MRecAdUnitId = "e7d24b9c1a6f3085";
  int interstitialRetryAttempt = 0;
  int rewardedRetryAttempt = 0;
  int rewardedInterstitialRetryAttempt = 0;

  static constexpr float kLoadTimeout = 20;  // seconds of real time without an answer

  void Awake() override;
  void Start() override;
  void Update() override;

  // The remembered controller, or the first live one in the loaded scenes.
  static AdController* Instance(World& world);

  void setMidInterAdUnitId(const std::string& adUnit);
  const std::string& currentInterstitialUnit() const { return _adUnitId; }

  void InitializeInterstitialAds();
  void InitializeRewardedAds();
  void InitializeRewardedInterstitialAds();
  void InitializeBannerAds();
  void InitializeMRecAds();

  void LoadInterstitial();
  void ShowInterstitial();
  // Shows an interstitial of the current unit as soon as one is loaded and nothing holds
  // ads off, waiting up to `seconds` of unheld real time; a later request replaces it.
  void ShowInterstitialWhenReady(float seconds);
  bool showPending() const { return pending_.active; }
  void LoadRewardedAd();
  void ShowRewardedAd();
  void LoadRewardedInterstitialAd();
  void ShowRewardedInterstitialAd();
  void showbanner();
  void hidebanner();
  void showmrec();
  void hidemrec();
  void showinters();
  void showrewared();

 private:
  friend void RegisterAdController(Registry& r);
  std::string SdkKey;  // an account setting, loaded in Awake
  std::string _adUnitId;
  bool subscribed_[6] = {};  // initialised handler, then the five formats
  bool loading_[3] = {};     // a load in flight per full-screen format
  double loadStarted_[3] = {};
  struct Retry {
    std::string title;
    int* attempt = nullptr;
    std::string operation;
  } retry_[3];
  struct PendingShow {
    bool active = false;
    FullscreenAdFormat format{};
    std::string unit;
    bool onlyIfReady = true;
    float waitLeft = 0;  // unheld real-time seconds it may still wait for a ready ad
  } pending_;
  bool removed_ = false;  // a second controller that took itself away

  AdSdk* sdk();
  void OnSdkInitialized();
  void Load(FullscreenAdFormat format, const std::string& unit);
  void LoadFailed(int slot, const AdError& error);
  void Show(FullscreenAdFormat format, const std::string& unit, bool onlyIfReady, float wait = 0);
  bool AdsHeld();
  double Now();
  void SubscribeFullscreen(FullscreenAdFormat format, const char* title, int* retryAttempt, const char* retryOperation,
                           bool rewarded);
};

void RegisterAdController(Registry& r);
