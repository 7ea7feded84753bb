/*
 * Plays short generated clips through a VideoPlayer in a test world and checks when playback ends,
 * which picture is up, where it is drawn and which urls are refused. The suite makes its data
 * folder and clips once; the Video fixture then builds a fresh world over that folder for a test,
 * and Player() wakes a player in it. Tests advance time by stepping the world, so the expected
 * frames follow from the step length and the clip's frame rate. Tests that read the drawn picture
 * build a second world with a small screen of its own.
 */
#include "platform/video/video_player.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/engine/application.h"
#include "platform/render/renderer.h"
#include "platform/render/texture.h"
#include "platform/testing/test_world.h"
#include "platform/video/video_classes.h"

namespace fs = std::filesystem;

namespace {

// A data folder with half-second, 10 frames a second test clips in it: a
// moving pattern, and one red over blue.
class Video : public ::testing::Test {
 protected:
  // Runs once before the suite's first test, so the clips are encoded a single time and shared.
  // The process id in the folder name keeps two test processes running at once from deleting each
  // other's files.
  static void SetUpTestSuite() {
    dir = fs::temp_directory_path() / ("video-test-" + std::to_string(::getpid()));
    fs::create_directories(dir / "video");
    // Half a second at 10 frames a second gives five pictures, numbered 0 to 4 and 0.1 s apart.
    // The frame, time and loop counts expected below come from these numbers.
    std::string cmd = "ffmpeg -loglevel error -y -f lavfi -i testsrc=size=64x48:rate=10 -t 0.5 -c:v mpeg4 " +
                      (dir / "video" / "clip.mp4").string() + " > /dev/null 2>&1";
    // Two 64x24 halves stacked make a 64x48 picture whose top and bottom differ, so a copy turned
    // upside down shows up.
    std::string updown =
        "ffmpeg -loglevel error -y -f lavfi -i \"color=c=red:s=64x24:r=10[a];color=c=blue:s=64x24:r=10[b];"
        "[a][b]vstack\" -t 0.5 -c:v mpeg4 " +
        (dir / "video" / "updown.mp4").string() + " > /dev/null 2>&1";
    haveClip =
        std::system(cmd.c_str()) == 0 && fs::exists(dir / "video" / "clip.mp4") && std::system(updown.c_str()) == 0;
    // Written whether or not ffmpeg ran, because the test of refused files does not ask for
    // haveClip.
    std::ofstream(dir / "video" / "broken.mp4") << "this is not a video at all";
  }
  static void TearDownTestSuite() { fs::remove_all(dir); }

  // The comma makes the registration run before the world is built. A step of 0.02 s means five
  // steps to one picture of the clip.
  Video() : tw((RegisterVideoClasses(Registry::Default()), TestWorld(dir.string()))) { tw.dt = 0.02f; }

