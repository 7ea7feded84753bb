#pragma once
// Graphic: something an interface tree draws and the pointer can hit (its
// rectangle is the hit area when raycastTarget is set). Image: a texture or
// a flat colour, optionally filled partway (progress bars, radial timers).
// Text: a string in the interface font.

#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/math/color.h"
#include "platform/reflect/enum_names.h"
#include "platform/render/render_types.h"

class Texture2D;
class Selectable;
class RectTransform;

class Graphic : public Behaviour {
 public:
  Color color = Color::white;
  bool raycastTarget = true;

  RectTransform* rectTransform() const;
  // The colour as drawn: color, the tint of a control that targets this
  // graphic, and the alpha a toggle gives its check mark.
  Color DrawColor() const;
  // Set by controls; not scene data.
  Ref<Selectable> tintSource;
  float toggleAlpha = 1;
};

enum class ImageType { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
GAME_ENUM_NAMES(ImageType, Simple, Sliced, Tiled, Filled)
enum class FillMethod { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };
GAME_ENUM_NAMES(FillMethod, Horizontal, Vertical, Radial90, Radial180, Radial360)

class Image : public Graphic {
 public:
  Ref<Texture2D> texture;
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Radial360;
  int fillOrigin = 0;  // horizontal: 0 left, 1 right; vertical: 0 bottom, 1 top; radial: start edge
  bool fillClockwise = true;
  bool preserveAspect = false;

  float fillAmount() const { return fillAmount_; }
  void SetFillAmount(float v);

 private:
  float fillAmount_ = 1;
};

class Text : public Graphic {
 public:
  Text() { color = Color(0.196f, 0.196f, 0.196f, 1); }
  std::string text;
  int fontSize = 14;
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool wordWrap = true;
};
