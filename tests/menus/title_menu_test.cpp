// The title menu: which panels each button leaves on screen, the colour
// themes, and the background level load behind the loading bar.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <variant>

#include "menus/main_menu_new.h"
#include "menus/themed_ui.h"
#include "platform/input/input.h"
#include "platform/input/keycode.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectables.h"
#include "title_fixture.h"

namespace {

// Every panel and underline of the menu, by field name.
const char* const kPanels[] = {"mainMenu",        "firstMenu",    "playMenu",   "exitMenu",         "extrasMenu",
                               "PanelControls",   "PanelVideo",   "PanelGame",  "PanelKeyBindings", "PanelMovement",
                               "PanelCombat",     "PanelGeneral", "lineGame",   "lineVideo",        "lineControls",
                               "lineKeyBindings", "lineMovement", "lineCombat", "lineGeneral"};

// Wires a bare menu to 19 empty objects instead of loading the title scene, so a test sees just
// the flags the menu itself sets.
class TitleMenu : public TitleWorld {
 protected:
  // A menu root with one object per panel, all shown after start.
  void BuildMenu() {
    GameObject* root = tw->Create("Menu");
    menu = root->AddComponent<MainMenuNew>();
    menu->themeController = world().assets().Load<ThemedUIData>("menus/title/menu.theme.json");
    // The order must match kPanels entry for entry. Two swapped slots would file a panel under
    // another's name, and the checks would then blame the wrong one.
    Ref<GameObject>* slots[] = {
        &menu->mainMenu,        &menu->firstMenu,    &menu->playMenu,   &menu->exitMenu,         &menu->extrasMenu,
        &menu->PanelControls,   &menu->PanelVideo,   &menu->PanelGame,  &menu->PanelKeyBindings, &menu->PanelMovement,
        &menu->PanelCombat,     &menu->PanelGeneral, &menu->lineGame,   &menu->lineVideo,        &menu->lineControls,
        &menu->lineKeyBindings, &menu->lineMovement, &menu->lineCombat, &menu->lineGeneral};
    for (size_t i = 0; i < std::size(kPanels); ++i) {
      panels[kPanels[i]] = tw->Create(kPanels[i]);
      *slots[i] = panels[kPanels[i]];
    }
    // The menu starts in this step, so its fields have to be filled before it.
    tw->Step();
  }
  void SetAll(bool shown) {
    for (auto& [name, go] : panels) go->SetActive(shown);
  }
  std::set<std::string> ShownPanels() {
    std::set<std::string> out;
    // Reads each object's own flag, the one SetAll writes.
    for (auto& [name, go] : panels)
      if (go->activeSelf()) out.insert(name);
    return out;
  }

