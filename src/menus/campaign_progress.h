#pragma once
// The player's progress through the campaign (the project's "campaign" list),
// kept in the preferences: "UnlockLevel"+N opens level N (the first is always
// open), "LevelStars"+N keeps the best stars earned on level N,
// "Checkpoint."+scene the last checkpoint of a level being played and
// "ContinueLevel" the level that Play on the title resumes.
//
// Stars: one for finishing a level, two for finishing it without dying, three
// for that and under the level's par time.

#include <string>
#include <vector>

class World;

namespace campaign {

inline constexpr const char* kContinueKey = "ContinueLevel";
inline constexpr int kMaxStars = 3;

const std::vector<std::string>& Levels(World& world);
// 1 for the first level, 0 for a scene outside the campaign.
int Number(World& world, const std::string& scene);
bool IsUnlocked(World& world, int number);
void Unlock(World& world, int number);
int Stars(World& world, int number);
// Keeps the better of what was earned before and now.
void RecordStars(World& world, int number, int stars);
int StarsFor(bool died, double seconds, double parTime);

std::string CheckpointKey(const std::string& scene);
// The level Play on the title starts: the one being played if it is open, else the first.
std::string ContinueScene(World& world);
// Starting a level from its beginning forgets its checkpoint.
void ForgetCheckpoint(World& world, const std::string& scene);

}  // namespace campaign
