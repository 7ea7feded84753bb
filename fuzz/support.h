#pragma once
// What every fuzz target shares: a private copy of the shipped assets (so a
// fuzzed file can refer to real prefabs, materials and clips), a headless
// world over it, and a way to drop the fuzzer's bytes in as an asset file.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class World;

namespace fuzz {

// The private assets folder, copied once per process.
const std::string& AssetsDir();
// A folder for preferences and caches, emptied once per process.
const std::string& ScratchDir();
// Writes bytes as <assets>/<relative>; returns the relative path.
std::string WriteAsset(const std::string& relative, const uint8_t* data, size_t size);
void WriteFile(const std::string& path, const uint8_t* data, size_t size);
// A headless world over the private assets with every game class registered.
std::unique_ptr<World> MakeWorld();
// Steps a world a few frames at the usual rate.
void Step(World& world, int frames);

}  // namespace fuzz
