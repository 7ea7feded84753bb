/*
 * Turns the command line into a GameOptions and builds the usage and help texts. ParseGameOptions
 * walks argv once from left to right, writes straight into the caller's struct and stops at the
 * first argument it can't accept. Whole numbers go through ParseInt, and output requests through
 * ParseFileAtFrame. A false result has two meanings: with a message in error it is bad usage, with
 * an empty error it is a request for help, and RunGame picks the text to print by that difference.
 */
#include "platform/app/game_options.h"

#include <cstdlib>

namespace {
// True when strtoll used up the whole string: "12" passes, while "12x" stops at the x and fails.
// Leading spaces and a sign are accepted. A number too big for long long comes back clamped to the
// type's limit and still counts as parsed, so a caller with a range has to test it.
bool ParseInt(const std::string& s, long long& out) {
  // For an empty string strtoll leaves end on the terminator, so without this test it would pass
  // as 0.
  if (s.empty()) return false;
  char* end = nullptr;
  out = std::strtoll(s.c_str(), &end, 10);
  return end && *end == '\0';
}

// "FILE" or "FILE@FRAME".
bool ParseFileAtFrame(const std::string& s, std::pair<std::string, int>& out) {
  auto at = s.rfind('@');
  if (at == std::string::npos) {
    // -1 stands for "at exit": FrameDriver::Quit asks for the outputs of frame -1 once the run is
    // over.
    out = {s, -1};
    return !s.empty();
  }
  long long frame = 0;
  // A negative frame is refused, so "a.png@-1" can't pass for the at-exit mark. "a.png@" fails
  // too, since its number is empty.
  if (!ParseInt(s.substr(at + 1), frame) || frame < 0) return false;
  out = {s.substr(0, at), static_cast<int>(frame)};
  // "@5" has a frame but no file, so it is refused.
  return !out.first.empty();
}
}  // namespace

// Printed to stderr after a usage error, and also the head of the --help text. Nothing ties the
// list to ParseGameOptions, so a new option has to be added in both.
std::string GameUsage() {
  return "usage: game [--headless] [--scene NAME|INDEX|PATH] [--frames N] [--dt SECONDS] [--seed N]\n"
         "            [--input FILE] [--record FILE] [--screenshot FILE[@FRAME]] [--dump FILE[@FRAME]]\n"
         "            [--prefs-dir DIR] [--assets DIR] [--log FILE] [--size WxH] [--fullscreen]\n"
         "            [--mouse-touch] [--fps] [--verbose] [--list-classes] [--validate] [--help]\n";
}

