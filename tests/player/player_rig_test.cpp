// The player rig in a small headless world: the touch layout, the pad's look,
// the use ray, and the rumble of a hit.

#include "player/player_rig.h"

#include <cmath>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/captions.h"
#include "platform/prefs/prefs.h"
#include "platform/render/render_settings.h"
#include "player/haptics.h"
#include "player/usable.h"
#include "player_test.h"

namespace {

// A body turned and walked by the rig itself (no walking controller of its own),
// with a camera, in front of three usable boxes: a near one, one out of its reach,
// one behind a wall.
constexpr const char* kScene = R"({"objects": [
  {"id": 1, "name": "Player", "tag": "Player", "position": [0, 1, 0],
   "components": [{"component": "CharacterController"}]},
  {"id": 2, "name": "Main Camera", "parent": 1, "tag": "MainCamera", "position": [0, 0.6, 0],
   "components": [{"component": "Camera"}]},
  {"id": 3, "name": "Near", "position": [0, 1.6, 2],
   "components": [{"component": "BoxCollider"}, {"component": "Usable", "prompt": "Open"}]},
  {"id": 4, "name": "Far", "position": [3, 1.6, 3],
   "components": [{"component": "BoxCollider"}, {"component": "Usable", "prompt": "Take", "useDistance": 2}]},
  {"id": 5, "name": "Wall", "position": [-3, 1.6, 1.5], "scale": [1, 1, 0.2],
   "components": [{"component": "BoxCollider"}]},
  {"id": 6, "name": "Hidden", "position": [-3, 1.6, 2],
   "components": [{"component": "BoxCollider"}, {"component": "Usable", "prompt": "Read"}]},
  {"id": 9, "name": "Rig", "components": [{"component": "PlayerRig"}]}
]})";

class PlayerRigTest : public PlayerTest {
 protected:
  PlayerRig* Rig() { return Find("Rig")->GetComponent<PlayerRig>(); }
  // Angles above 180 have 360 taken off, so 350 reads as -10. A turn to the left is then negative,
  // and a yaw near zero stays near zero on both sides.
  float Yaw() {
    const float y = Find("Player")->transform()->eulerAngles().y;
    return y > 180 ? y - 360 : y;
  }
  void Face(float yaw) { Find("Player")->transform()->SetEulerAngles(Vector3(0, yaw, 0)); }
};

// The body stands at height 1 and the camera 0.6 above it, so the eye is at 1.6, the height of the
// boxes' centres. A level ray can therefore pick a box by yaw alone, with no pitch to set.
TEST_F(PlayerRigTest, TheUseRayTakesTheNearestUsableWithinItsReachAndNotThroughWalls) {
  ASSERT_TRUE(Load(kScene));
  tw->Step(2);
  struct Case {
    float yaw;
    const char* target;  // null: nothing to use
  };
  // Far is 4.2 m away, beyond its own 2 m; Hidden is behind the wall.
  const Case cases[] = {{0, "Near"}, {45, nullptr}, {-56.3f, nullptr}};
  for (const Case& c : cases) {
    Face(c.yaw);
    // The rig needs a frame with the new heading before Target() is read.
    tw->Step();
    Usable* target = Rig()->Target();
    // A null target and a null expectation both become the empty string, so one comparison serves
    // the hit and the miss.
    EXPECT_EQ(target ? target->gameObject()->name : std::string(), c.target ? c.target : "") << c.yaw;
  }
  Face(0);
  tw->Step();
  // The key is let go before the pad button goes down, so the two presses are separate. The count
  // is a running total, and nothing was used in the loop above, which makes 2 one use from each
  // device.
  tw->Key(KeyCode::E, true);
  tw->Step();
  tw->Key(KeyCode::E, false);
  tw->Step(3);
  input().QueueJoystickButton(2, true);  // X
  tw->Step();
  input().QueueJoystickButton(2, false);
  tw->Step();
  const int uses = Find("Near")->GetComponent<Usable>()->timesUsed();
  EXPECT_EQ(uses, 2) << "one use per press, from the key and from the pad";
}

