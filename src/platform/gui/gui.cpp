/*
 * Implements immediate-mode GUI calls on top of Dear ImGui, with positions given by the caller. A
 * control typically calls Begin to get the pass state and an open ImGui window, converts its rect
 * with Abs, runs PressControl if it reacts to the pointer, then draws itself from a style.
 * GuiPassState carries the shared data between calls: the open layer, the container stack, id
 * counters, names and layout areas. Window and BeginScrollView push containers that shift the
 * coordinates of what follows, and FinishGuiPass closes the last layer. GUILayout picks rects from
 * a running cursor and forwards to GUI.
 */
#include "platform/gui/gui.h"

#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/core/world.h"
#include "platform/gui/gui_draw.h"
#include "platform/gui/gui_state.h"
#include "platform/gui/gui_system.h"
#include "platform/reflect/registry.h"

namespace {

const GUISkin& BuiltInSkin() {
  // A function-local static is built on first use and lives until program exit, so the returned
  // reference stays valid.
  static const GUISkin skin;
  return skin;
}

// Opens the frame and makes sure a container exists: top-level controls go
// into a full-screen layer window per GUI::depth.
GuiPassState* Begin() {
  GuiSystem* sys = GuiSystem::Current();
  if (!sys || !sys->EnsureFrame()) return nullptr;
  GuiPassState* s = CurrentGuiPass();
  if (!s) return nullptr;
  // Inside a window the layer is left alone. Otherwise a layer stays open across controls and is
  // swapped only when GUI::depth changes or Window has closed it.
  if (!s->inWindow && (!s->layerOpen || s->layerDepth != GUI::depth)) {
    if (s->layerOpen) ImGui::End();
    char name[48];
    // The name is the layer's identity: depth 3 gives ##guilayer3, so returning to a depth within
    // a frame appends to the same ImGui window.
    std::snprintf(name, sizeof name, "##guilayer%d", static_cast<int>(GUI::depth));
    ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(0, 0), ImGuiCond_Always);
    ImGui::SetNextWindowSize(io.DisplaySize, ImGuiCond_Always);
    ImGui::Begin(name, nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoFocusOnAppearing |
                     ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoMove);
    s->layers[GUI::depth] = ImGui::GetCurrentWindow();
    s->layerOpen = true;
    s->layerDepth = GUI::depth;
    // Drops any containers left from before and starts again with the full screen as the root.
    s->containers.assign(1, {ImVec2(0, 0), io.DisplaySize});
  }
  // Abs and Area read containers.back(), so the stack must not be empty on return.
  if (s->containers.empty()) s->containers.push_back({ImVec2(0, 0), ImGui::GetIO().DisplaySize});
  return s;
}

// Turns container coordinates into screen coordinates. Container origins are already absolute, so
// adding the innermost one is enough: origin (100, 50) with a rect at (10, 20) sized 30 by 40
// spans (110, 70) to (140, 110).
ImRect Abs(GuiPassState& s, const Rect& r) {
  const ImVec2& o = s.containers.back().origin;
  Rect q = r.Ordered();
  return ImRect(o.x + q.x, o.y + q.y, o.x + q.x + q.width, o.y + q.y + q.height);
}

// Ids come from a counter per ImGui window, so a control keeps its id only if the calls before it
// in that window stay the same. A pending name goes to the first control that takes an id; labels
// and boxes take none and leave it waiting.
ImGuiID NextId(GuiPassState& s) {
  ImGuiWindow* w = ImGui::GetCurrentWindow();
  int n = s.controlCounters[w]++;
  ImGuiID id = w->GetID(n);
  if (!s.nextControlName.empty()) {
    s.named[s.nextControlName] = id;
    s.nextControlName.clear();
  }
  return id;
}

// Active takes precedence over hover, and on selects the parallel set of looks.
const GUIStyleState& StateFor(const GUIStyle& st, bool on, bool hovered, bool active) {
  if (on) return active ? st.onActive : hovered ? st.onHover : st.onNormal;
  return active ? st.active : hovered ? st.hover : st.normal;
}

float FontSizeOf(const GUIStyle& st) {
  // A size of zero or less in the style means the skin's size, and the result is at least 1.
  int size = st.fontSize > 0 ? st.fontSize : GUI::CurrentSkin().fontSize;
  return static_cast<float>(std::max(1, size));
}

