// Texture shrinking, the weak-phone map pass, the blur filter and the shader list.

#include "settings/texture_reduction.h"

#include "platform/physics/collider.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/renderer.h"
#include "settings_test.h"

namespace {

// Four opaque colours far apart in at least one channel, so that swapped or mirrored quadrants
// cannot be taken for each other.
const Color32 kRed(255, 0, 0, 255), kGreen(0, 255, 0, 255), kBlue(0, 0, 255, 255), kWhite(255, 255, 255, 255);

// Builds pictures whose orientation can be checked, materials and renderers that use them, and a
// way to see whether scratch targets are handed back.
class TextureReduction : public SettingsTest {
 protected:
  // A picture whose four quadrants differ: bottom left red, bottom right
  // green, top left blue, top right white (rows are stored bottom first).
  Texture2D* Quadrants(int w, int h) {
    Texture2D* t = Texture2D::Create(world(), w, h);
    std::vector<Color32> px(static_cast<size_t>(w) * h);
    // Row 0 is the bottom row. In an 8x8 picture rows 0 to 3 are red then green, rows 4 to 7 blue
    // then white, each changing at column 4.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        px[static_cast<size_t>(y) * w + x] = y < h / 2 ? (x < w / 2 ? kRed : kGreen) : (x < w / 2 ? kBlue : kWhite);
    t->SetPixels32(px);
    t->Apply();
    t->name = "quadrants";
    return t;
  }
  // The asset store takes ownership of the material, so the returned pointer must not be deleted.
  // The texture may be null, as in the blur test.
  Material* MaterialWith(Texture* t) {
    auto m = std::make_unique<Material>();
    m->SetOwnerWorld(&world());
    m->mainTexture = t;
    return world().assets().Add(std::move(m));
  }
  // The mesh filter stays without a mesh, which is enough for code that only goes through
  // renderers and their materials.
  MeshRenderer* Drawn(GameObject* go, Material* m) {
    go->AddComponent<MeshFilter>();
    auto* r = go->AddComponent<MeshRenderer>();
    r->materials = {Ref<Material>(m)};
    return r;
  }
  // Checks the middle of each quadrant exactly, for 512x512 at 128 and 384 on both axes, and then
  // the corners with some tolerance.
  static void ExpectQuadrants(Texture2D* t) {
    const int w = t->width(), h = t->height();
    auto at = [&](int x, int y) { return t->GetPixels32()[static_cast<size_t>(y) * w + x]; };
    EXPECT_EQ(at(w / 4, h / 4), kRed);
    EXPECT_EQ(at(3 * w / 4, h / 4), kGreen);
    EXPECT_EQ(at(w / 4, 3 * h / 4), kBlue);
    EXPECT_EQ(at(3 * w / 4, 3 * h / 4), kWhite);
    // The corners too: a copy shifted by a pixel leaves an empty seam at one
    // edge. (Filtering may blend a corner a little with the far edge.)
    auto near = [](Color32 a, Color32 b) {
      // A quarter of a far colour mixed in moves a channel by about 64 and passes; half moves it
      // by about 128 and fails. Alpha has to match exactly, so a pixel that was never written
      // fails as well.
      return std::abs(a.r - b.r) < 80 && std::abs(a.g - b.g) < 80 && std::abs(a.b - b.b) < 80 && a.a == b.a;
    };
    EXPECT_TRUE(near(at(0, 0), kRed));
    EXPECT_TRUE(near(at(w - 1, 0), kGreen));
    EXPECT_TRUE(near(at(0, h - 1), kBlue));
    EXPECT_TRUE(near(at(w - 1, h - 1), kWhite));
  }
  // How many scratch targets the renderer's pool has made so far (a new
  // target is named after its place in the pool).
  int PoolSize() {
    // A size never asked for before, so the pool has to make it.
    RenderTexture* probe = RenderTexture::GetTemporary(world(), 3 + probes_++, 5, 0);
    // Handed back at once, but the probe still adds one target to the pool, which comparisons
    // between two calls have to allow for.
    RenderTexture::ReleaseTemporary(probe);
    // The number after the last space in the name is the target's place in the pool.
    return std::stoi(probe->name.substr(probe->name.rfind(' ') + 1));
  }
  // Makes each probe one pixel wider than the last: 3, 4, 5 and so on. A repeated width would get
  // an old target back and report its old number.
  int probes_ = 0;
};

TEST_F(TextureReduction, ShrinkKeepsEveryQuadrantInPlaceOnBothDevices) {
  // The copy is made on both devices, since a picture could be flipped or shifted on one and
  // correct on the other.
  for (bool gpu : {false, true}) {
    SCOPED_TRACE(gpu ? "gles3" : "null device");
    WorldOptions o = TestWorld::Options(GAME_ASSETS_DIR);
    o.renderOffscreen = gpu;
    tw = std::make_unique<TestWorld>(o);
    tw->Step();
    if (gpu && world().Get<Renderer>()->Dump()["render"]["device"] != "gles3") {
      GTEST_LOG_(INFO) << "no GPU here; the null device case still ran";
      // Moves on instead of skipping the test, because the first round has already checked
      // something.
      continue;
    }
    // The source is not square, yet the result is 512 by 512: the default target size is used for
    // both sides and the proportions are not kept.
    Texture2D* source = Quadrants(2048, 1024);
    Material* m = MaterialWith(source);
    GameObject* root = tw->Create("Level");
    GameObject* hidden = tw->Create("Hidden", root->transform());
    Drawn(hidden, m);
    hidden->SetActive(false);  // inactive renderers are shrunk too
    // Sits on the parent, so the renderer on the hidden child has to be found through the
    // hierarchy.
    root->AddComponent<potato>();
    tw->Step();
    // Gives null if the material was left with another kind of texture, which the check below
    // reports.
    auto* made = dynamic_cast<Texture2D*>(m->mainTexture.Get());
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made, source);
    EXPECT_EQ(made->width(), 512);
    EXPECT_EQ(made->height(), 512);
    ExpectQuadrants(made);
    EXPECT_EQ(source->width(), 2048);  // the source is left as it was
    ExpectQuadrants(source);
  }
}

