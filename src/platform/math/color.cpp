/*
 * Converts colours between sRGB and linear values and between RGB and HSV. Alpha passes through
 * the first pair unchanged and is set to 1 by HSVToRGB.
 */
#include "platform/math/color.h"

#include <cmath>

Color Color::linear() const {
  return {Mathf::GammaToLinearSpace(r), Mathf::GammaToLinearSpace(g), Mathf::GammaToLinearSpace(b), a};
}

Color Color::gamma() const {
  return {Mathf::LinearToGammaSpace(r), Mathf::LinearToGammaSpace(g), Mathf::LinearToGammaSpace(b), a};
}

Color Color::HSVToRGB(float H, float S, float V, bool hdr) {
  Color c(V, V, V, 1.0f);
  if (S != 0.0f) {
    // Hue 0.5 gives h = 3, so sector 3 and f = 0; with S = V = 1 that is (0, 1, 1), cyan.
    float h = Mathf::Repeat(H, 1.0f) * 6.0f;
    int sector = static_cast<int>(std::floor(h));
    float f = h - sector;
    float p = V * (1.0f - S);
    float q = V * (1.0f - S * f);
    float t = V * (1.0f - S * (1.0f - f));
    // Repeat can return exactly 1, which makes the sector 6; the modulo sends it back to red.
    switch (sector % 6) {
      case 0:
        c = {V, t, p, 1.0f};
        break;
      case 1:
        c = {q, V, p, 1.0f};
        break;
      case 2:
        c = {p, V, t, 1.0f};
        break;
      case 3:
        c = {p, q, V, 1.0f};
        break;
      case 4:
        c = {t, p, V, 1.0f};
        break;
      default:
        c = {V, p, q, 1.0f};
        break;
    }
  }
  if (!hdr) {
    c.r = Mathf::Clamp01(c.r);
    c.g = Mathf::Clamp01(c.g);
    c.b = Mathf::Clamp01(c.b);
  }
  return c;
}

void Color::RGBToHSV(const Color& rgb, float& H, float& S, float& V) {
  float mx = rgb.maxColorComponent();
  float mn = Mathf::Min({rgb.r, rgb.g, rgb.b});
  float d = mx - mn;
  V = mx;
  S = mx > 0.0f ? d / mx : 0.0f;
  // Greys have no hue, and dividing by d would fail, so H is set to 0.
  if (d <= 0.0f) {
    H = 0.0f;
    return;
  }
  float h;
  if (mx == rgb.r)
    h = (rgb.g - rgb.b) / d;
  else if (mx == rgb.g)
    h = 2.0f + (rgb.b - rgb.r) / d;
  else
    h = 4.0f + (rgb.r - rgb.g) / d;
  h /= 6.0f;
  // Reds with more blue than green come out negative and wrap round to the top of the range.
  if (h < 0.0f) h += 1.0f;
  if (h >= 1.0f) h -= 1.0f;
  H = h;
}
