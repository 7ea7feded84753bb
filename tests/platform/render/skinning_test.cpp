// Rigged models: a bar of two joints whose upper half follows its tip joint,
// on the null device and in real GL pixels, and damaged skins.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "platform/core/transform.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_classes.h"
#include "platform/render/renderer.h"
#include "platform/render/skinned_mesh.h"
#include "platform/testing/test_world.h"

namespace fs = std::filesystem;

namespace {

// The bar stands from y 0 to 2 with its tip joint at y 1, seen side-on.
const char* kBarScene = R"({"objects": [
  {"id": 1, "name": "Camera", "tag": "MainCamera", "position": [0, 1, -4],
   "components": [{"component": "Camera", "clearFlags": "SolidColor", "backgroundColor": [0, 0, 0, 1]}]},
  {"id": 2, "name": "Bar",
   "components": [{"component": "MeshFilter", "mesh": "skinned_bar.gltf"},
                  {"component": "MeshRenderer", "materials": [{"color": [1, 1, 1, 1], "emission": [1, 1, 1, 1]}]},
                  {"component": "SkinnedMesh"}]}
]})";

struct BarWorld {
  explicit BarWorld(bool gpu) : tw(Options(gpu)) {
    EXPECT_TRUE(tw.LoadSceneJson(kBarScene));
    tw.Step();
    bar = tw->Find("Bar");
    skinned = bar ? bar->GetComponent<SkinnedMesh>() : nullptr;
  }
  static WorldOptions Options(bool gpu) {
    RegisterRenderClasses(Registry::Default());
    WorldOptions o = TestWorld::Options(GAME_FIXTURES_DIR "/render");
    o.renderOffscreen = gpu;
    o.screenWidth = 128;
    o.screenHeight = 96;
    return o;
  }
  TestWorld tw;
  GameObject* bar = nullptr;
  SkinnedMesh* skinned = nullptr;
};

bool Lit(const std::vector<Color32>& px, int w, int x, int y) {
  const Color32 c = px[y * w + x];
  return c.r > 100 && c.g > 100;
}

}  // namespace

TEST(RenderSkinning, TheTipsHalfFollowsItsJointAndTheRootsHalfStays) {
  BarWorld b(false);
  ASSERT_NE(b.skinned, nullptr);
  ASSERT_EQ(b.skinned->jointCount(), 2);
  Transform* tip = b.bar->transform()->Find("Root/Tip");
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(tip, b.skinned->joint(1));
  Mesh* posed = b.skinned->posedMesh();
  ASSERT_NE(posed, nullptr);
  EXPECT_EQ(b.bar->GetComponent<MeshFilter>()->sharedMesh(), posed);  // the renderer draws the posed copy
  const Mesh* rest = b.skinned->sourceMesh();
  EXPECT_NEAR(posed->bounds().max().y, 2, 1e-4f);

  tip->SetLocalRotation(Quaternion::Euler(0, 0, 90));
  b.tw.Step();
  for (size_t v = 0; v < rest->vertices.size(); ++v) {
    const Vector3 at = rest->vertices[v], now = posed->vertices[v];
    if (at.y < 0.5f) {
      EXPECT_LT((now - at).Magnitude(), 1e-4f) << "vertex " << v;
    } else if (at.y > 1.5f) {
      // Turned a quarter about the tip joint at y 1: level with it, one unit off to the side.
      EXPECT_NEAR(now.y, 1, 0.11f) << "vertex " << v;
      EXPECT_NEAR(std::fabs(now.x), 1, 0.11f) << "vertex " << v;
    }
  }
  // Normals turn with their joint: the top cap now faces sideways.
  for (size_t v = 0; v < rest->vertices.size(); ++v)
    if (rest->normals[v].y > 0.99f) EXPECT_NEAR(std::fabs(posed->normals[v].x), 1, 1e-3f) << "vertex " << v;
  EXPECT_LT(posed->bounds().max().y, 1.2f);
  // Moving the whole object moves nothing in the mesh: it is posed in the object's own space.
  b.bar->transform()->SetPosition(Vector3(5, 0, 0));
  b.tw.Step();
  EXPECT_LT(posed->bounds().max().y, 1.2f);
  EXPECT_NEAR(posed->bounds().min().y, 0, 1e-3f);
}

