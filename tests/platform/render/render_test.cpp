// The renderer headless: real GL (off-screen) pixels where a picture is the
// point, the null device for component state, textures and settings.

#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "platform/render/camera.h"
#include "platform/render/effects.h"
#include "platform/render/font_file.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_classes.h"
#include "platform/render/render_settings.h"
#include "platform/render/renderer.h"
#include "platform/render/texture.h"
#include "platform/scene/dump.h"
#include "platform/testing/command_run.h"
#include "platform/testing/test_world.h"

namespace {

// Builds the options for a world with the render component classes registered, which has to happen
// before a scene naming "Camera" or "MeshRenderer" is loaded. With gpu set the world asks for
// off-screen GL, otherwise it runs on the null device. Tests that need exact screen coordinates
// pass their own size; the rest get 64x48.
WorldOptions RenderOptions(bool gpu, int w = 64, int h = 48) {
  RegisterRenderClasses(Registry::Default());
  WorldOptions o = TestWorld::Options(GAME_ASSETS_DIR);
  o.renderOffscreen = gpu;
  o.screenWidth = w;
  o.screenHeight = h;
  return o;
}

// A red cube in front of a camera on a blue background, lit by one sun.
const char* kCubeScene = R"({"objects": [
  {"id": 1, "name": "Camera", "tag": "MainCamera", "position": [0, 0, -4],
   "components": [{"component": "Camera", "clearFlags": "SolidColor", "backgroundColor": [0, 0, 1, 1]}]},
  {"id": 2, "name": "Sun", "rotation": [20, 0, 0],
   "components": [{"component": "Light", "type": "Directional", "intensity": 1.2}]},
  {"id": 3, "name": "Cube",
   "components": [{"component": "MeshFilter", "mesh": "builtin/cube"},
                  {"component": "MeshRenderer", "materials": [{"color": [1, 0, 0, 1]}]}]}
]})";

// One captured picture, stored row after row: in a 64x48 frame the centre (32, 24) is pixel 24 *
// 64 + 32 = 1568. Rows run the way screen y does, so the tests pass WorldToScreenPoint results
// straight to At. At does no range check; x must be below w and y below h.
struct Frame {
  std::vector<Color32> pixels;
  int w = 0, h = 0;
  Color32 At(int x, int y) const { return pixels[y * w + x]; }
};

// Skips the test (with the reason) where no GL context can be made.
bool GrabFrame(TestWorld& tw, Frame& f) {
  // The null test comes first so that hasGpu is not called on a missing renderer. False covers
  // three cases: no renderer, no GPU or a failed read. Tests therefore run REQUIRE_GPU first,
  // after which false means a real failure.
  Renderer* r = tw->Get<Renderer>();
  return r && r->hasGpu() && r->ReadFrame(f.pixels, f.w, f.h);
}

// A macro rather than a function because GTEST_SKIP returns from the function it stands in, and
// that has to be the test body. The do/while(0) makes it one statement that takes a semicolon.
// Whatever a test checks before this line is still checked on machines without GL.
#define REQUIRE_GPU(tw)                                                               \
  do {                                                                                \
    if (!(tw)->Get<Renderer>()->hasGpu()) GTEST_SKIP() << "no off-screen GL context"; \
  } while (0)

}  // namespace

// Draws the same scene twice, with and without its sun, so the difference in the cube's colour can
// come from the light alone. The centre pixel falls on the cube and pixel (1, 1) on the cleared
// background.
TEST(RenderFrame, LitCubeIsRedOnTheClearColourAndDarkensWithoutItsLight) {
  TestWorld tw(RenderOptions(true));
  ASSERT_TRUE(tw.LoadSceneJson(kCubeScene));
  // The picture is made during the step, so a change to the scene shows up in GrabFrame after
  // another step.
  tw.Step();
  REQUIRE_GPU(tw);
  Frame lit;
  ASSERT_TRUE(GrabFrame(tw, lit));
  Color32 centre = lit.At(lit.w / 2, lit.h / 2), corner = lit.At(1, 1);
  EXPECT_GT(centre.r, 150);
  EXPECT_LT(centre.g, 40);
  EXPECT_LT(centre.b, 40);
  EXPECT_EQ(corner.r, 0);
  EXPECT_EQ(corner.b, 255);

  // The threshold for the second frame is relative: if the lit centre reads 200, the unlit one
  // must be below 100. The corner must stay at 255, since the clear colour takes no light.
  tw->Find("Sun")->GetComponent<Light>()->SetEnabled(false);
  tw.Step();
  Frame dark;
  ASSERT_TRUE(GrabFrame(tw, dark));
  EXPECT_LT(dark.At(dark.w / 2, dark.h / 2).r, centre.r / 2);  // ambient light only
  EXPECT_EQ(dark.At(1, 1).b, 255);
}

TEST(RenderFrame, ATurnedCubeIsLitOnTheFaceTowardsTheLight) {
  // Turned 45 degrees right, the cube shows its -z face on the left and its
  // +x face on the right; a sun from +x lights only the right one.
  TestWorld tw(RenderOptions(true));
  // A yaw of -90 degrees turns the sun's forward axis from +z to -x, so its light travels towards
  // -x. After the cube's 45 degree turn its old +x face looks along (0.7, 0, -0.7) and catches
  // that light, while its old -z face looks along (-0.7, 0, -0.7) and is turned away from it.
  ASSERT_TRUE(tw.LoadSceneJson(R"({"objects": [
    {"id": 1, "name": "Camera", "position": [0, 0, -4],
     "components": [{"component": "Camera", "clearFlags": "SolidColor", "backgroundColor": [0, 0, 1, 1]}]},
    {"id": 2, "name": "Sun", "rotation": [0, -90, 0], "components": [{"component": "Light", "type": "Directional"}]},
    {"id": 3, "name": "Cube", "rotation": [0, 45, 0],
     "components": [{"component": "MeshFilter", "mesh": "builtin/cube"}, {"component": "MeshRenderer"}]}
  ]})"));
  tw.Step();
  REQUIRE_GPU(tw);
  Frame f;
  ASSERT_TRUE(GrabFrame(tw, f));
  Camera* cam = tw->Find("Camera")->GetComponent<Camera>();
  // The turned cube's front edge stands at z = -0.71 and its faces run back from there, so at x =
  // 0.3 to either side the surface is at about z = -0.41. The two points lie just in front of the
  // faces and project well inside them, away from the edge.
  Vector3 left = cam->WorldToScreenPoint(Vector3(-0.3f, 0, -0.5f)),
          right = cam->WorldToScreenPoint(Vector3(0.3f, 0, -0.5f));
  Color32 dark = f.At(static_cast<int>(left.x), static_cast<int>(left.y));
  Color32 lit = f.At(static_cast<int>(right.x), static_cast<int>(right.y));
  EXPECT_GT(lit.r, 150);
  EXPECT_LT(dark.r, 90);  // ambient only
}

// Covers two ways of not being drawn that are counted differently. The sphere at z = -10 is behind
// the camera at z = -4 and counts as culled; the ShadowsOnly cube is in view but counts as neither
// visible nor culled.
TEST(RenderFrame, ShadowsOnlyRendererAndCulledObjectsAreNotDrawn) {
  TestWorld tw(RenderOptions(true));
  ASSERT_TRUE(tw.LoadSceneJson(kCubeScene));
  GameObject* behind = tw.Create("Behind");
  behind->transform()->SetPosition(Vector3(0, 0, -10));
  behind->AddComponent<MeshFilter>()->mesh = tw->assets().Load<Mesh>("builtin/sphere");
  behind->AddComponent<MeshRenderer>();
  tw->Find("Cube")->GetComponent<MeshRenderer>()->shadowCastingMode = ShadowCastingMode::ShadowsOnly;
  tw.Step();
  // The counters are checked before REQUIRE_GPU, so this half of the test also holds where no
  // picture can be read.
  const Renderer::Stats& s = tw->Get<Renderer>()->stats();
  EXPECT_EQ(s.visible, 0);
  EXPECT_EQ(s.culled, 1);
  REQUIRE_GPU(tw);
  Frame f;
  ASSERT_TRUE(GrabFrame(tw, f));
  // Blue in the centre is the clear colour showing where the cube would have been.
  EXPECT_EQ(f.At(f.w / 2, f.h / 2).b, 255);
}

