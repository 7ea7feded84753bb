// Drawing many objects cheaply: objects sharing mesh and material are one
// instanced draw (each still lit by its own lights), and static objects are
// culled through the renderer's grid wherever they move.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_classes.h"
#include "platform/render/render_settings.h"
#include "platform/render/renderer.h"
#include "platform/testing/test_world.h"

namespace {

WorldOptions Options(bool gpu) {
  RegisterRenderClasses(Registry::Default());
  WorldOptions o = TestWorld::Options(GAME_ASSETS_DIR);
  o.renderOffscreen = gpu;
  o.screenWidth = 96;
  o.screenHeight = 48;
  return o;
}

GameObject* AddCamera(TestWorld& tw, const Vector3& at) {
  GameObject* cam = tw.Create("Camera");
  cam->tag = "MainCamera";
  cam->transform()->SetPosition(at);
  Camera* c = cam->AddComponent<Camera>();
  c->clearFlags = CameraClearFlags::SolidColor;
  c->backgroundColor = Color(0, 0, 0, 1);
  c->farClipPlane = 60;
  return cam;
}

GameObject* AddBox(TestWorld& tw, const Vector3& at, Material* m, bool isStatic, const char* mesh = "builtin/cube") {
  GameObject* go = tw.Create("Box");
  go->isStatic = isStatic;
  go->transform()->SetPosition(at);
  go->AddComponent<MeshFilter>()->mesh = tw->assets().Load<Mesh>(mesh);
  go->AddComponent<MeshRenderer>()->materials = {m};
  return go;
}

void AddLamp(TestWorld& tw, const Vector3& at, const Color& c) {
  GameObject* go = tw.Create("Lamp");
  go->transform()->SetPosition(at);
  Light* l = go->AddComponent<Light>();
  l->type = LightType::Point;
  l->color = c;
  l->intensity = 2;
  l->range = 2.5f;
}

}  // namespace

TEST(RenderBatching, SharedMeshAndMaterialIsOneDrawAndEachInstanceKeepsItsLights) {
  for (bool gpu : {false, true}) {
    SCOPED_TRACE(gpu ? "GLES3" : "null device");
    TestWorld tw(Options(gpu));
    RenderSettings::Of(tw.world()).ambientLight = Color(0, 0, 0, 1);
    AddCamera(tw, Vector3(0, 0, -6));
    Material* white = tw->assets().Add(std::make_unique<Material>());
    AddBox(tw, Vector3(-1.5f, 0, 0), white, false);
    AddBox(tw, Vector3(1.5f, 0, 0), white, true);
    // A red lamp before the left box, a green one before the right box.
    AddLamp(tw, Vector3(-1.5f, 0, -1.4f), Color(1, 0, 0, 1));
    AddLamp(tw, Vector3(1.5f, 0, -1.4f), Color(0, 1, 0, 1));
    tw.Step();
    Renderer* r = tw->Get<Renderer>();
    EXPECT_EQ(r->stats().visible, 2);
    EXPECT_EQ(r->stats().drawCalls, 1);
    EXPECT_EQ(r->stats().triangles, 24);
    ASSERT_EQ(r->drawRuns().size(), 1u);
    EXPECT_EQ(r->drawRuns()[0].count, 2u);

    // Another mesh and another material: a draw each, in order of material.
    Material* grey = tw->assets().Add(std::make_unique<Material>());
    AddBox(tw, Vector3(0, 1.2f, 0), white, false, "builtin/sphere");
    AddBox(tw, Vector3(0, -1.2f, 0), grey, false);
    tw.Step();
    EXPECT_EQ(r->stats().visible, 4);
    EXPECT_EQ(r->stats().drawCalls, 3);
    EXPECT_EQ(r->stats().materialChanges, 2);
    if (!r->hasGpu()) continue;
    std::vector<Color32> px;
    int w = 0, h = 0;
    ASSERT_TRUE(r->ReadFrame(px, w, h));
    Camera* cam = tw->Find("Camera")->GetComponent<Camera>();
    auto at = [&](const Vector3& p) {
      Vector3 s = cam->WorldToScreenPoint(p);
      return px[static_cast<int>(s.y) * w + static_cast<int>(s.x)];
    };
    Color32 left = at(Vector3(-1.5f, 0, -0.5f)), right = at(Vector3(1.5f, 0, -0.5f));
    EXPECT_GT(left.r, 60);
    EXPECT_LT(left.g, 10);
    EXPECT_GT(right.g, 60);
    EXPECT_LT(right.r, 10);
  }
}

