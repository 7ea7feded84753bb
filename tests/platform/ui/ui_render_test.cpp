// The retained interface drawn with real GL (off-screen): pictures on
// screen-space canvases, and world-space canvases in the 3D pass with depth.

#include <gtest/gtest.h>

#include <memory>

#include "platform/render/camera.h"
#include "platform/render/render_classes.h"
#include "platform/render/renderer.h"
#include "platform/render/texture.h"
#include "platform/testing/test_world.h"
#include "platform/ui/graphic.h"
#include "platform/ui/ui_classes.h"

namespace {

class UiRender : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterRenderClasses(Registry::Default());
    RegisterUiClasses(Registry::Default());
    Registry::Default().Finish();
    WorldOptions o = TestWorld::Options(GAME_ASSETS_DIR);
    o.renderOffscreen = true;
    o.screenWidth = 160;
    o.screenHeight = 120;
    tw = std::make_unique<TestWorld>(o);
    red = Texture2D::Create(tw->world(), 4, 4);
    red->SetPixels32(std::vector<Color32>(16, Color32(255, 0, 0, 255)));
    red->Apply();
  }
  // Loads the scene, gives the object's Image the red texture, draws two frames.
  bool Show(const std::string& scene, const std::string& imagePath) {
    if (!tw->LoadSceneJson(scene)) return false;
    tw->world().Find(imagePath)->GetComponent<Image>()->texture = red;
    tw->Step(2);
    if (GameObject* cam = tw->world().Find("Camera")) camera = cam->GetComponent<Camera>();
    return tw->world().Get<Renderer>()->ReadFrame(pixels, w, h);
  }
  Color32 At(int x, int y) const { return pixels[y * w + x]; }
  Color32 AtWorld(const Vector3& p) {
    Vector3 s = camera->WorldToScreenPoint(p);
    return At(static_cast<int>(s.x), static_cast<int>(s.y));
  }

  std::unique_ptr<TestWorld> tw;
  Texture2D* red = nullptr;
  Camera* camera = nullptr;
  std::vector<Color32> pixels;
  int w = 0, h = 0;
};

#define REQUIRE_GPU()                                                                            \
  do {                                                                                           \
    if (!tw->world().Get<Renderer>()->hasGpu()) GTEST_SKIP() << "no off-screen GL context here"; \
  } while (0)

TEST_F(UiRender, ScreenSpaceImageShowsItsTexture) {
  ASSERT_TRUE(Show(R"({"objects": [
    {"id": 1, "name": "Camera", "components": [{"component": "Camera", "clearFlags": "SolidColor", "backgroundColor": [0, 0, 0, 1]}]},
    {"id": 2, "name": "Canvas", "rect": {}, "components": [{"component": "Canvas", "referenceResolution": [160, 120]}]},
    {"id": 3, "name": "Picture", "parent": 2, "rect": {"sizeDelta": [60, 60]}, "components": [{"component": "Image"}]}
  ]})",
                   "Canvas/Picture") ||
              !tw->world().Get<Renderer>()->hasGpu());
  REQUIRE_GPU();
  Color32 centre = At(80, 60), outside = At(5, 5);
  EXPECT_GT(centre.r, 200);  // white tint times the red texture, not a white square
  EXPECT_LT(centre.g, 40);
  EXPECT_EQ(outside.r, 0);
}

// Thousands of words pass the 64K vertices a 16-bit index reaches; what is
// drawn after them still lands where it belongs.
TEST_F(UiRender, PicturesAfterSixtyFourThousandVerticesDrawInPlace) {
  std::string scene = R"({"objects": [
    {"id": 1, "name": "Camera", "components": [{"component": "Camera", "clearFlags": "SolidColor", "backgroundColor": [0, 0, 0, 1]}]},
    {"id": 2, "name": "Canvas", "rect": {}, "components": [{"component": "Canvas", "referenceResolution": [160, 120]}]})";
  for (int i = 0; i < 5000; ++i)
    scene += R"(, {"id": )" + std::to_string(10 + i) +
             R"(, "parent": 2, "name": "Word", "rect": {"anchoredPosition": [-60, -45], "sizeDelta": [30, 20]},
             "components": [{"component": "Text", "text": "wordswords", "fontSize": 8}]})";
  scene +=
      R"(, {"id": 3, "name": "Picture", "parent": 2, "rect": {"sizeDelta": [60, 60]}, "components": [{"component": "Image"}]}
  ]})";
  ASSERT_TRUE(Show(scene, "Canvas/Picture") || !tw->world().Get<Renderer>()->hasGpu());
  REQUIRE_GPU();
  EXPECT_GT(At(80, 60).r, 200);
  EXPECT_LT(At(80, 60).g, 40);
}

// A 2 m canvas facing the camera, with a red picture and a white word on
// it, a box behind its left half and a box in front of its right half.
TEST_F(UiRender, WorldSpaceCanvasIsDrawnInTheSceneWithDepth) {
  ASSERT_TRUE(Show(R"({"objects": [
    {"id": 1, "name": "Camera", "position": [0, 0, -5],
     "components": [{"component": "Camera", "clearFlags": "SolidColor", "backgroundColor": [0, 0, 0, 1]}]},
    {"id": 2, "name": "Sign", "scale": [0.01, 0.01, 0.01], "rect": {"sizeDelta": [200, 200]},
     "components": [{"component": "Canvas", "renderMode": "WorldSpace"}]},
    {"id": 3, "name": "Picture", "parent": 2, "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
     "components": [{"component": "Image"}]},
    {"id": 4, "name": "Word", "parent": 2, "rect": {"anchoredPosition": [-50, 60], "sizeDelta": [90, 70]},
     "components": [{"component": "Text", "text": "MM", "fontSize": 60, "color": [1, 1, 1, 1], "alignment": "MiddleCenter"}]},
    {"id": 5, "name": "Behind", "position": [-0.6, -0.5, 1], "scale": [0.6, 0.6, 0.6],
     "components": [{"component": "MeshFilter", "mesh": "builtin/cube"}, {"component": "MeshRenderer"}]},
    {"id": 6, "name": "InFront", "position": [0.6, -0.5, -1], "scale": [0.6, 0.6, 0.6],
     "components": [{"component": "MeshFilter", "mesh": "builtin/cube"}, {"component": "MeshRenderer"}]}
  ]})",
                   "Sign/Picture") ||
              !tw->world().Get<Renderer>()->hasGpu());
  REQUIRE_GPU();
  Color32 overBehind = AtWorld(Vector3(-0.6f, -0.5f, 0)), hidden = AtWorld(Vector3(0.6f, -0.5f, -1.3f));
  EXPECT_GT(overBehind.r, 200);  // the canvas in front of the box behind it
  EXPECT_LT(overBehind.g, 40);
  EXPECT_LT(hidden.r, 120);  // the box in front hides the canvas
  EXPECT_GT(AtWorld(Vector3(0.6f, 0.6f, 0)).r, 200);
  EXPECT_EQ(At(2, 2).r, 0);  // nothing beyond the canvas's edge
  // The word's glyphs are white over the red picture somewhere in its box.
  int white = 0;
  for (float x = -0.95f; x < -0.05f; x += 0.02f)
    for (float y = 0.3f; y < 0.9f; y += 0.02f)
      if (AtWorld(Vector3(x, y, 0)).g > 150) ++white;
  EXPECT_GT(white, 3);
}

}  // namespace