// Joins the usage, one fixed text and the scene names it is handed. It reads no files, so it works
// before a World exists.
std::string GameHelp(const std::vector<std::string>& scenes) {
  std::string s = GameUsage();
  // The literals join into one string, so each line carries its own newline. Ranges and defaults
  // written here, such as 0 to 10 for --dt or 1280x720 for --size, repeat values held by
  // ParseGameOptions and GameOptions and must change with them.
  s += "\n"
       "Plays the game in a window from build index 0, or runs it headless for tests and automated play.\n"
       "\n"
       "Options:\n"
       "  --headless             no window and no audio device; fixed steps of --dt. Without --frames it\n"
       "                         plays until the game quits or it receives SIGINT/SIGTERM.\n"
       "  --scene NAME|INDEX|PATH  the scene to start in: a build-list name, a build index, or a scene\n"
       "                         file (relative to the working folder, absolute, or under the assets folder).\n"
       "  --frames N             stop after N frames (1 to 2147483647; default: until quit).\n"
       "  --dt SECONDS           headless frame time (default 1/60; 0 to 10).\n"
       "  --seed N               seed of the game's random numbers (default 0).\n"
       "  --input FILE           scripted input, applied at the start of the frames it names (see below).\n"
       "  --record FILE          writes this session's input in the same format, so it replays headless.\n"
       "  --screenshot FILE[@FRAME]  writes a PNG at that frame (default: at exit); may be repeated.\n"
       "                         Headless runs render off-screen for it.\n"
       "  --dump FILE[@FRAME]    writes the game's state as JSON at that frame (default: at exit); may be\n"
       "                         repeated.\n"
       "  --prefs-dir DIR        where prefs.json (saved progress and settings) lives. Windowed default: the\n"
       "                         per-user data folder; headless default: kept in memory only.\n"
       "  --assets DIR           the assets folder (default: ./assets, or the one beside the build).\n"
       "  --log FILE             also appends every log line to FILE.\n"
       "  --size WxH             window or off-screen size in pixels (default 1280x720).\n"
       "  --fullscreen           opens the window full screen.\n"
       "  --mouse-touch          the mouse acts as touch 0 (to try the on-screen buttons on a desktop).\n"
       "  --fps                  shows a frame counter: frame time, frames a second, and the shares of the\n"
       "                         frame's work spent in logic, physics, navigation and rendering (F1 too).\n"
       "  --verbose              also echoes debug lines (behaviours' own traces); GAME_VERBOSE=1 does too.\n"
       "  --list-classes         prints every registered class with its fields and operations as JSON.\n"
       "  --validate             checks every scene, prefab and asset file under the assets folder, one\n"
       "                         line per problem and a summary; exits non-zero on any problem.\n"
       "  --help, -h             this text.\n"
       "\n"
       "Any requested output (screenshot, dump, record) that could not be written is an error and the\n"
       "game exits non-zero.\n"
       "\n"
       "Controls:\n"
       "  The same in every level; keys and pad buttons can be moved on the key-bindings page.\n"
       "  keyboard and mouse  W A S D or arrows walk, the mouse looks, Space jumps, Left Shift runs,\n"
       "                      Left Ctrl crouches; left and right mouse buttons fire the left and right\n"
       "                      hands (hold to pull) or the gun, 1 2 3 pick the right-hand tool (green power\n"
       "                      hand, purple scanner hand, flare launcher); E uses what the crosshair is on\n"
       "                      (doors, keys, keypads, items, notes), R reloads, F switches the flashlight,\n"
       "                      Tab shows the watch; Escape pauses and backs out of a menu; F1 opens the\n"
       "                      inspector.\n"
       "  gamepad             left stick walks, right stick looks, A jumps, the left and right triggers\n"
       "                      fire the hands, X uses, Y reloads, LB the flashlight, L3 runs, R3 crouches,\n"
       "                      the d-pad picks tools (left 1, up 2, right 3, down the watch), Start pauses.\n"
       "  touch               a stick appears where the left thumb lands in the left half; drag on the\n"
       "                      right half to look; the buttons along the right edge jump, use, fire the\n"
       "                      hands and pick the level's tools; the button at the top right pauses. They\n"
       "                      show on a touch screen (and with --mouse-touch) and hide while a keyboard\n"
       "                      or gamepad is played. The phone's back button pauses like Escape.\n"
       "\n"
       "Input script (--input): a JSON list of entries, each applied at the start of its frame (from 0):\n"
       "  {\"frame\": 10, \"key\": \"w\", \"down\": true}             a key by name or key code\n"
       "  {\"frame\": 12, \"mouseButton\": 0, \"down\": true}          0 left, 1 right, 2 middle\n"
       "  {\"frame\": 12, \"mouseDelta\": [5, -2]}                 pixels, right and up positive\n"
       "  {\"frame\": 13, \"mousePosition\": [400, 300]}            pixels, origin at the bottom left\n"
       "  {\"frame\": 14, \"scroll\": 1}                            vertical, or [x, y]\n"
       "  {\"frame\": 15, \"touch\": {\"id\": 0, \"phase\": \"began\", \"position\": [100, 200]}}\n"
       "                                                        phases: began, moved, stationary, ended, canceled\n"
       "  {\"frame\": 16, \"joystickAxis\": 0, \"value\": 0.5}   SDL game-controller axes: 0 left x, 1 left y,\n"
       "                                                        2 right x, 3 right y, 4 and 5 the triggers;\n"
       "                                                        sticks -1..1 with right and up positive\n"
       "  {\"frame\": 16, \"joystickButton\": \"start\", \"down\": true}  by SDL name: a b x y back guide start\n"
       "                                                        leftstick rightstick leftshoulder\n"
       "                                                        rightshoulder dpup dpdown dpleft dpright\n"
       "  {\"frame\": 20, \"call\": {\"object\": \"Keypad\", \"component\": \"Keypad\", \"method\": \"Number\", "
       "\"arg\": 1}}\n"
       "  {\"frame\": 0, \"dt\": 0.0166}                            frame time from here on\n"
       "Key names: A..Z, Alpha0..Alpha9, Space, Escape, Tab, Return, LeftShift, LeftControl, UpArrow,\n"
       "F1.., Mouse0..Mouse6 (case-insensitive), or a single character.\n";
  // With no names, as when project.json can't be read, the heading is left out too.
  if (!scenes.empty()) {
    s += "\nScenes in this build:\n";
    // The number shown is the position in the list, so names must come in build order for it to
    // work as a --scene index.
    for (size_t i = 0; i < scenes.size(); ++i) s += "  " + std::to_string(i) + "  " + scenes[i] + "\n";
  }
  return s;
}