Color Dim(Color c) {
  // Disabled controls keep their colours at half opacity, for example alpha 0.8 becomes 0.4.
  if (!GUI::enabled) c.a *= 0.5f;
  return c;
}

// Draws the picture at the left with the text after it, or the picture centred when there is no
// text.
void DrawContent(ImDrawList* dl, const ImRect& bb, const GUIStyle& st, const GUIStyleState& state,
                 const GUIContent& content) {
  float pad = st.padding;
  ImVec2 mn(bb.Min.x + pad, bb.Min.y + pad), mx(bb.Max.x - pad, bb.Max.y - pad);
  Color textTint = Dim(gui_draw::Tint(GUI::color, GUI::contentColor));
  if (content.image.valid() && content.image.texture) {
    // The picture takes the inner height and shrinks if that makes it too wide. A 64 by 32 picture
    // in a 100 by 20 inner box is drawn 40 by 20; with only 30 of width it becomes 30 by 15, set
    // at the top.
    float h = std::max(0.0f, mx.y - mn.y);
    float aspect = static_cast<float>(content.image.width) / content.image.height;
    float w = std::min(h * aspect, mx.x - mn.x);
    float x = content.text.empty() ? (mn.x + mx.x - w) * 0.5f : mn.x;
    // Pictures keep their bottom row first: the top of the rect shows v = 1.
    dl->AddImage(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(content.image.texture)), ImVec2(x, mn.y),
                 ImVec2(x + w, mn.y + (aspect > 0 ? w / aspect : h)), ImVec2(0, 1), ImVec2(1, 0),
                 gui_draw::ToU32(textTint));
    if (!content.text.empty()) mn.x = x + w + pad;
  }
  gui_draw::Text(dl, mn, mx, content.text, FontSizeOf(st), st.alignment, gui_draw::Tint(state.textColor, textTint),
                 st.wordWrap);
}

void DrawBackground(ImDrawList* dl, const ImRect& bb, const GUIStyleState& state) {
  Color tint = Dim(gui_draw::Tint(GUI::color, GUI::backgroundColor));
  Color fill = gui_draw::Tint(state.background, tint);
  // The fill goes down first, so the texture below lies over it. A fully transparent fill is
  // skipped.
  if (fill.a > 0) dl->AddRectFilled(bb.Min, bb.Max, gui_draw::ToU32(fill));
  if (!state.backgroundTexture.empty())
    if (GuiSystem* sys = GuiSystem::Current()) {
      // When the name yields no texture, only the fill is drawn.
      GuiImage img = sys->ResolveTexture(state.backgroundTexture);
      if (img.texture) {
        ImVec2 p[4] = {bb.Min, ImVec2(bb.Max.x, bb.Min.y), bb.Max, ImVec2(bb.Min.x, bb.Max.y)};
        ImVec2 uv[4] = {ImVec2(0, 1), ImVec2(1, 1), ImVec2(1, 0), ImVec2(0, 0)};  // bottom row first
        gui_draw::ImageQuad(dl, img.texture, p, uv, tint);
      }
    }
}

// Shared by Button, RepeatButton and Toggle. Returns what ImGui's button
// logic reports; held/hovered tell the caller the rest.
bool PressControl(GuiPassState& s, const ImRect& bb, bool& hovered, bool& held, ImGuiButtonFlags flags = 0) {
  // The id is taken before the early returns, so a clipped or disabled control still uses up its
  // number and those after it keep theirs.
  ImGuiID id = NextId(s);
  hovered = held = false;
  // ItemAdd returns false for a clipped control, which then gets no input and no place in the
  // pad's order.
  if (!ImGui::ItemAdd(bb, id)) return false;
  if (!GUI::enabled) return false;
  // Compared before the increment, so padFocus counts from zero over the enabled, unclipped
  // controls that pass through here; a value of 2 means the third.
  const bool padFocused = s.padNav && s.controlCount == s.padFocus;
  ++s.controlCount;
  if (padFocused) {
    // The pad's focus, outlined just outside the control so its own look stays.
    ImDrawList* dl = ImGui::GetForegroundDrawList();
    dl->AddRect(ImVec2(bb.Min.x - 3, bb.Min.y - 3), ImVec2(bb.Max.x + 3, bb.Max.y + 3), IM_COL32(255, 214, 110, 255),
                4.0f, 0, 3.0f);
    hovered = true;
    // Reports the press without asking ButtonBehavior, so held stays false.
    if (s.padActivate) return true;
  }
  return ImGui::ButtonBehavior(bb, id, &hovered, &held, flags);
}