  // The object is switched off first so that adding the component does not wake it before url and
  // isLooping are set.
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
  // 0.3 s is the edge between pictures 2 and 3, so the frame check below accepts 1 to 3.
  tw.StepSeconds(0.3);
  EXPECT_TRUE(p->isPlaying());
  EXPECT_EQ(ended, 0);
  EXPECT_EQ(p->width(), 64);
  EXPECT_EQ(p->pixels().size(), 64u * 48u * 4u);
  EXPECT_NEAR(p->frame(), 2, 1);
  // Brings the total to 1.0 s, twice the clip's length, which leaves time for a second end event
  // to show itself if one were sent.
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
  // The loops end at 0.5 s and 1.0 s and the next end is due at 1.5 s, so 1.3 s gives two with 0.2
  // s to spare.
  tw.StepSeconds(1.3);
  EXPECT_EQ(ended, 2);
  EXPECT_TRUE(p->isPlaying());
  p->Pause();
  double t = p->time();
  // Ten steps are 0.2 s, two pictures' worth, and the paused clock must not move at all.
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

// Share of pixels that are not black.
float Lit(const std::vector<Color32>& px) {
  // Without this an empty picture would divide zero by zero below.
  if (px.empty()) return 0;
  size_t n = 0;
  for (const Color32& c : px) n += c.r + c.g + c.b > 60;
  return static_cast<float>(n) / px.size();
}

WorldOptions ScreenOptions(const fs::path& dir, bool gpu) {
  WorldOptions o = TestWorld::Options(dir.string());
  o.renderOffscreen = gpu;
  o.screenWidth = 64;
  o.screenHeight = 48;
  return o;
}

TEST_F(Video, RenderTextureModeCopiesEachPictureIntoTheTarget) {
  if (!haveClip) GTEST_SKIP() << "ffmpeg is not installed";
  // The null device goes first, so its checks have already run when a machine without GL skips the
  // second pass.
  for (bool gpu : {false, true}) {
    SCOPED_TRACE(gpu ? "GLES3 device" : "null device");
    TestWorld w(ScreenOptions(dir, gpu));
    auto* target = w->assets().Add(std::make_unique<RenderTexture>(32, 24, 0));
    target->SetOwnerWorld(&w.world());
    GameObject* go = w.Create("Screen");
    go->SetActive(false);
    auto* p = go->AddComponent<VideoPlayer>();
    p->url = "video/updown.mp4";
    p->renderMode = VideoRenderMode::RenderTexture;
    p->targetTexture = target;
    go->SetActive(true);
    w.Step(3);
    if (gpu && !w->Get<Renderer>()->hasGpu()) GTEST_SKIP() << "no off-screen GL context here";
    ASSERT_NE(p->texture(), nullptr);
    EXPECT_EQ(p->texture()->width(), 64);
    std::vector<Color32> px;
    int tw = 0, th = 0;
    ASSERT_TRUE(w->Get<Renderer>()->ReadTarget(target, 0, 0, 32, 24, px, tw, th));
    EXPECT_GT(Lit(px), 0.9f);
    // Upright, scaled to the target: red on top (rows run bottom first), blue below.
    Color32 top = px[20 * 32 + 16], bottom = px[3 * 32 + 16];
    // Row 20 of 24 lies in the upper half and row 3 in the lower. The limits of 200 and 60 leave
    // room for colours shifted by the lossy encoding and the scaling.
    EXPECT_GT(top.r, 200);
    EXPECT_LT(top.b, 60);
    EXPECT_GT(bottom.b, 200);
    EXPECT_LT(bottom.r, 60);
  }
}

TEST_F(Video, CameraPlanesShowThePictureOnlyWhilePlaying) {
  if (!haveClip) GTEST_SKIP() << "ffmpeg is not installed";
  TestWorld w(ScreenOptions(dir, true));
  w.dt = 0.02f;
  ASSERT_TRUE(w.LoadSceneJson(R"({"objects": [
    {"id": 1, "name": "Camera", "tag": "MainCamera", "position": [0, 0, -4],
     "components": [{"component": "Camera", "clearFlags": "SolidColor", "backgroundColor": [0, 0, 0, 1]}]},
    {"id": 2, "name": "Screen", "components": [{"component": "VideoPlayer", "url": "video/clip.mp4",
       "renderMode": "CameraFarPlane", "targetCamera": {"ref": 1}}]},
    {"id": 3, "name": "Cube", "components": [{"component": "MeshFilter", "mesh": "builtin/cube"},
       {"component": "MeshRenderer", "materials": [{"shader": "Unlit", "color": [0, 1, 0, 1]}]}]}
  ]})"));
  w.Step();
  Renderer* r = w->Get<Renderer>();
  if (!r->hasGpu()) GTEST_SKIP() << "no off-screen GL context here";
  auto* p = w->Find("Screen")->GetComponent<VideoPlayer>();
  std::vector<Color32> px;
  int fw = 0, fh = 0;
  // Steps once before reading, so a change made to the player shows in the picture. The result
  // stays in px for the pixel checks that follow a call.
  auto frame = [&] {
    w.Step();
    EXPECT_TRUE(r->ReadFrame(px, fw, fh));
    return Lit(px);
  };
  EXPECT_GT(frame(), 0.5f);
  EXPECT_EQ(px[24 * fw + 32], Color32(0, 255, 0, 255));  // behind the scene: the cube stays in front
  p->renderMode = VideoRenderMode::CameraNearPlane;
  frame();
  EXPECT_NE(px[24 * fw + 32], Color32(0, 255, 0, 255));  // in front of it
  p->targetCameraAlpha = 0;
  frame();
  EXPECT_EQ(px[24 * fw + 32], Color32(0, 255, 0, 255));
  EXPECT_EQ(px[2 * fw + 2], Color32(0, 0, 0, 255));
  p->targetCameraAlpha = 1;
  w.StepSeconds(1);  // past the end
  EXPECT_FALSE(p->isPlaying());
  // The green cube still counts as lit, so the share drops but is not expected to reach zero.
  EXPECT_LT(frame(), 0.3f);  // the camera's own picture again
}

TEST_F(Video, MissingBrokenOrOutsideFilesAreLoggedAndNeverPlay) {
  const char* urls[] = {"video/missing.mp4", "video/broken.mp4",         "/etc/passwd",
                        "../outside.mp4",    "http://example.com/v.mp4", "file:///etc/hosts"};
  for (const char* url : urls) {
    SCOPED_TRACE(url);
    // Cleared for each url so that the message found below belongs to this one and not to an
    // earlier player.
    tw.log().Clear();
    VideoPlayer* p = Player(url);
    EXPECT_FALSE(p->isPlaying());
    EXPECT_TRUE(tw.Logged(std::string("cannot play \"") + url + "\""));
    tw.Step(30);
    // Asking again must not start it either, even after 30 steps.
    p->Play();
    EXPECT_FALSE(p->isPlaying());
  }
}

}  // namespace