  MainMenuNew* menu = nullptr;
  std::map<std::string, GameObject*> panels;
};

TEST_F(TitleMenu, StartShowsTheFirstScreenAndMainListOnly) {
  BuildMenu();
  std::set<std::string> shown = ShownPanels();
  EXPECT_TRUE(shown.count("firstMenu") && shown.count("mainMenu"));
  EXPECT_FALSE(shown.count("playMenu") || shown.count("exitMenu") || shown.count("extrasMenu"));
}

// Each operation from two starting points: everything shown, everything
// hidden. "+x" must be shown after it, "-x" hidden, the rest untouched.
TEST_F(TitleMenu, EachButtonLeavesItsPanelsOnScreen) {
  // The operations are lambdas without captures, which is what lets them convert to plain function
  // pointers.
  struct Case {
    void (*op)(MainMenuNew&);
    const char* name;
    std::vector<std::string> changes;
  };
  const std::vector<std::string> allOptionPagesHidden = {
      "-PanelControls", "-PanelVideo", "-PanelGame",       "-PanelKeyBindings", "-lineGame",
      "-lineControls",  "-lineVideo",  "-lineKeyBindings", "-PanelMovement",    "-lineMovement",
      "-PanelCombat",   "-lineCombat", "-PanelGeneral",    "-lineGeneral"};
  // Builds the full expectation for an options page: the hide list without the entries that are to
  // be shown, then those entries. For "+PanelGame" and "+lineGame" that leaves 12 of the 14 hides
  // and adds two shows.
  auto pages = [&](std::vector<std::string> shown) {
    std::vector<std::string> out;
    for (const std::string& h : allOptionPagesHidden)
      if (std::find(shown.begin(), shown.end(), "+" + h.substr(1)) == shown.end()) out.push_back(h);
    out.insert(out.end(), shown.begin(), shown.end());
    return out;
  };
  // The mobile variants differ from their plain forms by also hiding mainMenu. The movement,
  // combat and general pages sit inside PanelKeyBindings, so they show it too, but light their own
  // line instead of lineKeyBindings; KeyBindingsPanel itself opens on the movement page with both
  // lines lit.
  const Case cases[] = {
      {[](MainMenuNew& m) { m.PlayCampaign(); }, "PlayCampaign", {"-exitMenu", "-extrasMenu", "+playMenu"}},
      {[](MainMenuNew& m) { m.PlayCampaignMobile(); },
       "PlayCampaignMobile",
       {"-exitMenu", "-extrasMenu", "+playMenu", "-mainMenu"}},
      {[](MainMenuNew& m) { m.ReturnMenu(); }, "ReturnMenu", {"-playMenu", "-extrasMenu", "-exitMenu", "+mainMenu"}},
      {[](MainMenuNew& m) { m.DisablePlayCampaign(); }, "DisablePlayCampaign", {"-playMenu"}},
      {[](MainMenuNew& m) { m.AreYouSure(); }, "AreYouSure", {"+exitMenu", "-extrasMenu", "-playMenu"}},
      {[](MainMenuNew& m) { m.AreYouSureMobile(); },
       "AreYouSureMobile",
       {"+exitMenu", "-extrasMenu", "-mainMenu", "-playMenu"}},
      {[](MainMenuNew& m) { m.ExtrasMenu(); }, "ExtrasMenu", {"-playMenu", "+extrasMenu", "-exitMenu"}},
      {[](MainMenuNew& m) { m.Position2(); }, "Position2", {"-playMenu"}},
      {[](MainMenuNew& m) { m.DisablePanels(); }, "DisablePanels", allOptionPagesHidden},
      {[](MainMenuNew& m) { m.GamePanel(); }, "GamePanel", pages({"+PanelGame", "+lineGame"})},
      {[](MainMenuNew& m) { m.VideoPanel(); }, "VideoPanel", pages({"+PanelVideo", "+lineVideo"})},
      {[](MainMenuNew& m) { m.ControlsPanel(); }, "ControlsPanel", pages({"+PanelControls", "+lineControls"})},
      {[](MainMenuNew& m) { m.MovementPanel(); }, "MovementPanel",
       pages({"+PanelKeyBindings", "+PanelMovement", "+lineMovement"})},
      {[](MainMenuNew& m) { m.CombatPanel(); }, "CombatPanel",
       pages({"+PanelKeyBindings", "+PanelCombat", "+lineCombat"})},
      {[](MainMenuNew& m) { m.GeneralPanel(); }, "GeneralPanel",
       pages({"+PanelKeyBindings", "+PanelGeneral", "+lineGeneral"})},
      {[](MainMenuNew& m) { m.KeyBindingsPanel(); }, "KeyBindingsPanel",
       pages({"+PanelKeyBindings", "+lineKeyBindings", "+PanelMovement", "+lineMovement"})},
  };
  BuildMenu();
  for (const Case& c : cases) {
    // Starting with everything shown proves the hides, starting with everything hidden proves the
    // shows, and a panel that should be left alone must keep its state in both.
    for (bool start : {true, false}) {
      SetAll(start);
      c.op(*menu);
      std::set<std::string> expected;
      for (auto& [name, go] : panels) {
        bool shown = start;
        // For PlayCampaign this expects playMenu alone from all hidden, and from all shown
        // everything but exitMenu and extrasMenu.
        for (const std::string& ch : c.changes)
          if (ch.substr(1) == name) shown = ch[0] == '+';
        if (shown) expected.insert(name);
      }
      EXPECT_EQ(ShownPanels(), expected) << c.name << " from all " << (start ? "shown" : "hidden");
    }
  }
}

TEST_F(TitleMenu, ExtrasMayBeLeftEmpty) {
  BuildMenu();
  // The three operations that follow each change extrasMenu when it is set, so each has to get
  // past the empty reference and still do the rest of its work.
  menu->extrasMenu = Ref<GameObject>();
  menu->ExtrasMenu();
  menu->PlayCampaign();
  menu->ReturnMenu();
  EXPECT_TRUE(panels["mainMenu"]->activeSelf());
  EXPECT_FALSE(panels["playMenu"]->activeSelf());
}

TEST_F(TitleMenu, ThemesColourImagesAndTextFromTheSharedAsset) {
  // BuildMenu loads the same path again for the menu. The test rests on both loads giving one
  // object: the menu is told to change theme, and the label reads the result through this pointer.
  auto* theme = world().assets().Load<ThemedUIData>("menus/title/menu.theme.json");
  ASSERT_NE(theme, nullptr);
  // Image colours are floats and text colours are bytes, and no two are alike, so a mixed-up theme
  // or a swapped pair shows.
  theme->custom1 = {Color(0.1f, 0.2f, 0.3f, 1), Color32(10, 20, 30, 255)};
  theme->custom2 = {Color(0.4f, 0.5f, 0.6f, 1), Color32(40, 50, 60, 255)};
  theme->custom3 = {Color(0.7f, 0.8f, 0.9f, 1), Color32(255, 0, 128, 255)};
  GameObject* label = tw->Create("Label");
  Image* image = label->AddComponent<Image>();
  Text* text = label->AddComponent<Text>();
  auto* element = label->AddComponent<ThemedUIElement>();
  element->themeController = theme;
  element->hasImage = element->isText = true;
  BuildMenu();

  const struct {
    MainMenuNew::Theme theme;
    int index;
    Color graphic;
    Color text;
  } cases[] = {
      {MainMenuNew::Theme::custom1, 0, Color(0.1f, 0.2f, 0.3f, 1), Color(10 / 255.f, 20 / 255.f, 30 / 255.f, 1)},
      {MainMenuNew::Theme::custom2, 1, Color(0.4f, 0.5f, 0.6f, 1), Color(40 / 255.f, 50 / 255.f, 60 / 255.f, 1)},
      {MainMenuNew::Theme::custom3, 2, Color(0.7f, 0.8f, 0.9f, 1), Color(1, 0, 128 / 255.f, 1)},
  };
  for (const auto& c : cases) {
    menu->theme = c.theme;
    menu->SetThemeColors();
    // The label takes on the new colours when the world steps, not inside SetThemeColors.
    tw->Step();
    EXPECT_EQ(menu->themeIndex, c.index);
    EXPECT_EQ(image->color, c.graphic) << c.index;
    // The text colour goes from bytes to floats, 10 becoming 10/255, so it is compared with a
    // small tolerance.
    EXPECT_NEAR(text->color.r, c.text.r, 1e-6) << c.index;
    EXPECT_NEAR(text->color.g, c.text.g, 1e-6) << c.index;
    EXPECT_NEAR(text->color.b, c.text.b, 1e-6) << c.index;
    EXPECT_NEAR(text->color.a, c.text.a, 1e-6) << c.index;
    EXPECT_EQ(element->message.Get(), label);
  }
  // A theme outside the three leaves the colours as they were.
  menu->theme = static_cast<MainMenuNew::Theme>(7);
  // The index stays at 2 and the colours at custom3, both left by the last case of the loop.
  menu->SetThemeColors();
  tw->Step();
  EXPECT_EQ(menu->themeIndex, 2);
  EXPECT_EQ(image->color, Color(0.7f, 0.8f, 0.9f, 1));
  // The options page picks by number; a wrong one is refused.
  menu->SetTheme(0);
  EXPECT_EQ(menu->themeIndex, 0);
  // Valid numbers are 0 to 2, so 3 is the first one past the end; it is logged and the index keeps
  // its 0.
  menu->SetTheme(3);
  EXPECT_EQ(menu->themeIndex, 0);
  EXPECT_TRUE(tw->Logged("no theme 3"));
}

TEST_F(TitleMenu, AnElementWithoutImageOrTextFlagsKeepsItsColours) {
  auto* theme = world().assets().Load<ThemedUIData>("menus/title/menu.theme.json");
  GameObject* label = tw->Create("Label");
  Image* image = label->AddComponent<Image>();
  Text* text = label->AddComponent<Text>();
  image->color = Color(0.5f, 0.5f, 0.5f, 1);
  text->color = Color(0.25f, 0.25f, 0.25f, 1);
  // The theme is set but hasImage and isText are not, so the flags alone decide that the colours
  // stay.
  label->AddComponent<ThemedUIElement>()->themeController = theme;
  tw->Step();
  EXPECT_EQ(image->color, Color(0.5f, 0.5f, 0.5f, 1));
  EXPECT_EQ(text->color, Color(0.25f, 0.25f, 0.25f, 1));
}

// The shipped title scene, driven by calls and keys.
class TitleLoad : public TitleWorld {
 protected:
  void SetUp() override {
    // Creates the world that the scene is loaded into, so it has to come first.
    TitleWorld::SetUp();
    ASSERT_TRUE(tw->LoadSceneFile("Title"));
    tw->Step();
    menu = Get<MainMenuNew>("MenuRoot");
    bar = Get<Slider>("LoadingCanvas/LoadingMenu/LoadBar");
    // A fatal failure in SetUp keeps the test body from running with null pointers.
    ASSERT_TRUE(menu && bar);
    // Records each value the bar reports, so the whole course of a load can still be checked once
    // the title scene and its bar are gone.
    bar->onValueChanged.AddListener([this](const Arg& v) {
      if (auto* f = std::get_if<float>(&v)) barValues.push_back(*f);
    });
  }
  // Steps until the level replaces the title (at most `limit` frames).
  int StepUntilScene(const std::string& name, int limit = 200) {
    for (int i = 1; i <= limit; ++i) {
      tw->Step();
      if (Scene() == name) return i;
    }
    return -1;
  }

