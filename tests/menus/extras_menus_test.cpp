// The extras: the tweened panel menu, the option grid menu and the small
// menu scripts (scene stepping, pickers, web link, button animation).

#include <gtest/gtest.h>

#include "menus/gui_things_menu.h"
#include "menus/main_menu_controller.h"
#include "menus/small_menus.h"
#include "paint_spy.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_system.h"
#include "platform/engine/application.h"
#include "platform/input/input.h"
#include "platform/prefs/prefs.h"
#include "platform/render/render_settings.h"
#include "platform/render/texture.h"
#include "platform/scene/scene_manager.h"
#include "platform/ui/canvas.h"
#include "platform/ui/selectables.h"
#include "title_fixture.h"

namespace {

// The state the animator shows once it has advanced a frame.
std::string State(TestWorld& tw, Animator* a) {
  tw.Step();
  std::vector<std::string> s = a->currentStates();
  // With no current state the empty string is returned, so a comparison fails instead of s[0]
  // being read from an empty vector.
  return s.empty() ? "" : s[0];
}

// ---- The tweened panel menu, as shipped in the extras scene.

class PanelMenu : public TitleWorld {
 protected:
  void SetUp() override {
    TitleWorld::SetUp();
    ASSERT_TRUE(tw->LoadSceneFile("ExtrasMenus"));
    // One frame lets the scene's scripts start. StartWritesTheSaveSlot depends on it, as that test
    // reads the preference without stepping again.
    tw->Step();
    menu = Get<MainMenuController>("MenuRoot");
    anim = Get<Animator>("MenuRoot");
    // A fatal failure in SetUp keeps the test body from running, so the tests can use both
    // pointers without checking them.
    ASSERT_TRUE(menu && anim);
  }
  // Joins the names of the visible pages with spaces, in a fixed order. Comparing the result with
  // a single name therefore checks both that this page is shown and that the other three are
  // hidden.
  std::string ShownPages() {
    std::string out;
    for (const char* p : {"GamePage", "ControlsPage", "GraphicsPage", "LoadGamePage"})
      if (Shown(std::string("MenuRoot/Canvas/Pages/") + p)) out += std::string(out.empty() ? "" : " ") + p;
    return out;
  }
  MainMenuController* menu = nullptr;
  Animator* anim = nullptr;
};

// The default of -1 tells a key that was never written from a stored 1.
TEST_F(PanelMenu, StartWritesTheSaveSlot) { EXPECT_EQ(world().prefs().GetInt("quickSaveSlot", -1), 1); }

TEST_F(PanelMenu, EachPageShowsAloneAndSlidesIn) {
  const struct {
    void (*op)(MainMenuController&);
    const char* page;
  } cases[] = {{[](MainMenuController& m) { m.openOptions_Game(); }, "GamePage"},
               {[](MainMenuController& m) { m.openOptions_Controls(); }, "ControlsPage"},
               {[](MainMenuController& m) { m.openOptions_Gfx(); }, "GraphicsPage"},
               {[](MainMenuController& m) { m.openContinue_Load(); }, "LoadGamePage"}};
  for (const auto& c : cases) {
    // From every page shown, and from none.
    for (bool all : {true, false}) {
      // The pages are switched directly, not through the menu. Starting with all shown, the call
      // has to hide three; starting with none, it has to show its own.
      for (const char* p : {"GamePage", "ControlsPage", "GraphicsPage", "LoadGamePage"})
        Find(std::string("MenuRoot/Canvas/Pages/") + p)->SetActive(all);
      // Puts the animator in another state first. Otherwise the "OptTweenAnim_on" left by the
      // previous round would satisfy the check even if the call played nothing.
      anim->Play("buttonTweenAnims_off");
      c.op(*menu);
      // Read before any step, so the pages have to change inside the call itself. Only the
      // animation needs the frame that State advances.
      EXPECT_EQ(ShownPages(), c.page);
      EXPECT_EQ(State(*tw, anim), "OptTweenAnim_on");
    }
  }
}

TEST_F(PanelMenu, ButtonGroupsSwapAndSlideOutsLeaveObjectsActive) {
  Click("MenuRoot/Canvas/Buttons/MainOptions/StartButton");
  EXPECT_FALSE(Shown("MenuRoot/Canvas/Buttons/MainOptions"));
  EXPECT_TRUE(Shown("MenuRoot/Canvas/Buttons/StartGameOptions"));
  EXPECT_EQ(State(*tw, anim), "buttonTweenAnims_on");
  Click("MenuRoot/Canvas/Buttons/StartGameOptions/BackButton");
  EXPECT_TRUE(Shown("MenuRoot/Canvas/Buttons/MainOptions"));
  EXPECT_FALSE(Shown("MenuRoot/Canvas/Buttons/StartGameOptions"));

  // Closing has two stages: back_options_panels slides the page out, then back_options slides the
  // buttons out. Neither deactivates what it slides, so GraphicsPage and MainOptions still count
  // as shown afterwards.
  menu->openOptions_Gfx();
  menu->back_options_panels();
  EXPECT_EQ(State(*tw, anim), "OptTweenAnim_off");
  EXPECT_EQ(ShownPages(), "GraphicsPage");
  menu->back_options();
  EXPECT_EQ(State(*tw, anim), "buttonTweenAnims_off");
  EXPECT_TRUE(Shown("MenuRoot/Canvas/Buttons/MainOptions"));
  // The slide-out fades the group away.
  tw->StepSeconds(0.5);
  // The group is invisible through its alpha alone; the check above has just found its child
  // MainOptions still active.
  EXPECT_NEAR(Get<CanvasGroup>("MenuRoot/Canvas/Buttons")->alpha, 0, 0.01);
}

TEST_F(PanelMenu, NewGameLoadsItsSceneOrSaysWhatIsMissing) {
  // An empty name must not start a load: the message is logged and the scene stays as it was.
  menu->newGameSceneName = "";
  menu->newGame();
  tw->Step();
  EXPECT_TRUE(
      tw->Logged("Please write a scene name in the 'newGameSceneName' field of the Main Menu Script and "
                 "don't forget to add that scene in the Build Settings!"));
  EXPECT_EQ(Scene(), "ExtrasMenus");
  menu->newGameSceneName = "Warehouse";
  // This click comes first because it shows StartGameOptions, the group that holds NewGameButton.
  Click("MenuRoot/Canvas/Buttons/MainOptions/StartButton");
  Click("MenuRoot/Canvas/Buttons/StartGameOptions/NewGameButton");
  EXPECT_EQ(Scene(), "Warehouse");
}

// ---- The option grid menu.

class OptionGrid : public TitleWorld {
 protected:
  // Each call creates another object and points grid at the new one; the earlier grid stays in the
  // world. Tests that loop over cases switch the old one off at the end of a round, so that it no
  // longer takes part. The default size of 800 by 480 is what the expected rectangles below are
  // worked out from.
  GUIThingsMenu* Make(int w = 800, int h = 480) {
    Screen::Of(world()).SetSize(w, h);
    grid = tw->Create("Grid")->AddComponent<GUIThingsMenu>();
    return grid;
  }
  // Gives the first n buttons one common size. The arrays are written by index without a check, so
  // n must not exceed their length.
  void Buttons(int n, int w, int h) {
    grid->CurButtons = n;
    for (int i = 0; i < n; ++i) grid->width[i] = w, grid->height[i] = h;
  }
  Rect R(int i) const { return grid->RectsOfButtons[i]; }
  // A press and release at a point of the interface (origin top left).
  void Press(float x, float y) {
    const float h = static_cast<float>(Screen::Of(world()).height());
    // Mouse positions count y from the bottom, the interface from the top, hence the flip: on a
    // screen 720 high, y = 50 becomes 670. The move, the press and the release each get a frame of
    // their own, so the menu sees them one after another.
    tw->input().QueueMousePosition(Vector2(x, h - y));
    tw->Step();
    tw->MouseButton(0, true);
    tw->Step();
    tw->MouseButton(0, false);
    tw->Step();
  }
  GUIThingsMenu* grid = nullptr;
};

// Three buttons of 200 by 50 on an 800 by 480 screen. The centred column has x = (800 - 200) / 2 =
// 300, and the right-hand ones x = 800 - 200 = 600. The upper columns start at y = 30 and grow
// downwards; the bottom ones start at 480 - 50 = 430 and grow upwards, to 380 and 330.
TEST_F(OptionGrid, LayoutsPlaceTheColumn) {
  using O = GUIThingsMenu::Option;
  const struct {
    O opt;
    Rect r0, r1, r2;
  } cases[] = {
      {O::Center, {300, 108, 200, 50}, {300, 158, 200, 50}, {300, 208, 200, 50}},
      {O::UpperLeftCorner, {0, 30, 200, 50}, {0, 80, 200, 50}, {0, 130, 200, 50}},
      {O::UpperRightCorner, {600, 30, 200, 50}, {600, 80, 200, 50}, {600, 130, 200, 50}},
      {O::BottomLeftCorner, {0, 430, 200, 50}, {0, 380, 200, 50}, {0, 330, 200, 50}},
      {O::BottomRightCorner, {600, 430, 200, 50}, {600, 380, 200, 50}, {600, 330, 200, 50}},
  };
  for (const auto& c : cases) {
    Make();
    Buttons(3, 200, 50);
    grid->opt = c.opt;
    tw->Step(2);  // the centred column settles on the second pass
    EXPECT_EQ(R(0), c.r0) << static_cast<int>(c.opt);
    EXPECT_EQ(R(1), c.r1) << static_cast<int>(c.opt);
    EXPECT_EQ(R(2), c.r2) << static_cast<int>(c.opt);
    grid->gameObject()->SetActive(false);
  }
}

TEST_F(OptionGrid, OffsetsAddToTheLayoutAndOnlyTheFirstTenAreCleared) {
  Make();
  Buttons(13, 100, 20);
  grid->opt = GUIThingsMenu::Option::UpperLeftCorner;
  // Only button 1 is marked as using its offset. Button 0 has one without the mark, which is reset
  // to 0; button 12 has one without the mark too, but lies past the first ten, so its 9 is kept
  // and applied.
  grid->UseCustomPlusPositions[1] = true;
  grid->PlusX[0] = 7;
  grid->PlusX[1] = 5;
  grid->PlusY[1] = 3;
  grid->PlusX[12] = 9;
  tw->Step();
  EXPECT_EQ(grid->PlusX[0], 0);
  EXPECT_EQ(R(0), Rect(0, 30, 100, 20));
  // x is 0 + 5, and y is the column's start of 30, plus one button height of 20, plus the offset
  // of 3.
  EXPECT_EQ(R(1), Rect(5, 53, 100, 20));
  EXPECT_EQ(grid->PlusX[12], 9);
  EXPECT_EQ(R(12).x, 9);
  // The centred column takes the same offsets.
  grid->opt = GUIThingsMenu::Option::Center;
  tw->Step(2);
  EXPECT_EQ(R(1), Rect(400 - 50 + 5, 115 + 20 + 3, 100, 20));
}

TEST_F(OptionGrid, CustomPositionsAndTheBoxAroundTheCurrentPage) {
  Make();
  grid->UseCustomPosition = true;
  grid->boxopt = GUIThingsMenu::BoxOption::AboveTheAllComponents;
  grid->CurButtons = 3;
  // These assignments also shorten the arrays to three entries, which still covers CurButtons.
  grid->xPos = {100, 120, 0};
  grid->yPos = {200, 260, 10};
  grid->width = {400, 280, 900};
  grid->height = {40, 40, 40};
  grid->startbtnpage = {0, 0, 1};  // the third is on another page: outside the box
  tw->Step(2);
  EXPECT_EQ(R(1), Rect(120, 260, 280, 40));
  // The first button spans x 100 to 500 and y 200 to 240, the second x 120 to 400 and y 260 to
  // 300. Together they give 100 to 500 by 200 to 300, so AllWidth is 500 - 100 = 400. Had the
  // third been counted, minX would be 0, maxX 900 and minY 10.
  EXPECT_EQ(grid->minX, 100);
  EXPECT_EQ(grid->maxX, 500);
  EXPECT_EQ(grid->minY, 200);
  EXPECT_EQ(grid->maxY, 300);
  EXPECT_EQ(grid->AllWidth, 400);
}

TEST_F(OptionGrid, CentredBoxesHangBelowEachOther) {
  Make();
  grid->CurBoxes = 2;
  grid->WidthBoxes[0] = 300, grid->HeightBoxes[0] = 100;
  grid->WidthBoxes[1] = 200, grid->HeightBoxes[1] = 60;
  tw->Step(2);
  // Each box is centred by its own width: (800 - 300) / 2 = 250 and (800 - 200) / 2 = 300. The
  // first is also centred vertically, (480 - 100) / 2 = 190, and the second starts where it ends,
  // at 190 + 100 = 290.
  EXPECT_EQ(grid->RectsBoxes[0], Rect(250, 190, 300, 100));
  EXPECT_EQ(grid->RectsBoxes[1], Rect(300, 290, 200, 60));
}

TEST_F(OptionGrid, TheGridDrawsItsOwnBoxesOrOneFrameAroundThePageAndABoxBehindMarkedPictures) {
  using B = GUIThingsMenu::BoxOption;
  // painted is the number of box draws expected in one frame. A frame around the page replaces the
  // grid's own boxes, so two boxes become one draw, or none when there are no buttons to surround.
  // In the last case the grid's single box and the one behind the picture add up to two.
  struct Case {
    const char* what;
    B boxopt;
    bool customBoxes;
    int boxes, buttons;
    bool boxBehindPicture;
    int painted;
  };
  for (Case c : {Case{"its own boxes", B::Center, false, 2, 2, false, 2},
                 Case{"a frame around the page", B::AboveTheAllComponents, false, 2, 2, false, 1},
                 Case{"a frame, but custom boxes win", B::AboveTheAllComponents, true, 2, 2, false, 2},
                 Case{"no frame around a page without buttons", B::AboveTheAllComponents, false, 2, 0, false, 0},
                 Case{"a box behind a picture", B::Center, false, 1, 1, true, 2}}) {
    SCOPED_TRACE(c.what);
    Make();
    PaintSpy spy(world());
    grid->guiSkin = spy.MarkedSkin();
    grid->boxopt = c.boxopt;
    grid->UseCustomPosBox = c.customBoxes;
    grid->CurBoxes = c.boxes;
    for (int i = 0; i < c.boxes; ++i) grid->WidthBoxes[i] = 100, grid->HeightBoxes[i] = 40;
    Buttons(c.buttons, 100, 20);
    grid->Textures[0] = spy.Picture("textures/white.png");
    // The button number counts from 1: 1 ties the picture to the first button, and 0 ties it to
    // none, so it isn't drawn.
    grid->NearButtonTextureNum[0] = c.boxBehindPicture ? 1 : 0;
    grid->UseBoxBehind[0] = c.boxBehindPicture;
    tw->Step();
    // Drops what the first frame painted, so the counts below cover exactly one frame.
    spy.Clear();
    tw->Step();
    EXPECT_EQ(spy.Count(PaintSpy::kBox), c.painted);
    EXPECT_EQ(spy.Count("textures/white.png"), c.boxBehindPicture ? 1 : 0) << "the picture itself";
    grid->gameObject()->SetActive(false);
  }
}

TEST_F(OptionGrid, PicturesSitBesideTheirButtonAndThePreviewAtItsPlace) {
  Make();
  grid->UseCustomPosition = true;
  grid->CurButtons = 2;
  grid->xPos = {100, 300};
  grid->yPos = {200, 120};
  grid->width = {200, 100};
  grid->height = {40, 40};
  grid->startbtnpage = {0, 1};  // the second is on another page and still counts for the preview
  Texture2D* picture = world().assets().Load<Texture2D>("textures/white.png");
  using P = GUIThingsMenu::TextureNearButtonPlacement;
  // The button is at (100, 200) and measures 200 by 40; the picture is 30 by 20. Left gives x =
  // 100 - 30 = 70, Right 100 + 200 = 300, Up y = 200 - 20 = 180 and Down 200 + 40 = 240. Inside
  // ignores the picture's size and takes the button's whole rectangle.
  const struct {
    P side;
    Rect r;
  } sides[] = {{P::Left, {70, 200, 30, 20}},
               {P::Right, {300, 200, 30, 20}},
               {P::Up, {100, 180, 30, 20}},
               {P::Down, {100, 240, 30, 20}},
               {P::Inside, {100, 200, 200, 40}}};
  grid->TextureCount = 1;
  grid->Textures[0] = picture;
  grid->NearButtonTextureNum[0] = 1;
  grid->WidthTexture[0] = 30;
  grid->HeightTexture[0] = 20;
  for (const auto& s : sides) {
    grid->nearbtnplacement[0] = s.side;
    tw->Step();
    EXPECT_EQ(grid->RectsOfTextures[0], s.r) << static_cast<int>(s.side);
  }
  // A custom position overrides the side. The last side tried was Inside, so this also shows the
  // picture getting its own 30 by 20 back.
  grid->UseCustomPositionTexture = true;
  grid->XpositionTexture[0] = 5;
  grid->YpositionTexture[0] = 6;
  tw->Step();
  EXPECT_EQ(grid->RectsOfTextures[0], Rect(5, 6, 30, 20));

  using V = GUIThingsMenu::PreviewTexturePlacement;
  // The preview is 50 by 50, so the far edges are 800 - 50 = 750 and 480 - 50 = 430, and the
  // middles 400 - 25 = 375 and 240 - 25 = 215. Above the buttons it is centred between 100 and
  // 400, at 250 - 25 = 225, and its top is 120 - 30 - 50 = 40.
  const struct {
    V place;
    int x, y;
  } places[] = {{V::LeftSide, 0, 215},
                {V::RightSide, 750, 215},
                {V::MiddleOfTheTop, 375, 0},
                {V::MidBottom, 375, 430},
                {V::UpperRightCorner, 750, 0},
                {V::UpperLeftCorner, 0, 0},
                {V::BottomRightCorner, 750, 430},
                {V::BottomLeftCorner, 0, 430},
                // Over every button: left 100, right 400, top 120.
                {V::AboveTheHighestButton, 250 - 25, 120 - 30 - 50}};
  grid->UsePreviewTexture = true;
  grid->previewtexture = picture;
  grid->widthPreviewTexture = 50;
  grid->heightPreviewTexture = 50;
  for (const auto& p : places) {
    grid->previewplacement = p.place;
    tw->Step();
    EXPECT_EQ(grid->previewRect(), Rect(p.x, p.y, 50, 50)) << static_cast<int>(p.place);
  }
}

TEST_F(OptionGrid, FadeInRisesPerPhysicsStepUpToItsTarget) {
  // Each physics step adds 0.05 at this speed. A target of 1000 is reached after 20 steps, at 20 *
  // 0.05 = 1. A target of 1 is already passed by the first step, and the alpha stays at the 0.05
  // reached there.
  const struct {
    float target;
    int stepsToStop;
    float finalAlpha;
  } cases[] = {{1000, 20, 1.0f}, {1, 1, 0.05f}};
  for (const auto& c : cases) {
    Make();
    grid->UseStartAnimation = true;
    grid->Transparency = c.target;
    grid->speedAnimation = 50;
    // Makes a frame as long as a physics step, so every Step call runs one of them and the rises
    // can be counted per frame.
    tw->dt = world().time().fixedDeltaTime;
    float last = grid->TintAlpha();
    int rises = 0;
    // Forty frames are twice what the longer fade needs, so a fade that failed to stop would show
    // up as extra rises.
    for (int i = 0; i < 40; ++i) {
      tw->Step();
      if (grid->TintAlpha() > last) {
        EXPECT_NEAR(grid->TintAlpha() - last, 0.05f, 1e-4);
        ++rises;
      }
      last = grid->TintAlpha();
    }
    EXPECT_EQ(rises, c.stepsToStop) << c.target;
    EXPECT_NEAR(grid->TintAlpha(), c.finalAlpha, 1e-4) << c.target;
    grid->gameObject()->SetActive(false);
  }
  // Without the fade the tint takes Transparency as it stands.
  Make()->Transparency = 0.4f;
  EXPECT_FLOAT_EQ(grid->TintAlpha(), 0.4f);
}

TEST_F(OptionGrid, CountsBeyondTheArraysAreCutAndNothingReadsPastThem) {
  Make();
  grid->CurButtons = 40;
  grid->CurBoxes = 50;
  grid->TextureCount = 99;
  // The shortest size array sets the limit: two widths but a single height leave one usable
  // button. The lists emptied below don't lower it further, since the expected count is still 1.
  grid->width = {100, 100};  // only two buttons' worth
  grid->height = {30};
  grid->startbtnpage.clear();
  grid->labelsOfButtons.clear();
  grid->btnDo.clear();
  grid->WidthBoxes.resize(3);
  // The entries 5 and 99 name buttons that don't exist once the count has been cut.
  grid->NearButtonTextureNum = {0, 5, 99};
  grid->Textures.resize(3);
  grid->opt = GUIThingsMenu::Option::Center;
  tw->Step(3);
  EXPECT_TRUE(tw->Logged("CurButtons is 40 but its arrays hold 1; using 1"));
  EXPECT_TRUE(tw->Logged("CurBoxes is 50"));
  EXPECT_TRUE(tw->Logged("TextureCount is 99"));
  // Three frames ran with the same wrong count, yet the message must appear once and not every
  // frame.
  EXPECT_EQ(tw->LogCount("CurButtons is 40"), 1);
  EXPECT_EQ(R(0), Rect(350, 113, 100, 30));

  // Full arrays: the centred layouts also place the slot after the last.
  Make();
  grid->CurButtons = GUIThingsMenu::kSlots;
  grid->CurBoxes = GUIThingsMenu::kSlots;
  tw->Step(2);
  // The rectangle arrays need at least one entry more than kSlots, because the slot after the last
  // button is written as well.
  EXPECT_GT(grid->RectsOfButtons.size(), size_t(GUIThingsMenu::kSlots));
  EXPECT_GT(grid->RectsBoxes.size(), size_t(GUIThingsMenu::kSlots));
  EXPECT_EQ(tw->LogCount("CurButtons is 30"), 0);

  // An empty menu is no authoring error.
  tw->log().Clear();
  Make();
  tw->Step();
  EXPECT_FALSE(tw->Logged("GUIThingsMenu"));
}

TEST_F(OptionGrid, ButtonsOfTheCurrentPageTurnPagesSetQualityAndLoadLevels) {
  Make(1280, 720);
  grid->opt = GUIThingsMenu::Option::UpperLeftCorner;
  Buttons(4, 200, 40);
  using D = GUIThingsMenu::ListOfDo;
  // The lists run in parallel by button index, and each action reads its own: changebtnpage,
  // qualitynum or SceneNumbers. Button 0 is alone on page 0 and leads to page 1, where the other
  // three are.
  grid->btnDo = {D::ChangePage, D::ChangeQuality, D::ChangeLevel, D::ChangePage};
  grid->startbtnpage = {0, 1, 1, 1};
  grid->changebtnpage = {1, 0, 0, 0};
  grid->qualitynum = {0, 7, 0, 0};
  // The index is looked up by name, so reordering the build list doesn't break the test.
  grid->SceneNumbers = {0, 0, world().scenes().BuildIndexOf("Warehouse"), 0};
  grid->IsPlaySound[1] = true;
  grid->PlaySound[1] = world().assets().Load<AudioClip>("audio/ui_click.wav");
  tw->Step();
  // The page-1 quality button sits below the page-0 one but is not drawn yet.
  Press(100, 30 + 40 + 20);
  // Also shows that the quality level wasn't 7 to begin with, without which the later check would
  // prove nothing.
  EXPECT_NE(QualitySettings::Of(world()).GetQualityLevel(), 7);
  Press(100, 30 + 20);
  EXPECT_EQ(grid->CurPage, 1);
  // In this layout a button's place follows its index, not its page. Button 1 keeps the band from
  // y = 70 to 110, so the point that did nothing on page 0 now hits it.
  Press(100, 30 + 40 + 20);
  EXPECT_EQ(QualitySettings::Of(world()).GetQualityLevel(), 7);
  bool clicked = false;
  for (const auto& s : world().Get<AudioSystem>()->sounds()) clicked = clicked || s.clip == "audio/ui_click.wav";
  EXPECT_TRUE(clicked);
  Press(100, 30 + 80 + 20);
  EXPECT_EQ(Scene(), "Warehouse");
}

// ---- The small scripts.

using SmallMenus = TitleWorld;
using ShippedExtras = TitleWorld;

TEST_F(SmallMenus, SceneSwitcherStepsThroughTheBuildListAndStopsAtBothEnds) {
  // The end of the list is computed, so the cases hold for any build list with at least three
  // scenes.
  const int last = world().scenes().sceneCountInBuildSettings() - 1;
  const struct {
    int from;
    bool forward;
    int to;
  } cases[] = {{1, true, 2}, {1, false, 0}, {0, false, 0}, {last, true, last}};
  for (const auto& c : cases) {
    ASSERT_TRUE(world().scenes().LoadSceneNow(std::to_string(c.from)));
    // Created after the load, so that it belongs to the scene it is to step away from.
    SceneSwitcher* s = tw->Create("Switcher")->AddComponent<SceneSwitcher>();
    c.forward ? s->playGame() : s->Back();
    tw->Step();
    EXPECT_EQ(world().scenes().GetActiveScene().buildIndex, c.to) << c.from << (c.forward ? " +1" : " -1");
  }
  // Comes from going back at scene 0: the index -1 is requested, refused with this message, and
  // the scene stays.
  EXPECT_TRUE(tw->Logged("invalid scene build index -1"));
}

TEST_F(SmallMenus, LevelManagerAndMenuLoadByName) {
  LevelManager* l = tw->Create("L")->AddComponent<LevelManager>();
  l->sceneName = "SampleScene";
  l->PlayGame();
  // The load is only requested by the call; the active scene is compared after the next frame.
  tw->Step();
  EXPECT_EQ(Scene(), "SampleScene");
  tw->Create("M")->AddComponent<Menu>()->LoadScene("Warehouse");
  tw->Step();
  EXPECT_EQ(Scene(), "Warehouse");
  tw->Create("Q")->AddComponent<LevelManager>()->QuitGame();
  EXPECT_TRUE(world().quitRequested());
}

TEST_F(SmallMenus, SelectorWrapsAtBothEndsAndShowsOneSkin) {
  GameObject* container = tw->Create("Skins");
  std::vector<GameObject*> skins;
  for (int i = 0; i < 4; ++i) skins.push_back(tw->Create("Skin" + std::to_string(i), container->transform()));
  SELECTOR* s = tw->Create("Selector")->AddComponent<SELECTOR>();
  s->skinsContainer = container;
  tw->Step();
  // Gives the index of the one active skin, or -1 when none or several are active, so one
  // comparison also catches a skin that was left on.
  auto shown = [&] {
    int only = -1, count = 0;
    for (int i = 0; i < 4; ++i)
      if (skins[i]->activeSelf()) only = i, ++count;
    return count == 1 ? only : -1;
  };
  EXPECT_EQ(shown(), 0);
  const struct {
    int direction, expected;
  } steps[] = {{-1, 3}, {1, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 0}, {5, 0}, {-1, 3}};
  // The steps build on each other, starting from skin 0. Going below 0 leads to the last skin, 3,
  // and going past 3 leads to 0. This isn't a remainder: a step of 5 from 0 gives 0, where 5 % 4
  // would give 1.
  for (const auto& st : steps) {
    s->ChangeSkin(st.direction);
    EXPECT_EQ(s->currentSkinIndex, st.expected);
    EXPECT_EQ(shown(), st.expected);
  }
  // While an animation runs the request is dropped, so skin 3 from the last step above stays.
  s->isAnimating = true;
  s->ChangeSkin(1);
  EXPECT_EQ(shown(), 3);
}

TEST_F(SmallMenus, SelectorWithNoSkinsDoesNothing) {
  SELECTOR* s = tw->Create("Selector")->AddComponent<SELECTOR>();
  s->skinsContainer = tw->Create("Empty");
  tw->Step();
  // With no children there is no last index to wrap to, so both directions must leave the index at
  // 0.
  s->ChangeSkin(1);
  s->ChangeSkin(-1);
  EXPECT_EQ(s->currentSkinIndex, 0);
}

TEST_F(SmallMenus, ShowModelPutsOneModelAtTheSpotOrHidesThemAll) {
  ButtonManager* b = tw->Create("Models")->AddComponent<ButtonManager>();
  GameObject* spot = tw->Create("Spot");
  spot->transform()->SetPosition(Vector3(1, 2, 3));
  for (int i = 0; i < 3; ++i) {
    GameObject* m = tw->Create("Model" + std::to_string(i));
    m->transform()->SetPosition(Vector3(10.0f * i, 0, 0));
    b->models.push_back(m);
  }
  b->modelContainer = spot;
  b->ShowModel(1);
  EXPECT_FALSE(b->models[0]->activeSelf());
  EXPECT_TRUE(b->models[1]->activeSelf());
  // The chosen model is made a child of the spot and moved onto it, from x = 10 to (1, 2, 3).
  EXPECT_EQ(b->models[1]->transform()->parent(), spot->transform());
  EXPECT_EQ(b->models[1]->transform()->position(), Vector3(1, 2, 3));
  b->models.push_back(Ref<GameObject>());  // a model that is gone
  b->ShowModel(3);
  // The list now has four entries, so 4 is the first index past its end. An index out of range
  // hides every model and leaves none from before standing.
  for (int bad : {-1, 4}) {
    b->ShowModel(bad);
    for (const auto& m : b->models) EXPECT_FALSE(m.Get() && m->activeSelf()) << bad;
  }
}

TEST_F(SmallMenus, OpenURLOpensOnlyWebAddressesWhenItsButtonIsClicked) {
  GameObject* go = tw->Create("Link");
  Button* button = go->AddComponent<Button>();
  OpenURL* link = go->AddComponent<OpenURL>();
  link->button = button;
  link->URL = "https://example.com/studio";
  // The link has to run a frame before the press, so that it is listening to its button by then.
  tw->Step();
  button->Press();
  const struct {
    const char* url;
    bool opens;
  } cases[] = {
      {"http://example.com/", true}, {"file:///etc/passwd", false}, {"javascript:alert(1)", false}, {"", false}};
  for (const auto& c : cases) {
    link->URL = c.url;
    // These cases call the method directly, without the button, so the check on the address has to
    // sit in OpenLink itself.
    link->OpenLink();
  }
  std::vector<std::string> expected = {"https://example.com/studio", "http://example.com/"};
  EXPECT_EQ(ApplicationOf(world()).openedUrls(), expected);
}

TEST_F(SmallMenus, ALinkWithoutAnAddressUsesTheStudioPageAndHidesWhenThereIsNone) {
  GameObject* go = tw->Create("StudioLink");
  Button* button = go->AddComponent<Button>();
  OpenURL* link = go->AddComponent<OpenURL>();
  link->button = button;
  link->URL = "";
  // The rest of the test holds only while there is no studio page, so a fatal check stops it here
  // once one is set.
  ASSERT_EQ(OpenURL::StudioWebPage(world()), "") << "the shipped game has no studio page yet";
  tw->Step();
  EXPECT_FALSE(go->activeSelf()) << "no dead button";
  EXPECT_TRUE(ApplicationOf(world()).openedUrls().empty());
}

TEST_F(ShippedExtras, ButtonAnimationFiresItsPressOnTheShippedPickers) {
  ASSERT_TRUE(tw->LoadSceneFile("ExtrasMenus"));
  tw->Step();
  Click("MenuRoot/Canvas/SphereButton");
  EXPECT_EQ(State(*tw, Get<Animator>("MenuRoot/Canvas/SphereButton")), "Pressed");
  // The path has the sphere under DisplaySpot, so this passes only if the model is found as a
  // child of the spot as well as being visible.
  EXPECT_TRUE(Shown("DisplaySpot/Sphere"));
  Click("MenuRoot/Canvas/NextSkinButton");
  EXPECT_TRUE(Shown("Skins/Skin2"));
  EXPECT_FALSE(Shown("Skins/Skin1"));
}

}  // namespace