TEST(RenderFrame, ImageEffectAndPostVolumeChangeThePicture) {
  TestWorld tw(RenderOptions(true));
  ASSERT_TRUE(tw.LoadSceneJson(kCubeScene));
  Camera* cam = MainCamera(tw.world());
  ASSERT_NE(cam, nullptr);
  // The asset store takes ownership through the unique_ptr; the raw pointer kept here stays usable
  // for as long as the store holds the material.
  Material* tint = tw->assets().Add(std::make_unique<Material>());
  tint->shader = "Unlit";
  tint->color = Color(0, 1, 1, 1);  // drops red
  int calls = 0;
  // The effect stays on the camera, so it runs again in the later steps, and it captures the
  // test's locals by reference. As the sole effect it is handed a null destination, which Blit
  // takes to mean the frame itself.
  cam->AddImageEffect([&](RenderTexture* src, RenderTexture* dst) {
    ++calls;
    EXPECT_NE(src, nullptr);
    EXPECT_EQ(dst, nullptr);
    Graphics::Blit(tw.world(), src, dst, tint);
  });
  tw.Step();
  EXPECT_EQ(calls, 1);
  REQUIRE_GPU(tw);
  Frame f;
  ASSERT_TRUE(GrabFrame(tw, f));
  // The tint multiplies the picture by (0, 1, 1): the red cube loses its red, while the blue
  // background passes unchanged.
  EXPECT_LT(f.At(f.w / 2, f.h / 2).r, 10);
  EXPECT_EQ(f.At(1, 1).b, 255);

  // The volume is added while the tint is still active, so both must work together. Disabling it
  // has to bring the corner back to exactly 255, which shows that no darkening is left behind.
  GameObject* post = tw.Create("Post");
  auto* volume = post->AddComponent<PostProcessVolume>();
  volume->vignetteIntensity = 1;
  tw.Step();
  ASSERT_TRUE(GrabFrame(tw, f));
  EXPECT_LT(f.At(0, 0).b, 200);  // corners darkened
  volume->SetEnabled(false);
  tw.Step();
  ASSERT_TRUE(GrabFrame(tw, f));
  EXPECT_EQ(f.At(0, 0).b, 255);
}

// The phone tiers shade the post look in place, as the surfaces draw, rather
// than in a pass of its own: the picture must come out as the desktop's pass
// draws it, once, also when an image effect copies the camera's picture into
// the frame.
TEST(RenderFrame, PhoneTiersDrawThePostLookInPlaceAsTheDesktopPassDoes) {
  // The plane is 10 units wide, so at scale 3 it spans 30, and it stands 2 units from the camera,
  // turned to face it. It fills the picture up to the corners. Being unlit it needs no light, and
  // its 0.8 grey comes out near 0.8 * 255 = 204 before the vignette.
  const char* wall = R"({"objects": [
    {"id": 1, "name": "Camera", "tag": "MainCamera", "position": [0, 0, -1],
     "components": [{"component": "Camera", "clearFlags": "SolidColor", "backgroundColor": [0, 0, 1, 1]}]},
    {"id": 2, "name": "Wall", "position": [0, 0, 1], "rotation": [-90, 0, 0], "scale": [3, 1, 3],
     "components": [{"component": "MeshFilter", "mesh": "builtin/plane"},
                    {"component": "MeshRenderer", "materials": [{"shader": "Unlit", "color": [0.8, 0.8, 0.8, 1]}]}]},
    {"id": 3, "name": "Post", "components": [{"component": "PostProcessVolume", "vignetteIntensity": 0.8}]}
  ]})";
  struct Case {
    const char* name;
    int quality;  // 4 a phone tier, 5 the first desktop one
    bool imageEffect;
  };
  // Results are kept by case index so they can be compared after the loop. Case 0, the desktop
  // pass, is the reference for the other two.
  Color32 corner[3], centre[3];
  const Case cases[] = {{"desktop pass", 5, false}, {"phone, in place", 4, false}, {"phone, effect copy", 4, true}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(cases[i].name);
    // A new world for each case keeps settings, effects and drawn state from carrying over to the
    // next.
    TestWorld tw(RenderOptions(true));
    ASSERT_TRUE(QualitySettings::Of(tw.world()).SetQualityLevel(cases[i].quality));
    ASSERT_TRUE(tw.LoadSceneJson(wall));
    // This copy has no material, so it should leave the colours alone. It gives the in-place look
    // a second chance to be applied, once on the surfaces and once on the copy.
    if (cases[i].imageEffect)
      MainCamera(tw.world())->AddImageEffect([&](RenderTexture* src, RenderTexture* dst) {
        Graphics::Blit(tw.world(), src, dst);
      });
    tw.Step();
    REQUIRE_GPU(tw);
    Frame f;
    ASSERT_TRUE(GrabFrame(tw, f));
    corner[i] = f.At(1, 1);
    centre[i] = f.At(f.w / 2, f.h / 2);
    EXPECT_EQ(QualitySettings::Of(tw.world()).cheapPostProcessing(), cases[i].quality == 4);
  }
  EXPECT_GT(centre[0].r, 190);
  // With a centre of 204 the corner must be below 153, so the vignette is strong enough for the
  // comparison below to mean something.
  EXPECT_LT(corner[0].r, centre[0].r * 3 / 4);  // the vignette darkens the corners
  for (int i = 1; i < 3; ++i) {
    SCOPED_TRACE(cases[i].name);
    // A tolerance of 3 allows for rounding but not for a second vignette: a corner darkened from
    // 204 to 143 by a factor of 0.7 would drop to about 100 if the factor were applied twice.
    EXPECT_NEAR(corner[i].r, corner[0].r, 3);
    EXPECT_NEAR(centre[i].r, centre[0].r, 3);
    EXPECT_EQ(corner[i].b, corner[i].r);  // the wall, not the clear colour
  }
}

// A white floor seen from straight above, a box floating over it and one
// light slanting down at 45 degrees past the box onto the floor: the box's
// shadow falls around (0, 0, 1.5), clear of the box in the camera's view.
struct ShadowCase {
  const char* name;
  // A run of JSON members without the enclosing braces, pasted right after the light's name in
  // ShadowScene.
  const char* light;  // the light object's components and pose
  int quality;        // 5 "High" draws shadows, 0 "Very Low" does not
  // Pasted between quotes as the box's shadowCastingMode, so it must be one of that setting's
  // names.
  const char* casterMode;
  bool floorReceives;
  // The expected result: whether the floor at (0, 0, 1.5) should be in shadow.
  bool dark;
};

// Builds the scene text by plain concatenation, so the fragments in c must already be valid JSON.
// The name, quality and dark members have no effect here; a caller has to set the quality level
// itself. The box spans y from 1 to 2, so light falling at 45 degrees along +z puts its shadow on
// the floor from z = 0.5 to z = 2.5.
std::string ShadowScene(const ShadowCase& c) {
  return std::string(R"({"objects": [
    {"id": 1, "name": "Camera", "position": [0, 10, 0], "rotation": [90, 0, 0],
     "components": [{"component": "Camera", "clearFlags": "SolidColor", "backgroundColor": [0, 0, 0, 1]}]},
    {"id": 2, "name": "Light", )") +
         c.light + R"(},
    {"id": 3, "name": "Floor", "components": [{"component": "MeshFilter", "mesh": "builtin/plane"},
       {"component": "MeshRenderer", "receiveShadows": )" +
         (c.floorReceives ? "true" : "false") + R"(}]},
    {"id": 4, "name": "Box", "position": [0, 1.5, 0],
     "components": [{"component": "MeshFilter", "mesh": "builtin/cube"},
       {"component": "MeshRenderer", "shadowCastingMode": ")" +
         c.casterMode + R"("}]}
  ]})";
}

