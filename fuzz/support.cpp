/*
 * Gives each fuzzing process its own temporary asset and scratch folders and builds headless
 * worlds over them. Folders and class registration are set up on first use and kept for later
 * inputs, so a file written for one input stays until something overwrites or removes it.
 */
#include "support.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "game/register_all.h"
#include "platform/core/world.h"
#include "platform/engine/engine_world.h"
#include "platform/reflect/registry.h"

namespace fs = std::filesystem;

namespace fuzz {

namespace {
std::vector<fs::path>& MadeFolders() {
  static std::vector<fs::path> folders;
  return folders;
}

void RemoveMadeFolders() {
  std::error_code ec;
  for (const fs::path& dir : MadeFolders()) fs::remove_all(dir, ec);
}

// A folder of this process, removed when it exits.
std::string MakeTemp(const char* what) {
  fs::path dir = fs::temp_directory_path() / ("game-fuzz-" + std::to_string(::getpid()) + "-" + what);
  std::error_code ec;
  // Clears what an earlier process with the same id may have left behind.
  fs::remove_all(dir, ec);
  fs::create_directories(dir);
  // The call to MadeFolders constructs the list before the handler is registered; exit work runs
  // in reverse order, so the handler still finds the list alive.
  if (MadeFolders().empty()) std::atexit(RemoveMadeFolders);
  MadeFolders().push_back(dir);
  return dir.string();
}

void Register() {
  static bool registered = [] {
    RegisterAllClasses(Registry::Default());
    return true;
  }();
  (void)registered;
}
}  // namespace

const std::string& AssetsDir() {
  static const std::string dir = [] {
    std::string d = MakeTemp("assets");
    fs::copy(GAME_ASSETS_DIR, d, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    // WriteFile opens a stream, which does not create missing folders.
    fs::create_directories(fs::path(d) / "fuzz");
    return d;
  }();
  return dir;
}

const std::string& ScratchDir() {
  static const std::string dir = MakeTemp("scratch");
  return dir;
}

void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

std::string WriteAsset(const std::string& relative, const uint8_t* data, size_t size) {
  WriteFile(AssetsDir() + "/" + relative, data, size);
  return relative;
}

std::unique_ptr<World> MakeWorld() {
  Register();
  WorldOptions o;
  o.assetsDir = AssetsDir();
  o.prefsDir = ScratchDir() + "/prefs";
  o.headless = true;
  o.seed = 7;
  o.echoLog = false;
  ::setenv("GAME_NAV_CACHE_DIR", (ScratchDir() + "/navcache").c_str(), 1);
  // Not recursion: the options argument selects the MakeWorld outside this namespace, found
  // through the argument's type.
  return MakeWorld(o);
}

void Step(World& world, int frames) {
  for (int i = 0; i < frames; ++i) world.Step(1.0f / 60.0f);
}

}  // namespace fuzz
