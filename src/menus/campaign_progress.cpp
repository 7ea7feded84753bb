/*
 * Maps campaign scenes to level numbers counted from 1 and keeps each level's lock and stars under
 * numbered preference keys. Reads bound what the store returns, so a bad value cannot yield an
 * unknown level or too many stars. The writers change preferences without calling Save themselves.
 */
#include "menus/campaign_progress.h"

#include <algorithm>

#include "platform/core/world.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/project_settings.h"

namespace campaign {

namespace {
std::string UnlockKey(int number) { return "UnlockLevel" + std::to_string(number); }
std::string StarsKey(int number) { return "LevelStars" + std::to_string(number); }
}  // namespace

const std::vector<std::string>& Levels(World& world) { return world.project().campaign; }

int Number(World& world, const std::string& scene) { return world.project().CampaignNumber(scene); }

bool IsUnlocked(World& world, int number) {
  if (number < 1 || number > static_cast<int>(Levels(world).size())) return false;
  // Level 1 needs no key, which is why Unlock starts at 2.
  return number == 1 || world.prefs().GetInt(UnlockKey(number), 0) > 0;
}

void Unlock(World& world, int number) {
  if (number < 2 || number > static_cast<int>(Levels(world).size())) return;
  world.prefs().SetInt(UnlockKey(number), 1);
}

int Stars(World& world, int number) { return std::clamp(world.prefs().GetInt(StarsKey(number), 0), 0, kMaxStars); }

void RecordStars(World& world, int number, int stars) {
  if (number < 1) return;
  // Stars is already clamped, so with 2 stored, earning 1 writes nothing and earning 5 writes 3.
  if (stars > Stars(world, number)) world.prefs().SetInt(StarsKey(number), std::min(stars, kMaxStars));
}

int StarsFor(bool died, double seconds, double parTime) {
  if (died) return 1;
  // Finishing exactly on par still earns three.
  return seconds <= parTime ? 3 : 2;
}

std::string CheckpointKey(const std::string& scene) { return "Checkpoint." + scene; }

std::string ContinueScene(World& world) {
  const auto& levels = Levels(world);
  if (levels.empty()) return "";
  const std::string saved = world.prefs().GetString(kContinueKey, "");
  const int number = Number(world, saved);
  // An empty, removed or locked saved level falls back to the first.
  return number > 0 && IsUnlocked(world, number) ? saved : levels.front();
}

void ForgetCheckpoint(World& world, const std::string& scene) { world.prefs().DeleteKey(CheckpointKey(scene)); }

}  // namespace campaign