// Input runs before drawing, so the look matches this frame's state. Pressing and then sliding off
// the button drops the active look because held and hovered are both required.
bool ButtonImpl(const Rect& rect, const GUIContent& content, const GUIStyle& st, bool repeat) {
  GuiPassState* s = Begin();
  if (!s) return false;
  ImRect bb = Abs(*s, rect);
  bool hovered, held;
  bool pressed = PressControl(*s, bb, hovered, held);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const GUIStyleState& state = StateFor(st, false, hovered, held && hovered);
  DrawBackground(dl, bb, state);
  DrawContent(dl, bb, st, state, content);
  // A repeat button is true on each frame the pointer is held over it; a plain one is true once,
  // on release over it.
  return repeat ? (held && hovered) : pressed;
}

// Takes no id and adds no ImGui item, so a box neither catches the pointer nor shifts the ids of
// later controls.
void BoxImpl(const Rect& rect, const GUIContent& content, const GUIStyle& st) {
  GuiPassState* s = Begin();
  if (!s) return;
  ImRect bb = Abs(*s, rect);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  DrawBackground(dl, bb, st.normal);
  DrawContent(dl, bb, st, st.normal, content);
}

}  // namespace

// --- state ---------------------------------------------------------------------

const GUISkin& GUI::CurrentSkin() {
  GUISkin* s = skin;
  return s ? *s : BuiltInSkin();
}

// Begin leaves the current layer open between controls, so the last one has to be ended here. Each
// window sent to the back goes behind those sent before it, so the last visited ends up furthest
// back.
void FinishGuiPass(GuiPassState& s) {
  if (s.layerOpen) ImGui::End();
  s.layerOpen = false;
  // Layers sit under every window; the deepest layer furthest back.
  for (auto& [d, w] : s.layers) ImGui::BringWindowToDisplayBack(w);
}

// --- windows -------------------------------------------------------------------

Rect GUI::Window(int id, const Rect& rect, const std::function<void(int)>& fn, const GUIContent& title) {
  return Window(id, rect, fn, title, CurrentSkin().window);
}

// Runs fn inside an ImGui window placed at rect and returns the rect with any dragging applied.
// The position is forced on each call, so the caller must pass the returned rect next time or the
// drag is lost.
Rect GUI::Window(int id, const Rect& rect, const std::function<void(int)>& fn, const GUIContent& title,
                 const GUIStyle& style) {
  GuiPassState* s = Begin();
  if (!s) return rect;
  if (s->inWindow) {
    // Windows do not nest; a window opened inside one is a caller's bug.
    return rect;
  }
  // Ends the layer so the window is not begun inside it. The next top-level control finds
  // layerOpen false and reopens one.
  if (s->layerOpen) {
    ImGui::End();
    s->layerOpen = false;
  }
  char name[48];
  // The id alone identifies the window, so its title and rect may change between frames.
  // BringWindowToFront builds the same string and must stay in step.
  std::snprintf(name, sizeof name, "##guiwindow%d", id);
  Rect r = rect;
  ImGui::SetNextWindowPos(ImVec2(r.x, r.y), ImGuiCond_Always);
  ImGui::SetNextWindowSize(ImVec2(std::max(1.0f, r.width), std::max(1.0f, r.height)), ImGuiCond_Always);
  // Without these ImGui would add its own padding and border and enlarge small windows to its
  // minimum size. Begin reads them, so they are popped right after it and do not affect the
  // contents.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, ImVec2(1, 1));
  ImGui::Begin(name, nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoScrollWithMouse);
  ImGui::PopStyleVar(3);
  ImGuiWindow* w = ImGui::GetCurrentWindow();
  ImRect bb(w->Pos, ImVec2(w->Pos.x + w->Size.x, w->Pos.y + w->Size.y));
  // The window with ImGui's focus uses the style's onNormal look.
  bool focused = GImGui->NavWindow == w;
  const GUIStyleState& state = focused ? style.onNormal : style.normal;
  DrawBackground(w->DrawList, bb, state);
  GUIStyle titleStyle = style;
  titleStyle.alignment = TextAnchor::UpperCenter;
  DrawContent(w->DrawList, bb, titleStyle, state, title);

  s->inWindow = true;
  s->windowId = id;
  s->windowRect = r;
  // Local (0, 0) is the window's top left corner, title included, so controls given y 0 overlap
  // the title.
  s->containers.push_back({bb.Min, ImVec2(bb.GetWidth(), bb.GetHeight())});
  // Shared by the normal and the throwing exit. Clip rects of scroll views that fn left open are
  // popped first, since ImGui expects them balanced before End.
  auto close = [&] {
    s->containers.pop_back();
    while (s->scrollDepth > 0) {
      ImGui::PopClipRect();
      --s->scrollDepth;
    }
    s->inWindow = false;
    ImGui::End();
  };
  // An exception from fn still has to close the window, or ImGui's Begin and End calls would no
  // longer pair up; it is then passed on.
  try {
    if (fn) fn(id);
  } catch (...) {
    close();
    throw;
  }
  Rect result = s->windowRect;
  close();
  return result;
}