TEST(RenderMaterials, ANormalMapTurnsTheLightTheWayItsNormalsLean) {
  // A wall facing the camera between two lamps, one to each side. Flat, it
  // takes both alike; with a map whose normals lean towards +u (the wall's
  // right) the right lamp lights it more than the left, and a file's
  // "normalMap" reaches the same slot.
  TestWorld tw(RenderOptions(true));
  ASSERT_TRUE(tw.LoadSceneJson(R"({"objects": [
    {"id": 1, "name": "Camera", "position": [0, 0, -4],
     "components": [{"component": "Camera", "clearFlags": "SolidColor", "backgroundColor": [0, 0, 0, 1]}]},
    {"id": 2, "name": "Right", "position": [1.5, 0, -1], "components": [{"component": "Light", "range": 6}]},
    {"id": 3, "name": "Left", "position": [-1.5, 0, -1], "components": [{"component": "Light", "range": 6}]},
    {"id": 4, "name": "Wall", "scale": [3, 3, 1],
     "components": [{"component": "MeshFilter", "mesh": "builtin/quad"},
                    {"component": "MeshRenderer", "materials": [{"normalMap": "textures/spaces/rust_panel_normal.png"}]}]}
  ]})"));
  // material() gives the wall a copy of its own, and the changes below are made to that one.
  Material* m = tw->Find("Wall")->GetComponent<MeshRenderer>()->material();
  ASSERT_NE(m->normalMap.Get(), nullptr) << "the file's normal map is loaded";
  EXPECT_EQ(m->GetTexture("_BumpMap"), m->normalMap.Get());
  Texture2D* lean = Texture2D::Create(tw.world(), 4, 4, false);
  // A channel value c stands for c / 255 * 2 - 1, so 217 becomes 0.70 and 128 about 0. The 16
  // pixels fill the 4x4 texture evenly, so it does not matter which texel the centre of the wall
  // samples.
  lean->SetPixels32(std::vector<Color32>(16, Color32(217, 128, 217, 255)));  // (0.7, 0, 0.7)
  // Sets both lamps, draws a frame and returns the red of its centre pixel. Lamp states and
  // material changes persist between calls, so each call names both lamps. It uses EXPECT because
  // ASSERT cannot be used in a function that returns a value.
  auto centre = [&](bool left, bool right) {
    tw->Find("Left")->GetComponent<Light>()->SetEnabled(left);
    tw->Find("Right")->GetComponent<Light>()->SetEnabled(right);
    tw.Step();
    Frame f;
    EXPECT_TRUE(GrabFrame(tw, f));
    return static_cast<int>(f.At(f.w / 2, f.h / 2).r);
  };
  // The map from the file is taken off first to get a flat baseline for both lamps.
  m->normalMap = nullptr;
  tw.Step();
  REQUIRE_GPU(tw);
  const int flatLeft = centre(true, false), flatRight = centre(false, true);
  // The lamps mirror each other about the wall's centre, so a flat surface must take them nearly
  // alike. The lower bound of 20 makes sure the lamp reaches the wall at all, as two black
  // readings would also be equal.
  EXPECT_NEAR(flatLeft, flatRight, 8);
  EXPECT_GT(flatLeft, 20);
  m->normalMap = lean;
  const int bumpLeft = centre(true, false), bumpRight = centre(false, true);
  // Seen from the wall's centre the right lamp lies along (0.83, 0, -0.55). The flat normal (0, 0,
  // -1) meets it with a cosine of 0.55, the leaning normal (0.7, 0, -0.7) with about 0.98. For the
  // left lamp the cosine falls from 0.55 to about -0.2, so that lamp stops lighting the surface.
  EXPECT_GT(bumpRight, flatRight + 10);
  EXPECT_LT(bumpLeft, flatLeft - 10);
  // The map is still assigned here, so this checks the strength itself and not the absence of a
  // map.
  m->normalStrength = 0;
  EXPECT_NEAR(centre(false, true), flatRight, 1) << "a strength of 0 leaves the surface flat";
}

// Runs one scene through a table of settings and compares a floor point in the shadow's path with
// one beside it. Each case has its own world, and the comparison is relative because sun and spot
// light the floor differently.
TEST(RenderShadows, ABoxDarkensTheFloorUnderItsLightOnlyWhereShadowsApply) {
  const char* sun =
      R"("rotation": [45, 0, 0], "components": [{"component": "Light", "type": "Directional", "shadows": "Hard"}])";
  const char* softSun =
      R"("rotation": [45, 0, 0], "components": [{"component": "Light", "type": "Directional", "shadows": "Soft"}])";
  const char* plainSun = R"("rotation": [45, 0, 0], "components": [{"component": "Light", "type": "Directional"}])";
  // From (0, 4.5, -3) a 45 degree slant passes through the box's centre at (0, 1.5, 0) and meets
  // the floor at (0, 0, 1.5), so the spot's shadow falls on the same point as the sun's. The point
  // beside it, 2 units off, is about 17 degrees from the axis and inside the 30 degree half angle.
  const char* spot = R"("position": [0, 4.5, -3], "rotation": [45, 0, 0], "components": [{"component": "Light",
      "type": "Spot", "spotAngle": 60, "range": 20, "intensity": 2, "shadows": "Soft"}])";
  // The first five cases expect a shadow from different lights and casters. The last four each
  // take away one condition, in turn the quality level, the caster, the receiver and the light's
  // own request, and expect an evenly lit floor.
  const ShadowCase cases[] = {
      {"sun", sun, 5, "On", true, true},
      {"soft sun", softSun, 5, "On", true, true},
      {"spot light", spot, 5, "On", true, true},
      {"two-sided caster", sun, 5, "TwoSided", true, true},
      {"caster only in the map", sun, 5, "ShadowsOnly", true, true},
      {"quality level without shadows", sun, 0, "On", true, false},
      {"caster that casts none", sun, 5, "Off", true, false},
      {"floor that receives none", sun, 5, "On", false, false},
      {"light that asks for none", plainSun, 5, "On", true, false},
  };
  for (const ShadowCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestWorld tw(RenderOptions(true));
    ASSERT_TRUE(QualitySettings::Of(tw.world()).SetQualityLevel(c.quality));
    ASSERT_TRUE(tw.LoadSceneJson(ShadowScene(c)));
    tw.Step();
    REQUIRE_GPU(tw);
    Frame f;
    ASSERT_TRUE(GrabFrame(tw, f));
    Camera* cam = tw->Find("Camera")->GetComponent<Camera>();
    // Turns a world position into the pixel it is drawn at, for points inside the camera's view.
    auto at = [&](Vector3 world) {
      Vector3 p = cam->WorldToScreenPoint(world);
      return f.At(static_cast<int>(p.x), static_cast<int>(p.y));
    };
    // Both points share the same z, but the sun's shadow of the unit box reaches just 0.5 to
    // either side, so x = 2 stays lit.
    Color32 under = at(Vector3(0, 0, 1.5f)), beside = at(Vector3(2, 0, 1.5f));
    EXPECT_GT(beside.r, 150);  // lit floor, no self-shadowing
    if (c.dark) {
      EXPECT_LT(under.r, beside.r / 2);
    } else {
      // The two limits leave a gap: with 200 beside, a shadow must be below 100 and a lit floor
      // above 160, so a half-dark result fails in both kinds of case.
      EXPECT_GT(under.r, beside.r * 4 / 5);
    }
    // A caster only in the map leaves the floor in view where the box would be.
    if (std::string(c.casterMode) == "ShadowsOnly") {
      // The point is on the box's top, straight under the camera, so with the box undrawn the
      // pixel shows the floor at (0, 0, 0). That lies before the shadow's start at z = 0.5, hence
      // a bright value.
      EXPECT_GT(at(Vector3(0, 2, 0)).r, 150);
    }
  }
}

