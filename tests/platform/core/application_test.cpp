/*
 * Exercises the per-world application object: which addresses it agrees to open, how a scene asks
 * it to quit or open a page, and the platform facts and folders it reports. The test worlds are
 * headless, so an accepted address is recorded in a list and logged, and the tests read that list
 * and the log.
 */
#include "platform/engine/application.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/testing/test_world.h"

namespace {

TEST(Application, OpenURLRefusesAnythingButPlainWebAddresses) {
  TestWorld tw;
  Application& app = ApplicationOf(tw.world());
  const char* refused[] = {
      "file:///etc/passwd",
      "javascript:alert(1)",
      "ftp://example.com/",
      "https://example.com/$(reboot)",
      "https://example.com/;rm -rf ~",
      "https://example.com/`id`",
      "https://example.com/a b",
      "https://example.com/\nnext",
      "https://",
      "https://good.com@evil.com/",
      "",
  };
  for (const char* url : refused) {
    SCOPED_TRACE(url);
    EXPECT_FALSE(app.OpenURL(url));
  }
  EXPECT_TRUE(app.openedUrls().empty());
  // One log line per refusal, the empty address included, so the count must match the table's
  // size.
  EXPECT_EQ(tw.LogCount("Application.OpenURL refused"), static_cast<int>(std::size(refused)));
  EXPECT_FALSE(tw.Logged("\nnext"));  // the log line stays one line
}

TEST(Application, HeadlessOpenURLRecordsWebAddressesWithoutOpening) {
  TestWorld tw;
  Application& app = ApplicationOf(tw.world());
  EXPECT_TRUE(app.OpenURL("https://play.example.com/store/apps/details?id=com.x.y&hl=en"));
  // The scheme is matched without regard to case, and a port and a fragment are allowed.
  EXPECT_TRUE(app.OpenURL("HTTP://example.com:8080/#top"));
  EXPECT_EQ(app.openedUrls().size(), 2u);
  EXPECT_TRUE(tw.Logged("headless, not opened"));
}

TEST(Application, ScenesReachQuitAndOpenURLThroughApplicationControl) {
  RegisterApplicationClasses(Registry::Default());
  TestWorld tw;
  GameObject* go = tw.Create("Menu");
  auto* control = go->AddComponent<ApplicationControl>();
  // Calls the operation by its registered name with an argument; Quit below goes through the
  // object's message instead, and both must reach the same world.
  EXPECT_TRUE(tw->CallOperation(control, "OpenURL", std::string("https://example.com/")));
  EXPECT_EQ(ApplicationOf(tw.world()).openedUrls().size(), 1u);
  EXPECT_FALSE(tw->quitRequested());
  go->SendMessage("Quit");
  EXPECT_TRUE(tw->quitRequested());
}

TEST(Application, PlatformFactsAreInjectableAndPathsPointAtTheRightFolders) {
  WorldOptions o = TestWorld::Options(GAME_ASSETS_DIR);
  o.prefsDir = "/tmp/prefs-here";
  TestWorld tw(o);
  Application& app = ApplicationOf(tw.world());
  EXPECT_FALSE(app.isMobilePlatform());
  app.SetIsMobilePlatform(true);
  // Looked up again on purpose: the flag has to live in the world's own object.
  EXPECT_TRUE(ApplicationOf(tw.world()).isMobilePlatform());
  EXPECT_EQ(app.persistentDataPath(), "/tmp/prefs-here");
  // Paths are compared, not strings, and the expected one is normalised first because the asset
  // folder may be given with dot segments.
  EXPECT_EQ(std::filesystem::path(app.dataPath()), std::filesystem::path(GAME_ASSETS_DIR).lexically_normal());
  EXPECT_FALSE(app.platform().empty());
  // Each world has its own.
  TestWorld other;
  EXPECT_FALSE(ApplicationOf(other.world()).isMobilePlatform());
}

}  // namespace