// The oversized handle is clipped to the window, making its whole visible area draggable.
void GUI::DragWindow() { DragWindow(Rect(0, 0, 10000, 10000)); }

// Takes an id and pointer input like a control. ImGui gives overlapping items to the one submitted
// first, so a handle covering other controls belongs after them.
void GUI::DragWindow(const Rect& handle) {
  GuiPassState* s = CurrentGuiPass();
  if (!s || !s->inWindow) return;
  ImRect bb = Abs(*s, handle);
  bb.ClipWith(ImGui::GetCurrentWindow()->InnerClipRect);
  bool hovered, held;
  PressControl(*s, bb, hovered, held, ImGuiButtonFlags_PressedOnClick);
  if (held) {
    // Changes only the rect that Window will return; what is on screen moves once the caller
    // passes that rect back. A window at x 100 with a pointer step of 5 returns x 105.
    ImVec2 d = ImGui::GetIO().MouseDelta;
    s->windowRect.x += d.x;
    s->windowRect.y += d.y;
  }
}

void GUI::BringWindowToFront(int id) {
  if (!Begin()) return;
  char name[48];
  std::snprintf(name, sizeof name, "##guiwindow%d", id);
  // An id whose window has not been created yet is not found, and nothing happens.
  if (ImGuiWindow* w = ImGui::FindWindowByName(name)) ImGui::BringWindowToDisplayFront(w);
}

// --- controls ------------------------------------------------------------------

bool GUI::Button(const Rect& rect, const GUIContent& content) {
  return ButtonImpl(rect, content, CurrentSkin().button, false);
}
bool GUI::Button(const Rect& rect, const GUIContent& content, const GUIStyle& style) {
  return ButtonImpl(rect, content, style, false);
}
bool GUI::RepeatButton(const Rect& rect, const GUIContent& content) {
  return ButtonImpl(rect, content, CurrentSkin().button, true);
}
bool GUI::RepeatButton(const Rect& rect, const GUIContent& content, const GUIStyle& style) {
  return ButtonImpl(rect, content, style, true);
}

bool GUI::Toggle(const Rect& rect, bool value, const GUIContent& content) {
  return Toggle(rect, value, content, CurrentSkin().toggle);
}

bool GUI::Toggle(const Rect& rect, bool value, const GUIContent& content, const GUIStyle& style) {
  GuiPassState* s = Begin();
  if (!s) return value;
  ImRect bb = Abs(*s, rect);
  bool hovered, held;
  // The whole rect is clickable, not just the box. The value flips before the look is chosen, so
  // the new state shows in the same frame.
  if (PressControl(*s, bb, hovered, held)) value = !value;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const GUIStyleState& state = StateFor(style, value, hovered, held && hovered);
  // The box is a square a little larger than the text, limited by the rect's height. With height
  // 20 and font size 13 it is 17 wide and starts 1.5 below the top.
  float box = std::min(bb.GetHeight(), FontSizeOf(style) + 4);
  ImRect check(bb.Min.x, bb.Min.y + (bb.GetHeight() - box) * 0.5f, bb.Min.x + box,
               bb.Min.y + (bb.GetHeight() + box) * 0.5f);
  DrawBackground(dl, check, state);
  Color tint = Dim(gui_draw::Tint(GUI::color, GUI::contentColor));
  dl->AddRect(check.Min, check.Max, gui_draw::ToU32(gui_draw::Tint(state.textColor, tint)));
  if (value) {
    ImVec2 c = check.GetCenter();
    // A quarter of the side in each direction from the centre gives a mark half as wide as the
    // box.
    float q = box * 0.25f;
    dl->AddRectFilled(ImVec2(c.x - q, c.y - q), ImVec2(c.x + q, c.y + q),
                      gui_draw::ToU32(gui_draw::Tint(state.textColor, tint)));
  }
  ImRect label(check.Max.x + 4, bb.Min.y, bb.Max.x, bb.Max.y);
  // Works on a copy so the caller's style keeps its own alignment and padding.
  GUIStyle ls = style;
  ls.alignment = TextAnchor::MiddleLeft;
  ls.padding = 0;
  DrawContent(dl, label, ls, state, content);
  return value;
}