// The phone tiers of project.json light each object by fewer lights, sample
// soft shadows once and give the glow from a cheap pass; the desktop tiers above keep all.
TEST(RenderQuality, PhoneTiersLightAnObjectByItsNearestTwoLights) {
  // Runs on the null device, since the draw list and its light choice can be read without a
  // picture. The lamps are 1, 2 and 4 units from the box at the origin and have a range of 9, so
  // distance decides which ones a limit of two keeps.
  TestWorld tw(RenderOptions(false));
  ASSERT_TRUE(tw.LoadSceneJson(R"({"objects": [
    {"id": 1, "name": "Camera", "position": [0, 0, -5], "components": [{"component": "Camera"}]},
    {"id": 2, "name": "Near", "position": [1, 0, 0], "components": [{"component": "Light", "type": "Point", "range": 9}]},
    {"id": 3, "name": "Middle", "position": [0, 2, 0], "components": [{"component": "Light", "type": "Point", "range": 9}]},
    {"id": 4, "name": "Far", "position": [0, 0, 4], "components": [{"component": "Light", "type": "Point", "range": 9}]},
    {"id": 5, "name": "Box", "components": [{"component": "MeshFilter", "mesh": "builtin/cube"},
       {"component": "MeshRenderer"}]}
  ]})"));
  QualitySettings& q = QualitySettings::Of(tw.world());
  Renderer* r = tw->Get<Renderer>();
  struct Case {
    int level;
    int lights;
    bool soft;
    bool cheapPost;
  };
  // The levels are switched within one world, down from 4 to 0 and then up to 5, so the light
  // limit must follow the current level from one step to the next.
  for (const Case& c : {Case{4, 2, false, true}, Case{0, 2, false, true}, Case{5, 3, true, false}}) {
    SCOPED_TRACE(c.level);
    ASSERT_TRUE(q.SetQualityLevel(c.level));
    tw.Step();
    ASSERT_EQ(r->drawList().size(), 1u);
    // Fetched again after each step because the list describes the frame just drawn.
    const DrawItem& item = r->drawList()[0];
    ASSERT_EQ(item.lightCount, c.lights);
    // An item's lights are indices into the renderer's frameLights, not lights themselves, and the
    // nearest comes first.
    EXPECT_EQ(r->frameLights()[item.lights[0]].light->gameObject()->name, "Near");
    EXPECT_EQ(q.softShadows(), c.soft);
    EXPECT_EQ(q.cheapPostProcessing(), c.cheapPost);
  }
}

// A large floor with its lamps all above it: every light is as near as the
// next, so the two a phone tier keeps are the brightest, not the first listed.
TEST(RenderQuality, PhoneTiersKeepTheBrightestOfLightsEquallyNear) {
  // The floor reaches 5 units in x and z and 0.5 in y from the origin, so the three lamps lie
  // inside its box and are also 3 units from its centre. Nearness cannot separate them. Fill is
  // listed first but sets no intensity, so keeping lights in file order would wrongly keep it.
  TestWorld tw(RenderOptions(false));
  ASSERT_TRUE(tw.LoadSceneJson(R"({"objects": [
    {"id": 1, "name": "Camera", "position": [0, 5, -10], "components": [{"component": "Camera"}]},
    {"id": 2, "name": "Fill", "position": [-3, 0, 0], "components": [{"component": "Light", "type": "Point", "range": 9}]},
    {"id": 3, "name": "Glow", "position": [3, 0, 0],
     "components": [{"component": "Light", "type": "Point", "range": 9, "intensity": 2}]},
    {"id": 4, "name": "Lamp", "position": [0, 0, 3], "rotation": [90, 0, 0],
     "components": [{"component": "Light", "type": "Spot", "range": 9, "intensity": 6}]},
    {"id": 5, "name": "Floor", "scale": [10, 1, 10], "components": [{"component": "MeshFilter", "mesh": "builtin/cube"},
       {"component": "MeshRenderer"}]}
  ]})"));
  ASSERT_TRUE(QualitySettings::Of(tw.world()).SetQualityLevel(4));
  tw.Step();
  Renderer* r = tw->Get<Renderer>();
  ASSERT_EQ(r->drawList().size(), 1u);
  const DrawItem& item = r->drawList()[0];
  ASSERT_EQ(item.lightCount, 2);
  // The kept lights are ordered by brightness: intensity 6 first, then 2.
  EXPECT_EQ(r->frameLights()[item.lights[0]].light->gameObject()->name, "Lamp");
  EXPECT_EQ(r->frameLights()[item.lights[1]].light->gameObject()->name, "Glow");
}

// A still spot light over still geometry keeps its map from frame to frame;
// the map is drawn again as soon as a caster moves.
TEST(RenderShadows, AKeptSpotMapFollowsAMovingCaster) {
  // Checks the reuse of a shadow map from both sides: the counter shows whether the map was kept,
  // and the pixels show whether the shadow is in the right place.
  TestWorld tw(RenderOptions(true));
  ASSERT_TRUE(QualitySettings::Of(tw.world()).SetQualityLevel(5));
  // The empty name and the trailing true are not used by ShadowScene, and the quality level was
  // already set above.
  ASSERT_TRUE(tw.LoadSceneJson(ShadowScene({"", R"("position": [0, 4.5, -3], "rotation": [45, 0, 0],
      "components": [{"component": "Light", "type": "Spot", "spotAngle": 60, "range": 20, "intensity": 2,
      "shadows": "Hard"}])",
                                            5, "On", true, true})));
  Camera* cam = tw->Find("Camera")->GetComponent<Camera>();
  // Reads the red of the floor at a world point from the last drawn frame. It does not step, so
  // several calls in a row look at the same picture.
  auto red = [&](Vector3 world) {
    Frame f;
    EXPECT_TRUE(GrabFrame(tw, f));
    Vector3 p = cam->WorldToScreenPoint(world);
    return static_cast<int>(f.At(static_cast<int>(p.x), static_cast<int>(p.y)).r);
  };
  // A map has to be drawn once before it can be kept, so more than one frame is needed before the
  // counter can read 1.
  tw.Step(3);
  REQUIRE_GPU(tw);
  const Vector3 under(0, 0, 1.5f), moved(2, 0, 1.5f);
  // The same two floor points are read before and after the move and swap roles: first the one at
  // x = 2 is lit and the one at x = 0 dark, then the other way round.
  const int lit = red(moved);
  EXPECT_LT(red(under), lit / 2);
  EXPECT_EQ(tw->Get<Renderer>()->stats().shadowMapsKept, 1);
  // From the spot at (0, 4.5, -3) the line to the floor point (2, 0, 1.5) now enters the box's
  // side at about (1.5, 1.1, 0.4), so that point falls into shadow.
  tw->Find("Box")->transform()->SetPosition(Vector3(2, 1.5f, 0));
  tw.Step();
  // The map must be redrawn in the very frame in which the caster moved; keeping it one frame
  // longer would show the old shadow.
  EXPECT_EQ(tw->Get<Renderer>()->stats().shadowMapsKept, 0);
  EXPECT_LT(red(moved), red(under) / 2);
}