// Both renderers share one material, so a single pass meets it twice: the first visit replaces the
// file's texture with a copy, the second replaces that copy with another. Copies made by the
// component have to be freed when replaced, or each pass would leak one; a texture that came from
// a file may still be used elsewhere and must stay.
TEST_F(TextureReduction, AMaterialMetTwiceIsShrunkTwiceAndTheFirstCopyFreed) {
  Material* m = world().assets().Load<Material>("materials/concrete.material.json");
  ASSERT_NE(m, nullptr);
  // Kept as a reference, so that it can still be asked later whether the texture is alive.
  Ref<Texture> fromFile = m->mainTexture;
  GameObject* root = tw->Create("Props");
  Drawn(tw->Create("A", root->transform()), m);
  Drawn(tw->Create("B", root->transform()), m);
  auto* p = root->AddComponent<potato>();
  // Set between adding the component and the step, since the shrinking is done in that step.
  p->targetResolution = 16;
  tw->Step();
  ASSERT_NE(m->mainTexture.Get(), nullptr);
  EXPECT_EQ(m->mainTexture->width(), 16);
  // The texture file's own picture is never freed; the first shrunk copy is.
  EXPECT_NE(fromFile.Get(), nullptr);
  // Points at the copy now in use; the next pass replaces it, and the reference must then read as
  // missing.
  Ref<Texture> second = m->mainTexture;
  p->ReduceTextureResolution();
  EXPECT_TRUE(second.IsMissing());
  EXPECT_NE(fromFile.Get(), nullptr);
  EXPECT_EQ(m->mainTexture->width(), 16);
}

TEST_F(TextureReduction, UnusableSizesKeepTheTexture) {
  Texture2D* source = Quadrants(8, 8);
  Material* m = MaterialWith(source);
  GameObject* go = tw->Create("Prop");
  Drawn(go, m);
  // Zero, negative and too large. Each round adds one more component to the same prop, and the
  // source must still be in place after its step.
  for (int size : {0, -4, 9000}) {
    go->AddComponent<potato>()->targetResolution = size;
    tw->Step();
    EXPECT_EQ(m->mainTexture.Get(), source) << size;
  }
  EXPECT_TRUE(tw->Logged("is not a usable size"));
  // Without a source there is nothing to copy, so the result is null.
  EXPECT_EQ(TextureResize::ResizeTexture(world(), nullptr, 4, 4), nullptr);
}

TEST_F(TextureReduction, ShrinkHandsItsScratchTargetBack) {
  // The pool gives back a released target of the same size; a shrink that
  // kept its scratch target would make the pool grow by one each time.
  RenderTexture* scratch = RenderTexture::GetTemporary(world(), 16, 16, 0);
  RenderTexture::ReleaseTemporary(scratch);
  // Shrinking to 16x16 needs a scratch target of just the size released above. If it were kept,
  // the request that follows could not get the same one back.
  ASSERT_NE(TextureResize::ResizeTexture(world(), Quadrants(32, 32), 16, 16), nullptr);
  RenderTexture* next = RenderTexture::GetTemporary(world(), 16, 16, 0);
  EXPECT_EQ(next, scratch);
  RenderTexture::ReleaseTemporary(next);
  const int pool = PoolSize();
  for (int i = 0; i < 5; ++i) TextureResize::ResizeTexture(world(), Quadrants(8, 8), 4, 4);
  // The five shrinks may add one 4x4 target between them and the probe adds another, hence 2.
  // Keeping a target each time would add 5 and the probe.
  EXPECT_LE(PoolSize(), pool + 2);
  EXPECT_EQ(RenderTexture::active(world()), nullptr);  // the active target is put back
}

