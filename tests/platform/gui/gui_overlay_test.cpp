#include <gtest/gtest.h>

#include "platform/core/game_object.h"
#include "platform/gui/gui.h"
#include "platform/gui/gui_classes.h"
#include "platform/render/camera.h"
#include "platform/render/render_classes.h"
#include "platform/render/renderer.h"
#include "platform/render/texture.h"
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

// Draws a texture over the top-left 32x32 pixels.
class PicturePainter : public Behaviour {
 public:
  Texture2D* picture = nullptr;
  void OnGUI() override { GUI::DrawTexture(Rect(0, 0, 32, 32), picture); }
};

WorldOptions GpuOptions() {
  RegisterRenderClasses(Registry::Default());
  RegisterGuiClasses(Registry::Default());
  WorldOptions o = TestWorld::Options(GAME_ASSETS_DIR);
  o.renderOffscreen = true;
  o.screenWidth = 64;
  o.screenHeight = 48;
  return o;
}

// With a real GL context the interface lands in the finished frame, over
// the 3D picture, in screen pixels from the top left.
TEST(GuiOverlay, DrawsOverTheFrameWithAGpu) {
  TestWorld tw(GpuOptions());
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

// A texture drawn by the interface is uploaded for it and shows upright:
// its first row (the bottom one) at the bottom of the rect.
TEST(GuiOverlay, DrawTextureShowsTheTexturesPixelsUpright) {
  TestWorld tw(GpuOptions());
  auto* renderer = tw->Get<Renderer>();
  tw.Step();
  if (!renderer->hasGpu()) GTEST_SKIP() << "no off-screen GL context here";
  Texture2D* tex = Texture2D::Create(tw.world(), 2, 2, false);
  tex->filterMode = FilterMode::Point;
  tex->SetPixels32(
      {Color32(255, 0, 0, 255), Color32(255, 0, 0, 255), Color32(0, 0, 255, 255), Color32(0, 0, 255, 255)});
  tex->Apply();
  tw.Create("Painter")->AddComponent<PicturePainter>()->picture = tex;
  tw.Step(2);
  std::vector<Color32> px;
  int w = 0, h = 0;
  ASSERT_TRUE(renderer->ReadFrame(px, w, h));
  Color32 top = px[(h - 4) * w + 16], bottom = px[(h - 28) * w + 16];
  EXPECT_GT(top.b, 200);
  EXPECT_LT(top.r, 60);
  EXPECT_GT(bottom.r, 200);
  EXPECT_LT(bottom.b, 60);
}

}  // namespace

namespace {

// A frame no camera draws is not left black: the notice is written across it
// and logged once.
TEST(GuiOverlay, AFrameWithoutCamerasSaysSo) {
  WorldOptions o = GpuOptions();
  o.screenWidth = 320;
  o.screenHeight = 120;
  TestWorld tw(o);
  auto* renderer = tw->Get<Renderer>();
  tw.Step();
  if (!renderer->hasGpu()) GTEST_SKIP() << "no off-screen GL context here";
  tw.Step(3);
  std::vector<Color32> px;
  int w = 0, h = 0;
  ASSERT_TRUE(renderer->ReadFrame(px, w, h));
  int lit = 0;
  for (const Color32& c : px) lit += c.r > 100 && c.g > 100 && c.b > 100;
  EXPECT_GT(lit, 50) << "the notice should show on the black frame";
  EXPECT_EQ(px[2 * w + 2].r, 0) << "only the notice, in the middle";
  EXPECT_EQ(tw.LogCount("No cameras rendering"), 1);

  tw.Create("Camera")->AddComponent<Camera>();
  tw.Step(2);
  ASSERT_TRUE(renderer->ReadFrame(px, w, h));
  lit = 0;
  for (const Color32& c : px) lit += c.r > 100 && c.g > 100 && c.b > 100;
  EXPECT_EQ(lit, 0) << "a camera's frame carries no notice";
}

}  // namespace
