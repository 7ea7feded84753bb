#pragma once
// One entry of a window menu: a button, label, text box, picture, row of
// stars, resolution list, toggle or slider. Elements are records authored in
// a MenuWindow's Elements list; the window lays them out once (Init), restarts
// their slide-in at every opening (PrepareAnimations), steps them each frame
// and draws them on each interface pass, in list order.
//
// Buttons either leave a request on their window (the navigation kinds, which
// the window's MenuManager performs) or act at once: quit, load a level by
// build index, change the quality level, resume, restart, open a web page,
// send a message to the window's object. Toggles and sliders change the
// screen mode, master volume, ambient brightness and the two mouse
// preferences "MouseSens" and "MouseInverted" that the first-person look reads.
//
// A locked element is still drawn (with lockImage over it) but does nothing;
// the level list clears `locked` on the levels the player has reached.

#include <cstdint>
#include <string>

#include "menus/menu_layout.h"
#include "platform/core/object.h"
#include "platform/math/rect.h"
#include "platform/math/vector2.h"
#include "platform/reflect/enum_names.h"
#include "platform/render/texture.h"

class GUISkin;
class MenuWindow;
class Registry;
class World;

struct MenuElement {
  enum class ElementTypes : int32_t {
    button_CloseGoTo = 0,
    button_GoTo = 1,
    button_CloseBack = 2,
    button_CloseNext = 3,
    button_Close = 4,
    button_CloseEverything = 5,
    button_Back = 6,
    button_Next = 7,
    button_ExitGame = 8,
    button_LoadLevel = 9,
    button_SetQuality = 10,
    button_DecQuality = 11,
    button_IncQuality = 12,
    button_Resume = 13,
    button_Restart = 14,
    button_OpenURL = 15,
    button_SendMessage = 16,
    label = 17,
    textArea = 18,
    image = 19,
    stars = 20,
    scroll_Resolutions = 21,
    toggle_Fullscreen = 22,
    toggle_Sound = 23,
    toggle_InvertMouse = 24,
    slider_MouseSens = 25,
    slider_masterBrightness = 26,
    slider_masterVolume = 27,
  };

  std::string caption;
  Ref<Texture2D> icon;  // shown with the caption; the picture of image and stars
  ElementTypes type = ElementTypes::button_CloseGoTo;
  Vector2 size;
  Aligments globalAligment = Aligments::none;
  Vector2 position;  // resting top-left corner in the window's content area
  StartAnimation startAnimation = StartAnimation::none;
  float animationSpeed = 10;  // hundreds of pixels per second
  Ref<GUISkin> skin;
  std::string parameter;     // web address, message, label suffix or text, by kind
  float parameterFloat = 0;  // window index, build index, quality, stars, pages, row height or label width
  bool locked = false;
  Ref<Texture2D> lockImage;

  void SetParent(MenuWindow* parent);
  // One-time layout and preference read, on the window's first run.
  void Init(World& world, Vector2 screenSizeMultiplier);
  void PrepareAnimations();
  void Locked(bool state) { locked = state; }
  // The per-frame step (entry animation) and the drawing pass.
  void Update(World& world);
  void OnGUI(World& world);

  Rect rect() const { return Rect(currentPosition, size); }
  // The stars kind: how many pictures it draws (the next whole number of
  // parameterFloat, none for 0 or less) and where picture k goes — a row
  // with gaps of a tenth of a picture's width, centred near the element.
  int StarCount() const;
  Rect StarRect(int k) const;

  // Run-time state (dumped, never read from scenes).
  Ref<MenuWindow> parentElement;
  float ambientLight = 0;
  Vector2 parentSize;
  Vector2 currentPosition;
  Vector2 scrollPosition;
  bool Fullscreen_toggleBool = false;
  float MouseSens = 1;
  StartAnimation initialAnimation = StartAnimation::none;
  bool beenClicked = false;
  float oldMasterVolume = 0;
  bool isMouseInverted = false;
  int32_t MouseInverted = 0;

 private:
  void Press(World& world);
  void LoadLevel(World& world);
  void DrawResolutions(World& world);
  void DrawSliderLabel(float& labelWidth);
  std::string Describe() const;  // for log lines: the window's path and the caption

  int heldResolution_ = -1;  // the resolution row whose press has been served
};
GAME_ENUM_NAMES_AS(MenuElement::ElementTypes, "ElementTypes", button_CloseGoTo, button_GoTo, button_CloseBack,
                   button_CloseNext, button_Close, button_CloseEverything, button_Back, button_Next, button_ExitGame,
                   button_LoadLevel, button_SetQuality, button_DecQuality, button_IncQuality, button_Resume,
                   button_Restart, button_OpenURL, button_SendMessage, label, textArea, image, stars,
                   scroll_Resolutions, toggle_Fullscreen, toggle_Sound, toggle_InvertMouse, slider_MouseSens,
                   slider_masterBrightness, slider_masterVolume)

void RegisterMenuElement(Registry& r);