TEST(RenderSkinning, ThePosedBarIsWhatTheScreenShows) {
  BarWorld b(true);
  Renderer* r = b.tw->Get<Renderer>();
  if (!r->hasGpu()) GTEST_SKIP() << "no off-screen GL context";
  ASSERT_NE(b.skinned, nullptr);
  std::vector<Color32> px;
  int w = 0, h = 0;
  b.tw.Step();
  ASSERT_TRUE(r->ReadFrame(px, w, h));
  // Rows count from the bottom; the camera looks at y 1 from 4 units away.
  const int cx = w / 2, cy = h / 2, upper = cy + h / 6, side = w / 6;
  EXPECT_TRUE(Lit(px, w, cx, upper)) << "the upright bar's upper half";
  EXPECT_FALSE(Lit(px, w, cx - side, cy) || Lit(px, w, cx + side, cy));

  b.bar->transform()->Find("Root/Tip")->SetLocalRotation(Quaternion::Euler(0, 0, 90));
  b.tw.Step();
  ASSERT_TRUE(r->ReadFrame(px, w, h));
  EXPECT_FALSE(Lit(px, w, cx, upper)) << "the bent bar left the upper middle";
  EXPECT_TRUE(Lit(px, w, cx - side, cy) || Lit(px, w, cx + side, cy)) << "and lies to one side";
}

// Damaged skins leave a model that draws (unrigged where the skin is unusable) and say why.
TEST(RenderSkinning, DamagedSkinsAreLoggedAndTheModelStillLoads) {
  const fs::path dir = fs::temp_directory_path() / ("skin-test-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  fs::copy_file(GAME_FIXTURES_DIR "/render/skinned_bar.bin", dir / "skinned_bar.bin",
                fs::copy_options::overwrite_existing);
  nlohmann::json base;
  std::ifstream(GAME_FIXTURES_DIR "/render/skinned_bar.gltf") >> base;
  struct Case {
    const char* file;
    std::function<void(nlohmann::json&)> damage;
    const char* logged;
    bool rigged;
  };
  const Case cases[] = {
      {"one_joint.gltf", [](auto& d) { d["skins"][0]["joints"] = {1}; }, "names a joint the skin does not have", true},
      {"no_weights.gltf", [](auto& d) { d["meshes"][0]["primitives"][0]["attributes"].erase("WEIGHTS_0"); },
       "lacks readable JOINTS_0/WEIGHTS_0", true},
      {"bad_ibm.gltf", [](auto& d) { d["skins"][0]["inverseBindMatrices"] = 99; }, "skin left out", false},
      {"no_joints.gltf", [](auto& d) { d["skins"][0]["joints"] = nlohmann::json::array(); }, "skin left out", false},
      {"loop.gltf", [](auto& d) { d["nodes"][2]["children"] = {1}; }, "the joints form a loop", false},
      {"bad_sampler.gltf", [](auto& d) { d["animations"][0]["samplers"][0]["output"] = 99; }, "unreadable", true},
  };
  for (const Case& c : cases) {
    nlohmann::json d = base;
    c.damage(d);
    std::ofstream(dir / c.file) << d.dump();
  }
  RegisterRenderClasses(Registry::Default());
  TestWorld tw(TestWorld::Options(dir.string()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Mesh* m = tw->assets().Load<Mesh>(c.file);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->vertexCount(), 36);
    EXPECT_EQ(m->skin != nullptr, c.rigged);
    if (*c.logged) EXPECT_TRUE(tw.Logged(c.logged));
    GameObject* go = tw.Create(c.file);
    go->AddComponent<MeshFilter>()->mesh = m;
    go->AddComponent<MeshRenderer>();
    go->AddComponent<SkinnedMesh>();
    tw.Step(2);
  }
  EXPECT_TRUE(tw.Logged("names no rigged model"));
  fs::remove_all(dir);
}

