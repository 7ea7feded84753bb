/*
 * Plays the part of an ad SDK locally, with outcomes set by a settings file and random draws. Load
 * and initialisation answers are queued with a due time by Later and raised by BeginFrame, while
 * showing and closing an ad raise their events directly. A full-screen ad goes from requested to
 * ready to showing, and showing it uses it up. While one is up, AdHold keeps the game paused and
 * BeginFrame takes the input and decides when to close. The overlay object only draws what the
 * network's state says.
 */
#include "platform/ads/test_ad_network.h"

#include <cctype>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/ads/ad_hold.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/gui/gui.h"
#include "platform/input/input.h"
#include "platform/reflect/registration.h"
#include "platform/render/render_settings.h"

namespace {

constexpr const char* kSettingsFile = "ads/ads.json";

// These strings go into AdInfo::format, so handlers see them; the return after the switch only
// covers a value outside the enum.
const char* FormatTag(FullscreenAdFormat f) {
  switch (f) {
    case FullscreenAdFormat::Interstitial:
      return "INTER";
    case FullscreenAdFormat::Rewarded:
      return "REWARDED";
    case FullscreenAdFormat::RewardedInterstitial:
      return "REWARDED_INTER";
  }
  return "INTER";
}

const char* FormatTitle(FullscreenAdFormat f) {
  switch (f) {
    case FullscreenAdFormat::Interstitial:
      return "Interstitial";
    case FullscreenAdFormat::Rewarded:
      return "Rewarded";
    case FullscreenAdFormat::RewardedInterstitial:
      return "Rewarded interstitial";
  }
  return "";
}

bool IsHexUnit(const std::string& unit) {
  if (unit.size() != 16) return false;
  // The cast matters because isxdigit is undefined for negative values, which a plain char can
  // hold.
  for (char c : unit)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// An account key: 86 letters, digits, hyphens and underscores.
bool IsSdkKey(const std::string& key) {
  if (key.size() != 86) return false;
  for (char c : key)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
  return true;
}

}  // namespace

const char* AdErrorCodeName(AdErrorCode code) {
  switch (code) {
    case AdErrorCode::Unspecified:
      return "Unspecified";
    case AdErrorCode::NoFill:
      return "NoFill";
    case AdErrorCode::AdLoadFailed:
      return "AdLoadFailed";
    case AdErrorCode::NetworkError:
      return "NetworkError";
    case AdErrorCode::NetworkTimeout:
      return "NetworkTimeout";
    case AdErrorCode::NoNetwork:
      return "NoNetwork";
    case AdErrorCode::FullscreenAdAlreadyShowing:
      return "FullscreenAdAlreadyShowing";
    case AdErrorCode::FullscreenAdNotReady:
      return "FullscreenAdNotReady";
    case AdErrorCode::InvalidAdUnitId:
      return "InvalidAdUnitId";
    case AdErrorCode::SdkNotInitialized:
      return "SdkNotInitialized";
  }
  return "Unspecified";
}

bool ParseAdErrorCode(std::string_view name, AdErrorCode& out) {
  // Walks the enum by number, so the codes must stay contiguous from 0 and SdkNotInitialized must
  // stay last; a code added after it would not be found. On failure out keeps its value, which
  // lets LoadSettings pass its default directly.
  for (int i = 0; i <= static_cast<int>(AdErrorCode::SdkNotInitialized); ++i) {
    auto code = static_cast<AdErrorCode>(i);
    if (name == AdErrorCodeName(code)) {
      out = code;
      return true;
    }
  }
  return false;
}

// LoadSettings compares the file's text with these same names, so changing one here also changes
// what the settings file must say.
const char* TestAdNetworkModeName(TestAdNetworkMode mode) {
  switch (mode) {
    case TestAdNetworkMode::Normal:
      return "normal";
    case TestAdNetworkMode::Slow:
      return "slow";
    case TestAdNetworkMode::Failing:
      return "failing";
    case TestAdNetworkMode::Offline:
      return "offline";
  }
  return "normal";
}

AdSdk* AdSdkOf(World& world) { return world.Get<TestAdNetwork>(); }

// The draws for fill, display failure and clicks all come from this one generator, so an extra
// draw anywhere shifts the results that follow it.
TestAdNetwork::TestAdNetwork(World& world) : WorldSystem(world), random_(world.options().seed ^ 0xad5eedULL) {}

// Reads the file on first use and hands out the live settings. Callers ask again each time they
// need a value, so a change made through this reference affects later requests.
TestAdNetworkSettings& TestAdNetwork::settings() {
  if (!settingsLoaded_) LoadSettings();
  return settings_;
}

void TestAdNetwork::LoadSettings() {
  // Set before anything can fail, so a missing or broken file is tried once and warned about once,
  // and the defaults then stay in force.
  settingsLoaded_ = true;
  settings_ = TestAdNetworkSettings();
  if (!world_.assets().reader().Exists(kSettingsFile)) return;
  std::string error;
  nlohmann::json j;
  if (!world_.assets().reader().ReadJson(kSettingsFile, j, error)) {
    world_.log().Warning(std::string(kSettingsFile) + ": " + error);
    return;
  }
  if (!j.is_object()) {
    world_.log().Warning(std::string(kSettingsFile) + ": not a JSON object; the test ad network uses its defaults");
    return;
  }
  auto bad = [this](const std::string& key, const std::string& why) {
    world_.log().Warning(std::string(kSettingsFile) + ": " + key + " " + why + "; keeping its default");
  };
  if (j.contains("sdkKey")) {
    if (j["sdkKey"].is_string())
      settings_.sdkKey = j["sdkKey"].get<std::string>();
    else
      bad("sdkKey", "must be text");
  }
  if (j.contains("adUnits")) {
    if (j["adUnits"].is_array()) {
      // Entries that are not text are skipped without a warning. If none remain, the list is empty
      // and ValidUnit falls back to checking the form of the id.
      for (const auto& u : j["adUnits"])
        if (u.is_string()) settings_.adUnits.push_back(u.get<std::string>());
    } else {
      bad("adUnits", "must be a list of texts");
    }
  }
  if (!j.contains("network")) return;
  const nlohmann::json& n = j["network"];
  if (!n.is_object()) return bad("network", "must be an object");
  // Takes a number only when it is finite and within the range, both ends included. With fill
  // limited to 0 to 1, a value of 1.5 is reported and the default kept, without stopping the
  // settings after it.
  auto number = [&](const char* key, float& out, float lo, float hi) {
    if (!n.contains(key)) return;
    if (!n[key].is_number() || !std::isfinite(n[key].get<double>()) || n[key].get<double>() < lo ||
        n[key].get<double>() > hi)
      return bad(std::string("network.") + key,
                 "must be a number from " + std::to_string(lo) + " to " + std::to_string(hi));
    out = n[key].get<float>();
  };
  number("fill", settings_.fill, 0, 1);
  number("latency", settings_.latency, 0, 600);
  number("displayFailure", settings_.displayFailure, 0, 1);
  number("closeAfter", settings_.closeAfter, 0, 3600);
  number("closableAfter", settings_.closableAfter, 0, 3600);
  number("clickChance", settings_.clickChance, 0, 1);
  number("slowLatency", settings_.slowLatency, 0, 3600);
  if (n.contains("mode")) {
    bool known = false;
    if (n["mode"].is_string())
      for (auto m :
           {TestAdNetworkMode::Normal, TestAdNetworkMode::Slow, TestAdNetworkMode::Failing, TestAdNetworkMode::Offline})
        if (n["mode"].get<std::string>() == TestAdNetworkModeName(m)) {
          settings_.mode = m;
          known = true;
        }
    if (!known) bad("network.mode", "must be \"normal\", \"slow\", \"failing\" or \"offline\"");
  }
  if (n.contains("failureCode")) {
    // The text check comes first because get<std::string> throws on any other JSON type.
    if (!n["failureCode"].is_string() || !ParseAdErrorCode(n["failureCode"].get<std::string>(), settings_.failureCode))
      bad("network.failureCode", "must name an error code such as NoFill");
  }
  if (n.contains("revenue")) {
    if (n["revenue"].is_number() && std::isfinite(n["revenue"].get<double>()) && n["revenue"].get<double>() >= 0)
      settings_.revenue = n["revenue"].get<double>();
    else
      bad("network.revenue", "must be a number >= 0");
  }
  if (n.contains("reward")) {
    const auto& r = n["reward"];
    // A missing label or amount reads as null here and fails its type check, so a half-given
    // reward is refused as a whole instead of being mixed with the default.
    if (r.is_object() && r.value("label", nlohmann::json()).is_string() &&
        r.value("amount", nlohmann::json()).is_number_integer())
      settings_.reward = {r["label"].get<std::string>(), r["amount"].get<int>()};
    else
      bad("network.reward", "must be {\"label\": text, \"amount\": whole number}");
  }
}

double TestAdNetwork::Now() const { return world_.time().realtimeSinceStartup; }

// Nothing fires inside this call: even a delay of 0 waits for a BeginFrame to pick it up. Due
// times are real time, so they still come while an ad has stopped game time.
void TestAdNetwork::Later(double seconds, std::function<void()> fire) {
  pending_.push_back({Now() + seconds, std::move(fire)});
}

// With a list in the settings, only the units on it are accepted, whatever their form; without
// one, any id of 16 hex digits passes. The const_cast is there because the first call to
// settings() may have to load the file.
bool TestAdNetwork::ValidUnit(const std::string& unit) const {
  const auto& units = const_cast<TestAdNetwork*>(this)->settings().adUnits;
  if (units.empty()) return IsHexUnit(unit);
  return std::find(units.begin(), units.end(), unit) != units.end();
}

AdInfo TestAdNetwork::InfoFor(const std::string& format, const std::string& unit, const std::string& placement) const {
  AdInfo info;
  info.adUnitIdentifier = unit;
  info.format = format;
  info.networkName = "Test Network";
  info.placement = placement;
  info.revenue = const_cast<TestAdNetwork*>(this)->settings().revenue;
  return info;
}

void TestAdNetwork::SetSdkKey(const std::string& key) { sdkKey_ = key; }

// Calls made while an answer is pending are ignored. A missing or malformed key is logged and
// raises no event, so code waiting for OnSdkInitializedEvent hears nothing; a corrected key can be
// set and this called again.
void TestAdNetwork::InitializeSdk() {
  if (initializing_) return;
  if (!IsSdkKey(sdkKey_)) {
    // The key itself is never written out, only what is wrong with it.
    world_.log().Error("ad SDK: cannot initialise: the SDK key is " +
                       std::string(sdkKey_.empty() ? "not set" : "malformed (86 letters, digits, - or _ expected)") +
                       "; set sdkKey in assets/ads/ads.json");
    return;
  }
  initializing_ = true;
  Later(settings().latency, [this] {
    initializing_ = false;
    initialized_ = true;
    configuration_.isSuccessfullyInitialized = true;
    configuration_.countryCode = "ZZ";
    OnSdkInitializedEvent.Invoke(configuration_);
  });
}

// Checks in order: initialised, known unit, then the network's mode. Apart from the offline mode,
// each request is answered later by exactly one loaded or failed event. The request is counted
// before any check, so loadsRequested in the dump includes refused ones.
void TestAdNetwork::LoadAd(FullscreenAdFormat format, const std::string& adUnitId) {
  ++loadsRequested_;
  FullscreenAdEvents& ev = Events(format);
  // Failures are queued too, so a handler that asks for a new load when one fails cannot recurse
  // within the same call. The events object is a member of this SDK, so holding it by reference in
  // the queued call is sound while the network exists.
  auto fail = [this, &ev, adUnitId](AdErrorCode code, const std::string& message) {
    Later(settings().latency, [&ev, adUnitId, code, message] {
      ev.OnAdLoadFailedEvent.Invoke(adUnitId, {code, message});
    });
  };
  if (!initialized_) return fail(AdErrorCode::SdkNotInitialized, "the SDK is not initialised");
  if (!ValidUnit(adUnitId)) return fail(AdErrorCode::InvalidAdUnitId, "unknown ad unit");
  const TestAdNetworkMode mode = settings().mode;
  if (mode == TestAdNetworkMode::Offline) return;  // no answer, ever
  if (mode == TestAdNetworkMode::Failing) return fail(settings().failureCode, "the test network is failing");
  int f = static_cast<int>(format);
  // Decided when the ad is requested, not when the answer is due, so outcomes follow the order of
  // the requests. A fill of 1 always succeeds, whatever the draw gives.
  bool fills = random_.value() < settings().fill || settings().fill >= 1;
  const double latency = mode == TestAdNetworkMode::Slow ? settings().slowLatency : settings().latency;
  Later(latency, [this, &ev, f, adUnitId, fills, format] {
    if (!fills) {
      ev.OnAdLoadFailedEvent.Invoke(adUnitId, {settings().failureCode, "the test network did not fill"});
      return;
    }
    // Marked ready before the event is raised, so a handler can show the ad straight away.
    ready_.insert({f, adUnitId});
    ev.OnAdLoadedEvent.Invoke(adUnitId, InfoFor(FormatTag(format), adUnitId));
  });
}

bool TestAdNetwork::IsAdReady(FullscreenAdFormat format, const std::string& adUnitId) const {
  return ready_.count({static_cast<int>(format), adUnitId}) > 0;
}

// Unlike LoadAd, this raises its events before it returns, failures included. A handler for a
// failed display therefore runs inside the caller's own call.
void TestAdNetwork::ShowAd(FullscreenAdFormat format, const std::string& adUnitId, const std::string& placement,
                           const std::string&) {
  FullscreenAdEvents& ev = Events(format);
  AdInfo info = InfoFor(FormatTag(format), adUnitId, placement);
  auto displayFailed = [&ev, adUnitId, info](AdErrorCode code, const std::string& message) {
    ev.OnAdDisplayFailedEvent.Invoke(adUnitId, {code, message}, info);
  };
  if (showing_) return displayFailed(AdErrorCode::FullscreenAdAlreadyShowing, "another ad is on screen");
  if (!IsAdReady(format, adUnitId)) return displayFailed(AdErrorCode::FullscreenAdNotReady, "no ad is loaded");
  ready_.erase({static_cast<int>(format), adUnitId});  // showing consumes the ad
  // The ad has already been used up here, so after a simulated display failure the unit must be
  // loaded again before it can be shown.
  if (random_.value() < settings().displayFailure && settings().displayFailure > 0)
    return displayFailed(AdErrorCode::Unspecified, "the test network failed to display the ad");
  // Set before the events below, so a handler that tries to show another ad is refused with
  // FullscreenAdAlreadyShowing.
  showing_ = Showing{format, adUnitId, placement, Now(), Now() + settings().closeAfter};
  AdHoldOf(world_).BeginFullscreenAd();
  EnsureOverlay();
  world_.log().Info(std::string("test ad network: showing ") + FormatTitle(format) + " " + adUnitId);
  ev.OnAdDisplayedEvent.Invoke(adUnitId, info);
  ev.OnAdRevenuePaidEvent.Invoke(adUnitId, info);
  if (settings().clickChance > 0 && random_.value() < settings().clickChance)
    ev.OnAdClickedEvent.Invoke(adUnitId, info);
}

void TestAdNetwork::CloseShowingAd() {
  if (!showing_) return;
  // Copied and cleared before the events are raised: the game is running again and a handler may
  // show the next ad at once, which would overwrite showing_. The copy keeps the format, unit and
  // placement for the remaining events.
  Showing s = *showing_;
  showing_.reset();
  AdHoldOf(world_).EndFullscreenAd();
  FullscreenAdEvents& ev = Events(s.format);
  AdInfo info = InfoFor(FormatTag(s.format), s.adUnitId, s.placement);
  // Rewarded formats pay out when the viewer has watched to the end.
  if (s.format != FullscreenAdFormat::Interstitial)
    ev.OnAdReceivedRewardEvent.Invoke(s.adUnitId, settings().reward, info);
  ev.OnAdHiddenEvent.Invoke(s.adUnitId, info);
}

void TestAdNetwork::CreateAdView(AdViewFormat format, const std::string& adUnitId, AdViewPosition position) {
  AdViewEvents& ev = ViewEvents(format);
  const char* tag = format == AdViewFormat::Banner ? "BANNER" : "MREC";
  if (!initialized_ || !ValidUnit(adUnitId)) {
    AdError e{initialized_ ? AdErrorCode::InvalidAdUnitId : AdErrorCode::SdkNotInitialized, "cannot create the view"};
    Later(settings().latency, [&ev, adUnitId, e] { ev.OnAdLoadFailedEvent.Invoke(adUnitId, e); });
    return;
  }
  // One view exists per format and unit. Creating it again moves the existing view to the new
  // position instead of adding a second one, and still queues a loaded event.
  auto it = std::find_if(views_.begin(), views_.end(),
                         [&](const View& v) { return v.format == format && v.adUnitId == adUnitId; });
  if (it == views_.end()) it = views_.insert(views_.end(), View{format, adUnitId});
  it->position = position;
  EnsureOverlay();
  Later(settings().latency, [this, &ev, format, adUnitId, tag] {
    // Searches again by format and unit because views_ may have grown since the request, which can
    // invalidate an iterator kept from then.
    for (View& v : views_)
      if (v.format == format && v.adUnitId == adUnitId) v.loaded = true;
    ev.OnAdLoadedEvent.Invoke(adUnitId, InfoFor(tag, adUnitId));
  });
}

void TestAdNetwork::SetAdViewBackgroundColor(AdViewFormat format, const std::string& adUnitId, Color color) {
  for (View& v : views_)
    if (v.format == format && v.adUnitId == adUnitId) v.background = color;
}

void TestAdNetwork::ShowAdView(AdViewFormat format, const std::string& adUnitId) {
  for (View& v : views_)
    if (v.format == format && v.adUnitId == adUnitId) v.visible = true;
}

void TestAdNetwork::HideAdView(AdViewFormat format, const std::string& adUnitId) {
  for (View& v : views_)
    if (v.format == format && v.adUnitId == adUnitId) v.visible = false;
}

// Sizes are given for a screen 720 pixels high and grow with taller ones, but never shrink below
// that. A BottomCenter banner at 1920x1080 has scale 1.5, so it is 480 by 75, placed at x = 1440 *
// 0.5 = 720 and y = 1005 from the top.
Rect TestAdNetwork::ScreenRectOf(const View& view) const {
  Screen& screen = Screen::Of(world_);
  float scale = std::max(1.0f, screen.height() / 720.0f);
  float w = (view.format == AdViewFormat::Banner ? 320 : 300) * scale;
  float h = (view.format == AdViewFormat::Banner ? 50 : 250) * scale;
  float sw = static_cast<float>(screen.width()), sh = static_cast<float>(screen.height());
  int p = static_cast<int>(view.position);
  // Both tables are indexed by AdViewPosition and must follow its order: 0 is the left or top
  // edge, 0.5 the middle and 1 the right or bottom edge.
  static const float kColumn[] = {0, 0.5f, 1, 0.5f, 0, 1, 0, 0.5f, 1};
  static const float kRow[] = {0, 0, 0, 0.5f, 0.5f, 0.5f, 1, 1, 1};
  return Rect((sw - w) * kColumn[p], (sh - h) * kRow[p], w, h);
}

void TestAdNetwork::BeginFrame() {
  // Events due by now, in the order they were made; a handler may queue more for later.
  double now = Now();
  // Due events are moved out before any is fired, because a handler may call Later and change
  // pending_ during the loop. Something a handler queues with no delay therefore waits for the
  // next BeginFrame.
  std::vector<Pending> due;
  for (auto it = pending_.begin(); it != pending_.end();) {
    if (it->due <= now) {
      due.push_back(std::move(*it));
      it = pending_.erase(it);
    } else {
      ++it;
    }
  }
  for (Pending& p : due) p.fire();

  if (!showing_) return;
  Input& in = world_.input();
  // Input has to be read before it is swallowed below, or no press could ever close the ad.
  bool closeAsked = in.GetMouseButtonDown(0) || in.GetKeyDown(KeyCode::Escape) || in.GetKeyDown(KeyCode::Return);
  for (const Touch& t : in.touches()) closeAsked = closeAsked || t.phase == TouchPhase::Began;
  // The full-screen ad takes everything the player does while it is up.
  in.Swallow();
  // With closableAfter 2 and closeAfter 5, an ad shown at 10 ignores a tap at 11, closes on one at
  // 12.5 and closes by itself at 15. An early tap is not remembered, so the player has to press
  // again.
  if (now >= showing_->closesAt || (closeAsked && now >= showing_->shownAt + settings().closableAfter))
    CloseShowingAd();
}

void TestAdNetwork::SceneLoaded() {
  // The overlay object survives loads; nothing else to do.
}

void TestAdNetwork::EnsureOverlay() {
  // An overlay that has been destroyed leaves this reference empty, and the next ad or view then
  // creates a new one.
  if (overlay_.Get()) return;
  GameObject* go = world_.CreateGameObject("TestAdOverlay");
  go->AddComponent<TestAdOverlay>();
  world_.DontDestroyOnLoad(go);
  overlay_ = go;
}

nlohmann::json TestAdNetwork::Dump() const {
  nlohmann::json views = nlohmann::json::array();
  for (const View& v : views_)
    views.push_back({{"format", v.format == AdViewFormat::Banner ? "banner" : "mrec"},
                     {"adUnitId", v.adUnitId},
                     {"loaded", v.loaded},
                     {"visible", v.visible}});
  // Stays null in the dump while no full-screen ad is up, which tells that state apart from an ad
  // with an empty unit id.
  nlohmann::json shown = nullptr;
  if (showing_) shown = {{"format", FormatTag(showing_->format)}, {"adUnitId", showing_->adUnitId}};
  return {{"ads",
           {{"initialized", initialized_},
            {"showing", shown},
            {"views", views},
            {"loadsRequested", loadsRequested_},
            {"mode", TestAdNetworkModeName(settings_.mode)},
            {"pendingEvents", pending_.size()}}}};
}

void TestAdOverlay::OnGUI() {
  TestAdNetwork* network = TestAdNetwork::Of(world());
  if (!network) return;
  Screen& screen = Screen::Of(world());
  float w = static_cast<float>(screen.width()), h = static_cast<float>(screen.height());
  for (const auto& v : network->views()) {
    // ShowAdView may come before the view has loaded; the view then appears once its loaded answer
    // has arrived.
    if (!v.visible || !v.loaded) continue;
    Rect r = network->ScreenRectOf(v);
    GUI::Box(r,
             GUIContent(std::string(v.format == AdViewFormat::Banner ? "Test banner ad" : "Test medium rectangle ad") +
                        "\n" + v.adUnitId));
  }
  if (const auto& s = network->showing()) {
    GUI::depth = -1000;
    // Several boxes deepen the built-in skin's translucent background to near black.
    for (int i = 0; i < 4; ++i) GUI::Box(Rect(0, 0, w, h), GUIContent(""));
    // Rounded up, so 4.2 seconds left reads as 5 and 0 appears only once the time is up; the lower
    // limit keeps a late frame from showing a negative count.
    double left = std::max(0.0, s->closesAt - world().time().realtimeSinceStartup);
    std::string title = std::string("TEST AD  -  ") + FormatTitle(s->format) + "\n" + s->adUnitId + "\n\nCloses in " +
                        std::to_string(static_cast<int>(std::ceil(left))) + " s  -  tap or press Escape to close";
    GUI::Label(Rect(w * 0.25f, h * 0.4f, w * 0.5f, h * 0.2f), GUIContent(title));
  }
}

void RegisterTestAdNetwork(Registry& r) {
  r.Class<TestAdOverlay, Behaviour>("TestAdOverlay");
  r.System<TestAdNetwork>("Ads", 50);
}
