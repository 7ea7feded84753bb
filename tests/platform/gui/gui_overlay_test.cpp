#include <gtest/gtest.h>

#include "platform/core/game_object.h"
#include "platform/gui/gui.h"
#include "platform/gui/gui_classes.h"
#include "platform/render/render_classes.h"
#include "platform/render/renderer.h"
#include "platform/testing/test_world.h"

namespace {

class BoxPainter : public Behaviour {
 public:
  void OnGUI() override {
    GUIStyle red = GUI::CurrentSkin().box;
    red.normal.background = Color(1, 0, 0, 1);
    GUI::Box(Rect(0, 0, 32, 16), "", red);  // top-left corner of the screen
  }
};

// With a real GL context the interface lands in the finished frame, over
// the 3D picture, in screen pixels from the top left.
TEST(GuiOverlay, DrawsOverTheFrameWithAGpu) {
  RegisterRenderClasses(Registry::Default());
  RegisterGuiClasses(Registry::Default());
  WorldOptions o = TestWorld::Options(GAME_ASSETS_DIR);
  o.renderOffscreen = true;
  o.screenWidth = 64;
  o.screenHeight = 48;
  TestWorld tw(o);
  auto* renderer = tw->Get<Renderer>();
  ASSERT_NE(renderer, nullptr);
  tw.Step();
  if (!renderer->hasGpu()) GTEST_SKIP() << "no off-screen GL context here";
  tw.Create("Painter")->AddComponent<BoxPainter>();
  tw.Step(3);
  std::vector<Color32> px;
  int w = 0, h = 0;
  ASSERT_TRUE(renderer->ReadFrame(px, w, h));
  ASSERT_EQ(w, 64);
  // Rows come bottom first: the box covers the top 16 rows, left 32 columns.
  Color32 inside = px[(h - 4) * w + 4], outside = px[4 * w + 60];
  EXPECT_GT(inside.r, 200);
  EXPECT_LT(inside.g, 60);
  EXPECT_FALSE(outside.r > 200 && outside.g < 60);
}

}  // namespace
