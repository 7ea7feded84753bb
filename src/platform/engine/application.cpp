/*
 * Answers questions about the running program from its World's options, project data and assets,
 * and carries out requests to quit or open a web page. ApplicationOf fetches the World's shared
 * Application and sets its back pointer, which most methods dereference, so access goes through
 * that function. OpenURL filters an address, records it, then hands it to SDL unless the World is
 * headless. ApplicationControl forwards scene events to the same object.
 */
#include "platform/engine/application.h"

#include <SDL.h>

#include <cctype>
#include <filesystem>
#include <string_view>

#include "platform/core/error_text.h"
#include "platform/core/world.h"
#include "platform/reflect/registration.h"
#include "platform/scene/project_settings.h"

Application& ApplicationOf(World& world) {
  Application& app = world.Shared<Application>();
  app.world_ = &world;
  return app;
}

bool Application::isHeadless() const { return world_->options().headless; }

void Application::Quit() {
  world_->log().Info("Application.Quit");
  world_->RequestQuit();
}

bool Application::IsSafeWebAddress(const std::string& url, std::string& why) {
  std::string lower;
  // Lowers just the first eight bytes, the length of the longer scheme prefix, so HTTPS matches
  // too. The unsigned char cast matters because tolower is undefined for negative char values.
  for (char c : url.substr(0, 8)) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  size_t rest;
  if (lower.rfind("https://", 0) == 0)
    rest = 8;
  else if (lower.rfind("http://", 0) == 0)
    rest = 7;
  else {
    why = "only http and https addresses are opened";
    return false;
  }
  if (url.size() > 2048) {
    why = "the address is too long";
    return false;
  }
  for (unsigned char c : url) {
    // Past this test a byte lies in 0x21 to 0x7e, so why can quote a refused character below
    // without putting a control character in the log.
    if (c <= 0x20 || c >= 0x7f) {
      why = "the address contains spaces, control characters or non-ASCII bytes (percent-encode them)";
      return false;
    }
    // Never passed to a shell, but nothing a page address needs either.
    if (std::string_view("`$;|<>\\\"'{}^").find(static_cast<char>(c)) != std::string_view::npos) {
      why = std::string("the address contains '") + static_cast<char>(c) + "'";
      return false;
    }
  }
  size_t end = url.find_first_of("/?#", rest);
  std::string host = url.substr(rest, end == std::string::npos ? std::string::npos : end - rest);
  if (host.empty()) {
    why = "the address has no host";
    return false;
  }
  // An @ is not in the set, so user info before a host is refused. Brackets and colons admit IPv6
  // literals and ports.
  for (char c : host)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != ':' && c != '[' && c != ']') {
      why = "the host part may hold letters, digits, '.', '-' and a port only";
      return false;
    }
  return true;
}

bool Application::OpenURL(const std::string& url) {
  std::string why;
  if (!IsSafeWebAddress(url, why)) {
    // Quoted with control characters stripped, so the log line stays one line.
    std::string shown;
    for (unsigned char c : url.substr(0, 200)) shown += (c < 0x20 || c == 0x7f) ? '?' : static_cast<char>(c);
    world_->log().Error("Application.OpenURL refused \"" + shown + "\": " + why);
    return false;
  }
  // Recorded before the headless test and the SDL call, so the list also holds addresses whose
  // browser failed to start, but no refused ones.
  openedUrls_.push_back(url);
  if (isHeadless()) {
    world_->log().Info("Application.OpenURL (headless, not opened): " + url);
    return true;
  }
  world_->log().Info("Application.OpenURL: " + url);
  if (SDL_OpenURL(url.c_str()) != 0) {
    world_->log().Error("Application.OpenURL: the browser could not be started: " + ErrorText(SDL_GetError()));
    return false;
  }
  return true;
}

bool Application::isMobilePlatform() const {
  // The override wins even when it holds false; an empty optional falls through to the
  // compile-time answer.
  if (mobileOverride_) return *mobileOverride_;
#if defined(__ANDROID__) || (defined(__APPLE__) && defined(TARGET_OS_IPHONE) && TARGET_OS_IPHONE)
  return true;
#else
  return false;
#endif
}

std::string Application::platform() const { return SDL_GetPlatform(); }

std::string Application::dataPath() const {
  // The error_code overload reports failure without throwing; the root is then returned as
  // configured. Normalising is purely textual and does not resolve links.
  std::error_code ec;
  auto p = std::filesystem::absolute(world_->assets().reader().root(), ec);
  return ec ? world_->assets().reader().root() : p.lexically_normal().string();
}

std::string Application::persistentDataPath() const { return world_->options().prefsDir; }

std::string Application::version() const {
  const auto& raw = world_->project().raw;
  auto it = raw.find("version");
  // A missing version, or one that is not a JSON string, such as the number 2, gives 1.0.
  return it != raw.end() && it->is_string() ? it->get<std::string>() : "1.0";
}

void ApplicationControl::Quit() { ApplicationOf(world()).Quit(); }
void ApplicationControl::OpenURL(const std::string& address) { ApplicationOf(world()).OpenURL(address); }

void RegisterApplicationClasses(Registry& r) {
  // Repeated calls for one registry stop here, so the class is not registered twice.
  if (!r.FirstRun(RegisterApplicationClasses)) return;
  r.Class<ApplicationControl, Behaviour>("ApplicationControl")
      .Field("url", &ApplicationControl::url)
      .Op("Quit", &ApplicationControl::Quit)
      .Op("OpenURL", &ApplicationControl::OpenURL)
      .Op("OpenConfiguredURL", &ApplicationControl::OpenConfiguredURL);
}
