/*
 * Turns the interface's colours, text and pictures into ImGui draw-list commands. Text and
 * ImageQuad pack their colour through ToU32 and emit nothing when its alpha is zero; Text also
 * needs the font that Font finds.
 */
#include "platform/gui/gui_draw.h"

#include <algorithm>
#include <cstdint>

namespace gui_draw {

ImU32 ToU32(const Color& c) {
  // Clamping first keeps an overbright channel from spilling into its neighbours when packed;
  // adding 0.5 rounds to nearest, so 0.5 gives 128.
  auto ch = [](float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return IM_COL32(ch(c.r), ch(c.g), ch(c.b), ch(c.a));
}

Color Tint(const Color& a, const Color& b) {
  Color c = a * b;
  c.r = std::clamp(c.r, 0.0f, 1.0f);
  c.g = std::clamp(c.g, 0.0f, 1.0f);
  c.b = std::clamp(c.b, 0.0f, 1.0f);
  c.a = std::clamp(c.a, 0.0f, 1.0f);
  return c;
}

ImFont* Font() {
  if (!ImGui::GetCurrentContext()) return nullptr;
  // Outside a frame (the world-space interface draws in the 3D pass) the
  // context has no current font yet: the atlas's first one is it.
  if (ImFont* f = ImGui::GetFont()) return f;
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  return atlas && !atlas->Fonts.empty() ? atlas->Fonts[0] : nullptr;
}

void Text(ImDrawList* dl, const ImVec2& min, const ImVec2& max, const std::string& text, float size, TextAnchor align,
          const Color& color, bool wrap) {
  ImFont* font = Font();
  if (!font || text.empty() || color.a <= 0 || size <= 0) return;
  float width = max.x - min.x;
  // ImGui takes a wrap width of 0 as no wrapping, hence the floor of 1 for a rect without width.
  float wrapWidth = wrap ? std::max(1.0f, width) : 0.0f;
  ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, wrapWidth, text.c_str(), text.c_str() + text.size());
  // Anchors count across rows of three: value 5 gives col 2, row 1, so text is right-aligned and
  // vertically centred.
  int col = static_cast<int>(align) % 3, row = static_cast<int>(align) / 3;
  ImVec2 pos(min.x + (width - extent.x) * 0.5f * col, min.y + (max.y - min.y - extent.y) * 0.5f * row);
  // Whole pixels keep small text sharp.
  pos.x = static_cast<float>(static_cast<int>(pos.x));
  pos.y = static_cast<float>(static_cast<int>(pos.y));
  ImVec4 clip(min.x, min.y, max.x, max.y);
  dl->AddText(font, size, pos, ToU32(color), text.c_str(), text.c_str() + text.size(), wrapWidth, &clip);
}

void ImageQuad(ImDrawList* dl, unsigned int texture, const ImVec2 p[4], const ImVec2 uv[4], const Color& color) {
  if (!texture || color.a <= 0) return;
  // The GL name is widened to pointer size before it becomes an ImTextureID.
  dl->AddImageQuad(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(texture)), p[0], p[1], p[2], p[3], uv[0], uv[1],
                   uv[2], uv[3], ToU32(color));
}

}  // namespace gui_draw
