#pragma once
// The title menu's colour theming. One shared colour asset (ThemedUIData)
// holds three colour sets and the colours in use now; the menu picks a set
// into it, and every themed image or label that refers to the same asset
// repaints itself from it each frame, so a choice carries over to later
// scenes that use the asset too.
//
// The asset file (*.theme.json):
//   {"custom1": {"graphic1": [r, g, b, a], "text1": [R, G, B, A]}, "custom2": …,
//    "custom3": …, "currentColor": [r, g, b, a], "textColor": [R, G, B, A]}
// with float colours for images and 0–255 channels for text.

#include <memory>
#include <string>

#include "platform/core/assets.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/math/color.h"

class Registry;
class World;
class Image;

class ThemedUIData : public Asset {
 public:
  struct Custom1 {
    Color graphic1;
    Color32 text1;
  };
  struct Custom2 {
    Color graphic2;
    Color32 text2;
  };
  struct Custom3 {
    Color graphic3;
    Color32 text3;
  };

  Custom1 custom1;
  Custom2 custom2;
  Custom3 custom3;
  Color currentColor;  // given to themed images now
  Color32 textColor;   // given to themed text now

  static std::unique_ptr<ThemedUIData> LoadAsset(World& world, const std::string& path, std::string& error);
};

// Base of the themed interface pieces: skins itself when created and again
// every frame.
class ThemedUI : public Behaviour {
 public:
  Ref<ThemedUIData> themeController;

  void Awake() override { OnSkinUI(); }
  void Update() override { OnSkinUI(); }

  virtual void OnSkinUI() {}
};

// Sits on one image and/or text label of the menu and takes the theme's
// current colours.
class ThemedUIElement : public ThemedUI {
 public:
  Color outline;
  Ref<Image> image;
  Ref<GameObject> message;
  bool hasImage = false;
  bool isText = false;

  void OnSkinUI() override;
};

void RegisterThemedUI(Registry& r);