// The ends may run downwards, with leftValue above rightValue. Clamping uses the sorted pair
// because std::clamp needs its low bound first, while interpolation uses the ends as given.
float GUI::HorizontalSlider(const Rect& rect, float value, float leftValue, float rightValue) {
  GuiPassState* s = Begin();
  if (!s) return value;
  ImRect bb = Abs(*s, rect);
  const GUISkin& sk = CurrentSkin();
  bool hovered, held;
  PressControl(*s, bb, hovered, held, ImGuiButtonFlags_PressedOnClick);
  // The thumb is 0.6 of the height but at least 8, and no wider than the rect. In a 200 by 20 rect
  // it is 12, leaving a track of 188.
  float thumb = std::min(bb.GetWidth(), std::max(8.0f, bb.GetHeight() * 0.6f));
  float track = bb.GetWidth() - thumb;
  float lo = std::min(leftValue, rightValue), hi = std::max(leftValue, rightValue);
  // Untouched, the value passes through as given (clamping an in-range value
  // changes no bit); only a held pointer computes a new one.
  float result = std::clamp(value, lo, hi);
  if (held && track > 0) {
    // Half a thumb is subtracted so the thumb centres on the pointer. With the 12 and 188 above, a
    // pointer 100 from the left gives 94 / 188 = 0.5, or 5 on a 0 to 10 slider.
    float t = std::clamp((ImGui::GetIO().MousePos.x - bb.Min.x - thumb * 0.5f) / track, 0.0f, 1.0f);
    result = leftValue + (rightValue - leftValue) * t;
  }
  ImDrawList* dl = ImGui::GetWindowDrawList();
  float cy = bb.GetCenter().y;
  float th = std::max(2.0f, bb.GetHeight() * 0.25f);
  DrawBackground(dl, ImRect(bb.Min.x, cy - th * 0.5f, bb.Max.x, cy + th * 0.5f), sk.horizontalSlider.normal);
  // Equal ends would divide by zero, so the thumb rests at the left.
  float t = rightValue == leftValue ? 0.0f : std::clamp((result - leftValue) / (rightValue - leftValue), 0.0f, 1.0f);
  float tx = bb.Min.x + track * t;
  const GUIStyleState& ts = StateFor(sk.horizontalSliderThumb, false, hovered, held);
  DrawBackground(dl, ImRect(tx, bb.Min.y, tx + thumb, bb.Max.y), ts);
  return result;
}

void GUI::Label(const Rect& rect, const GUIContent& content) { Label(rect, content, CurrentSkin().label); }
void GUI::Label(const Rect& rect, const GUIContent& content, const GUIStyle& style) {
  GuiPassState* s = Begin();
  if (!s) return;
  ImRect bb = Abs(*s, rect);
  DrawContent(ImGui::GetWindowDrawList(), bb, style, style.normal, content);
}

void GUI::Box(const Rect& rect, const GUIContent& content) { BoxImpl(rect, content, CurrentSkin().box); }
void GUI::Box(const Rect& rect, const GUIContent& content, const GUIStyle& style) { BoxImpl(rect, content, style); }

