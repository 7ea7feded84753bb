#pragma once
// The immediate-mode interface that behaviours call from OnGUI: controls are
// issued anew on every pass and nothing is retained between passes except
// what the caller keeps (a window's rect, a slider's value). Screen pixels,
// origin at the top left, y downwards; inside a window or a scroll view,
// rects are relative to its content area.
//
//   void OnGUI() override {
//     windowRect = GUI::Window(0, windowRect, [this](int) {
//       if (GUI::Button({10, 30, 120, 30}, "Resume")) Resume();
//       GUI::DragWindow();
//     }, "Paused");
//   }

#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "platform/core/assets.h"
#include "platform/math/color.h"
#include "platform/math/rect.h"
#include "platform/math/vector2.h"
#include "platform/reflect/enum_names.h"
#include "platform/render/render_types.h"

class Texture2D;

enum class ScaleMode { StretchToFill, ScaleAndCrop, ScaleToFit };
GAME_ENUM_NAMES(ScaleMode, StretchToFill, ScaleAndCrop, ScaleToFit)

// A picture the interface can draw: a GL texture name (0 when there is no
// GPU, which draws nothing) and its size in pixels.
struct GuiImage {
  unsigned int texture = 0;
  int width = 0;
  int height = 0;
  bool valid() const { return width > 0 && height > 0; }
};

// Text and/or a picture shown by a control.
struct GUIContent {
  std::string text;
  GuiImage image;
  GUIContent() = default;
  GUIContent(std::string t) : text(std::move(t)) {}
  GUIContent(const char* t) : text(t ? t : "") {}
  GUIContent(std::string t, GuiImage i) : text(std::move(t)), image(i) {}
};

// How one state of a control looks.
struct GUIStyleState {
  Color background = Color::clear;  // fill colour, under the texture if any
  std::string backgroundTexture;    // assets path; drawn when the GPU knows it
  Color textColor = Color::white;
};

// How a kind of control looks: per-state backgrounds, text size and colour,
// alignment. A fontSize of 0 takes the skin's.
struct GUIStyle {
  std::string name;
  GUIStyleState normal, hover, active, onNormal, onHover, onActive;
  int fontSize = 0;
  TextAnchor alignment = TextAnchor::UpperLeft;
  float padding = 4;
  bool wordWrap = false;
};

// A full look for the interface, loaded from a JSON skin file:
//   {"fontSize": 16, "button": {"normal": {"background": [0.2, 0.2, 0.2, 1],
//    "textColor": [1, 1, 1, 1]}, "hover": {...}, "alignment": "MiddleCenter"}, ...}
// A background may be a colour or a texture path. Missing styles keep the
// built-in look.
class GUISkin : public Asset {
 public:
  int fontSize = 14;
  GUIStyle box, button, toggle, label, textField, textArea, window, horizontalSlider, horizontalSliderThumb,
      verticalScrollbar, verticalScrollbarThumb;

  GUISkin();  // the built-in look
  static std::unique_ptr<GUISkin> LoadAsset(World& world, const std::string& path, std::string& error);
  // Reads a skin document; problems are appended (one line each) and skipped.
  void ReadJson(const nlohmann::json& j, std::vector<std::string>& problems);
};

// The look and tints of the running interface pass. Each world's pass owns
// one; they start from these defaults at every pass.
struct GuiPassSettings {
  GUISkin* skin = nullptr;               // null: the built-in skin
  Color color = Color::white;            // tints everything
  Color backgroundColor = Color::white;  // tints backgrounds
  Color contentColor = Color::white;     // tints text and pictures
  bool enabled = true;                   // false: drawn dimmed, no input
  // Order of top-level controls among behaviours: lower depth is drawn on top.
  int depth = 0;
};

// The settings of the pass now running; null outside a pass.
GuiPassSettings* CurrentGuiSettings();

// One setting of the running pass, read and written like a plain variable
// (GUI::color = Color::red). Outside a pass it reads as its default and
// ignores writes.
template <class T, T GuiPassSettings::*Member>
class GuiSetting {
 public:
  operator T() const {
    const GuiPassSettings* s = CurrentGuiSettings();
    return s ? s->*Member : GuiPassSettings{}.*Member;
  }
  GuiSetting& operator=(const T& value) {
    if (GuiPassSettings* s = CurrentGuiSettings()) s->*Member = value;
    return *this;
  }
  friend bool operator==(const GuiSetting& a, const T& b) { return T(a) == b; }
};