TEST_F(PlayerRigTest, TheRightStickHasADeadZoneAndTurnsFasterWhileHeldOver) {
  ASSERT_TRUE(Load(kScene));
  tw->Step(2);
  input().QueueJoystickAxis(2, 0.1f);
  // Thirty frames, so that even a tiny turn per frame would add up and show.
  tw->Step(30);
  EXPECT_FLOAT_EQ(Yaw(), 0) << "inside the dead zone";

  input().QueueJoystickAxis(2, 1);
  tw->Step();
  // The yaw was 0 until this frame, so its value is also the turn made in one frame.
  const float first = Yaw();
  tw->Step(40);
  const float before = Yaw();
  tw->Step();
  // Again the turn of a single frame, to compare like with like. The subtraction holds only if the
  // yaw doesn't pass 180 in that frame, where Yaw() jumps to -180.
  const float later = Yaw() - before;
  EXPECT_GT(first, 0);
  EXPECT_GT(later, first * 1.5f) << "held over, the turn speeds up";

  // Mapped like Yaw(), so looking up is negative: 350 becomes -10. Without this, a small look up
  // would read as a large positive angle and the comparisons below would turn round.
  auto pitch = [&] {
    const float x = Find("Player/Main Camera")->transform()->localEulerAngles().x;
    return x > 180 ? x - 360 : x;
  };
  input().QueueJoystickAxis(2, 0);
  input().QueueJoystickAxis(3, 1);  // up
  tw->Step(10);
  const float up = pitch();
  tw->Step(5);
  EXPECT_LT(up, 0) << "pushing up looks up";
  EXPECT_LT(pitch(), up) << "and keeps looking further up";

  // The stick is still held up from before; only the preference changes. The pitch must then grow
  // from its negative value, which shows that the setting takes effect during play without
  // reloading the scene.
  world().prefs().SetInt("PadLookInverted", -1);
  const float level = pitch();
  tw->Step(10);
  EXPECT_GT(pitch(), level) << "inverted: pushing up looks down";
}

TEST_F(PlayerRigTest, TouchButtonsAreThumbSizedAndClearOfEachOtherAndTheTopBand) {
  ASSERT_TRUE(Load(kScene));
  PlayerRig* rig = Rig();
  // Labels and keys are matched by index, so both lists need the same length and order.
  rig->toolLabels = {"Green", "Purple", "Flare"};
  rig->toolKeys = {KeyCode::Alpha1, KeyCode::Alpha2, KeyCode::Alpha3};
  const std::pair<int, int> screens[] = {{1170, 540}, {1280, 720}, {800, 480}, {2400, 1080}};
  for (bool hands : {true, false}) {
    rig->handButtons = hands;
    for (auto [w, h] : screens) {
      const auto buttons = rig->Layout(w, h);
      // The hand buttons account for two of the seven.
      EXPECT_EQ(buttons.size(), hands ? 7u : 5u);
      for (size_t i = 0; i < buttons.size(); ++i) {
        const Rect& r = buttons[i].rect;
        EXPECT_GE(r.width, 64) << w << "x" << h;
        EXPECT_GE(r.x, w * 0.5f) << buttons[i].label << " stays on the right half";
        EXPECT_GE(r.y, 0);
        // Rects count up from the bottom of the screen, so y + height is the top edge. The 800x480
        // screen is the tightest, as everything must end at or below 384.
        EXPECT_LE(r.y + r.height, h - 96) << buttons[i].label << " clear of the top band and pause";
        // Starting at i + 1 checks each pair once and never a button against itself.
        for (size_t j = i + 1; j < buttons.size(); ++j)
          EXPECT_FALSE(r.Overlaps(buttons[j].rect)) << buttons[i].label << " / " << buttons[j].label;
      }
    }
  }
}