// Files that are not what their name says, or not files at all, never reach past the
// data folder and never block the game: a playlist or concatenation list dressed as a
// clip that names a video outside, a pipe in place of the clip, an unknown container.
TEST_F(Video, DisguisedFilesAndPipesAreRefusedWithoutBlocking) {
  if (!haveClip) GTEST_SKIP() << "ffmpeg is not installed";
  // A real, playable clip beside the data folder: a player that followed the lists below would
  // start playing and fail the test.
  fs::path outside = dir.parent_path() / ("video-outside-" + std::to_string(::getpid()) + ".mp4");
  fs::copy_file(dir / "video" / "clip.mp4", outside, fs::copy_options::overwrite_existing);
  std::ofstream(dir / "video" / "playlist.mp4") << "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\n"
                                                << outside.string() << "\n#EXT-X-ENDLIST\n";
  std::ofstream(dir / "video" / "list.mp4") << "ffconcat version 1.0\nfile '" << outside.string() << "'\n";
  // This list names a clip inside the folder, so the refusal has to come from the list itself and
  // not from where it points.
  std::ofstream(dir / "video" / "inside.m3u8") << "#EXTM3U\n#EXTINF:1,\nclip.mp4\n#EXT-X-ENDLIST\n";
  fs::copy_file(dir / "video" / "clip.mp4", dir / "video" / "clip.txt", fs::copy_options::overwrite_existing);
  // Opening a pipe for reading normally waits until something writes to it. Nothing writes here,
  // so a player that opened it that way would hang the test.
  ASSERT_EQ(::mkfifo((dir / "video" / "pipe.mp4").c_str(), 0600), 0);
  for (const char* url :
       {"video/playlist.mp4", "video/list.mp4", "video/inside.m3u8", "video/clip.txt", "video/pipe.mp4"}) {
    SCOPED_TRACE(url);
    tw.log().Clear();
    VideoPlayer* p = Player(url);
    EXPECT_FALSE(p->isPlaying());
    EXPECT_TRUE(tw.Logged(std::string("cannot play \"") + url + "\""));
    tw.Step(5);
    EXPECT_EQ(p->frame(), -1);
  }
  // It lies outside dir, so TearDownTestSuite would not remove it.
  fs::remove(outside);
  // The real clip beside them still plays.
  VideoPlayer* good = Player("video/clip.mp4");
  tw.Step(3);
  EXPECT_TRUE(good->isPlaying());
  EXPECT_GE(good->frame(), 0);
}
