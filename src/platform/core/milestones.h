#pragma once
// The campaign's milestones: a level started, a checkpoint reached, the player
// died, a level completed, the game completed. Each is logged once, when it
// happens, at info level in the fixed wording that tools and tests read
// ("game: level started NAME"), and kept in a short journal that the systems
// reacting to them (the ad scheduler, the level list's stars) read at their
// own pace: a reader remembers the last sequence number it saw and asks for
// what came after, so nothing has to outlive a scene to be told.

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

class World;

enum class MilestoneKind { LevelStarted, Checkpoint, PlayerDied, LevelComplete, GameComplete };

struct Milestone {
  MilestoneKind kind = MilestoneKind::LevelStarted;
  std::string name;       // the scene's name, or the checkpoint's id; empty otherwise
  int frame = 0;          // the world's frame when it was reported
  double realTime = 0;    // the world's unscaled clock then (seconds)
  uint64_t sequence = 0;  // 1 for the world's first milestone, then counting
};

// "game: level started Level", "game: player died", ...
std::string MilestoneText(MilestoneKind kind, const std::string& name);

class MilestoneJournal {
 public:
  static constexpr size_t kKept = 64;  // older milestones are dropped, still counted

  // Logs the milestone and records it; returns its sequence number.
  uint64_t Report(World& world, MilestoneKind kind, const std::string& name = "");
  // The kept milestones reported after `sequence`, oldest first.
  std::vector<Milestone> Since(uint64_t sequence) const;
  uint64_t lastSequence() const { return count_; }
  const std::deque<Milestone>& kept() const { return kept_; }

 private:
  std::deque<Milestone> kept_;
  uint64_t count_ = 0;
};

// The world's journal (one per world, like every class-wide state).
MilestoneJournal& Milestones(World& world);