// Walks one running world through levels that turn shadows on, off, on at a larger map size and
// back to a smaller one. The floor's texture serves as a marker for the GL context.
TEST(RenderShadows, QualityChangesResizeTheMapWithoutANewContext) {
  TestWorld tw(RenderOptions(true));
  ASSERT_TRUE(tw.LoadSceneJson(ShadowScene({"", R"("rotation": [45, 0, 0], "components": [{"component": "Light",
      "type": "Directional", "shadows": "Soft"}])",
                                            0, "On", true, true})));
  Texture2D* tex = Texture2D::Create(tw.world(), 4, 4);
  // Putting the texture on the floor makes it part of what is drawn, so it gets a GPU copy to
  // watch.
  tw->Find("Floor")->GetComponent<MeshRenderer>()->material()->mainTexture = tex;
  QualitySettings& q = QualitySettings::Of(tw.world());
  Camera* cam = tw->Find("Camera")->GetComponent<Camera>();
  // Computed once, because neither the camera nor the screen size changes between the levels.
  Vector3 p = cam->WorldToScreenPoint(Vector3(0, 0, 1.5f));
  std::vector<std::pair<int, bool>> levels = {{5, true}, {0, false}, {12, true}, {3, true}};
  const void* gpuCopy = nullptr;
  for (auto [level, dark] : levels) {
    SCOPED_TRACE(level);
    ASSERT_TRUE(q.SetQualityLevel(level));
    tw.Step();
    REQUIRE_GPU(tw);
    // Level 0 reports 512 as well although it draws no shadows, so the resolution alone does not
    // tell whether shadows are on; the caster count does.
    EXPECT_EQ(q.shadowResolution(), level == 12 ? 2048 : 512);
    EXPECT_EQ(tw->Get<Renderer>()->stats().shadowCasters, dark ? 2 : 0);  // the box and the floor
    Frame f;
    ASSERT_TRUE(GrabFrame(tw, f));
    EXPECT_EQ(f.At(static_cast<int>(p.x), static_cast<int>(p.y)).r < 100, dark);
    // The floor's texture keeps its GPU copy: the context lives on.
    if (!gpuCopy) gpuCopy = tex->gpu.get();
    EXPECT_EQ(tex->gpu.get(), gpuCopy);
  }
}

// Checks the level arithmetic first, then that a change of limit reaches a texture already on the
// GPU.
TEST(RenderTextures, MipLimitPicksTheUploadedLevelWithoutANewContext) {
  TestWorld tw(RenderOptions(true));
  ASSERT_TRUE(tw.LoadSceneJson(kCubeScene));
  Texture2D* tex = Texture2D::Create(tw.world(), 256, 256);
  Texture2D* flat = Texture2D::Create(tw.world(), 256, 256, false);
  // 256 halves eight times to reach 1, which with the full size makes nine levels, 0 to 8.
  EXPECT_EQ(tex->mipmapCount(), 9);
  EXPECT_EQ(tex->LimitedLevel(1), 1);
  EXPECT_EQ(tex->LimitedLevel(20), 8);  // never below 1x1
  EXPECT_EQ(flat->LimitedLevel(2), 0);  // no chain, full size

  QualitySettings& q = QualitySettings::Of(tw.world());
  ASSERT_TRUE(q.SetQualityLevel(0));  // "Very Low" halves twice
  EXPECT_EQ(q.masterTextureLimit(), 2);
  // The texture has to be on a drawn object, since its upload is looked at after a step that draws
  // it.
  tw->Find("Cube")->GetComponent<MeshRenderer>()->material()->mainTexture = tex;
  tw.Step();
  REQUIRE_GPU(tw);
  // Two halvings take 256 to 128 and then 64.
  EXPECT_EQ(tex->uploadedWidth, 64);
  // Changes the limit alone, without a new quality level; the next step has to replace the 64 wide
  // upload with the full 256.
  q.SetMasterTextureLimit(0);
  tw.Step();
  EXPECT_EQ(tex->uploadedWidth, 256);
}

// A pixel write must match the size of its level exactly: 8 pixels for level 0 of a 4x2 texture, 2
// for level 1. A mismatch is logged and refused as a whole, so no part of the seven pixels is
// written.
TEST(RenderTextures, PixelCopiesAreSizeChecked) {
  TestWorld tw(RenderOptions(false));
  Texture2D* tex = Texture2D::Create(tw.world(), 4, 2);
  std::vector<Color32> px(8, Color32(10, 20, 30, 255));
  EXPECT_TRUE(tex->SetPixels32(px));
  EXPECT_EQ(tex->GetPixels32()[7], Color32(10, 20, 30, 255));

  EXPECT_FALSE(tex->SetPixels32(std::vector<Color32>(7)));
  EXPECT_TRUE(tw.Logged("7 pixels given for a 4x2 level"));
  EXPECT_EQ(tex->GetPixels32()[0], Color32(10, 20, 30, 255));                      // unchanged
  EXPECT_TRUE(tex->SetPixels32(std::vector<Color32>(2, Color32(1, 2, 3, 4)), 1));  // the 2x1 level
  // Reading a level that does not exist gives an empty vector and a log entry, so callers can tell
  // it from real pixels.
  EXPECT_TRUE(tex->GetPixels32(9).empty());
  EXPECT_TRUE(tw.Logged("no mip level 9"));
}

// Follows the usual way to shrink a texture: draw it into a temporary target, read that back,
// release the target. It must work without a GPU too, so the null device has to carry real pixels
// through Blit and ReadPixels.
TEST(RenderTextures, ResizeThroughATemporaryTargetOnTheNullDevice) {
  TestWorld tw(RenderOptions(false));
  Texture2D* big = Texture2D::Create(tw.world(), 2048, 1024);
  big->SetPixels32(std::vector<Color32>(2048 * 1024, Color32(200, 100, 50, 255)));
  big->Apply();
  RenderTexture* rt = RenderTexture::GetTemporary(tw.world(), 512, 512);
  // ReadPixels takes its pixels from the active target, so this has to come before it. The active
  // target is cleared again before the release, so that it no longer points at something handed
  // back to the pool.
  RenderTexture::SetActive(tw.world(), rt);
  Graphics::Blit(big, rt);
  Texture2D* small = Texture2D::Create(tw.world(), 512, 512);
  small->ReadPixels(Rect(0, 0, 512, 512), 0, 0);
  small->Apply();
  RenderTexture::SetActive(tw.world(), nullptr);
  RenderTexture::ReleaseTemporary(rt);
  EXPECT_EQ(small->width(), 512);
  // Row 300, column 17. The source has a single colour, so the result does not depend on how the
  // scaling filters or on the changed aspect ratio.
  EXPECT_EQ(small->GetPixels32()[512 * 300 + 17], Color32(200, 100, 50, 255));
  // The pool hands the same target out again.
  EXPECT_EQ(RenderTexture::GetTemporary(tw.world(), 512, 512), rt);
}

// Range checks on the level, then the rule for expensive settings. Together the checks need
// exactly 13 levels: 12 must be both accepted and the last one.
TEST(RenderSettingsTest, QualityLevelsAreRangeChecked) {
  TestWorld tw(RenderOptions(false));
  QualitySettings& q = QualitySettings::Of(tw.world());
  ASSERT_GE(q.count(), 13);
  ASSERT_TRUE(q.SetQualityLevel(12));
  // One below the range, one just past it and one far past it. A refused index must leave the
  // current level in place and not clamp to an end.
  for (int bad : {-1, q.count(), 1000}) {
    EXPECT_FALSE(q.SetQualityLevel(bad)) << bad;
    EXPECT_EQ(q.GetQualityLevel(), q.count() - 1);
  }
  EXPECT_TRUE(tw.Logged("index -1 is outside 0..12"));
  // At the top level an increase has no effect and does not wrap round to 0.
  q.IncreaseLevel();
  EXPECT_EQ(q.GetQualityLevel(), q.count() - 1);
  ASSERT_TRUE(q.SetQualityLevel(5, false));  // "High" wants 2x MSAA: an expensive change, not applied
  EXPECT_EQ(q.names()[5], "High");
  // The level has changed to 5, but anti-aliasing still has the 4 of level 12, because the false
  // above holds back expensive changes. Passing true to DecreaseLevel below applies them, and the
  // value drops to level 4's 0.
  EXPECT_EQ(q.antiAliasing(), 4);
  q.DecreaseLevel(true);
  EXPECT_EQ(q.GetQualityLevel(), 4);
  EXPECT_EQ(q.antiAliasing(), 0);
  EXPECT_TRUE(tw.Logged("Quality level 4 (Medium High)"));
}

