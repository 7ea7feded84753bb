#pragma once
// The controls every level's player shares, whatever the player holds: it
// makes the touch screen and the gamepad drive the level's own walking
// controller the way the keyboard and mouse do, finds what the player looks at
// for the use key, and draws the crosshair, the use prompt and the touch
// controls.
//
//   Touch:   a stick floats where the left thumb lands in the left half, a drag on
//            the right half looks, buttons along the right edge press the game's
//            keys (jump, both hands, use, the level's tools). They show while the
//            player plays by touch and hide once a key or the pad is used.
//   Gamepad: the right stick looks, with a dead zone and a turn that speeds up
//            while the stick is held over; buttons and triggers reach the game
//            keys through the controls table.
//   Use:     a ray from the screen centre finds the nearest Usable within its
//            reach; the use key (from any device) uses it once per press, and
//            lets it go when that press ends (or the game pauses).
//
// The player is the object tagged "Player" unless set. With a
// FirstPersonController on it, looking and walking go through its input axes;
// a body with only a CharacterController is walked and turned here.

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/input/keycode.h"
#include "platform/math/rect.h"
#include "platform/math/vector2.h"

class GameObject;
class Registry;
class Usable;

class PlayerRig : public Behaviour {
 public:
  Ref<GameObject> player;            // unset: the object tagged "Player"
  float touchLookSpeed = 0.25f;      // degrees per pixel of drag
  float padLookSpeed = 150;          // degrees per second with the stick pushed all the way
  float padLookAcceleration = 1.8f;  // the turn speeds up to this many times while held over
  float padDeadZone = 0.15f;
  float walkSpeed = 4;        // for a body without a walking controller of its own
  bool touchControls = true;  // off where the level brings its own touch scheme
  bool handButtons = true;
  std::vector<std::string> toolLabels;  // the level's tools, one touch button each
  std::vector<KeyCode> toolKeys;
  bool crosshair = true;
  float useReach = 4;  // the longest use ray; each Usable has its own distance

  void Start() override;
  void Update() override;
  void OnGUI() override;

  // What the player would use now, or null.
  Usable* Target() const { return target.Get(); }
  bool touchControlsShown() const;

  // The touch buttons as laid out for a screen, bottom-left origin (for tests).
  struct Button {
    std::string label;
    KeyCode key = KeyCode::None;
    Rect rect;
  };
  std::vector<Button> Layout(int width, int height) const;

 private:
  friend void RegisterPlayerRig(Registry& r);

  Ref<Usable> target;
  Ref<Usable> heldUse;  // used by the press still held down
  std::string prompt;   // shown at the bottom centre while there is a target
  int stickFinger = -1;
  Vector2 stickOrigin;
  Vector2 stickVector;
  int lookFinger = -1;
  std::vector<std::pair<int, KeyCode>> buttonFingers;  // finger, key it holds down
  float padHold = 0;                                   // seconds the right stick has been held over
  float selfPitch = 0;                                 // camera pitch of a body turned here

  GameObject* Player() const;
  void ReadTouches(int width, int height);
  void ReleaseTouches();
  void LookWithPad(float dt);
  void Turn(float yawDegrees, float pitchUpDegrees);
  void WalkSelf(float dt);
  void FindTarget();
  void LetGo();
};

void RegisterPlayerRig(Registry& r);
