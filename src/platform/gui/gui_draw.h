#pragma once
// The one 2D drawing path of the interface: both the retained UI and the GUI
// functions paint through these helpers into ImGui draw lists, with the one
// font of the interface. Engine-internal (ImGui types appear here).

#include <imgui.h>

#include <cstdint>
#include <string>

#include "platform/gui/gui.h"

namespace gui_draw {

// Makes an interface context current for a scope, restoring the one before.
struct ContextScope {
  ImGuiContext* prev;
  explicit ContextScope(ImGuiContext* c) : prev(ImGui::GetCurrentContext()) { ImGui::SetCurrentContext(c); }
  ~ContextScope() { ImGui::SetCurrentContext(prev); }
  ContextScope(const ContextScope&) = delete;
  ContextScope& operator=(const ContextScope&) = delete;
};

ImU32 ToU32(const Color& c);
// Colour product with alpha (and every channel) clamped to [0, 1].
Color Tint(const Color& a, const Color& b);

// The interface font (null only before the first frame).
ImFont* Font();
// The texture id draw lists carry for the font atlas. The atlas is shared by
// every world of the process while GL names belong to one context, so the
// id stands for "this world's copy of the atlas", resolved when drawing.
inline ImTextureID FontTextureId() { return reinterpret_cast<ImTextureID>(static_cast<intptr_t>(-1)); }

// Text laid out inside [min, max] (top-left origin) by alignment, clipped to it.
void Text(ImDrawList* dl, const ImVec2& min, const ImVec2& max, const std::string& text, float size, TextAnchor align,
          const Color& color, bool wrap);
// A picture stretched over an arbitrary quad (corners clockwise from top left).
void ImageQuad(ImDrawList* dl, unsigned int texture, const ImVec2 p[4], const ImVec2 uv[4], const Color& color);

}  // namespace gui_draw