TEST(RenderSettingsTest, ScreenModesAndFullScreenReadBack) {
  TestWorld tw(RenderOptions(false, 800, 600));
  Screen& s = Screen::Of(tw.world());
  EXPECT_EQ(s.width(), 800);
  // Four modes go in and three remain: the repeated 1920x1080 at 60 Hz is dropped, while the 50 Hz
  // one counts as a mode of its own.
  s.SetDisplayModes({{1920, 1080, 50}, {1920, 1080, 60}, {1920, 1080, 60}, {1280, 720, 60}}, {1920, 1080, 60});
  ASSERT_EQ(s.resolutions().size(), 3u);
  EXPECT_EQ(s.resolutions()[1].refreshRate, 60);
  s.SetFullScreen(true);
  EXPECT_TRUE(s.fullScreen());
  s.SetResolution(1280, 720, false);
  EXPECT_EQ(s.width(), 1280);
  EXPECT_FALSE(s.fullScreen());
  // A size with a zero side is refused and logged, and the width stays at the 1280 set before.
  s.SetResolution(0, 720, true);
  EXPECT_EQ(s.width(), 1280);
  EXPECT_TRUE(tw.Logged("0x720 is not a usable size"));
  SystemInfo::Of(tw.world()).graphicsMemorySize = 96;  // injectable for tests of texture reduction
  EXPECT_EQ(SystemInfo::Of(tw.world()).graphicsMemorySize, 96);
}

// Sends screen points out along a ray and back for both projections. The camera is moved and
// turned about two axes, so a mistake in the order of its transforms would show up. No frame is
// drawn.
TEST(RenderCamera, ScreenPointsRoundTripThroughRays) {
  TestWorld tw(RenderOptions(false, 640, 480));
  GameObject* go = tw.Create("Cam");
  // MainCamera looks for this tag, and as the end of the test shows, it also passes over a camera
  // that is disabled.
  go->tag = "MainCamera";
  go->transform()->SetPosition(Vector3(1, 2, -3));
  go->transform()->SetEulerAngles(Vector3(10, 30, 0));
  Camera* cam = go->AddComponent<Camera>();
  ASSERT_EQ(MainCamera(tw.world()), cam);
  for (bool ortho : {false, true}) {
    cam->orthographic = ortho;
    // The screen's centre, its origin corner and an uneven point; a centre point alone would hide
    // errors of scale or of a flipped axis.
    for (Vector3 screen : {Vector3(320, 240, 0), Vector3(0, 0, 0), Vector3(600, 37, 0)}) {
      Ray ray = cam->ScreenPointToRay(screen);
      Vector3 world = ray.GetPoint(7);
      Vector3 back = cam->WorldToScreenPoint(world);
      EXPECT_NEAR(back.x, screen.x, 0.05f) << ortho;
      EXPECT_NEAR(back.y, screen.y, 0.05f) << ortho;
      // ScreenToWorldPoint needs the depth as WorldToScreenPoint reports it in z. The 7 above is
      // measured along the ray and could not take its place.
      Vector3 again = cam->ScreenToWorldPoint(Vector3(screen.x, screen.y, back.z));
      EXPECT_NEAR((again - world).Magnitude(), 0, 1e-3f) << ortho;
    }
  }
  cam->orthographic = false;
  // The centre ray runs along the camera's forward axis.
  Ray centre = cam->ViewportPointToRay(Vector3(0.5f, 0.5f, 0));
  EXPECT_NEAR(Vector3::Dot(centre.direction, go->transform()->forward()), 1, 1e-4f);
  EXPECT_NEAR(cam->aspect(), 640.0f / 480.0f, 1e-5f);
  cam->SetEnabled(false);
  EXPECT_EQ(MainCamera(tw.world()), nullptr);
}

// sharedMaterial() hands out the asset itself, while material() makes a copy for its renderer at
// the first call. Two renderers on the same file show that a change through one does not reach the
// other.
TEST(RenderMaterials, CopyOnFirstAccessLeavesTheSharedMaterialAlone) {
  TestWorld tw(RenderOptions(false));
  ASSERT_TRUE(tw.LoadSceneJson(R"({"objects": [
    {"id": 1, "name": "A", "components": [{"component": "MeshRenderer", "materials": ["materials/greybox.material.json"]}]},
    {"id": 2, "name": "B", "components": [{"component": "MeshRenderer", "materials": ["materials/greybox.material.json"]}]}
  ]})"));
  auto* a = tw->Find("A")->GetComponent<MeshRenderer>();
  auto* b = tw->Find("B")->GetComponent<MeshRenderer>();
  Material* shared = a->sharedMaterial();
  ASSERT_NE(shared, nullptr);
  ASSERT_EQ(shared, b->sharedMaterial());
  // Kept by value, so the later comparison is with the colour as it was before the copy was
  // changed.
  Color before = shared->color;
  Material* own = a->material();
  EXPECT_NE(own, shared);
  EXPECT_EQ(a->material(), own);  // made once
  own->SetColor("_Color", Color::green);
  EXPECT_EQ(shared->color, before);
  EXPECT_EQ(b->sharedMaterial(), shared);
  // The copy refers to the same textures; just the material's own values are duplicated.
  EXPECT_EQ(own->GetTexture("_MainTex"), shared->GetTexture("_MainTex"));
  own->SetFloat("_BlurAmount", 0.2f);
  EXPECT_TRUE(own->HasProperty("_BlurAmount"));
  EXPECT_FALSE(shared->HasProperty("_BlurAmount"));
  EXPECT_EQ(own->name, shared->name + " (Instance)");
}

// One object carries three faults, an unknown mesh, a colour of the wrong type and a missing
// material file. Each must be logged while the rest of the scene still loads, steps and dumps.
TEST(RenderScene, BadRenderDataIsLoggedAndTheRestLoads) {
  TestWorld tw(RenderOptions(false));
  ASSERT_TRUE(tw.LoadSceneJson(R"({"objects": [
    {"id": 1, "name": "Thing", "components": [
      {"component": "MeshFilter", "mesh": "builtin/teapot"},
      {"component": "MeshRenderer", "materials": [{"color": "red", "shader": "Unlit"}, "materials/nothing.material.json"]}]},
    {"id": 2, "name": "Cable", "components": [
      {"component": "LineRenderer", "positions": [[0, 0, 0], [0, 1, 0]], "startWidth": 0.02}]},
    {"id": 3, "name": "Label", "components": [{"component": "TextMesh", "text": "3 flares", "anchor": "MiddleCenter"}]}
  ]})"));
  EXPECT_TRUE(tw.Logged("no built-in mesh \"teapot\""));
  EXPECT_TRUE(tw.Logged("MeshRenderer.materials[0].color: expected a Color"));
  EXPECT_TRUE(tw.Logged("nothing.material.json"));
  auto* mr = tw->Find("Thing")->GetComponent<MeshRenderer>();
  // The missing file still takes up its place in the list, so the indices of the other materials
  // do not shift. The first entry keeps its valid shader although its colour was refused.
  ASSERT_EQ(mr->materials.size(), 2u);
  EXPECT_TRUE(mr->materials[0]->isUnlit());
  auto* line = tw->Find("Cable")->GetComponent<LineRenderer>();
  // The line has two points, so 5 is out of range. The dump below shows the positions unchanged
  // and the list not grown.
  line->SetPosition(5, Vector3());
  EXPECT_TRUE(tw.Logged("index 5 is outside 0..1"));
  // Drawing must cope with a renderer that has no mesh and lacks one of its materials.
  tw.Step();

  nlohmann::json dump = DumpWorld(tw.world());
  std::string text = dump.dump();
  EXPECT_NE(text.find("3 flares"), std::string::npos);
  EXPECT_NE(text.find("\"positions\":[[0.0,0.0,0.0],[0.0,1.0,0.0]]"), std::string::npos) << text;
  EXPECT_NE(text.find("Thing (inline)"), std::string::npos);
  EXPECT_EQ(dump["render"]["device"], "null");
}

