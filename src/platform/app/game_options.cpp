#include "platform/app/game_options.h"

#include <cstdlib>

namespace {
bool ParseInt(const std::string& s, long long& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  out = std::strtoll(s.c_str(), &end, 10);
  return end && *end == '\0';
}

// "FILE" or "FILE@FRAME".
bool ParseFileAtFrame(const std::string& s, std::pair<std::string, int>& out) {
  auto at = s.rfind('@');
  if (at == std::string::npos) {
    out = {s, -1};
    return !s.empty();
  }
  long long frame = 0;
  if (!ParseInt(s.substr(at + 1), frame) || frame < 0) return false;
  out = {s.substr(0, at), static_cast<int>(frame)};
  return !out.first.empty();
}
}  // namespace

std::string GameUsage() {
  return "usage: game [--headless] [--scene NAME|INDEX|PATH] [--frames N] [--dt SECONDS] [--seed N]\n"
         "            [--input FILE] [--record FILE] [--screenshot FILE[@FRAME]] [--dump FILE[@FRAME]]\n"
         "            [--prefs-dir DIR] [--assets DIR] [--log FILE] [--size WxH] [--fullscreen]\n"
         "            [--mouse-touch] [--list-classes] [--validate]\n";
}

bool ParseGameOptions(int argc, char** argv, GameOptions& o, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) {
        error = a + " needs a value";
        return false;
      }
      out = argv[++i];
      return true;
    };
    std::string v;
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--list-classes") {
      o.listClasses = true;
    } else if (a == "--validate") {
      o.validate = true;
    } else if (a == "--fullscreen") {
      o.fullscreen = true;
    } else if (a == "--mouse-touch") {
      o.mouseAsTouch = true;
    } else if (a == "--scene") {
      if (!value(o.scene)) return false;
    } else if (a == "--frames") {
      long long n = 0;
      if (!value(v)) return false;
      if (!ParseInt(v, n) || n < 0) {
        error = "--frames needs a whole number >= 0, got " + v;
        return false;
      }
      o.frames = static_cast<int>(n);
    } else if (a == "--dt") {
      if (!value(v)) return false;
      char* end = nullptr;
      double dt = std::strtod(v.c_str(), &end);
      if (!end || *end || !(dt >= 0) || dt > 10) {
        error = "--dt needs seconds between 0 and 10, got " + v;
        return false;
      }
      o.dt = static_cast<float>(dt);
    } else if (a == "--seed") {
      long long n = 0;
      if (!value(v)) return false;
      if (!ParseInt(v, n)) {
        error = "--seed needs a whole number, got " + v;
        return false;
      }
      o.seed = static_cast<unsigned long long>(n);
    } else if (a == "--input") {
      if (!value(o.inputFile)) return false;
    } else if (a == "--record") {
      if (!value(o.recordFile)) return false;
    } else if (a == "--screenshot" || a == "--dump") {
      if (!value(v)) return false;
      std::pair<std::string, int> entry;
      if (!ParseFileAtFrame(v, entry)) {
        error = a + " needs FILE or FILE@FRAME, got " + v;
        return false;
      }
      (a == "--dump" ? o.dumps : o.screenshots).push_back(entry);
    } else if (a == "--prefs-dir") {
      if (!value(o.prefsDir)) return false;
      o.prefsDirGiven = true;
    } else if (a == "--assets") {
      if (!value(o.assetsDir)) return false;
    } else if (a == "--log") {
      if (!value(o.logFile)) return false;
    } else if (a == "--size") {
      if (!value(v)) return false;
      auto x = v.find('x');
      long long w = 0, h = 0;
      if (x == std::string::npos || !ParseInt(v.substr(0, x), w) || !ParseInt(v.substr(x + 1), h) || w < 16 || h < 16 ||
          w > 16384 || h > 16384) {
        error = "--size needs WxH (16-16384), got " + v;
        return false;
      }
      o.width = static_cast<int>(w);
      o.height = static_cast<int>(h);
    } else if (a == "--help" || a == "-h") {
      error = "";
      return false;
    } else {
      error = "unknown option " + a;
      return false;
    }
  }
  return true;
}
