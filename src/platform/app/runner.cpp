#include "platform/app/runner.h"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

#include "platform/anim/animation_clip.h"
#include "platform/anim/animator_controller.h"
#include "platform/core/output_file.h"
#include "platform/core/world.h"
#include "platform/engine/engine_world.h"
#include "platform/gui/gui.h"
#include "platform/gui/gui_system.h"
#include "platform/input/scripted_input.h"
#include "platform/nav/navigation_system.h"
#include "platform/physics/physics.h"
#include "platform/prefs/prefs.h"
#include "platform/reflect/registry.h"
#include "platform/render/material.h"
#include "platform/scene/dump.h"
#include "platform/scene/project_settings.h"
#include "platform/scene/scene_loader.h"
#include "platform/scene/scene_manager.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

std::string FindAssetsDir(const GameOptions& o) {
  if (!o.assetsDir.empty()) return o.assetsDir;
  if (const char* env = std::getenv("GAME_ASSETS")) return env;
  std::error_code ec;
  if (fs::exists("assets/project.json", ec)) return "assets";
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n > 0) {
    buf[n] = 0;
    fs::path exe(buf);
    for (fs::path p : {exe.parent_path().parent_path().parent_path() / "assets", exe.parent_path() / "assets"})
      if (fs::exists(p / "project.json", ec)) return p.string();
  }
  return "assets";
}

// Build-list scene names for --help, read straight from project.json (no World needed).
std::vector<std::string> BuildSceneNames(const GameOptions& o) {
  std::vector<std::string> names;
  const fs::path file = fs::path(FindAssetsDir(o)) / "project.json";
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return names;  // a pipe or a device would hold --help up
  std::ifstream f(file);
  Json project = Json::parse(f, nullptr, false);
  if (!project.is_object() || !project.contains("scenes") || !project["scenes"].is_array()) return names;
  for (const Json& s : project["scenes"]) {
    if (!s.is_string()) continue;
    std::string name = fs::path(s.get<std::string>()).filename().string();
    if (auto dot = name.find(".scene.json"); dot != std::string::npos) name.resize(dot);
    names.push_back(name);
  }
  return names;
}

GameObject* FindForCall(World& world, const std::string& nameOrPath) {
  if (GameObject* go = world.Find(nameOrPath)) return go;
  for (GameObject* go : world.AllObjects())
    if (go->name == nameOrPath || go->Path() == nameOrPath) return go;
  return nullptr;
}

volatile std::sig_atomic_t gQuitSignal = 0;
// The first signal asks the run to end at the next frame, with its outputs and prefs
// written; a second one ends the process at once, whatever it is doing.
extern "C" void OnQuitSignal(int sig) {
  if (gQuitSignal) _exit(128 + sig);
  gQuitSignal = 1;
}

}  // namespace

