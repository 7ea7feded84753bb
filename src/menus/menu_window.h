#pragma once
// A window of the in-game menus: a titled box drawn with the immediate-mode
// interface that places itself on the screen by an alignment, can slide in
// from an edge whenever it opens, and shows its Elements inside a scrollable
// area. A window is open exactly while this behaviour is enabled.
//
// Buttons of the window do not open or close windows themselves: they leave
// a request (an Action) here, the window hands it to its MenuManager, and the
// manager performs it by place in its list. Without a manager a window obeys
// only `close`; the openers (OpenByButton, ...) and the level list open and
// close windows directly by enabling and disabling them.
//
// The object may carry an AudioSource: each request plays interactionSound on
// it, and level buttons play its own clip before they load.

#include <string>
#include <vector>

#include "menus/menu_element.h"
#include "menus/menu_layout.h"
#include "platform/audio/audio_clip.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/math/rect.h"
#include "platform/math/vector2.h"
#include "platform/render/texture.h"

class GUISkin;
class MenuManager;
class Registry;

class MenuWindow : public Behaviour {
 public:
  std::string caption;
  Vector2 size;            // scaled once by the manager's multiplier
  Vector2 scrollViewSize;  // (0, 0): the window's size
  Vector2 position;        // resting top-left corner, placed by globalAligment at every opening
  Aligments globalAligment = Aligments::none;
  StartAnimation startAnimation = StartAnimation::none;
  float animationSpeed = 10;  // hundreds of pixels per second
  Ref<GUISkin> skin;
  Ref<Texture2D> icon;
  bool draggable = false;
  bool autoAdjustSize = true;
  Ref<AudioClip> interactionSound;
  std::vector<MenuElement> Elements;

  void OnEnable() override;  // the opening step
  void Start() override;     // the first run: elements are laid out once
  void Update() override;
  void OnGUI() override;

  void SetAction(Action action, float parameter);
  void SetAction(Action action);
  Action GetAction() const { return actionToPerform; }
  float GetActionParameter() const { return parameterFloat; }
  void SetParent(MenuManager* manager);
  void SetIndex(int newID) { index = newID; }
  int GetIndex() const { return index; }
  MenuManager* GetParent() const { return parentElement.Get(); }
  void ChangeActive();
  void SetScreenSizeMultiplier(Vector2 newScreenSizeMultiplier);
  void WindowFunction(int windowID);

  Rect GetWindowRect() const { return windowRect; }
  Vector2 GetCurrentPosition() const { return currentPosition; }
  StartAnimation GetInitialAnimation() const { return initialAnimation; }
  // The interface identity of this window: its own, whatever its index.
  int GuiId() const { return GetInstanceID(); }

 private:
  friend void RegisterMenuWindow(Registry& r);
  void PlayInteractionSound(bool logWhenSilent);

  int index = 0;
  Action actionToPerform = Action::none;
  Vector2 currentPosition;
  Ref<MenuManager> parentElement;
  float parameterFloat = -1;
  Vector2 scrollPosition;
  Rect windowRect;
  StartAnimation initialAnimation = StartAnimation::none;
  Vector2 screenSizeMultiplier;
};

void RegisterMenuWindow(Registry& r);
