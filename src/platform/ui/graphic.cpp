/*
 * Works out the colour a graphic is drawn with and keeps an image's fill amount between 0 and 1.
 */
#include "platform/ui/graphic.h"

#include <algorithm>

#include "platform/ui/rect_transform.h"
#include "platform/ui/selectables.h"

RectTransform* Graphic::rectTransform() const { return dynamic_cast<RectTransform*>(transform()); }

Color Graphic::DrawColor() const {
  Color c = color;
  // Without an enabled tint source the colour stays untinted.
  if (Selectable* s = tintSource.Get(); s && s->isActiveAndEnabled()) c = c * s->CurrentTint();
  c.a *= toggleAlpha;
  return c;
}

void Image::SetFillAmount(float v) { fillAmount_ = std::clamp(v, 0.0f, 1.0f); }