// Options read before a failure stay in o; RunGame relies on that to find the assets folder for
// the help's scene list. Giving an option twice keeps the later value, except that --screenshot
// and --dump add an entry each time.
bool ParseGameOptions(int argc, char** argv, GameOptions& o, std::string& error) {
  bool help = false;  // the rest is still read: --help may come before --assets
  // argv[0] is the program's name, so reading starts at 1.
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the next argument as the current option's value. It captures i by reference, so the
    // increment also keeps the loop from reading the value as an option. The value is not
    // inspected: "--scene --fps" asks for a scene called "--fps".
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) {
        error = a + " needs a value";
        return false;
      }
      out = argv[++i];
      return true;
    };
    // Holds values that are checked before they are stored; plain strings go directly into o.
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
    } else if (a == "--fps") {
      o.frameCounter = true;
    } else if (a == "--verbose") {
      o.verbose = true;
    } else if (a == "--scene") {
      if (!value(o.scene)) return false;
    } else if (a == "--frames") {
      long long n = 0;
      if (!value(v)) return false;
      // The upper limit is the largest 32-bit int, so the cast below keeps the value. Refusing
      // anything under 1 also keeps -1, "until quit", for the case where the option is left out.
      if (!ParseInt(v, n) || n < 1 || n > 2147483647LL) {
        error = "--frames needs a whole number from 1 to 2147483647 (leave it out to play until quit), got " + v;
        return false;
      }
      o.frames = static_cast<int>(n);
    } else if (a == "--dt") {
      if (!value(v)) return false;
      char* end = nullptr;
      double dt = std::strtod(v.c_str(), &end);
      // strtod accepts "nan", and every ordered comparison with NaN is false, so !(dt >= 0)
      // catches it where dt < 0 would let it through. "inf" fails the upper limit, and "1/60"
      // fails because reading stops at the slash.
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
      // A negative seed wraps around modulo 2^64: -1 becomes 18446744073709551615.
      o.seed = static_cast<unsigned long long>(n);
    } else if (a == "--input") {
      if (!value(o.inputFile)) return false;
    } else if (a == "--record") {
      if (!value(o.recordFile)) return false;
    } else if (a == "--screenshot" || a == "--dump") {
      if (!value(v)) return false;
      std::pair<std::string, int> entry;
      if (!ParseFileAtFrame(v, entry)) {
        // The message uses a because both options share this branch.
        error = a + " needs FILE or FILE@FRAME, got " + v;
        return false;
      }
      (a == "--dump" ? o.dumps : o.screenshots).push_back(entry);
    } else if (a == "--prefs-dir") {
      if (!value(o.prefsDir)) return false;
      // Kept apart from the path so that MakeWorld can tell a given folder from the default; a
      // windowed run looks up the per-user folder when this is false.
      o.prefsDirGiven = true;
    } else if (a == "--assets") {
      if (!value(o.assetsDir)) return false;
    } else if (a == "--log") {
      if (!value(o.logFile)) return false;
    } else if (a == "--size") {
      if (!value(v)) return false;
      // Splits at the first lower-case x: "1280x720" gives "1280" and "720", while "1280X720" has
      // no split point and is refused.
      auto x = v.find('x');
      long long w = 0, h = 0;
      // The npos test has to come first, since npos + 1 wraps to 0 and the second substr would
      // then return the whole text. "800x600x2" fails because "600x2" is not a number.
      if (x == std::string::npos || !ParseInt(v.substr(0, x), w) || !ParseInt(v.substr(x + 1), h) || w < 16 || h < 16 ||
          w > 16384 || h > 16384) {
        error = "--size needs WxH (16-16384), got " + v;
        return false;
      }
      // Both sides are stored after both passed, so a bad size leaves the earlier pair as it was.
      o.width = static_cast<int>(w);
      o.height = static_cast<int>(h);
    } else if (a == "--help" || a == "-h") {
      help = true;
    } else {
      // Names are compared whole, so "--dt=0.1" ends up here, as does a stray word without dashes.
      error = "unknown option " + a;
      return false;
    }
  }
  // Reached once the whole line has parsed, so a bad option after --help is still reported as an
  // error.
  if (help) {
    // The empty message is what marks this false as a help request.
    error = "";
    return false;
  }
  return true;
}