TEST_F(TextureReduction, ReducerGivesOnlyItsRendererACopy) {
  // 256x256 is the one size this component accepts, as the test after this one shows.
  Texture2D* source = Quadrants(256, 256);
  Material* shared = MaterialWith(source);
  GameObject* mine = tw->Create("Mine");
  MeshRenderer* myRenderer = Drawn(mine, shared);
  MeshRenderer* other = Drawn(tw->Create("Other"), shared);
  auto* reducer = mine->AddComponent<TextureReducer>();
  reducer->textureToReduce = source;
  tw->Step();
  auto* copy = dynamic_cast<Texture2D*>(myRenderer->material()->mainTexture.Get());
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, source);
  // The copy keeps the size of the source; what it gives up is the mip chain.
  EXPECT_EQ(copy->width(), 256);
  EXPECT_FALSE(copy->hasMipChain());
  ExpectQuadrants(copy);
  // The other renderer and the shared material itself must still show the source, so the copy has
  // to go into a material of the first renderer's own.
  EXPECT_EQ(other->sharedMaterial()->mainTexture.Get(), source);
  EXPECT_EQ(shared->mainTexture.Get(), source);
}

TEST_F(TextureReduction, ReducerRefusesASourceItCannotCopy) {
  struct Case {
    int side;
    bool readable;
    const char* log;
  };
  // Each row breaks one condition only: the first is readable but the wrong size, the second has
  // the right size but cannot be read. The log text shows which check refused it.
  for (const Case& c : {Case{128, true, "is 128x128, not 256x256"}, Case{256, false, "is not readable"}}) {
    Texture2D* source = Quadrants(c.side, c.side);
    // Applying with the second argument set makes the picture unreadable from then on.
    if (!c.readable) source->Apply(false, true);
    Material* shared = MaterialWith(source);
    GameObject* go = tw->Create("Reduced");
    Drawn(go, shared);
    go->AddComponent<TextureReducer>()->textureToReduce = source;
    tw->Step();
    // After a refusal the renderer keeps the source, not an empty or half-made copy.
    EXPECT_EQ(go->GetComponent<MeshRenderer>()->sharedMaterial()->mainTexture.Get(), source);
    EXPECT_TRUE(tw->Logged(c.log)) << c.log;
  }
}

// The camera stands at the origin and the movable cubes at 49, 50 and 51 along its axis, around a
// threshold of 50. NearSameMaterial is only about 2.2 away but uses the same material as Far, so
// it changes along with it. The textures start 64 wide and the target is 8, which makes a shrunk
// one easy to tell.
TEST_F(TextureReduction, MapPassOnASmallScene) {
  ASSERT_TRUE(tw->LoadSceneJson(R"({"objects": [
    {"id": 1, "name": "Camera", "tag": "MainCamera", "components": [{"component": "Camera"}]},
    {"id": 2, "name": "Wall", "static": true, "position": [0, 0, 5], "components": [
      {"component": "MeshFilter", "mesh": "builtin/cube"},
      {"component": "MeshRenderer", "materials": ["materials/hazard.material.json"]},
      {"component": "BoxCollider"}]},
    {"id": 3, "name": "Blocker", "static": true, "position": [3, 0, 5], "components": [{"component": "BoxCollider"}]},
    {"id": 4, "name": "Near", "position": [0, 0, 49], "components": [
      {"component": "MeshFilter", "mesh": "builtin/cube"},
      {"component": "MeshRenderer", "materials": ["materials/floor.material.json"]}]},
    {"id": 5, "name": "Far", "position": [0, 0, 51], "components": [
      {"component": "MeshFilter", "mesh": "builtin/cube"},
      {"component": "MeshRenderer", "materials": ["materials/concrete.material.json"]}]},
    {"id": 6, "name": "NearSameMaterial", "position": [1, 0, 2], "components": [
      {"component": "MeshFilter", "mesh": "builtin/cube"},
      {"component": "MeshRenderer", "materials": ["materials/concrete.material.json"]}]},
    {"id": 8, "name": "AtThreshold", "position": [0, 0, 50], "components": [
      {"component": "MeshFilter", "mesh": "builtin/cube"},
      {"component": "MeshRenderer", "materials": ["materials/greybox.material.json"]}]},
    {"id": 7, "name": "Optimizer", "components": [{"component": "MobileMapOptimization", "targetResolution": 8}]}
  ]})"));
  // The whole pass runs in this one step, so the checks below see its final state.
  tw->Step();
  auto texOf = [&](const char* path) { return Get<MeshRenderer>(path)->sharedMaterial()->mainTexture.Get(); };
  // Static scenery only casts its shadow; its collider stays, an invisible blocker's goes.
  EXPECT_EQ(Get<MeshRenderer>("Wall")->shadowCastingMode, ShadowCastingMode::ShadowsOnly);
  EXPECT_TRUE(Get<Collider>("Wall")->enabled());
  EXPECT_FALSE(Get<Collider>("Blocker")->enabled());
  // Far is not static, so it goes on being drawn and casting its shadow as before; only its
  // texture shrinks.
  EXPECT_EQ(Get<MeshRenderer>("Far")->shadowCastingMode, ShadowCastingMode::On);
  EXPECT_EQ(texOf("Near")->width(), 64);
  EXPECT_EQ(texOf("AtThreshold")->width(), 64);  // only farther than the threshold
  EXPECT_EQ(texOf("Far")->width(), 8);
  EXPECT_EQ(texOf("NearSameMaterial"), texOf("Far"));  // the material is shared
  EXPECT_EQ(texOf("Wall")->width(), 64);               // static things keep their size
}

