#pragma once
// The application as the game sees it: quitting, opening a web page in the
// system browser, which platform it runs on, where its read-only data and
// its saved data live, and the frame rate it asks for. One per World
// (ApplicationOf). Scene events reach Quit and OpenURL through the
// ApplicationControl component, which any object may carry.

#include <optional>
#include <string>
#include <vector>

#include "platform/core/component.h"

class Registry;
class World;

class Application {
 public:
  // Asks the loop to end: the window closes; a headless run stops.
  void Quit();
  // Opens an http or https address in the system browser (never through a
  // shell). Anything else is logged and refused. Headless runs only record
  // and log the address. False when refused or the browser could not start.
  bool OpenURL(const std::string& url);
  // Whether url is an address OpenURL accepts; why not, otherwise.
  static bool IsSafeWebAddress(const std::string& url, std::string& why);

  bool isMobilePlatform() const;
  void SetIsMobilePlatform(bool mobile) { mobileOverride_ = mobile; }  // tests, device emulation
  std::string platform() const;                                        // "Linux", "Android", …
  int targetFrameRate = -1;                                            // -1: the platform's default
  std::string dataPath() const;                                        // the read-only data folder (the assets folder)
  std::string persistentDataPath() const;                              // where preferences and saves go
  std::string version() const;                                         // project.json "version", else "1.0"
  const std::vector<std::string>& openedUrls() const { return openedUrls_; }
  bool isHeadless() const;

 private:
  friend Application& ApplicationOf(World& world);
  World* world_ = nullptr;
  std::optional<bool> mobileOverride_;
  std::vector<std::string> openedUrls_;
};

Application& ApplicationOf(World& world);

// A scene object's handle on the application for events and buttons:
// {"component": "ApplicationControl"}, then {"method": "OpenURL", "arg": "https://…"}.
class ApplicationControl : public Behaviour {
 public:
  std::string url;  // used by OpenConfiguredURL
  void Quit();
  void OpenURL(const std::string& address);
  void OpenConfiguredURL() { OpenURL(url); }
};

void RegisterApplicationClasses(Registry& r);