class GUI {
 public:
  // Current look and tints of this world's pass (see GuiPassSettings).
  static inline GuiSetting<GUISkin*, &GuiPassSettings::skin> skin;
  static inline GuiSetting<Color, &GuiPassSettings::color> color;
  static inline GuiSetting<Color, &GuiPassSettings::backgroundColor> backgroundColor;
  static inline GuiSetting<Color, &GuiPassSettings::contentColor> contentColor;
  static inline GuiSetting<bool, &GuiPassSettings::enabled> enabled;
  static inline GuiSetting<int, &GuiPassSettings::depth> depth;

  // A window with its own identity (the id), drawn over top-level controls;
  // a click brings it to the front. Returns the rect, moved if dragged.
  static Rect Window(int id, const Rect& rect, const std::function<void(int)>& fn, const GUIContent& title);
  static Rect Window(int id, const Rect& rect, const std::function<void(int)>& fn, const GUIContent& title,
                     const GUIStyle& style);
  // Inside a window: the whole window (or the given part of it) drags it.
  static void DragWindow();
  static void DragWindow(const Rect& handle);
  static void BringWindowToFront(int id);

  // True once, when the pointer is released over the button it pressed.
  static bool Button(const Rect& rect, const GUIContent& content);
  static bool Button(const Rect& rect, const GUIContent& content, const GUIStyle& style);
  // True on every pass while the pointer that pressed it is held over it.
  static bool RepeatButton(const Rect& rect, const GUIContent& content);
  static bool RepeatButton(const Rect& rect, const GUIContent& content, const GUIStyle& style);
  static bool Toggle(const Rect& rect, bool value, const GUIContent& content);
  static bool Toggle(const Rect& rect, bool value, const GUIContent& content, const GUIStyle& style);
  // Returns value unchanged unless the pointer is on the slider; a press on
  // the track jumps there.
  static float HorizontalSlider(const Rect& rect, float value, float leftValue, float rightValue);
  static void Label(const Rect& rect, const GUIContent& content);
  static void Label(const Rect& rect, const GUIContent& content, const GUIStyle& style);
  static void Box(const Rect& rect, const GUIContent& content);
  static void Box(const Rect& rect, const GUIContent& content, const GUIStyle& style);
  static std::string TextField(const Rect& rect, const std::string& text);
  static std::string TextArea(const Rect& rect, const std::string& text);
  // A clipped, scrollable area showing viewRect; returns the new scroll offset.
  static Vector2 BeginScrollView(const Rect& position, Vector2 scrollPosition, const Rect& viewRect);
  static void EndScrollView();
  static void DrawTexture(const Rect& rect, const GuiImage& image, ScaleMode mode = ScaleMode::StretchToFill,
                          bool alphaBlend = true, float imageAspect = 0);
  static void DrawTexture(const Rect& rect, Texture2D* texture, ScaleMode mode = ScaleMode::StretchToFill,
                          bool alphaBlend = true, float imageAspect = 0);
  // A texture as the interface draws it (no GPU name headless).
  static GuiImage ImageOf(Texture2D* texture);

  // Keyboard focus by control name.
  static void SetNextControlName(const std::string& name);
  static void FocusControl(const std::string& name);
  static std::string GetNameOfFocusedControl();

  // The skin in use (the built-in one when skin is null).
  static const GUISkin& CurrentSkin();
  // Where a picture lands inside rect for a scale mode, and which part of
  // it shows (uv min/max), for aspect = width / height of the picture.
  static void ScaledImageRect(const Rect& rect, float aspect, ScaleMode mode, Rect& screenRect, Rect& uvRect);
};

// Simple automatic layout: controls stacked downwards from the top left of
// the current area, each a line high unless told otherwise.
class GUILayout {
 public:
  static bool Button(const GUIContent& content, float height = 0);
  static void Label(const GUIContent& content, float height = 0);
  static bool Toggle(bool value, const GUIContent& content, float height = 0);
  static float HorizontalSlider(float value, float leftValue, float rightValue, float height = 0);
  static void Space(float pixels);
  static void BeginArea(const Rect& area);
  static void EndArea();
};