// On a phone held sideways the caption box narrows between the button
// columns while the touch controls show, and widens again when they hide.
TEST_F(PlayerRigTest, CaptionsStayClearOfTheTouchButtons) {
  ASSERT_TRUE(Load(kScene));
  PlayerRig* rig = Rig();
  rig->toolLabels = {"Green", "Purple", "Flare"};
  rig->toolKeys = {KeyCode::Alpha1, KeyCode::Alpha2, KeyCode::Alpha3};
  const int w = 1170, h = 540;
  // The world's screen must have the same size as the one passed to both Layout calls, or the two
  // layouts would be compared on different screens.
  Screen::Of(world()).SetSize(w, h);
  GameObject* voice = tw->Create("Voice");
  voice->transform()->SetPosition(Vector3(0, 1, 3));
  auto* source = voice->AddComponent<AudioSource>();
  source->playOnAwake = false;
  source->clip = world().assets().Load<AudioClip>("audio/voice_they_never_left.wav");
  source->Play();
  // Touch() runs a frame itself. The finger is lifted again, yet the controls must stay shown,
  // because it is their presence and not a held finger that narrows the captions.
  Touch(1, TouchPhase::Began, 900, 300);
  tw->Step();
  Touch(1, TouchPhase::Ended, 900, 300);
  tw->Step();
  ASSERT_TRUE(rig->touchControlsShown());
  CaptionSystem* captions = CaptionSystem::Of(world());
  ASSERT_NE(captions, nullptr);
  auto lines = captions->Layout(w, h);
  ASSERT_FALSE(lines.empty());
  const float narrow = lines[0].width;
  for (const auto& line : lines) {
    // Captions are placed from the top, the buttons from the bottom.
    const Rect box(line.x, h - line.y - line.height, line.width, line.height);
    for (const auto& b : rig->Layout(w, h)) EXPECT_FALSE(box.Overlaps(b.rect)) << b.label;
    EXPECT_GE(line.x, 0);
  }
  // A key press hides the touch controls. The caption has to be still showing after it, hence the
  // second check that lines is not empty before lines[0] is read.
  tw->Key(KeyCode::W, true);
  tw->Step();
  ASSERT_FALSE(rig->touchControlsShown());
  lines = captions->Layout(w, h);
  ASSERT_FALSE(lines.empty());
  EXPECT_GT(lines[0].width, narrow);
}

TEST_F(PlayerRigTest, ATouchOnAButtonPressesItsKeyAndTheStickWalks) {
  ASSERT_TRUE(Load(kScene));
  Screen::Of(world()).SetSize(1280, 720);
  tw->Step();
  const auto buttons = Rig()->Layout(1280, 720);
  // Relies on Layout() putting the button that holds Space first; a new order there breaks this
  // test.
  const Rect jump = buttons[0].rect;
  Touch(3, TouchPhase::Began, jump.x + 10, jump.y + 10);
  tw->Step();
  EXPECT_TRUE(input().GetKey(KeyCode::Space));
  EXPECT_TRUE(Rig()->touchControlsShown());
  Touch(3, TouchPhase::Ended, jump.x + 10, jump.y + 10);
  tw->Step(2);
  EXPECT_FALSE(input().GetKey(KeyCode::Space));

  // A drag on the right half turns; the touch's own invert leaves the mouse's alone.
  Touch(1, TouchPhase::Began, 900, 300);
  Touch(1, TouchPhase::Moved, 980, 300);
  tw->Step();
  EXPECT_NEAR(Yaw(), 80 * Rig()->touchLookSpeed, 0.01f);
  Touch(1, TouchPhase::Ended, 980, 300);

  // Finger 0 goes 200 px up and is then held with no further events, so the walk must go on for
  // all 30 frames. The distance asked for is small because Near stands ahead at z 2.
  const float z = Find("Player")->transform()->position().z;
  Touch(0, TouchPhase::Began, 300, 200);
  Touch(0, TouchPhase::Moved, 300, 400);
  tw->Step(30);
  EXPECT_GT(Find("Player")->transform()->position().z - z, 0.5f) << "up to the box ahead";
  // Finger 0 is still down here, so the key hides the controls even during a touch.
  tw->Key(KeyCode::W, true);
  tw->Step();
  EXPECT_FALSE(Rig()->touchControlsShown()) << "a key hides the touch controls";
}

TEST_F(PlayerRigTest, AHitRumblesUnlessHapticsAreOff) {
  ASSERT_TRUE(Load(kScene));
  tw->Step(2);
  GameObject* player = Find("Player");
  ASSERT_TRUE(player->GetComponent<PlayerHaptics>()) << "the rig gives the player its haptics";
  player->SendMessage("PlayerTakeDamage", Arg(10.0f));
  // This is a running total that TakeRumbles() doesn't reset, so it must still be 1 after the
  // second hit. The preference is changed with no frame in between, so it has to be looked up when
  // the hit arrives.
  EXPECT_EQ(input().rumbleCount(), 1);
  ASSERT_EQ(input().TakeRumbles().size(), 1u);
  world().prefs().SetInt(kHapticsPref, 0);
  player->SendMessage("PlayerTakeDamage", Arg(10.0f));
  EXPECT_EQ(input().rumbleCount(), 1);
}

}  // namespace