namespace {
// Places ImGui's own text widget at the rect and returns the edited copy, or the input text if
// there is no pass.
std::string TextImpl(const Rect& rect, const std::string& text, const GUIStyle& st, bool multiline) {
  GuiPassState* s = Begin();
  if (!s) return text;
  ImRect bb = Abs(*s, rect);
  ImGuiID id = NextId(*s);  // keeps the control order stable for names
  std::string edited = text;
  // Each field uses the label ##text, so the pushed id is what tells them apart. It differs from
  // the widget's final id, which is why the name entry is re-pointed after the widget has run.
  ImGui::PushID(static_cast<int>(id));
  // ImGui widgets are laid out from the cursor, so it is moved to the rect's corner first.
  ImGui::SetCursorScreenPos(bb.Min);
  ImGui::PushStyleColor(ImGuiCol_FrameBg, ImGui::ColorConvertU32ToFloat4(gui_draw::ToU32(st.normal.background)));
  ImGui::PushStyleColor(ImGuiCol_Text, ImGui::ColorConvertU32ToFloat4(gui_draw::ToU32(gui_draw::Tint(
                                           st.normal.textColor, gui_draw::Tint(GUI::color, GUI::contentColor)))));
  ImGuiInputTextFlags flags = GUI::enabled ? 0 : ImGuiInputTextFlags_ReadOnly;
  if (multiline)
    ImGui::InputTextMultiline("##text", &edited, ImVec2(bb.GetWidth(), bb.GetHeight()), flags);
  else {
    ImGui::SetNextItemWidth(bb.GetWidth());
    ImGui::InputText("##text", &edited, flags);
  }
  // Names refer to the text widget itself, the one that takes the keyboard.
  for (auto& [name, nid] : s->named)
    if (nid == id) nid = ImGui::GetItemID();
  ImGui::PopStyleColor(2);
  ImGui::PopID();
  // A disabled field is read-only and hands back the caller's text.
  return GUI::enabled ? edited : text;
}
}  // namespace

std::string GUI::TextField(const Rect& rect, const std::string& text) {
  return TextImpl(rect, text, CurrentSkin().textField, false);
}
std::string GUI::TextArea(const Rect& rect, const std::string& text) {
  return TextImpl(rect, text, CurrentSkin().textArea, true);
}

// Opens a clipped, shifted container and returns the new offset, which the caller must pass in
// next time. EndScrollView undoes the clip and the container.
Vector2 GUI::BeginScrollView(const Rect& position, Vector2 scroll, const Rect& viewRect) {
  GuiPassState* s = Begin();
  if (!s) return scroll;
  ImRect bb = Abs(*s, position);
  const float bar = 15;
  bool needY = viewRect.height > position.height, needX = viewRect.width > position.width;
  // The vertical bar takes 15 from the visible width. A 200 by 100 position over a 185 by 300 view
  // leaves 185 by 100 visible, so maxX is 0 and maxY is 200.
  float visibleW = position.width - (needY ? bar : 0), visibleH = position.height - (needX ? bar : 0);
  float maxX = std::max(0.0f, viewRect.width - visibleW), maxY = std::max(0.0f, viewRect.height - visibleH);
  ImGuiIO& io = ImGui::GetIO();
  // One wheel step up moves the view 20 towards the top; the clamps below keep the result in
  // range.
  if (ImGui::IsWindowHovered() && bb.Contains(io.MousePos) && io.MouseWheel != 0) scroll.y -= io.MouseWheel * 20;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const GUISkin& sk = CurrentSkin();
  if (needY) {
    ImRect barBb(bb.Max.x - bar, bb.Min.y, bb.Max.x, bb.Min.y + visibleH);
    bool hovered, held;
    PressControl(*s, barBb, hovered, held, ImGuiButtonFlags_PressedOnClick);
    // The thumb's share of the bar equals the visible share of the content: 100 visible of 300
    // gives about 33, with a floor of 10.
    float thumbH = std::max(10.0f, visibleH * visibleH / viewRect.height);
    // The guard avoids dividing by zero when the thumb fills the bar. The pointer drives the
    // thumb's centre, so the raw result can leave the range until the clamp.
    if (held && visibleH > thumbH)
      scroll.y = (io.MousePos.y - barBb.Min.y - thumbH * 0.5f) / (visibleH - thumbH) * maxY;
    scroll.y = std::clamp(scroll.y, 0.0f, maxY);
    float ty = barBb.Min.y + (maxY > 0 ? scroll.y / maxY : 0) * (visibleH - thumbH);
    DrawBackground(dl, barBb, sk.verticalScrollbar.normal);
    DrawBackground(dl, ImRect(barBb.Min.x, ty, barBb.Max.x, ty + thumbH),
                   StateFor(sk.verticalScrollbarThumb, false, hovered, held));
  } else {
    scroll.y = std::clamp(scroll.y, 0.0f, maxY);
  }
  scroll.x = std::clamp(scroll.x, 0.0f, maxX);
  // Pushed after the bar is drawn and excluding its strip, so content cannot cover the bar. The
  // last argument intersects with the clip already in force.
  ImGui::PushClipRect(bb.Min, ImVec2(bb.Min.x + visibleW, bb.Min.y + visibleH), true);
  ++s->scrollDepth;
  // Subtracting the scroll moves content up and left. With the top at 50, a view y of 0 and a
  // scroll of 30, an item at local y 40 lands at 60.
  s->containers.push_back({ImVec2(bb.Min.x - viewRect.x - scroll.x, bb.Min.y - viewRect.y - scroll.y),
                           ImVec2(viewRect.width, viewRect.height)});
  return scroll;
}