void InstallQuitSignals() {
  gQuitSignal = 0;
  // Without SA_RESTART a read or open that blocks returns at the signal instead of
  // going on waiting, so a run ends from any state.
  struct sigaction action = {};
  action.sa_handler = OnQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

bool QuitSignalled() { return gQuitSignal != 0; }

bool LoadStartScene(World& world, const std::string& scene) {
  // A scene file given on the command line is the user's own: it may sit anywhere. Files
  // under the assets folder load as assets (so they keep their asset path); others are read
  // directly, while the paths written inside them stay confined to the assets folder.
  std::error_code ec;
  const std::string suffix = ".scene.json";
  bool looksLikeFile =
      scene.size() > suffix.size() && scene.compare(scene.size() - suffix.size(), suffix.size(), suffix) == 0;
  if (looksLikeFile && !world.assets().reader().Exists(scene) && fs::is_regular_file(scene, ec)) {
    fs::path file = fs::weakly_canonical(fs::absolute(scene, ec), ec);
    fs::path root = fs::weakly_canonical(fs::absolute(world.assets().reader().root(), ec), ec);
    fs::path rel = file.lexically_relative(root);
    if (!rel.empty() && *rel.begin() != ".." && world.assets().reader().Exists(rel.generic_string()))
      return world.scenes().LoadSceneNow(rel.generic_string());
    std::ifstream f(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (!f.good() && !f.eof()) {
      world.log().Error("Scene '" + scene + "' couldn't be loaded: cannot read the file");
      return false;
    }
    std::string name = file.filename().string();
    name.resize(name.size() - suffix.size());
    return world.scenes().LoadSceneFromJson(name, text);
  }
  return world.scenes().LoadSceneNow(scene);
}

bool WriteJsonFile(const std::string& path, const std::string& text, std::string& error) {
  return WriteOutputFile(path, text, error);
}

std::unique_ptr<World> MakeWorld(const GameOptions& o, bool headless) {
  WorldOptions w;
  w.assetsDir = FindAssetsDir(o);
  w.prefsDir = o.prefsDir;
  // A player's progress must outlive the window: without --prefs-dir it goes to the
  // per-user data folder. Headless runs keep prefs in memory unless given a folder.
  if (!headless && !o.prefsDirGiven) {
    if (char* dir = SDL_GetPrefPath("HandsInTheDark", "HandsInTheDark")) {
      w.prefsDir = dir;
      SDL_free(dir);
      // SDL ends the folder with a separator; file paths add their own.
      while (w.prefsDir.size() > 1 && w.prefsDir.back() == '/') w.prefsDir.pop_back();
    }
  }
  w.headless = headless;
  w.renderOffscreen = headless && !o.screenshots.empty();
  w.audioDevice = !headless;
  w.seed = o.seed;
  w.screenWidth = o.width;
  w.screenHeight = o.height;
  auto world = MakeWorld(w);
  world->input().mouseAsTouch = o.mouseAsTouch;
  if (o.verbose) world->log().verbose = true;
  // The player's own controls, as the key-bindings page left them.
  InputBindings bindings;
  std::string bindingProblems;
  bindings.Load(world->prefs(), &bindingProblems);
  if (!bindingProblems.empty()) world->log().Warning(bindingProblems);
  world->input().SetBindings(bindings);
  if (GuiSystem* gui = world->Get<GuiSystem>()) {
    gui->showFrameCounter = o.frameCounter;
    gui->frameShareOf = [](const WorldSystem& s) {
      if (dynamic_cast<const Physics*>(&s)) return 1;
      if (dynamic_cast<const NavigationSystem*>(&s)) return 2;
      return 0;
    };
  }
  if (!o.logFile.empty()) {
    std::string why;
    auto file = CheckOutputFile(o.logFile, why) ? std::make_shared<std::ofstream>(o.logFile, std::ios::app) : nullptr;
    if (file && *file) {
      world->log().sink = [file, path = o.logFile](const LogLine& l) {
        if (!*file) return;
        *file << "[" << LogLevelName(l.level) << "] " << l.text << "\n";
        file->flush();
        // Said once, on standard error, where every line still goes.
        if (!*file)
          std::fprintf(stderr, "[error] --log: cannot write %s any more; lines go on here only\n", path.c_str());
      };
    } else {
      world->log().Error("cannot open the log file " + o.logFile + (why.empty() ? "" : ": " + why));
    }
  }
  return world;
}

struct FrameDriver::State {
  ScriptedInput script;
  bool hasScript = false;
  InputRecorder recorder;
  float dt = 1.0f / 60.0f;
  int lastFrame = -1;  // the last frame whose outputs were written
  bool failed = false;
};

FrameDriver::FrameDriver(World& world, const GameOptions& options)
    : world_(world), options_(options), state_(std::make_unique<State>()) {
  state_->dt = options.dt;
}
FrameDriver::~FrameDriver() = default;

bool FrameDriver::Init(std::string& error) {
  state_->script.onWarning = [this](std::string s) { world_.log().Warning(std::move(s)); };
  if (!options_.inputFile.empty()) {
    if (!state_->script.LoadFile(options_.inputFile, error)) return false;
    state_->hasScript = true;
  }
  return true;
}

float FrameDriver::BeforeStep(int frame, float realDt) {
  float dt = options_.headless ? state_->dt : realDt;
  if (state_->hasScript) {
    if (auto d = state_->script.DtAt(frame)) {
      state_->dt = *d;
      dt = *d;
    }
    state_->script.ApplyFrame(frame, world_.input());
    for (const Json& call : state_->script.CallsAt(frame)) {
      // {"call": {"scene": name, path or build index}} loads a scene as a level button would.
      if (auto scene = call.find("scene"); scene != call.end()) {
        if (scene->is_string())
          world_.scenes().LoadScene(scene->get<std::string>());
        else if (scene->is_number_unsigned() && scene->get<unsigned long long>() < 100000)
          world_.scenes().LoadScene(scene->get<int>());
        else
          world_.log().Warning("input: call: \"scene\" needs a scene name, path or build index: " + scene->dump());
        continue;
      }
      if (!call.is_object() || !call.contains("object") || !call["object"].is_string() || !call.contains("method") ||
          !call["method"].is_string()) {
        world_.log().Warning("input: a call needs \"object\" and \"method\": " + call.dump());
        continue;
      }
      std::string objectName = call["object"].get<std::string>();
      GameObject* go = FindForCall(world_, objectName);
      if (!go) {
        world_.log().Warning("input: call: no object \"" + objectName + "\"");
        continue;
      }
      Object* target = go;
      if (call.contains("component") && call["component"].is_string() && call["component"] != "GameObject") {
        target = go->GetComponent(call["component"].get<std::string>());
        if (!target) {
          world_.log().Warning("input: call: " + go->Path() + " has no " + call["component"].get<std::string>());
          continue;
        }
      } else if (!call.contains("component")) {
        // Without a component: the first component that has the operation.
        for (const auto& c : go->components()) {
          const ClassInfo* info = Registry::Default().FindByType(typeid(*c));
          if (info && info->FindOperation(call["method"].get<std::string>())) {
            target = c.get();
            break;
          }
        }
      }
      world_.CallOperation(target, call["method"].get<std::string>(),
                           reflect_detail::ArgFromJson(call.value("arg", Json(nullptr))));
    }
  }
  return dt;
}

// Dumps and screenshots asked for at this frame (-1: at exit). Each one not written is
// one error line and makes the run fail.
void FrameDriver::WriteOutputs(int frame) {
  auto errorCount = [this] { return world_.log().Written(LogLevel::Error); };
  for (const auto& [file, at] : options_.screenshots)
    if (at == frame) {
      std::string why;
      if (!CheckOutputFile(file, why)) {
        world_.log().Error("screenshot: " + why);
        state_->failed = true;
        continue;
      }
      int errorsBefore = errorCount();
      bool taken = false;
      for (auto& s : world_.systems()) taken = taken || s->Screenshot(file);
      if (!taken) {
        // The renderer says why when it tried; only a run without one needs a line here.
        if (errorCount() == errorsBefore) world_.log().Error("screenshot: no renderer could write " + file);
        state_->failed = true;
      }
    }
  for (const auto& [file, at] : options_.dumps)
    if (at == frame) {
      std::string error;
      if (!WriteJsonFile(file, DumpWorld(world_).dump(1), error)) {
        world_.log().Error("dump: " + error);
        state_->failed = true;
      }
    }
}

void FrameDriver::AfterStep(int frame, float dt) {
  if (!options_.recordFile.empty()) state_->recorder.CaptureFrame(frame, dt, world_.input());
  WriteOutputs(frame);
  state_->lastFrame = frame;
}

int FrameDriver::Start() {
  std::string error;
  if (!Init(error)) {
    std::fprintf(stderr, "[error] --input: %s\n", error.c_str());
    return 2;
  }
  std::string scene = options_.scene.empty() ? "0" : options_.scene;
  return LoadStartScene(world_, scene) ? 0 : 1;
}

void FrameDriver::Quit() {
  for (auto* b : world_.FindObjectsOfType<Behaviour>())
    world_.Guard(b, "OnApplicationQuit", [b] { b->OnApplicationQuit(); });
  WriteOutputs(-1);
  auto neverReached = [this](const char* option, const std::vector<std::pair<std::string, int>>& outputs) {
    for (const auto& [file, at] : outputs)
      if (at > state_->lastFrame) {
        world_.log().Error(std::string(option) + " " + file + "@" + std::to_string(at) +
                           ": the run ended after frame " + std::to_string(state_->lastFrame) +
                           ", so nothing was written");
        state_->failed = true;
      }
  };
  neverReached("--screenshot", options_.screenshots);
  neverReached("--dump", options_.dumps);
  if (!options_.recordFile.empty()) {
    std::string error;
    if (!CheckOutputFile(options_.recordFile, error) || !state_->recorder.Save(options_.recordFile, &error)) {
      world_.log().Error("record: " + error);
      state_->failed = true;
    }
  }
  world_.prefs().Save();
}

bool FrameDriver::failed() const { return state_->failed; }

int RunHeadless(const GameOptions& options) {
  InstallQuitSignals();  // before the first scene loads: a signal during loading also ends the run cleanly
  std::unique_ptr<World> world = MakeWorld(options, true);
  FrameDriver driver(*world, options);
  if (int code = driver.Start()) return code;
  if (options.frames < 0)
    world->log().Info("headless: playing until the game quits or SIGINT/SIGTERM (--frames N stops after N frames)");
  for (int frame = 0; options.frames < 0 || frame < options.frames; ++frame) {
    float dt = driver.BeforeStep(frame, options.dt);
    world->Step(dt);
    driver.AfterStep(frame, dt);
    if (world->quitRequested() || QuitSignalled()) break;
  }
  driver.Quit();
  return driver.failed() ? 1 : 0;
}

namespace {

int ProblemsLogged(const Log& log) {
  return static_cast<int>(log.Written(LogLevel::Warning) + log.Written(LogLevel::Error));
}

struct Tally {
  int files = 0;
  int failedFiles = 0;
  int problems = 0;
  void Count(const std::string& file, int found) {
    ++files;
    if (found) ++failedFiles;
    problems += found;
    std::printf("%s: %s\n", file.c_str(), found ? (std::to_string(found) + " problem(s)").c_str() : "ok");
  }
};

// Every file of one kind anywhere under the assets folder, by asset path.
std::vector<std::string> AssetFiles(World& world, const std::string& suffix) {
  std::vector<std::string> files;
  std::error_code ec;
  for (auto top = fs::directory_iterator(world.options().assetsDir, ec); !ec && top != fs::directory_iterator();
       top.increment(ec)) {
    std::error_code e;
    if (top->is_directory(e))
      for (auto& f : world.assets().reader().List(top->path().filename().string(), suffix)) files.push_back(f);
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Loads every asset file of one kind through its reader; what the reader logs
// (with the file, the path inside it and the key) is the file's problems.
template <class T>
void ValidateAssets(World& world, const std::string& suffix, Tally& tally) {
  for (const auto& file : AssetFiles(world, suffix)) {
    int before = ProblemsLogged(world.log());
    world.assets().Load<T>(file);
    tally.Count(file, ProblemsLogged(world.log()) - before);
  }
}

}  // namespace

static int Validate(const GameOptions& options) {
  const std::string assetsDir = FindAssetsDir(options);
  std::error_code ec;
  if (!fs::is_directory(assetsDir, ec)) {
    std::fprintf(stderr, "[error] --validate: no assets folder at %s\n", assetsDir.c_str());
    return 1;
  }
  if (!fs::is_regular_file(fs::path(assetsDir) / "project.json", ec)) {
    std::fprintf(stderr, "[error] --validate: %s has no project.json\n", assetsDir.c_str());
    return 1;
  }
  std::unique_ptr<World> world = MakeWorld(options, true);
  Tally tally;
  int projectProblems = ProblemsLogged(world->log());
  if (projectProblems) tally.Count("project.json", projectProblems);
  // The build list first, then every other scene and prefab wherever it sits.
  std::vector<std::string> files = world->project().scenes;
  for (const char* suffix : {".scene.json", ".prefab.json"})
    for (const auto& f : AssetFiles(*world, suffix))
      if (std::find(files.begin(), files.end(), f) == files.end()) files.push_back(f);
  for (const auto& file : files) tally.Count(file, ValidateSceneFile(*world, file));
  // Clips before the controllers that name them, so each problem counts once.
  ValidateAssets<AnimationClip>(*world, ".anim.json", tally);
  ValidateAssets<AnimatorController>(*world, ".controller.json", tally);
  ValidateAssets<Material>(*world, ".material.json", tally);
  ValidateAssets<GUISkin>(*world, ".skin.json", tally);
  const int problems = ProblemsLogged(world->log());
  if (problems == 0)
    std::printf("validated %d files under %s: no problems\n", tally.files, assetsDir.c_str());
  else
    std::printf("validated %d files under %s: %d problem(s) in %d file(s)\n", tally.files, assetsDir.c_str(), problems,
                tally.failedFiles);
  return problems ? 1 : 0;
}

int RunGame(int argc, char** argv) {
  GameOptions options;
  std::string error;
  if (!ParseGameOptions(argc, argv, options, error)) {
    if (error.empty()) {
      std::fputs(GameHelp(BuildSceneNames(options)).c_str(), stdout);
      return 0;
    }
    std::fprintf(stderr, "game: %s\n", error.c_str());
    std::fputs(GameUsage().c_str(), stderr);
    std::fputs("game --help explains every option.\n", stderr);
    return 2;
  }
  if (options.listClasses) {
    std::cout << Registry::Default().ListClasses().dump(1) << "\n";
    return 0;
  }
  if (options.validate) return Validate(options);
  if (options.headless) return RunHeadless(options);
  return RunWindowed(options);
}