namespace {

TEST_F(ShippedExtras, TheShippedOptionGridOpensItsLevelPageAndLoadsALevel) {
  ASSERT_TRUE(tw->LoadSceneFile("ExtrasMenus"));
  // The rectangles are filled in by the menu's own frames, and press reads them, so the layout has
  // to run before the first press.
  tw->Step(2);
  auto* grid = Get<GUIThingsMenu>("OptionGrid");
  ASSERT_NE(grid, nullptr);
  auto press = [&](int m) {
    // Copied before the frames below run, so the aim stays at the button's centre as it was when
    // press was called.
    const Rect r = grid->RectsOfButtons[m];
    const float h = static_cast<float>(Screen::Of(world()).height());
    tw->input().QueueMousePosition(Vector2(r.x + r.width / 2, h - (r.y + r.height / 2)));
    tw->Step();
    tw->MouseButton(0, true);
    tw->Step();
    tw->MouseButton(0, false);
    tw->Step();
  };
  press(0);  // "Levels"
  EXPECT_EQ(grid->CurPage, 1);
  // Lays out page 1 before its rectangles are read. Without this frame press(3) could aim at a
  // place computed for page 0.
  tw->Step();
  // Page 1 starts again at the top of the column.
  EXPECT_EQ(grid->RectsOfButtons[3].y, grid->RectsOfButtons[0].y);
  press(3);  // "Warehouse"
  EXPECT_EQ(Scene(), "Warehouse");
}

}  // namespace
