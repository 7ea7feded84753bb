// The player is told, once and in plain words, when their progress cannot be saved or
// their saved file was damaged.

#include "settings/save_notice.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "game/register_all.h"
#include "platform/prefs/prefs.h"
#include "platform/testing/test_world.h"

namespace fs = std::filesystem;

namespace {

class SaveNotice : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterAllClasses(Registry::Default());
    dir = fs::temp_directory_path() / ("save_notice_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir);
  }
  void Start(const fs::path& prefsDir) {
    WorldOptions o = TestWorld::Options(GAME_ASSETS_DIR);
    o.prefsDir = prefsDir.string();
    tw = std::make_unique<TestWorld>(o);
    tw->Step();
  }
  std::string Notice() { return SaveNoticeSystem::Of(tw->world())->notice(); }
  fs::path dir;
  std::unique_ptr<TestWorld> tw;
};

TEST_F(SaveNotice, ASaveThatCannotBeWrittenIsToldOnceInPlainWords) {
  // A folder that cannot be made: where the game's folder should be, a file stands
  // (what a full or read-only card gives the game as well: a failed write).
  std::ofstream(dir / "blocked") << "x";
  // The folder is found unusable when the game starts, and play goes on in memory.
  Start(dir / "blocked" / "prefs");
  EXPECT_EQ(Notice(), SaveNoticeSystem::kCannotSave);
  tw->world().prefs().SetInt("UnlockLevel2", 1);
  tw->world().prefs().Save();
  tw->Step();
  EXPECT_FALSE(fs::exists(dir / "blocked" / "prefs" / "prefs.json"));
  EXPECT_EQ(Notice().find("prefs.json"), std::string::npos) << "no file names for the player";
  tw->StepSeconds(SaveNoticeSystem::kShownSeconds + 0.5);
  EXPECT_EQ(Notice(), "") << "it goes after a few seconds";
  tw->world().prefs().SetInt("UnlockLevel3", 1);
  tw->world().prefs().Save();
  tw->Step();
  EXPECT_EQ(Notice(), "") << "and is not repeated at every save";
}

// A folder that worked at the start and fails later (a full card): where the file
// goes, a folder now stands, so the write cannot land.
TEST_F(SaveNotice, ASaveThatFailsLaterIsToldToo) {
  Start(dir / "prefs");
  EXPECT_EQ(Notice(), "");
  fs::create_directories(dir / "prefs" / "prefs.json" / "in-the-way");
  tw->world().prefs().SetInt("UnlockLevel2", 1);
  EXPECT_FALSE(tw->world().prefs().Save());
  tw->Step();
  EXPECT_EQ(Notice(), SaveNoticeSystem::kCannotSave);
}

TEST_F(SaveNotice, ADamagedFileSetAsideIsTold) {
  fs::create_directories(dir / "prefs");
  std::ofstream(dir / "prefs" / "prefs.json") << "{ not json";
  Start(dir / "prefs");
  EXPECT_EQ(Notice(), SaveNoticeSystem::kReset);
  EXPECT_TRUE(fs::exists(dir / "prefs" / "prefs.json.corrupt"));
}

TEST_F(SaveNotice, GoodSavesTellNothing) {
  Start(dir / "prefs");
  tw->world().prefs().SetInt("UnlockLevel2", 1);
  EXPECT_TRUE(tw->world().prefs().Save());
  tw->Step();
  EXPECT_EQ(Notice(), "");
}

}  // namespace
