/*
 * Checks how a project file in the assets folder shapes a new world. The fixture writes the file
 * into a temporary folder, returns options that point there and removes the folder afterwards.
 * Worlds are then built from those options and judged by their time settings, axes and log. The
 * last test needs no folder: it constructs a world directly and expects an exception.
 */
#include "platform/engine/engine_world.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "platform/input/input.h"
#include "platform/scene/project_settings.h"
#include "platform/testing/test_world.h"

namespace {

namespace fs = std::filesystem;

// An assets folder holding only the project file given (none for nullptr).
class ProjectFolder : public ::testing::Test {
 protected:
  void TearDown() override { fs::remove_all(dir); }

  // The path depends on the test's name and the seed, so a second call in one test gets the same
  // folder. Emptying it first is what keeps the project file of one case from being found by the
  // next, which expects none.
  WorldOptions WithProject(const char* projectJson) {
    dir = fs::temp_directory_path() /
          ("engine_world_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before a world is made.
    if (projectJson) std::ofstream(dir / "project.json") << projectJson;
    return TestWorld::Options(dir.string());
  }

  fs::path dir;
};

TEST_F(ProjectFolder, TheProjectFileGivesTheWorldItsFixedStepAndAxes) {
  TestWorld tw(WithProject(R"({"fixedDeltaTime": 0.05, "axes": [{"name": "Lean", "positive": "q"}]})"));
  EXPECT_FLOAT_EQ(tw.time().fixedDeltaTime, 0.05f);
  EXPECT_FLOAT_EQ(tw.time().fixedUnscaledDeltaTime, 0.05f);
  tw.Key(KeyCode::Q, true);
  tw.Step();
  EXPECT_TRUE(tw.input().GetButton("Lean"));
  EXPECT_FALSE(tw.Logged("project.json"));
}

TEST_F(ProjectFolder, ABrokenOrMissingProjectFileLeavesTheDefaults) {
  struct Case {
    const char* project;
    const char* logged;  // nullptr: nothing about the project file
  };
  // The first text stops after a comma with its brace still open, so parsing fails as a whole and
  // even its 0.05 must not be used.
  for (const Case& c :
       {Case{"{\"fixedDeltaTime\": 0.05,", "project.json: not valid JSON; using default project settings"},
        Case{nullptr, nullptr}}) {
    SCOPED_TRACE(c.project ? c.project : "(no project file)");
    TestWorld tw(WithProject(c.project));
    EXPECT_FLOAT_EQ(tw.time().fixedDeltaTime, 0.02f);
    EXPECT_TRUE(tw->project().scenes.empty());
    // The default axes stand.
    tw.Key(KeyCode::Space, true);
    tw.Step();
    EXPECT_TRUE(tw.input().GetButton("Jump"));
    if (c.logged)
      EXPECT_TRUE(tw.Logged(c.logged));
    else
      EXPECT_FALSE(tw.Logged("project.json"));
  }
}

TEST(EngineWorld, AWorldWithoutServicesIsRefusedWithHowToMakeOne) {
  try {
    World world(TestWorld::Options(), nullptr);
    FAIL() << "a world without services was made";
  } catch (const std::invalid_argument& e) {
    EXPECT_NE(std::string(e.what()).find("MakeWorld"), std::string::npos);
  }
}

}  // namespace
