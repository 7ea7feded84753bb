/*
 * Turns campaign events into numbered records: Report logs the fixed text and appends to a bounded
 * journal, and Since hands a reader the kept entries after the number it last saw.
 */
#include "platform/core/milestones.h"

#include "platform/core/world.h"

std::string MilestoneText(MilestoneKind kind, const std::string& name) {
  switch (kind) {
    case MilestoneKind::LevelStarted:
      return "game: level started " + name;
    case MilestoneKind::Checkpoint:
      return "game: checkpoint " + name;
    case MilestoneKind::PlayerDied:
      return "game: player died";
    case MilestoneKind::LevelComplete:
      return "game: level complete " + name;
    case MilestoneKind::GameComplete:
      return "game: game complete";
  }
  return "game: ?";
}

uint64_t MilestoneJournal::Report(World& world, MilestoneKind kind, const std::string& name) {
  world.log().Info(MilestoneText(kind, name));
  Milestone m;
  m.kind = kind;
  m.name = name;
  m.frame = world.frame();
  m.realTime = world.time().realtimeSinceStartup;
  // Numbers go on rising as old entries are dropped: after 65 reports count_ is 65 and kept_ holds
  // 2 to 65.
  m.sequence = ++count_;
  kept_.push_back(std::move(m));
  while (kept_.size() > kKept) kept_.pop_front();
  return count_;
}

std::vector<Milestone> MilestoneJournal::Since(uint64_t sequence) const {
  std::vector<Milestone> out;
  for (const Milestone& m : kept_)
    if (m.sequence > sequence) out.push_back(m);
  return out;
}

MilestoneJournal& Milestones(World& world) { return world.Shared<MilestoneJournal>(); }
