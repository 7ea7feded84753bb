/*
 * Holds the two colour types: one with float channels for arithmetic and one with a byte per
 * channel for compact storage. They convert into each other implicitly, with clamping and rounding
 * on the way to bytes, so a float colour outside [0, 1] loses its excess there. Color borrows
 * Vector4 for its approximate comparison, and its larger conversions are only declared here.
 */
#pragma once
// Linear-float RGBA colour (Color) and 8-bit colour (Color32).

#include <cassert>
#include <cstdint>

#include "platform/math/mathf.h"
#include "platform/math/vector4.h"

// Channels are never clamped by the arithmetic, so values above 1 or below 0 survive until
// something clamps them, such as Lerp's t or the conversion to Color32 does for its own input.
struct Color {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 0.0f;

  // The default is fully transparent, while the constructor below makes a colour opaque when alpha
  // is left out.
  constexpr Color() = default;  // (0, 0, 0, 0)
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
  // Explicit, although the way back to Vector4 is implicit: a vector becomes a colour only where
  // the code says so.
  constexpr explicit Color(const Vector4& v) : r(v.x), g(v.y), b(v.z), a(v.w) {}
  constexpr operator Vector4() const { return {r, g, b, a}; }

  // Indexes run r, g, b, a. The range is checked by assert alone, so with NDEBUG any index other
  // than 0 to 2 reaches a.
  float& operator[](int i) {
    assert(i >= 0 && i < 4);
    return i == 0 ? r : (i == 1 ? g : (i == 2 ? b : a));
  }
  float operator[](int i) const {
    assert(i >= 0 && i < 4);
    return i == 0 ? r : (i == 1 ? g : (i == 2 ? b : a));
  }

  constexpr Color operator+(const Color& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
  constexpr Color operator-(const Color& o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
  constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  // Scaling includes alpha: white * 0.5 is (0.5, 0.5, 0.5, 0.5), not an opaque grey.
  constexpr Color operator*(float d) const { return {r * d, g * d, b * d, a * d}; }
  constexpr Color operator/(float d) const { return {r / d, g / d, b / d, a / d}; }
  Color& operator+=(const Color& o) { return *this = *this + o; }
  Color& operator-=(const Color& o) { return *this = *this - o; }
  Color& operator*=(const Color& o) { return *this = *this * o; }
  Color& operator*=(float d) { return *this = *this * d; }
  Color& operator/=(float d) { return *this = *this / d; }

  // Approximate, like Vector4: squared difference < 1e-10.
  bool operator==(const Color& o) const { return Vector4(*this) == Vector4(o); }
  bool operator!=(const Color& o) const { return !(*this == o); }

  // A t outside [0, 1] extrapolates: going from 0 to 1 with t = 1.5 gives 1.5.
  static constexpr Color LerpUnclamped(const Color& x, const Color& y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
  }
  static constexpr Color Lerp(const Color& x, const Color& y, float t) {
    return LerpUnclamped(x, y, Mathf::Clamp01(t));
  }

  // Luma (0.299 r + 0.587 g + 0.114 b).
  constexpr float grayscale() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
  // sRGB -> linear (rgb only; alpha kept).
  Color linear() const;
  // linear -> sRGB (rgb only; alpha kept).
  Color gamma() const;
  constexpr float maxColorComponent() const { return Mathf::Max({r, g, b}); }

  // H, S, V in [0, 1]. hdr=false clamps the result to [0, 1].
  static Color HSVToRGB(float H, float S, float V, bool hdr = true);
  // Black gives S = 0 and any grey gives H = 0. V is the largest channel and is not clamped, so it
  // exceeds 1 for bright colours.
  static void RGBToHSV(const Color& rgb, float& H, float& S, float& V);

  // Only declared here, because Color is still incomplete inside its own body; the inline
  // definitions follow the struct.
  static const Color white, black, red, green, blue, yellow, cyan, magenta, gray, grey, clear;
};

inline const Color Color::white{1.0f, 1.0f, 1.0f, 1.0f};
inline const Color Color::black{0.0f, 0.0f, 0.0f, 1.0f};
inline const Color Color::red{1.0f, 0.0f, 0.0f, 1.0f};
inline const Color Color::green{0.0f, 1.0f, 0.0f, 1.0f};
inline const Color Color::blue{0.0f, 0.0f, 1.0f, 1.0f};
// Not pure (1, 1, 0): comparing it with that colour yields false.
inline const Color Color::yellow{1.0f, 0.92f, 0.016f, 1.0f};
inline const Color Color::cyan{0.0f, 1.0f, 1.0f, 1.0f};
inline const Color Color::magenta{1.0f, 0.0f, 1.0f, 1.0f};
inline const Color Color::gray{0.5f, 0.5f, 0.5f, 1.0f};
inline const Color Color::grey{0.5f, 0.5f, 0.5f, 1.0f};
inline const Color Color::clear{0.0f, 0.0f, 0.0f, 0.0f};

constexpr Color operator*(float d, const Color& c) { return c * d; }

// Unlike Color, equality is exact, since bytes carry no rounding noise.
struct Color32 {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  uint8_t a = 0;

  constexpr Color32() = default;
  constexpr Color32(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
  // Float -> byte: clamped to [0, 1], then rounded (x * 255).
  Color32(const Color& c) : r(ToByte(c.r)), g(ToByte(c.g)), b(ToByte(c.b)), a(ToByte(c.a)) {}
  // Dividing by 255 makes 255 exactly 1; ToByte turns the result back into the same byte.
  constexpr operator Color() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }

  uint8_t& operator[](int i) {
    assert(i >= 0 && i < 4);
    return i == 0 ? r : (i == 1 ? g : (i == 2 ? b : a));
  }
  uint8_t operator[](int i) const {
    assert(i >= 0 && i < 4);
    return i == 0 ? r : (i == 1 ? g : (i == 2 ? b : a));
  }

  constexpr bool operator==(const Color32& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
  constexpr bool operator!=(const Color32& o) const { return !(*this == o); }

  // Per channel, rounded; t clamped to [0, 1].
  static Color32 Lerp(const Color32& x, const Color32& y, float t) { return LerpUnclamped(x, y, Mathf::Clamp01(t)); }
  // The bytes are promoted to int, so q - p may be negative without wrapping. From 10 to 20 at t =
  // 0.25, v is 12.5 and rounds up to 13. The clamp is for t outside [0, 1]: 200 to 250 at t = 2
  // would be 300 and becomes 255.
  static Color32 LerpUnclamped(const Color32& x, const Color32& y, float t) {
    auto ch = [t](uint8_t p, uint8_t q) {
      float v = p + (q - p) * t;
      return static_cast<uint8_t>(Mathf::Clamp(std::floor(v + 0.5f), 0.0f, 255.0f));
    };
    return {ch(x.r, y.r), ch(x.g, y.g), ch(x.b, y.b), ch(x.a, y.a)};
  }

  // Adding 0.5 before floor rounds to nearest: 0.5 gives 127.5 + 0.5, so 128.
  static uint8_t ToByte(float f) { return static_cast<uint8_t>(std::floor(Mathf::Clamp01(f) * 255.0f + 0.5f)); }
};
