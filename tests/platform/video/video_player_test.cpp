#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/core/application.h"
#include "platform/testing/test_world.h"
#include "platform/video/video_classes.h"
#include "platform/video/video_player.h"

namespace fs = std::filesystem;

namespace {

// A data folder with a half-second, 10 frames a second test clip in it.
class Video : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir = fs::temp_directory_path() / ("video-test-" + std::to_string(::getpid()));
    fs::create_directories(dir / "video");
    std::string cmd = "ffmpeg -loglevel error -y -f lavfi -i testsrc=size=64x48:rate=10 -t 0.5 -c:v mpeg4 " +
                      (dir / "video" / "clip.mp4").string() + " > /dev/null 2>&1";
    haveClip = std::system(cmd.c_str()) == 0 && fs::exists(dir / "video" / "clip.mp4");
    std::ofstream(dir / "video" / "broken.mp4") << "this is not a video at all";
  }
  static void TearDownTestSuite() { fs::remove_all(dir); }

  Video() : tw((RegisterVideoClasses(Registry::Default()), TestWorld(dir.string()))) { tw.dt = 0.02f; }

  VideoPlayer* Player(const std::string& url, bool loop = false) {
    GameObject* go = tw.Create("Screen");
    go->SetActive(false);
    auto* p = go->AddComponent<VideoPlayer>();
    p->url = url;
    p->isLooping = loop;
    go->SetActive(true);  // wakes with its url set: plays on awake
    return p;
  }

  static inline fs::path dir;
  static inline bool haveClip = false;
  TestWorld tw;
};

TEST_F(Video, EndEventFiresOnceAfterTheLastFrame) {
  if (!haveClip) GTEST_SKIP() << "ffmpeg is not installed";
  VideoPlayer* p = Player("video/clip.mp4");
  ASSERT_TRUE(p->isPlaying());
  int ended = 0;
  double endedAt = -1;
  p->OnLoopPointReached([&](VideoPlayer* v) {
    ++ended;
    endedAt = v->time();
  });
  tw.StepSeconds(0.3);
  EXPECT_TRUE(p->isPlaying());
  EXPECT_EQ(ended, 0);
  EXPECT_EQ(p->width(), 64);
  EXPECT_EQ(p->pixels().size(), 64u * 48u * 4u);
  EXPECT_NEAR(p->frame(), 2, 1);
  tw.StepSeconds(0.7);
  EXPECT_EQ(ended, 1);
  EXPECT_NEAR(endedAt, 0.5, 0.05);
  EXPECT_FALSE(p->isPlaying());
  EXPECT_EQ(p->frame(), 4);
}

TEST_F(Video, LoopingVideoEndsEachLoopAndSceneListenersHearIt) {
  if (!haveClip) GTEST_SKIP() << "ffmpeg is not installed";
  VideoPlayer* p = Player("video/clip.mp4", true);
  int ended = 0;
  p->loopPointReached.AddListener([&](const Arg& a) {
    ++ended;
    EXPECT_EQ(std::get<Object*>(a), p);
  });
  tw.StepSeconds(1.3);
  EXPECT_EQ(ended, 2);
  EXPECT_TRUE(p->isPlaying());
  p->Pause();
  double t = p->time();
  tw.Step(10);
  EXPECT_EQ(p->time(), t);
  p->Stop();
  EXPECT_FALSE(p->isPlaying());
  EXPECT_EQ(p->time(), 0);
}

TEST_F(Video, AbsolutePathInsideTheDataFolderPlays) {
  if (!haveClip) GTEST_SKIP() << "ffmpeg is not installed";
  VideoPlayer* p = Player(ApplicationOf(tw.world()).dataPath() + "/video/clip.mp4");
  EXPECT_TRUE(p->isPlaying());
  VideoPlayer* q = Player("file://" + ApplicationOf(tw.world()).dataPath() + "/video/clip.mp4");
  EXPECT_TRUE(q->isPlaying());
}

TEST_F(Video, MissingBrokenOrOutsideFilesAreLoggedAndNeverPlay) {
  const char* urls[] = {"video/missing.mp4", "video/broken.mp4", "/etc/passwd", "../outside.mp4",
                        "http://example.com/v.mp4", "file:///etc/hosts"};
  for (const char* url : urls) {
    SCOPED_TRACE(url);
    tw.log().Clear();
    VideoPlayer* p = Player(url);
    EXPECT_FALSE(p->isPlaying());
    EXPECT_TRUE(tw.Logged(std::string("cannot play \"") + url + "\""));
    tw.Step(30);
    p->Play();
    EXPECT_FALSE(p->isPlaying());
  }
}

}  // namespace
