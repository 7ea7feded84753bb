// A long session loads scenes thousands of times: once the first loads have filled
// the caches, the memory in use stays flat.

#include <gtest/gtest.h>
#include <malloc.h>

#include <memory>
#include <string>
#include <vector>

#include "game/register_all.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/reflect/registry.h"
#include "platform/scene/project_settings.h"
#include "platform/scene/scene_manager.h"
#include "platform/testing/test_world.h"

namespace {

// Counts bytes in allocated heap chunks; blocks that glibc maps separately with mmap are not in
// this figure.
size_t HeapInUse() { return mallinfo2().uordblks; }

TEST(SceneLoadMemory, TwoThousandLoadsUseNoMoreThanTwoHundred) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator keeps freed memory aside; measured in the plain build";
#endif
  RegisterAllClasses(Registry::Default());
  auto tw = std::make_unique<TestWorld>(GAME_ASSETS_DIR);
  World& world = tw->world();
  world.log().echo = false;
  const std::vector<std::string> scenes = world.project().scenes;
  ASSERT_FALSE(scenes.empty());
  size_t after200 = 0;
  for (int i = 1; i <= 2000; ++i) {
    // The index wraps round the list: with three scenes the order is 1, 2, 0, 1 and so on.
    ASSERT_TRUE(world.scenes().LoadSceneNow(scenes[i % scenes.size()])) << scenes[i % scenes.size()];
    tw->Step(1);
    if (i == 200) {
      // Trimmed before both readings, so they are taken in the same state.
      malloc_trim(0);
      after200 = HeapInUse();
    }
  }
  malloc_trim(0);
  const size_t after2000 = HeapInUse();
  // The 1800 loads in between may add 2 MiB, about 1165 bytes each. Subtracting as doubles lets a
  // shrinking heap give a negative number, where size_t would wrap to a huge one.
  EXPECT_LT(static_cast<double>(after2000) - static_cast<double>(after200), 2.0 * (1 << 20))
      << "after 200 loads: " << after200 / 1024 << " KiB, after 2000: " << after2000 / 1024 << " KiB";
  EXPECT_LE(world.log().lines().size(), Log::kKeptLines);
}

}  // namespace