TEST(RenderBatching, StaticObjectsAreCulledLikeMovingOnesWhereverTheyGo) {
  // The same scene twice, once static and once not: every frame both views
  // draw the same objects, while some of them move, change parents, are
  // switched off and on or destroyed.
  auto build = [](TestWorld& tw, bool isStatic) {
    AddCamera(tw, Vector3(0, 2, -10));
    Material* m = tw->assets().Add(std::make_unique<Material>());
    GameObject* carrier = tw.Create("Carrier");  // never static: it carries boxes
    for (int i = 0; i < 120; ++i) {
      // A long row through many cells, most of it beyond the far plane.
      GameObject* box = AddBox(tw, Vector3((i % 6) * 3.0f - 7.5f, 0, (i / 6) * 9.0f - 5), m, isStatic);
      if (i % 10 == 3) box->transform()->SetParent(carrier->transform());
    }
  };
  TestWorld a(Options(false)), b(Options(false));
  build(a, true);
  build(b, false);
  auto drawn = [](TestWorld& tw) {
    std::multiset<std::pair<int, int>> out;
    for (const DrawItem& it : tw->Get<Renderer>()->drawList())
      out.insert(
          {static_cast<int>(std::lround(it.model->m[12] * 10)), static_cast<int>(std::lround(it.model->m[14] * 10))});
    return out;
  };
  for (int frame = 0; frame < 40; ++frame) {
    for (TestWorld* tw : {&a, &b}) {
      std::vector<MeshRenderer*> boxes = (*tw)->FindObjectsOfType<MeshRenderer>();
      std::sort(boxes.begin(), boxes.end(),
                [](MeshRenderer* x, MeshRenderer* y) { return x->GetInstanceID() < y->GetInstanceID(); });
      // Far boxes come near, near ones leave, the carrier sweeps its boxes along.
      for (size_t i = 0; i < boxes.size(); i += 7) {
        Transform* t = boxes[i]->transform();
        Vector3 p = t->position();
        t->SetPosition(Vector3(p.x, p.y, p.z > 40 ? p.z - 120 : p.z + 35));
      }
      (*tw)->Find("Carrier")->transform()->SetPosition(Vector3(0, 0, frame % 2 ? -200.0f : 0.0f));
      if (frame == 10) boxes[5]->gameObject()->SetActive(false);
      if (frame == 12) boxes[5]->gameObject()->SetActive(true);
      if (frame == 20) (*tw)->Destroy(boxes[14]->gameObject());
    }
    a.Step();
    b.Step();
    SCOPED_TRACE(frame);
    EXPECT_EQ(a->Get<Renderer>()->stats().visible, b->Get<Renderer>()->stats().visible);
    EXPECT_EQ(drawn(a), drawn(b));
  }
  EXPECT_GT(a->Get<Renderer>()->stats().visible, 10);
  EXPECT_GT(a->Get<Renderer>()->grid().cellCount(), 3);
  // The cells outside the view are never opened.
  EXPECT_LT(a->Get<Renderer>()->stats().culled, b->Get<Renderer>()->stats().culled);
}

TEST(RenderBatching, StaticObjectsAreCulledByWhatTheyNowAre) {
  TestWorld tw(Options(false));
  GameObject* cam = AddCamera(tw, Vector3(0, 0, -10));
  Material* m = tw->assets().Add(std::make_unique<Material>());
  GameObject* box = AddBox(tw, Vector3(0, 0, 0), m, true);
  // Two renderers on one object far down the view: only one of them can be
  // the transform's watcher, yet both must follow its moves.
  GameObject* pair = AddBox(tw, Vector3(0, 0, 300), m, true);
  pair->AddComponent<MeshRenderer>()->materials = {m};
  tw.Step();
  Renderer* r = tw->Get<Renderer>();
  EXPECT_EQ(r->stats().visible, 1);
  // Behind the camera, then in front of it.
  for (float z : {-200.0f, 20.0f}) {
    pair->transform()->SetPosition(Vector3(0, 0, z));
    tw.Step();
  }
  EXPECT_EQ(r->stats().visible, 3);
  pair->transform()->SetPosition(Vector3(0, 0, 300));

  // The box becomes a 10 m floor while in view; looking down at a corner of
  // the floor, far from where the box stood, the camera still sees it.
  box->GetComponent<MeshFilter>()->mesh = tw->assets().Load<Mesh>("builtin/plane");
  tw.Step();
  cam->transform()->SetPosition(Vector3(4.5f, 1, 4.5f));
  cam->transform()->SetEulerAngles(Vector3(90, 0, 0));
  tw.Step();
  EXPECT_EQ(r->stats().visible, 1);
}