TEST_F(TextureReduction, MapPassWithoutACameraStillDoesTheStaticPart) {
  // Far lies at 500, well past the threshold used in the test above, so its texture stays 64 wide
  // only because there is no camera to measure from.
  ASSERT_TRUE(tw->LoadSceneJson(R"({"objects": [
    {"id": 3, "name": "Blocker", "static": true, "components": [{"component": "BoxCollider"}]},
    {"id": 5, "name": "Far", "position": [0, 0, 500], "components": [
      {"component": "MeshFilter", "mesh": "builtin/cube"},
      {"component": "MeshRenderer", "materials": ["materials/concrete.material.json"]}]},
    {"id": 7, "name": "Optimizer", "components": [{"component": "MobileMapOptimization"}]}]})"));
  tw->Step();
  // Switching off the blocker's collider needs no distance, so a missing camera must not end the
  // pass before it.
  EXPECT_FALSE(Get<Collider>("Blocker")->enabled());
  EXPECT_EQ(Get<MeshRenderer>("Far")->sharedMaterial()->mainTexture->width(), 64);
  EXPECT_TRUE(tw->Logged("no main camera"));
}

TEST_F(TextureReduction, BlurRunsOnEveryPictureOfItsCamera) {
  Material* blur = MaterialWith(nullptr);
  GameObject* cam = tw->Create("Camera");
  cam->tag = "MainCamera";
  cam->AddComponent<Camera>();
  auto* m = cam->AddComponent<MotionBlurMobile>();
  // Material and amount are set before the first step; the filter writes the amount into the
  // material when the camera's picture passes through it.
  m->blurMaterial = blur;
  m->blurAmount = 0.35f;
  tw->Step(2);
  EXPECT_FLOAT_EQ(blur->GetFloat("_BlurAmount"), 0.35f);
  const int pool = PoolSize();
  tw->Step(10);
  // Ten frames may add one scratch target for the blur, and the probe adds one more. A target kept
  // each frame would add about ten.
  EXPECT_LE(PoolSize(), pool + 2);  // the blur's scratch target is handed back each frame
  m->SetEnabled(false);
  // Changed only after switching off: if the filter still ran, the material would now read 0.9.
  m->blurAmount = 0.9f;
  tw->Step();
  EXPECT_FLOAT_EQ(blur->GetFloat("_BlurAmount"), 0.35f);  // off: no longer in the camera's chain
  tw->Create("NoCamera")->AddComponent<MotionBlurMobile>();
  // No step has been taken since the component was added, so the missing camera is already
  // reported while it is being added.
  EXPECT_TRUE(tw->Logged("no camera on this object"));
}

TEST_F(TextureReduction, ShaderListLoads) {
  auto* lib = world().assets().Load<ShaderLibrary>("settings/game.shaders.json");
  ASSERT_NE(lib, nullptr);
  // The whole list is compared, so order matters, and an added shader has to be added here too.
  EXPECT_EQ(lib->_shaders, (std::vector<std::string>{"Standard", "Unlit"}));
}

}  // namespace
