/*
 * Checks the journal of game milestones that each world owns. A report gives the milestone the
 * next sequence number, keeps it and logs it in fixed wording; a reader passes the last number it
 * saw to get what came after.
 */
#include "platform/core/milestones.h"

#include <gtest/gtest.h>

#include "platform/testing/test_world.h"

namespace {

TEST(Milestones, EachIsLoggedOnceInItsFixedWordingAndReadBySequence) {
  TestWorld tw;
  MilestoneJournal& journal = Milestones(tw.world());
  // Numbering starts at 1, which leaves 0 free to mean "nothing seen yet".
  EXPECT_EQ(journal.Report(tw.world(), MilestoneKind::LevelStarted, "duct"), 1u);
  journal.Report(tw.world(), MilestoneKind::Checkpoint, "vent");
  journal.Report(tw.world(), MilestoneKind::PlayerDied);
  journal.Report(tw.world(), MilestoneKind::LevelComplete, "duct");
  journal.Report(tw.world(), MilestoneKind::GameComplete);
  for (const char* line : {"game: level started duct", "game: checkpoint vent", "game: player died",
                           "game: level complete duct", "game: game complete"})
    EXPECT_EQ(tw.LogCount(line), 1) << line;

  // The given number is left out: of five milestones, Since(3) returns 4 and 5.
  std::vector<Milestone> later = journal.Since(3);
  ASSERT_EQ(later.size(), 2u);
  EXPECT_EQ(later[0].kind, MilestoneKind::LevelComplete);
  EXPECT_EQ(later[0].name, "duct");
  EXPECT_EQ(later[1].sequence, 5u);
  EXPECT_TRUE(journal.Since(journal.lastSequence()).empty());
  EXPECT_EQ(&Milestones(tw.world()), &journal);  // one journal per world
}

TEST(Milestones, TheJournalKeepsTheRecentOnesAndCountsOn) {
  TestWorld tw;
  MilestoneJournal& journal = Milestones(tw.world());
  for (size_t i = 0; i < MilestoneJournal::kKept + 10; ++i)
    journal.Report(tw.world(), MilestoneKind::Checkpoint, std::to_string(i));
  EXPECT_EQ(journal.kept().size(), MilestoneJournal::kKept);
  EXPECT_EQ(journal.lastSequence(), MilestoneJournal::kKept + 10);
  // Ten more than the journal holds were reported, so numbers 1 to 10 are gone and the oldest kept
  // is 11.
  EXPECT_EQ(journal.Since(0).front().sequence, 11u);
}

}  // namespace