// Runs the built game as a separate process and judges its screenshot. A missing binary or picture
// skips the test, but an exit status other than 0 fails it, also where no GL context can be made.
TEST(RenderEndToEnd, HeadlessScreenshotShowsTheProbeScene) {
  std::filesystem::path game = std::filesystem::path(GAME_BIN_DIR) / "game";
  if (!std::filesystem::exists(game)) GTEST_SKIP() << "the game binary is not built";
  std::filesystem::path out = std::filesystem::temp_directory_path() / "render_probe_shot.png";
  // Removes the picture of an earlier run, which could otherwise pass for the result of this one.
  std::filesystem::remove(out);
  std::string cmd = game.string() + " --headless --assets " GAME_ASSETS_DIR +
                    " --scene scenes/extra/render_probe.scene.json --frames 30 --size 160x120 --screenshot " +
                    out.string();
  ASSERT_EQ(RunCommand(cmd).status, 0);
  int w = 0, h = 0, n = 0;
  // The 4 asks stb for four channels whatever the file holds, which the offsets below rely on; n
  // receives the file's own count. The buffer belongs to stb and goes back through
  // stbi_image_free.
  unsigned char* px = stbi_load(out.string().c_str(), &w, &h, &n, 4);
  if (!px) GTEST_SKIP() << "no screenshot (no GL context here?)";
  ASSERT_EQ(w, 160);
  ASSERT_EQ(h, 120);
  // For 160x120 this is pixel 60 * 160 + 80 = 9680, at byte 38720.
  const unsigned char* centre = px + ((h / 2) * w + w / 2) * 4;
  const unsigned char* corner = px;
  EXPECT_GT(centre[0], 120);  // the red probe cube
  EXPECT_LT(centre[1], 60);
  EXPECT_GT(corner[2], corner[0]);  // the dark blue sky
  stbi_image_free(px);
}

TEST(RenderMeshes, BuiltinsAreSharedAndModelsLoadSafely) {
  // Registers the classes itself because RenderOptions would point the world at the game's assets,
  // and this test needs the fixtures folder.
  RegisterRenderClasses(Registry::Default());
  WorldOptions o = TestWorld::Options(GAME_FIXTURES_DIR "/render");
  TestWorld tw(o);
  Mesh* cube = tw->assets().Load<Mesh>("builtin/cube");
  ASSERT_NE(cube, nullptr);
  EXPECT_EQ(tw->assets().Load<Mesh>("builtin/cube"), cube);  // one mesh, one set of buffers
  // Six faces of two triangles with three indices each.
  EXPECT_EQ(cube->triangles.size(), 36u);
  EXPECT_EQ(cube->bounds().size(), Vector3(1, 1, 1));
  Mesh* plane = tw->assets().Load<Mesh>("builtin/plane");
  EXPECT_EQ(plane->bounds().size(), Vector3(10, 0, 10));
  // Every built-in face points away from the centre (front faces wind against the normal).
  for (const char* name : {"builtin/cube", "builtin/sphere", "builtin/capsule", "builtin/cylinder"}) {
    Mesh* m = tw->assets().Load<Mesh>(name);
    for (size_t t = 0; t < m->triangles.size(); t += 3) {
      Vector3 a = m->vertices[m->triangles[t]], b = m->vertices[m->triangles[t + 1]],
              c = m->vertices[m->triangles[t + 2]];
      // The corners are wound so that the plain cross product points inwards; the factor -1 turns
      // it outwards.
      Vector3 n = Vector3::Cross(b - a, c - a) * -1.0f;
      if (n.SqrMagnitude() < 1e-12f) continue;  // degenerate pole triangles
      // These shapes surround the origin, so for an outward face the direction from the origin to
      // the triangle's middle agrees with its normal. A triangle wound the wrong way gives a
      // negative product.
      ASSERT_GT(Vector3::Dot(n, (a + b + c) * (1.0f / 3)), 0) << name << " triangle " << t / 3;
    }
  }

  Mesh* tri = tw->assets().Load<Mesh>("triangle.gltf");
  ASSERT_NE(tri, nullptr);
  EXPECT_EQ(tri->vertexCount(), 3);
  EXPECT_NEAR(tri->bounds().center.z, -2, 1e-5f);  // glTF's +z towards the viewer is our -z
  // An index outside the vertices costs the mesh its triangles but still gives a mesh, whereas a
  // file that is not there gives null and a log entry.
  Mesh* bad = tw->assets().Load<Mesh>("bad_index.gltf");
  ASSERT_NE(bad, nullptr);
  EXPECT_TRUE(bad->triangles.empty());
  EXPECT_EQ(tw->assets().Load<Mesh>("missing.glb"), nullptr);
  EXPECT_TRUE(tw.Logged("missing.glb"));
}

