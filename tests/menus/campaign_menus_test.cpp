// The campaign's level list and the title's Play, on the shipped scenes.

#include "menus/campaign_menus.h"

#include "menus/campaign_progress.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/project_settings.h"
#include "platform/scene/scene_manager.h"
#include "window_menu_test.h"

namespace {

class CampaignMenus : public MenuTest {
 protected:
  void Load(const std::string& scene, int width = 1280, int height = 720) {
    MakeWorld(width, height);
    loaded.clear();
    w = static_cast<float>(width);
    h = static_cast<float>(height);
    for (const auto& [key, value] : keys) world().prefs().SetInt(key, value);
    ASSERT_TRUE(tw->LoadSceneFile(scene));
    world().scenes().sceneLoaded.push_back([this](const Scene& s) { loaded.push_back(s.name); });
    tw->Step(3);
  }
  Vector2 CentreOfLevel(int number) {
    const Rect r = CampaignLevelList::Cell(number - 1, static_cast<int>(campaign::Levels(world()).size()), w, h);
    return Vector2(r.x + r.width / 2, r.y + r.height / 2);
  }
  std::vector<std::pair<std::string, int>> keys;
  std::vector<std::string> loaded;
  float w = 0, h = 0;
};

// Every level of the campaign gets a cell wholly on the screen, clear of the
// others and of Back, tall enough to read and tap, at a phone's and a monitor's size.
TEST_F(CampaignMenus, EveryLevelHasItsOwnLegibleCellOnAPhoneAndAMonitor) {
  for (const auto& [width, height] : {std::pair{1170, 540}, std::pair{1920, 1080}, std::pair{800, 480}}) {
    Load("LevelSelect", width, height);
    const int count = static_cast<int>(campaign::Levels(world()).size());
    ASSERT_GE(count, 5);
    std::vector<Rect> cells;
    for (int i = 0; i < count; ++i) cells.push_back(CampaignLevelList::Cell(i, count, w, h));
    cells.push_back(CampaignLevelList::BackRect(w, h));
    for (size_t i = 0; i < cells.size(); ++i) {
      const Rect& a = cells[i];
      EXPECT_TRUE(a.x >= 0 && a.y >= 0 && a.x + a.width <= w && a.y + a.height <= h) << width << " cell " << i;
      EXPECT_GE(a.height, 0.07f * h) << width << " cell " << i;  // a finger's height on a phone
      EXPECT_GE(a.width, 4 * a.height * (i + 1 < cells.size())) << width << " cell " << i;  // room for the name
      for (size_t j = 0; j < i; ++j) EXPECT_FALSE(a.Overlaps(cells[j])) << width << " cells " << j << ", " << i;
    }
  }
}

// Fresh preferences: only the first level answers; a click on it starts it
// from its beginning, a checkpoint of an earlier visit forgotten.
TEST_F(CampaignMenus, OnlyOpenLevelsStartAndTheyStartFromTheBeginning) {
  Load("LevelSelect");
  world().prefs().SetString(campaign::CheckpointKey("SampleScene"), "gate");
  Click(CentreOfLevel(2));
  tw->Step(3);
  EXPECT_TRUE(loaded.empty());
  Click(CentreOfLevel(1));
  tw->Step(3);
  EXPECT_EQ(loaded, std::vector<std::string>{"SampleScene"});
  EXPECT_FALSE(world().prefs().HasKey(campaign::CheckpointKey("SampleScene")));

  keys = {{"UnlockLevel3", 1}};
  Load("LevelSelect");
  Click(CentreOfLevel(3));
  tw->Step(3);
  EXPECT_EQ(loaded, std::vector<std::string>{campaign::Levels(world())[2]});
}

TEST_F(CampaignMenus, BackEscapeAndThePadsBReturnToTheTitle) {
  Load("LevelSelect");
  const Rect back = CampaignLevelList::BackRect(w, h);
  Click(Vector2(back.x + back.width / 2, back.y + back.height / 2));
  tw->Step(3);
  EXPECT_EQ(loaded, std::vector<std::string>{"Title"});

  Load("LevelSelect");
  tw->Key(KeyCode::Escape, true);
  tw->Step(3);
  EXPECT_EQ(loaded, std::vector<std::string>{"Title"});
  tw->Key(KeyCode::Escape, false);

  Load("LevelSelect");
  tw->Key(Input::PadKey(1), true);  // the pad's B
  tw->Step(3);
  EXPECT_EQ(loaded, std::vector<std::string>{"Title"});
}

// Play resumes the level being played when it is open, and the first level otherwise.
TEST_F(CampaignMenus, PlayOnTheTitleResumesTheLevelBeingPlayed) {
  struct Case {
    std::vector<std::pair<std::string, int>> keys;
    std::string saved;
    std::string expected;
  };
  MakeWorld(1280, 720);
  const auto levels = campaign::Levels(world());
  ASSERT_GE(levels.size(), 3u);
  const Case cases[] = {
      {{}, "", levels[0]},
      {{{"UnlockLevel3", 1}}, levels[2], levels[2]},
      {{}, levels[2], levels[0]},  // saved, but never opened
      {{}, "Warehouse", levels[0]},
  };
  for (const Case& c : cases) {
    keys = c.keys;
    Load("Title");
    if (!c.saved.empty()) world().prefs().SetString(campaign::kContinueKey, c.saved);
    CampaignTitle* title = world().FindObjectOfType<CampaignTitle>();
    ASSERT_TRUE(title);
    title->Play();
    tw->Step(240);  // the loading screen fills, then the level replaces it
    ASSERT_FALSE(loaded.empty()) << c.saved;
    EXPECT_EQ(loaded.back(), c.expected) << c.saved;
    loaded.clear();
  }
}

}  // namespace
