// The renderer headless: real GL (off-screen) pixels where a picture is the
// point, the null device for component state, textures and settings.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <stb/stb_image.h>

#include "platform/render/camera.h"
#include "platform/render/effects.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_classes.h"
#include "platform/render/render_settings.h"
#include "platform/render/renderer.h"
#include "platform/render/texture.h"
#include "platform/scene/dump.h"
#include "platform/testing/test_world.h"

namespace {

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

struct Frame {
  std::vector<Color32> pixels;
  int w = 0, h = 0;
  Color32 At(int x, int y) const { return pixels[y * w + x]; }
};

// Skips the test (with the reason) where no GL context can be made.
bool GrabFrame(TestWorld& tw, Frame& f) {
  Renderer* r = tw->Get<Renderer>();
  return r && r->hasGpu() && r->ReadFrame(f.pixels, f.w, f.h);
}

#define REQUIRE_GPU(tw)                                                                \
  do {                                                                                 \
    if (!(tw)->Get<Renderer>()->hasGpu()) GTEST_SKIP() << "no off-screen GL context"; \
  } while (0)

}  // namespace

TEST(RenderFrame, LitCubeIsRedOnTheClearColourAndDarkensWithoutItsLight) {
  TestWorld tw(RenderOptions(true));
  ASSERT_TRUE(tw.LoadSceneJson(kCubeScene));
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

  tw->Find("Sun")->GetComponent<Light>()->SetEnabled(false);
  tw.Step();
  Frame dark;
  ASSERT_TRUE(GrabFrame(tw, dark));
  EXPECT_LT(dark.At(dark.w / 2, dark.h / 2).r, centre.r / 2);  // ambient light only
  EXPECT_EQ(dark.At(1, 1).b, 255);
}

TEST(RenderFrame, ShadowsOnlyRendererAndCulledObjectsAreNotDrawn) {
  TestWorld tw(RenderOptions(true));
  ASSERT_TRUE(tw.LoadSceneJson(kCubeScene));
  GameObject* behind = tw.Create("Behind");
  behind->transform()->SetPosition(Vector3(0, 0, -10));
  behind->AddComponent<MeshFilter>()->mesh = tw->assets().Load<Mesh>("builtin/sphere");
  behind->AddComponent<MeshRenderer>();
  tw->Find("Cube")->GetComponent<MeshRenderer>()->shadowCastingMode = ShadowCastingMode::ShadowsOnly;
  tw.Step();
  const Renderer::Stats& s = tw->Get<Renderer>()->stats();
  EXPECT_EQ(s.visible, 0);
  EXPECT_EQ(s.culled, 1);
  REQUIRE_GPU(tw);
  Frame f;
  ASSERT_TRUE(GrabFrame(tw, f));
  EXPECT_EQ(f.At(f.w / 2, f.h / 2).b, 255);
}

