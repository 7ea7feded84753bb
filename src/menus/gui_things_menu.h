#pragma once
// A self-contained title or pause menu drawn with the immediate-mode
// interface: up to 30 buttons in parallel arrays, the current page's buttons
// stacked in a centred column or a column in a corner (or placed at given
// rectangles), titled boxes behind them, pictures next to chosen buttons, one
// preview picture and an optional fade-in. A button loads a level by build
// index, quits, turns the page or sets the graphics quality, optionally with
// a click sound.
//
// Counts larger than the arrays the scene gave are cut to the arrays (and
// logged once), and every per-button and per-picture read is checked, so a
// short array never reads past its end.

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/math/color.h"
#include "platform/math/rect.h"
#include "platform/reflect/enum_names.h"

class AudioClip;
class GUISkin;
class Registry;
class Texture2D;

class GUIThingsMenu : public Behaviour {
 public:
  enum class Option {
    Center = 0,
    UpperRightCorner = 1,
    UpperLeftCorner = 2,
    BottomRightCorner = 3,
    BottomLeftCorner = 4
  };
  enum class BoxOption { Center = 0, AboveTheAllComponents = 1 };
  enum class ListOfDo { ChangeLevel = 0, ExitApplication = 1, ChangePage = 2, ChangeQuality = 3 };
  enum class TexturePlacement { NextToTheButtons = 0 };
  enum class TextureNearButtonPlacement { Left = 0, Right = 1, Up = 2, Down = 3, Inside = 4 };
  enum class PreviewTexturePlacement {
    LeftSide = 0,
    RightSide = 1,
    MiddleOfTheTop = 2,
    MidBottom = 3,
    UpperRightCorner = 4,
    UpperLeftCorner = 5,
    BottomRightCorner = 6,
    BottomLeftCorner = 7,
    AboveTheHighestButton = 8
  };
  static constexpr int kSlots = 30;

  Ref<GUISkin> guiSkin;
  Color ColorText = Color(0, 0, 0, 0);
  bool UseColorText = false;
  float Transparency = 0;
  bool UseTransparancy = false;
  std::vector<int> xPos = std::vector<int>(kSlots), yPos = std::vector<int>(kSlots);
  std::vector<int> width = std::vector<int>(kSlots), height = std::vector<int>(kSlots);
  std::vector<int> PlusX = std::vector<int>(kSlots), PlusY = std::vector<int>(kSlots);
  std::vector<Rect> RectsOfButtons = std::vector<Rect>(kSlots);
  bool UseDefaultSettings = false, UseCustomSettings = false;
  bool UseCustomPosition = false;
  std::vector<bool> UseCustomPlusPositions = std::vector<bool>(kSlots);
  std::vector<std::string> labelsOfButtons = std::vector<std::string>(kSlots);
  int CurButtons = 0;
  std::vector<Ref<Texture2D>> OnHoverBtn = std::vector<Ref<Texture2D>>(kSlots);
  std::vector<int> SceneNumbers = std::vector<int>(kSlots);
  std::vector<bool> IsPlaySound = std::vector<bool>(kSlots);
  std::vector<Ref<AudioClip>> PlaySound = std::vector<Ref<AudioClip>>(kSlots);
  std::vector<int> startbtnpage = std::vector<int>(kSlots);
  std::vector<int> changebtnpage = std::vector<int>(kSlots);
  std::vector<int> qualitynum = std::vector<int>(kSlots);
  int CurPage = 0;
  std::vector<Rect> RectsOfTextures = std::vector<Rect>(kSlots);
  int TextureCount = 1;
  std::vector<Ref<Texture2D>> Textures = std::vector<Ref<Texture2D>>(kSlots);
  bool UseCustomPositionTexture = false;
  std::vector<int> XpositionTexture = std::vector<int>(kSlots), YpositionTexture = std::vector<int>(kSlots);
  std::vector<int> WidthTexture = std::vector<int>(kSlots), HeightTexture = std::vector<int>(kSlots);
  std::vector<bool> UseBoxBehind = std::vector<bool>(kSlots);
  Option opt = Option::Center;
  BoxOption boxopt = BoxOption::Center;
  std::vector<ListOfDo> btnDo = std::vector<ListOfDo>(kSlots, ListOfDo::ChangeLevel);
  TexturePlacement textureplacement = TexturePlacement::NextToTheButtons;
  std::vector<int> NearButtonTextureNum = std::vector<int>(kSlots);
  std::vector<TextureNearButtonPlacement> nearbtnplacement =
      std::vector<TextureNearButtonPlacement>(20, TextureNearButtonPlacement::Left);
  PreviewTexturePlacement previewplacement = PreviewTexturePlacement::LeftSide;
  Ref<Texture2D> previewtexture;
  bool UsePreviewTexture_Interface = false;
  bool UsePreviewTexture = false;
  int widthPreviewTexture = 0, heightPreviewTexture = 0;
  int CurBoxes = 0;
  std::vector<Rect> RectsBoxes = std::vector<Rect>(kSlots);
  std::vector<int> XposBoxes = std::vector<int>(kSlots), YposBoxes = std::vector<int>(kSlots);
  std::vector<int> WidthBoxes = std::vector<int>(kSlots), HeightBoxes = std::vector<int>(kSlots);
  std::vector<std::string> textOfBoxes = std::vector<std::string>(kSlots);
  bool UseCustomPosBox = false;
  int minX = 0, minY = 0, maxY = 0, maxX = 0;
  int AllWidth = 0;
  int AllHeight = 0;
  std::vector<std::string> boxName = std::vector<std::string>(kSlots);
  float _transparency = 0;  // fade-in, in thousandths of alpha
  bool UseStartAnimation = false;
  float speedAnimation = 0;  // added to _transparency per physics step
  bool StartAnim_Interface = false;

  void Update() override;
  void FixedUpdate() override;
  void OnGUI() override;

  // The tint alpha the next pass draws with.
  float TintAlpha() const { return UseStartAnimation ? _transparency / 1000 : Transparency; }
  // Where the preview picture was last placed.
  Rect previewRect() const { return previewRect_; }

 private:
  friend void RegisterGUIThingsMenu(Registry& r);
  Rect previewRect_;
  void Keep(int m, const Rect& r);
  int ButtonCount();
  int BoxCount();
  void LayoutBoxes(int screenW, int screenH, int boxes, int buttons);
  void LayoutButtons(int screenW, int screenH, int buttons);
  void Press(int m);
  void DrawPictures(int buttons);
  void DrawPreview(int screenW, int screenH, int buttons);
  void WarnCount(const char* field, int given, int cut);
};
GAME_ENUM_NAMES(GUIThingsMenu::Option, Center, UpperRightCorner, UpperLeftCorner, BottomRightCorner, BottomLeftCorner)
GAME_ENUM_NAMES(GUIThingsMenu::BoxOption, Center, AboveTheAllComponents)
GAME_ENUM_NAMES(GUIThingsMenu::ListOfDo, ChangeLevel, ExitApplication, ChangePage, ChangeQuality)
GAME_ENUM_NAMES(GUIThingsMenu::TexturePlacement, NextToTheButtons)
GAME_ENUM_NAMES(GUIThingsMenu::TextureNearButtonPlacement, Left, Right, Up, Down, Inside)
GAME_ENUM_NAMES(GUIThingsMenu::PreviewTexturePlacement, LeftSide, RightSide, MiddleOfTheTop, MidBottom,
                UpperRightCorner, UpperLeftCorner, BottomRightCorner, BottomLeftCorner, AboveTheHighestButton)

void RegisterGUIThingsMenu(Registry& r);