// Models with sizes and offsets that overflow naive arithmetic, and node
// graphs that are not trees, load what is sound and nothing more.
TEST(RenderMeshes, DamagedModelsLoadBoundedOrNotAtAll) {
  RegisterRenderClasses(Registry::Default());
  namespace fs = std::filesystem;
  // The process id keeps test runs that go on at the same time out of each other's files.
  const fs::path dir = fs::temp_directory_path() / ("gltf-test-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  nlohmann::json base;
  std::ifstream(GAME_FIXTURES_DIR "/render/triangle.gltf") >> base;
  // Applies one change to a fresh copy of the sound triangle model, so each file differs from it
  // in a single respect. The temporary stream closes at the end of its statement, so the file is
  // complete before it is loaded.
  auto variant = [&](const std::string& name, auto change) {
    nlohmann::json doc = base;
    change(doc);
    std::ofstream(dir / name) << doc.dump();
    return name;
  };
  // The count is 2^62. Multiplied by an element size of 4 bytes, or a multiple of 4, it wraps to 0
  // in 64 bits, so a simple size check would let it through.
  const std::string countHuge =
      variant("count.gltf", [](auto& d) { d["accessors"][0]["count"] = 4611686018427387904ull; });
  // This offset is 616 short of 2^64: adding 700 to it wraps round to 84, which looks like a place
  // inside the buffer.
  const std::string offsetHuge =
      variant("offset.gltf", [](auto& d) { d["accessors"][0]["byteOffset"] = 18446744073709551000ull; });
  // Node 0 is its own child. It must be visited once, which gives the triangle's 3 vertices and no
  // endless walk.
  const std::string selfChild = variant("self.gltf", [](auto& d) { d["nodes"][0]["children"] = {0}; });
  const std::string fan = variant("fan.gltf", [](auto& d) {
    // Each node lists the next twice: 2^40 visits if nodes were not a tree.
    d["nodes"] = nlohmann::json::array();
    // Node 39 points at node 40, the leaf added after the loop. Visiting each of the 41 nodes once
    // gives the 41 * 3 = 123 vertices expected below.
    for (int i = 0; i < 40; ++i) d["nodes"].push_back({{"mesh", 0}, {"children", {i + 1, i + 1}}});
    d["nodes"].push_back({{"mesh", 0}});
  });
  // 1e308 fits a double but is far beyond the largest float, about 3.4e38, so narrowing it
  // unchecked would give infinite positions and bounds.
  const std::string huge = variant("huge.gltf", [](auto& d) { d["nodes"][0]["translation"] = {1e308, -1e308, 0}; });
  // Well-formed JSON nested 100000 arrays deep, which would exhaust the stack of a reader that
  // recurses for each level. It must be refused by a depth limit, with a log entry that says so.
  std::ofstream(dir / "deep.gltf") << R"({"asset": {"version": "2.0"}, "extras": )" << std::string(100000, '[')
                                   << std::string(100000, ']') << "}";

  TestWorld tw(TestWorld::Options(dir.string()));
  EXPECT_EQ(tw->assets().Load<Mesh>(countHuge), nullptr);
  EXPECT_EQ(tw->assets().Load<Mesh>(offsetHuge), nullptr);
  Mesh* once = tw->assets().Load<Mesh>(selfChild);
  ASSERT_NE(once, nullptr);
  EXPECT_EQ(once->vertexCount(), 3);
  Mesh* fanned = tw->assets().Load<Mesh>(fan);
  ASSERT_NE(fanned, nullptr);
  EXPECT_EQ(fanned->vertexCount(), 41 * 3);
  Mesh* far = tw->assets().Load<Mesh>(huge);
  ASSERT_NE(far, nullptr);
  EXPECT_TRUE(std::isfinite(far->bounds().center.x));
  EXPECT_EQ(tw->assets().Load<Mesh>("deep.gltf"), nullptr);
  EXPECT_TRUE(tw.Logged("nested deeper"));
  // Removed at the very end, since the loads above read from this folder.
  fs::remove_all(dir);
}

// Damages one thing at a time in a good font and expects a refusal. The offsets used below follow
// the TrueType layout, whose numbers are stored high byte first.
TEST(FontFiles, TheShippedFontPassesAndDamagedCopiesAreRefused) {
  std::vector<unsigned char> font;
  {
    std::ifstream in(GAME_ASSETS_DIR "/fonts/DejaVuSans.ttf", std::ios::binary);
    font.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::string error;
  // The undamaged font has to pass first; otherwise the refusals below could have a cause other
  // than the damage.
  ASSERT_TRUE(CheckFontFile(font.data(), font.size(), error)) << error;

  // Joins two bytes, high one first: 0x01 and 0x02 give 258.
  auto u16 = [](const std::vector<unsigned char>& f, size_t at) { return f[at] << 8 | f[at + 1]; };
  auto u32 = [&](const std::vector<unsigned char>& f, size_t at) {
    return static_cast<uint32_t>(u16(f, at)) << 16 | static_cast<uint32_t>(u16(f, at + 2));
  };
  auto put32 = [](std::vector<unsigned char>& f, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) f[at + i] = static_cast<unsigned char>(v >> (24 - 8 * i));
  };
  // Finds a table's entry in the directory, not the table itself. The table count is at byte 4 and
  // the 16-byte entries start at 12; within an entry the table's offset is at +8 and its length at
  // +12. As no entry can start before 12, 0 stands for not found.
  auto tableOf = [&](const std::vector<unsigned char>& f, const char* tag) -> size_t {
    for (int i = 0; i < u16(f, 4); ++i)
      if (std::memcmp(&f[12 + 16 * i], tag, 4) == 0) return 12 + 16 * i;
    return 0;
  };
  struct Case {
    const char* name;
    // Changes the copy it is given in place; the loop at the end of the test makes that copy.
    std::function<void(std::vector<unsigned char>&)> damage;
  } cases[] = {
      {"cut in the directory", [](auto& f) { f.resize(100); }},
      {"cut in half", [](auto& f) { f.resize(f.size() / 2); }},
      {"table past the end", [&](auto& f) { put32(f, tableOf(f, "glyf") + 8, static_cast<uint32_t>(f.size())); }},
      {"huge table length", [&](auto& f) { put32(f, tableOf(f, "cmap") + 12, 0x7fffffff); }},
      {"no line height",
       [&](auto& f) {
         // Copies the descender at +6 over the ascender at +4. With the two equal, the height
         // between them is 0, which would later be a divisor when text is scaled to a line height.
         const size_t hhea = u32(f, tableOf(f, "hhea") + 8);
         f[hhea + 4] = f[hhea + 6];
         f[hhea + 5] = f[hhea + 7];
       }},
      {"location past the glyphs",
       [&](auto& f) {
         const size_t loca = u32(f, tableOf(f, "loca") + 8);
         f[loca + 2] = f[loca + 3] = 0xff;  // short format: glyph 1 starts far out
       }},
      {"more metrics than glyphs",
       [&](auto& f) {
         const size_t hhea = u32(f, tableOf(f, "hhea") + 8), maxp = u32(f, tableOf(f, "maxp") + 8);
         // One more than the glyph count in maxp, written high byte first: 300 glyphs would give
         // 301, stored as 0x01 and 0x2d.
         const int glyphs = u16(f, maxp + 4) + 1;
         f[hhea + 34] = static_cast<unsigned char>(glyphs >> 8);
         f[hhea + 35] = static_cast<unsigned char>(glyphs);
       }},
      {"a composite glyph that contains itself",
       [&](auto& f) {
         const size_t head = u32(f, tableOf(f, "head") + 8), loca = u32(f, tableOf(f, "loca") + 8);
         const size_t glyf = u32(f, tableOf(f, "glyf") + 8), maxp = u32(f, tableOf(f, "maxp") + 8);
         // A 1 here means four-byte glyph offsets. Otherwise they are two bytes wide and hold half
         // the real offset, hence the factor 2 below.
         const bool longLoca = u16(f, head + 50) == 1;
         for (int g = 0; g < u16(f, maxp + 4); ++g) {
           const size_t at = glyf + (longLoca ? u32(f, loca + 4 * g) : 2u * u16(f, loca + 2 * g));
           // A glyph starts with its contour count, and -1, read here as 0xffff, marks one
           // composed of other glyphs. Its header is 10 bytes long, so the first part's flags are
           // at +10 and its glyph number at +12.
           if (u16(f, at) != 0xffff) continue;
           f[at + 12] = static_cast<unsigned char>(g >> 8);  // the first part is the glyph itself
           f[at + 13] = static_cast<unsigned char>(g);
           return;
         }
         FAIL() << "the font has no composite glyph";
       }},
      {"a composite part placed by matching points",
       [&](auto& f) {
         const size_t head = u32(f, tableOf(f, "head") + 8), loca = u32(f, tableOf(f, "loca") + 8);
         const size_t glyf = u32(f, tableOf(f, "glyf") + 8), maxp = u32(f, tableOf(f, "maxp") + 8);
         const bool longLoca = u16(f, head + 50) == 1;
         for (int g = 0; g < u16(f, maxp + 4); ++g) {
           const size_t at = glyf + (longLoca ? u32(f, loca + 4 * g) : 2u * u16(f, loca + 2 * g));
           if (u16(f, at) != 0xffff) continue;
           // Clears the bit of value 2 in the low byte of the flags. Without it the part's two
           // arguments are read as point numbers to line up and not as x and y offsets.
           f[at + 11] &= static_cast<unsigned char>(~2);  // the first part's flags lose "offsets"
           return;
         }
         FAIL() << "the font has no composite glyph";
       }},
      {"search values of a character map",
       [&](auto& f) {
         const size_t cmap = u32(f, tableOf(f, "cmap") + 8);
         // The number of maps is at +2 and their 8-byte records start at +4, with the map's
         // offset, counted from the start of cmap, in the last four bytes of each.
         for (int i = 0; i < u16(f, cmap + 2); ++i) {
           const size_t sub = cmap + u32(f, cmap + 4 + 8 * i + 4);
           // This sets the high byte of the field, so its value becomes at least 40 * 256 = 10240,
           // far more than the number of halvings a search over the segments could need.
           if (u16(f, sub) == 4) f[sub + 10] = 40;  // entrySelector
         }
       }},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case keeps one kind of damage from hiding behind another. The copy's
    // own size is passed on, which matters for the two cases that shorten it.
    std::vector<unsigned char> copy = font;
    c.damage(copy);
    EXPECT_FALSE(CheckFontFile(copy.data(), copy.size(), error)) << c.name;
  }
}
