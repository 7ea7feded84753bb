// Run-time pictures can be freed when replaced; pictures from files cannot.
// A texture made no longer readable says so to pixel copies.

#include <gtest/gtest.h>

#include "platform/render/render_classes.h"
#include "platform/render/texture.h"
#include "platform/testing/test_world.h"

namespace {

TEST(TextureLifetime, OnlyRunTimeTexturesAreReleased) {
  RegisterRenderClasses(Registry::Default());
  TestWorld tw(GAME_ASSETS_DIR);
  World& world = tw.world();
  Texture2D* fromFile = world.assets().Load<Texture2D>("textures/white.png");
  ASSERT_NE(fromFile, nullptr);
  Ref<Texture2D> made = Texture2D::Create(world, 4, 4);
  EXPECT_FALSE(world.assets().Release(fromFile));
  EXPECT_EQ(world.assets().Load<Texture2D>("textures/white.png"), fromFile);
  EXPECT_TRUE(world.assets().Release(made.Get()));
  EXPECT_TRUE(made.IsMissing());
  EXPECT_FALSE(world.assets().Release(nullptr));
}

TEST(TextureLifetime, ApplyCanMakeATextureUnreadable) {
  Texture2D t(2, 2);
  EXPECT_TRUE(t.isReadable());
  t.Apply();
  EXPECT_TRUE(t.isReadable());
  t.Apply(true, true);
  EXPECT_FALSE(t.isReadable());
}

}  // namespace