// Eyes on a child of the body bend with the body's joints and make none of their own.
TEST(RenderSkinning, ARiggedPartUnderARiggedModelSharesItsJoints) {
  BarWorld b(false);
  ASSERT_NE(b.skinned, nullptr);
  GameObject* part = b.tw.Create("Part", b.bar->transform());
  part->transform()->SetLocalPosition(Vector3(0, 0, 1));
  part->AddComponent<MeshFilter>()->mesh = b.skinned->sourceMesh();
  part->AddComponent<MeshRenderer>();
  auto* shared = part->AddComponent<SkinnedMesh>();
  b.tw.Step();
  EXPECT_EQ(part->transform()->childCount(), 0);
  EXPECT_EQ(shared->joint(1), b.skinned->joint(1));
  b.skinned->joint(1)->SetLocalRotation(Quaternion::Euler(0, 0, 90));
  b.tw.Step();
  // Posed in the part's own space: the body's bend, seen from one unit behind.
  const Bounds moved = shared->posedMesh()->bounds();
  EXPECT_LT(moved.max().y, 1.2f);
  EXPECT_NEAR(moved.center.z, -1, 0.05f);
}

// A copy of a posed monster (a spawner's) bends the model from its rest pose, on joints of its own.
TEST(RenderSkinning, ACopyOfAPosedObjectStartsFromTheRestPose) {
  BarWorld b(false);
  ASSERT_NE(b.skinned, nullptr);
  b.skinned->joint(1)->SetLocalRotation(Quaternion::Euler(0, 0, 90));
  b.tw.Step();
  GameObject* copy = b.tw->Instantiate(b.bar);
  b.tw.Step();
  auto* copied = copy->GetComponent<SkinnedMesh>();
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->sourceMesh(), b.skinned->sourceMesh());
  EXPECT_NE(copied->joint(1), b.skinned->joint(1));
  EXPECT_LT(copied->posedMesh()->bounds().max().y, 1.2f);  // the copied joint keeps the bend
  copied->joint(1)->SetLocalRotation(Quaternion::identity);
  b.tw.Step();
  EXPECT_NEAR(copied->posedMesh()->bounds().max().y, 2, 1e-3f);
  EXPECT_LT(b.skinned->posedMesh()->bounds().max().y, 1.2f);  // the original is its own
  // A destroyed copy frees its posed mesh (spawned monsters come and go).
  Ref<Mesh> posed(copied->posedMesh());
  b.tw->Destroy(copy);
  b.tw.Step();
  EXPECT_FALSE(posed);
  EXPECT_TRUE(b.skinned->posedMesh());
}

// Far from the camera a model poses on one frame in four, and catches up within them.
TEST(RenderSkinning, AFarModelPosesLessOften) {
  BarWorld b(false);
  ASSERT_NE(b.skinned, nullptr);
  b.bar->transform()->SetPosition(Vector3(0, 0, 60));
  Transform* tip = b.skinned->joint(1);
  int poses = 0;
  for (int f = 0; f < 8; ++f) {
    tip->SetLocalRotation(Quaternion::Euler(0, 0, 10.0f * (f + 1)));
    const uint64_t before = b.skinned->posedMesh()->version();
    b.tw.Step();
    poses += b.skinned->posedMesh()->version() != before;
  }
  EXPECT_EQ(poses, 2);
}

// Under a rolling ball an upright model keeps standing below its centre, facing the way it rolls.
TEST(RenderSkinning, AnUprightModelStandsUnderARollingParent) {
  BarWorld b(false);
  GameObject* ball = b.tw.Create("Ball");
  ball->transform()->SetPosition(Vector3(3, 0.6f, 0));
  b.bar->transform()->SetParent(ball->transform(), false);
  b.bar->transform()->SetLocalPosition(Vector3(0, -0.6f, 0));
  b.skinned->upright = true;
  b.tw.Step();
  ball->transform()->SetPositionAndRotation(Vector3(4, 0.6f, 0), Quaternion::Euler(90, 0, 35));
  b.tw.Step();
  EXPECT_LT(Vector3::Distance(b.bar->transform()->position(), Vector3(4, 0, 0)), 1e-3f);
  EXPECT_LT(Vector3::Angle(b.bar->transform()->up(), Vector3(0, 1, 0)), 0.1f);
  EXPECT_LT(Vector3::Angle(b.bar->transform()->forward(), Vector3(1, 0, 0)), 0.1f);
}