void GUI::EndScrollView() {
  GuiPassState* s = CurrentGuiPass();
  // A call with no open scroll view does nothing, which keeps ImGui's clip stack balanced.
  if (!s || s->scrollDepth <= 0) return;
  ImGui::PopClipRect();
  --s->scrollDepth;
  // The root container stays, since Abs needs one.
  if (s->containers.size() > 1) s->containers.pop_back();
}

// Splits a scale mode into where to draw and which part of the picture to show. Stretching, or an
// aspect or size that is not positive, gives the full rect and the full picture.
void GUI::ScaledImageRect(const Rect& rect, float aspect, ScaleMode mode, Rect& screenRect, Rect& uvRect) {
  screenRect = rect;
  uvRect = Rect(0, 0, 1, 1);
  if (aspect <= 0 || rect.width <= 0 || rect.height <= 0 || mode == ScaleMode::StretchToFill) return;
  float rectAspect = rect.width / rect.height;
  if (mode == ScaleMode::ScaleToFit) {
    if (aspect > rectAspect) {
      // A picture of aspect 2 in a 100 by 100 rect becomes 100 by 50, starting 25 down.
      float h = rect.width / aspect;
      screenRect = Rect(rect.x, rect.y + (rect.height - h) * 0.5f, rect.width, h);
    } else {
      float w = rect.height * aspect;
      screenRect = Rect(rect.x + (rect.width - w) * 0.5f, rect.y, w, rect.height);
    }
  } else {  // ScaleAndCrop: fill the rect, show the middle of the picture
    if (aspect > rectAspect) {
      // Aspect 2 in a square rect shows half the width: u is 0.5 and the part starts at 0.25.
      float u = rectAspect / aspect;
      uvRect = Rect((1 - u) * 0.5f, 0, u, 1);
    } else {
      float v = aspect / rectAspect;
      uvRect = Rect(0, (1 - v) * 0.5f, 1, v);
    }
  }
}

void GUI::DrawTexture(const Rect& rect, const GuiImage& image, ScaleMode mode, bool alphaBlend, float imageAspect) {
  GuiPassState* s = Begin();
  if (!s || !image.texture) return;
  // A positive imageAspect overrides the picture's own. An invalid image gives 0, which
  // ScaledImageRect treats as stretching.
  float aspect = imageAspect > 0 ? imageAspect : (image.valid() ? static_cast<float>(image.width) / image.height : 0);
  Rect sr, uv;
  ScaledImageRect(rect, aspect, mode, sr, uv);
  ImRect bb = Abs(*s, sr);
  Color c = Dim(gui_draw::Tint(GUI::color, Color::white));
  // Sets the tint's alpha to 1, which also cancels the fading Dim applied for a disabled GUI.
  if (!alphaBlend) c.a = 1;
  // The corners run clockwise from the top left, and the texture coordinates below must follow the
  // same order.
  ImVec2 p[4] = {bb.Min, ImVec2(bb.Max.x, bb.Min.y), bb.Max, ImVec2(bb.Min.x, bb.Max.y)};
  // uv counts from the picture's top; its rows are stored bottom first.
  ImVec2 q[4] = {ImVec2(uv.x, 1 - uv.y), ImVec2(uv.xMax(), 1 - uv.y), ImVec2(uv.xMax(), 1 - uv.yMax()),
                 ImVec2(uv.x, 1 - uv.yMax())};
  gui_draw::ImageQuad(ImGui::GetWindowDrawList(), image.texture, p, q, c);
}