  // Menu and bar belong to the title scene; tests use them only while it is up and turn to
  // barValues afterwards.
  MainMenuNew* menu = nullptr;
  Slider* bar = nullptr;
  std::vector<float> barValues;
};

TEST_F(TitleLoad, TheBarFillsAsProgressOverNineTenthsAndTheLevelTakesOverWhenFull) {
  menu->LoadScene("Warehouse");
  EXPECT_FALSE(Shown("Canvas"));
  EXPECT_TRUE(Shown("LoadingCanvas/LoadingMenu"));
  const int frames = StepUntilScene("Warehouse");
  ASSERT_GT(frames, 2) << "the load should spread over frames";
  // One bar value per frame the title saw, rising, the last one full: the
  // switch came in the frame the loader reached 0.9.
  ASSERT_GE(barValues.size(), 2u);
  // Strictly rising, so a value reported twice fails as well.
  for (size_t i = 1; i < barValues.size(); ++i) EXPECT_GT(barValues[i], barValues[i - 1]) << i;
  EXPECT_FLOAT_EQ(barValues.back(), 1.0f);
  // Just the last value is full: the title does not linger with a full bar when no key press is
  // asked for.
  EXPECT_LT(barValues[barValues.size() - 2], 1.0f);
  // The bar shows progress divided by 0.9, so 0.05 reads as about 0.056 and 0.9 as exactly full.
  EXPECT_NEAR(barValues[0], 0.05f / 0.9f, 1e-4) << "first frame after the read: 0.05 of the load done";
  EXPECT_EQ(world().scenes().GetActiveScene().buildIndex, world().scenes().BuildIndexOf("Warehouse"));
}

TEST_F(TitleLoad, WithAKeyPressRequiredTheLevelWaitsForANewPress) {
  menu->requireInputForNextScene = true;
  // Space goes down before the load begins, so a check for a held key would wrongly let the level
  // in.
  tw->Key(KeyCode::Space, true);  // held from before the level was ready
  menu->LoadScene("Warehouse");
  // Forty frames are enough for the load to finish, as the full bar below confirms, yet the title
  // is still up.
  EXPECT_EQ(StepUntilScene("Warehouse", 40), -1);
  EXPECT_FLOAT_EQ(bar->value(), 1.0f);
  EXPECT_TRUE(Shown("LoadingCanvas/LoadingMenu/PressAnyKey"));
  // Letting go is not a press either, so the title must survive this frame too.
  tw->Key(KeyCode::Space, false);
  tw->Step();
  EXPECT_EQ(Scene(), "Title");
  tw->Key(KeyCode::Return, true);
  // The new press takes effect in the very next frame.
  EXPECT_EQ(StepUntilScene("Warehouse", 2), 1);
}

TEST_F(TitleLoad, OnAPhoneATapCountsAsTheKeyPress) {
  menu->requireInputForNextScene = true;
  menu->LoadScene("Warehouse");
  EXPECT_EQ(StepUntilScene("Warehouse", 40), -1);
  // No key is down in this test, so the touch alone has to release the waiting level.
  tw->input().QueueTouch(0, TouchPhase::Began, Vector2(300, 300));
  EXPECT_EQ(StepUntilScene("Warehouse", 2), 1);
}

TEST_F(TitleLoad, WithoutAKeyPressRequiredThePromptNeverShows) {
  menu->LoadScene("Warehouse");
  // The prompt is checked before every step, so each title frame from the call to the switch is
  // covered; the cap of 200 ends the loop if the level does not arrive.
  for (int i = 0; i < 200 && Scene() == "Title"; ++i) {
    EXPECT_FALSE(Shown("LoadingCanvas/LoadingMenu/PressAnyKey"));
    tw->Step();
  }
  EXPECT_EQ(Scene(), "Warehouse");
}

TEST_F(TitleLoad, AnEmptyOrUnknownNameLeavesTheMenuUsable) {
  // An empty name starts no load, and neither does an unknown one, which is also named in the log.
  menu->LoadScene("");
  EXPECT_FALSE(menu->loading());
  menu->LoadScene("NoSuchLevel");
  EXPECT_TRUE(tw->Logged("NoSuchLevel"));
  EXPECT_FALSE(menu->loading());
  // A few frames give a load begun by mistake the chance to show itself before the menu is
  // checked.
  tw->Step(3);
  EXPECT_TRUE(Shown("Canvas/MainMenu"));
  EXPECT_FALSE(Shown("LoadingCanvas/LoadingMenu"));
  EXPECT_EQ(Scene(), "Title");
  // The next good choice still loads.
  menu->LoadScene("SampleScene");
  // A refused name must not leave the menu stuck in a loading state that would block this choice.
  EXPECT_GT(StepUntilScene("SampleScene"), 0);
}

TEST_F(TitleLoad, ASecondChoiceWhileLoadingIsIgnored) {
  menu->LoadScene("Warehouse");
  // Puts the first load under way before the second choice arrives.
  tw->Step();
  menu->LoadScene("SampleScene");
  EXPECT_GT(StepUntilScene("Warehouse"), 0);
  // A second load that was queued instead of dropped would replace the level during these frames.
  tw->Step(5);
  EXPECT_EQ(Scene(), "Warehouse");
}

TEST_F(TitleLoad, ALoadThatBreaksHalfwayBringsTheMenuBack) {
  // A level file in the build list that cannot be built.
  const std::filesystem::path dir = prefsDir / "assets";
  // The folder lies inside prefsDir, so TearDown removes it along with the preferences.
  std::filesystem::create_directories(dir / "scenes");
  std::filesystem::copy_file(std::filesystem::path(GAME_ASSETS_DIR) / "project.json", dir / "project.json");
  // The text stops in the middle of an object, so the file exists but cannot be parsed.
  std::ofstream(dir / "scenes" / "Broken.scene.json") << "{\"objects\": [ {\"id\": 1, ";
  WorldOptions o = TestWorld::Options(dir.string());
  o.prefsDir = prefsDir.string();
  // Replaces the world that SetUp filled. The fixture's menu and bar pointed into the old one, so
  // from here on the test looks up its own menu.
  tw = std::make_unique<TestWorld>(o);
  // The references 2 and 3 tie the menu to the canvas and the loading screen below; the other
  // fields stay empty.
  ASSERT_TRUE(tw->LoadSceneJson(R"({"objects": [
    {"id": 1, "name": "Menu", "components": [{"component": "MainMenuNew", "mainCanvas": {"ref": 2},
      "loadingMenu": {"ref": 3}}]},
    {"id": 2, "name": "Canvas"}, {"id": 3, "name": "Loading", "active": false}]})"));
  tw->Step();
  auto* m = Get<MainMenuNew>("Menu");
  m->LoadScene("scenes/Broken.scene.json");
  // The load has to be accepted first. Otherwise the test would pass on a name refused at once,
  // without going through the failure halfway.
  ASSERT_TRUE(m->loading());
  tw->Step(10);
  // Loading has ended, the canvas is back and the loading screen is hidden, so the player can
  // choose again.
  EXPECT_FALSE(m->loading());
  EXPECT_TRUE(Shown("Canvas"));
  EXPECT_FALSE(Shown("Loading"));
  EXPECT_TRUE(tw->Logged("could not be loaded; back to the menu"));
}

}  // namespace