TEST(RenderFrame, ImageEffectAndPostVolumeChangeThePicture) {
  TestWorld tw(RenderOptions(true));
  ASSERT_TRUE(tw.LoadSceneJson(kCubeScene));
  Camera* cam = MainCamera(tw.world());
  ASSERT_NE(cam, nullptr);
  Material* tint = tw->assets().Add(std::make_unique<Material>());
  tint->shader = "Unlit";
  tint->color = Color(0, 1, 1, 1);  // drops red
  int calls = 0;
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
  EXPECT_LT(f.At(f.w / 2, f.h / 2).r, 10);
  EXPECT_EQ(f.At(1, 1).b, 255);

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

TEST(RenderTextures, MipLimitPicksTheUploadedLevelWithoutANewContext) {
  TestWorld tw(RenderOptions(true));
  ASSERT_TRUE(tw.LoadSceneJson(kCubeScene));
  Texture2D* tex = Texture2D::Create(tw.world(), 256, 256);
  Texture2D* flat = Texture2D::Create(tw.world(), 256, 256, false);
  EXPECT_EQ(tex->mipmapCount(), 9);
  EXPECT_EQ(tex->LimitedLevel(1), 1);
  EXPECT_EQ(tex->LimitedLevel(20), 8);  // never below 1x1
  EXPECT_EQ(flat->LimitedLevel(2), 0);  // no chain, full size

  QualitySettings& q = QualitySettings::Of(tw.world());
  ASSERT_TRUE(q.SetQualityLevel(0));  // "Very Low" halves twice
  EXPECT_EQ(q.masterTextureLimit(), 2);
  tw->Find("Cube")->GetComponent<MeshRenderer>()->material()->mainTexture = tex;
  tw.Step();
  REQUIRE_GPU(tw);
  EXPECT_EQ(tex->uploadedWidth, 64);
  q.SetMasterTextureLimit(0);
  tw.Step();
  EXPECT_EQ(tex->uploadedWidth, 256);
}

TEST(RenderTextures, PixelCopiesAreSizeChecked) {
  TestWorld tw(RenderOptions(false));
  Texture2D* tex = Texture2D::Create(tw.world(), 4, 2);
  std::vector<Color32> px(8, Color32(10, 20, 30, 255));
  EXPECT_TRUE(tex->SetPixels32(px));
  EXPECT_EQ(tex->GetPixels32()[7], Color32(10, 20, 30, 255));

  EXPECT_FALSE(tex->SetPixels32(std::vector<Color32>(7)));
  EXPECT_TRUE(tw.Logged("7 pixels given for a 4x2 level"));
  EXPECT_EQ(tex->GetPixels32()[0], Color32(10, 20, 30, 255));  // unchanged
  EXPECT_TRUE(tex->SetPixels32(std::vector<Color32>(2, Color32(1, 2, 3, 4)), 1));  // the 2x1 level
  EXPECT_TRUE(tex->GetPixels32(9).empty());
  EXPECT_TRUE(tw.Logged("no mip level 9"));
}

TEST(RenderTextures, ResizeThroughATemporaryTargetOnTheNullDevice) {
  TestWorld tw(RenderOptions(false));
  Texture2D* big = Texture2D::Create(tw.world(), 2048, 1024);
  big->SetPixels32(std::vector<Color32>(2048 * 1024, Color32(200, 100, 50, 255)));
  big->Apply();
  RenderTexture* rt = RenderTexture::GetTemporary(tw.world(), 512, 512);
  RenderTexture::SetActive(tw.world(), rt);
  Graphics::Blit(big, rt);
  Texture2D* small = Texture2D::Create(tw.world(), 512, 512);
  small->ReadPixels(Rect(0, 0, 512, 512), 0, 0);
  small->Apply();
  RenderTexture::SetActive(tw.world(), nullptr);
  RenderTexture::ReleaseTemporary(rt);
  EXPECT_EQ(small->width(), 512);
  EXPECT_EQ(small->GetPixels32()[512 * 300 + 17], Color32(200, 100, 50, 255));
  // The pool hands the same target out again.
  EXPECT_EQ(RenderTexture::GetTemporary(tw.world(), 512, 512), rt);
}

TEST(RenderSettingsTest, QualityLevelsAreRangeChecked) {
  TestWorld tw(RenderOptions(false));
  QualitySettings& q = QualitySettings::Of(tw.world());
  ASSERT_GE(q.count(), 13);
  ASSERT_TRUE(q.SetQualityLevel(12));
  for (int bad : {-1, q.count(), 1000}) {
    EXPECT_FALSE(q.SetQualityLevel(bad)) << bad;
    EXPECT_EQ(q.GetQualityLevel(), q.count() - 1);
  }
  EXPECT_TRUE(tw.Logged("index -1 is outside 0..12"));
  q.IncreaseLevel();
  EXPECT_EQ(q.GetQualityLevel(), q.count() - 1);
  ASSERT_TRUE(q.SetQualityLevel(5, false));  // "High" wants 2x MSAA: an expensive change, not applied
  EXPECT_EQ(q.names()[5], "High");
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
  s.SetDisplayModes({{1920, 1080, 50}, {1920, 1080, 60}, {1920, 1080, 60}, {1280, 720, 60}}, {1920, 1080, 60});
  ASSERT_EQ(s.resolutions().size(), 3u);
  EXPECT_EQ(s.resolutions()[1].refreshRate, 60);
  s.SetFullScreen(true);
  EXPECT_TRUE(s.fullScreen());
  s.SetResolution(1280, 720, false);
  EXPECT_EQ(s.width(), 1280);
  EXPECT_FALSE(s.fullScreen());
  s.SetResolution(0, 720, true);
  EXPECT_EQ(s.width(), 1280);
  EXPECT_TRUE(tw.Logged("0x720 is not a usable size"));
  SystemInfo::Of(tw.world()).graphicsMemorySize = 96;  // injectable for tests of texture reduction
  EXPECT_EQ(SystemInfo::Of(tw.world()).graphicsMemorySize, 96);
}

TEST(RenderCamera, ScreenPointsRoundTripThroughRays) {
  TestWorld tw(RenderOptions(false, 640, 480));
  GameObject* go = tw.Create("Cam");
  go->tag = "MainCamera";
  go->transform()->SetPosition(Vector3(1, 2, -3));
  go->transform()->SetEulerAngles(Vector3(10, 30, 0));
  Camera* cam = go->AddComponent<Camera>();
  ASSERT_EQ(MainCamera(tw.world()), cam);
  for (bool ortho : {false, true}) {
    cam->orthographic = ortho;
    for (Vector3 screen : {Vector3(320, 240, 0), Vector3(0, 0, 0), Vector3(600, 37, 0)}) {
      Ray ray = cam->ScreenPointToRay(screen);
      Vector3 world = ray.GetPoint(7);
      Vector3 back = cam->WorldToScreenPoint(world);
      EXPECT_NEAR(back.x, screen.x, 0.05f) << ortho;
      EXPECT_NEAR(back.y, screen.y, 0.05f) << ortho;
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
  Color before = shared->color;
  Material* own = a->material();
  EXPECT_NE(own, shared);
  EXPECT_EQ(a->material(), own);  // made once
  own->SetColor("_Color", Color::green);
  EXPECT_EQ(shared->color, before);
  EXPECT_EQ(b->sharedMaterial(), shared);
  EXPECT_EQ(own->GetTexture("_MainTex"), shared->GetTexture("_MainTex"));
  own->SetFloat("_BlurAmount", 0.2f);
  EXPECT_TRUE(own->HasProperty("_BlurAmount"));
  EXPECT_FALSE(shared->HasProperty("_BlurAmount"));
  EXPECT_EQ(own->name, shared->name + " (Instance)");
}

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
  EXPECT_TRUE(tw.Logged("color: expected [r, g, b]"));
  EXPECT_TRUE(tw.Logged("nothing.material.json"));
  auto* mr = tw->Find("Thing")->GetComponent<MeshRenderer>();
  ASSERT_EQ(mr->materials.size(), 2u);
  EXPECT_TRUE(mr->materials[0]->isUnlit());
  auto* line = tw->Find("Cable")->GetComponent<LineRenderer>();
  line->SetPosition(5, Vector3());
  EXPECT_TRUE(tw.Logged("index 5 is outside 0..1"));
  tw.Step();

  nlohmann::json dump = DumpWorld(tw.world());
  std::string text = dump.dump();
  EXPECT_NE(text.find("3 flares"), std::string::npos);
  EXPECT_NE(text.find("\"positions\":[[0.0,0.0,0.0],[0.0,1.0,0.0]]"), std::string::npos) << text;
  EXPECT_NE(text.find("Thing (inline)"), std::string::npos);
  EXPECT_EQ(dump["render"]["device"], "null");
}

TEST(RenderEndToEnd, HeadlessScreenshotShowsTheProbeScene) {
  std::filesystem::path game = std::filesystem::path(GAME_BIN_DIR) / "game";
  if (!std::filesystem::exists(game)) GTEST_SKIP() << "the game binary is not built";
  std::filesystem::path out = std::filesystem::temp_directory_path() / "render_probe_shot.png";
  std::filesystem::remove(out);
  std::string cmd = game.string() + " --headless --assets " GAME_ASSETS_DIR +
                    " --scene scenes/extra/render_probe.scene.json --frames 30 --size 160x120 --screenshot " +
                    out.string() + " 2>/dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  int w = 0, h = 0, n = 0;
  unsigned char* px = stbi_load(out.string().c_str(), &w, &h, &n, 4);
  if (!px) GTEST_SKIP() << "no screenshot (no GL context here?)";
  ASSERT_EQ(w, 160);
  ASSERT_EQ(h, 120);
  const unsigned char* centre = px + ((h / 2) * w + w / 2) * 4;
  const unsigned char* corner = px;
  EXPECT_GT(centre[0], 120);  // the red probe cube
  EXPECT_LT(centre[1], 60);
  EXPECT_GT(corner[2], corner[0]);  // the dark blue sky
  stbi_image_free(px);
}

TEST(RenderMeshes, BuiltinsAreSharedAndModelsLoadSafely) {
  RegisterRenderClasses(Registry::Default());
  WorldOptions o = TestWorld::Options(GAME_FIXTURES_DIR "/render");
  TestWorld tw(o);
  Mesh* cube = tw->assets().Load<Mesh>("builtin/cube");
  ASSERT_NE(cube, nullptr);
  EXPECT_EQ(tw->assets().Load<Mesh>("builtin/cube"), cube);  // one mesh, one set of buffers
  EXPECT_EQ(cube->triangles.size(), 36u);
  EXPECT_EQ(cube->bounds().size(), Vector3(1, 1, 1));
  Mesh* plane = tw->assets().Load<Mesh>("builtin/plane");
  EXPECT_EQ(plane->bounds().size(), Vector3(10, 0, 10));
  // Every built-in face points away from the centre (front faces wind against the normal).
  for (const char* name : {"builtin/cube", "builtin/sphere", "builtin/capsule", "builtin/cylinder"}) {
    Mesh* m = tw->assets().Load<Mesh>(name);
    for (size_t t = 0; t < m->triangles.size(); t += 3) {
      Vector3 a = m->vertices[m->triangles[t]], b = m->vertices[m->triangles[t + 1]], c = m->vertices[m->triangles[t + 2]];
      Vector3 n = Vector3::Cross(b - a, c - a) * -1.0f;
      if (n.SqrMagnitude() < 1e-12f) continue;  // degenerate pole triangles
      ASSERT_GT(Vector3::Dot(n, (a + b + c) * (1.0f / 3)), 0) << name << " triangle " << t / 3;
    }
  }

  Mesh* tri = tw->assets().Load<Mesh>("triangle.gltf");
  ASSERT_NE(tri, nullptr);
  EXPECT_EQ(tri->vertexCount(), 3);
  EXPECT_NEAR(tri->bounds().center.z, -2, 1e-5f);  // glTF's +z towards the viewer is our -z
  Mesh* bad = tw->assets().Load<Mesh>("bad_index.gltf");
  ASSERT_NE(bad, nullptr);
  EXPECT_TRUE(bad->triangles.empty());
  EXPECT_EQ(tw->assets().Load<Mesh>("missing.glb"), nullptr);
  EXPECT_TRUE(tw.Logged("missing.glb"));
}