void GUI::DrawTexture(const Rect& rect, Texture2D* texture, ScaleMode mode, bool alphaBlend, float imageAspect) {
  DrawTexture(rect, ImageOf(texture), mode, alphaBlend, imageAspect);
}

GuiImage GUI::ImageOf(Texture2D* texture) {
  GuiSystem* sys = GuiSystem::Current();
  return sys ? sys->ImageOf(texture) : GuiImage{};
}

// --- focus ---------------------------------------------------------------------

void GUI::SetNextControlName(const std::string& name) {
  // The name waits in the pass until NextId uses it; a second call before that replaces it.
  if (GuiPassState* s = CurrentGuiPass()) s->nextControlName = name;
}

// Records the name and deactivates a different active widget, but does not activate the named one.
// An unknown name gives target 0, so whichever widget is active loses the keyboard.
void GUI::FocusControl(const std::string& name) {
  GuiPassState* s = Begin();
  if (!s) return;
  s->focusedName = name;
  auto it = s->named.find(name);
  ImGuiID target = it == s->named.end() ? 0 : it->second;
  // Taking the focus away from a text box is what callers rely on (a locked
  // box must not keep the keyboard).
  if (GImGui->ActiveId != 0 && GImGui->ActiveId != target) ImGui::ClearActiveID();
}

std::string GUI::GetNameOfFocusedControl() {
  GuiPassState* s = CurrentGuiPass();
  if (!s) return "";
  // ImGui's active widget comes first; without a named one, the name last given to FocusControl is
  // returned.
  if (GImGui && GImGui->ActiveId)
    for (auto& [name, id] : s->named)
      if (id == GImGui->ActiveId) return name;
  return s->focusedName;
}

// --- layout --------------------------------------------------------------------

namespace {
// Hands out the next row of the current layout area, or null when there is no pass. Callers use
// the pointer only as a sign that out was filled.
GuiPassState::LayoutArea* Area(float height, Rect& out) {
  GuiPassState* s = Begin();
  if (!s) return nullptr;
  // With no usable area, one is made from the container with margins of 4. In a window it starts
  // at 20 to leave room for the title, and a 200 wide window gives rows 192 wide.
  if (s->areas.empty() || s->areas.back().width <= 0) {
    const auto& c = s->containers.back();
    s->areas.push_back({4, s->inWindow ? 20.0f : 4.0f, c.size.x - 8, s->inWindow ? 20.0f : 4.0f});
  }
  auto& a = s->areas.back();
  // Without a given height a row is the skin's font size plus 12. At size 13 that is 25, so after
  // the gap of 4 a row at 20 is followed by one at 49.
  float h = height > 0 ? height : static_cast<float>(GUI::CurrentSkin().fontSize) + 12;
  out = Rect(a.x, a.cursorY, a.width, h);
  a.cursorY += h + 4;
  return &a;
}
}  // namespace

bool GUILayout::Button(const GUIContent& content, float height) {
  Rect r;
  return Area(height, r) ? GUI::Button(r, content) : false;
}
void GUILayout::Label(const GUIContent& content, float height) {
  Rect r;
  if (Area(height, r)) GUI::Label(r, content);
}
bool GUILayout::Toggle(bool value, const GUIContent& content, float height) {
  Rect r;
  return Area(height, r) ? GUI::Toggle(r, value, content) : value;
}
float GUILayout::HorizontalSlider(float value, float leftValue, float rightValue, float height) {
  Rect r;
  return Area(height, r) ? GUI::HorizontalSlider(r, value, leftValue, rightValue) : value;
}
// Shifts the next row of the current area; with no area there is nothing to move.
void GUILayout::Space(float pixels) {
  if (GuiPassState* s = CurrentGuiPass())
    if (!s->areas.empty()) s->areas.back().cursorY += pixels;
}
void GUILayout::BeginArea(const Rect& area) {
  // The cursor starts at the area's top. The height is not kept, so rows may run past the bottom.
  if (GuiPassState* s = Begin()) s->areas.push_back({area.x, area.y, area.width, area.y});
}
void GUILayout::EndArea() {
  if (GuiPassState* s = CurrentGuiPass())
    if (!s->areas.empty()) s->areas.pop_back();
}
