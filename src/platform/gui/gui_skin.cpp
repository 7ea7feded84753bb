/*
 * Builds the interface's default look in code and lays a JSON skin document over it. Loading
 * starts from a default-constructed skin, so whatever the document leaves out keeps its built-in
 * value. Reading goes down from the skin to a style to a state, and each level extends a dotted
 * name that says where a problem was found. Bad values are collected in one shared list and
 * skipped; a file that can't be read or parsed makes loading fail.
 */
#include <imgui.h>

#include <nlohmann/json.hpp>

#include "platform/core/world.h"
#include "platform/gui/gui.h"
#include "platform/reflect/codec.h"
#include "platform/reflect/registry.h"

namespace {

// Sets only the fill and text colours; the texture path stays empty, so a built-in state is a
// plain colour.
GUIStyleState State(Color bg, Color text = Color::white) {
  GUIStyleState s;
  s.background = bg;
  s.textColor = text;
  return s;
}

// The on states start as copies of the plain ones, so a control that is on looks the same until
// the caller overrides them. The font size stays 0, which defers to the skin's size.
GUIStyle Style(const char* name, Color normal, Color hover, Color active, TextAnchor align) {
  GUIStyle s;
  s.name = name;
  s.normal = State(normal);
  s.hover = State(hover);
  s.active = State(active);
  s.onNormal = s.normal;
  s.onHover = s.hover;
  s.onActive = s.active;
  s.alignment = align;
  return s;
}

bool ReadColor(const nlohmann::json& v, Color& out) { return ColorFromJson(v, out); }

// Each field is optional and overwrites only itself, so a state that gives just "textColor" keeps
// the background it had.
void ReadState(const Json& j, GUIStyleState& st, const std::string& where, std::vector<std::string>& problems) {
  if (!j.is_object()) {
    problems.push_back(where + ": expected an object");
    return;
  }
  if (auto it = j.find("background"); it != j.end()) {
    // The string is only stored here, not loaded or checked. The fill colour from before remains
    // beside it.
    if (it->is_string())
      st.backgroundTexture = it->get<std::string>();
    else if (!ReadColor(*it, st.background))
      problems.push_back(where + ".background: expected a colour or a texture path");
  }
  if (auto it = j.find("textColor"); it != j.end())
    if (!ReadColor(*it, st.textColor)) problems.push_back(where + ".textColor: expected [r, g, b, a]");
}

void ReadStyle(const Json& j, GUIStyle& st, const std::string& where, std::vector<std::string>& problems) {
  if (!j.is_object()) {
    problems.push_back(where + ": expected an object");
    return;
  }
  // "normal" has to come first: its fallbacks write to hover and active, and would otherwise
  // overwrite values already read for them.
  struct Slot {
    const char* key;
    GUIStyleState* state;
  } slots[] = {{"normal", &st.normal},     {"hover", &st.hover},     {"active", &st.active},
               {"onNormal", &st.onNormal}, {"onHover", &st.onHover}, {"onActive", &st.onActive}};
  // A style that only gives "normal" looks the same in every state.
  bool hasOn = false;
  for (auto& s : slots) {
    auto it = j.find(s.key);
    if (it == j.end()) continue;
    ReadState(*it, *s.state, where + "." + s.key, problems);
    // Only the three on keys begin with 'o', so the first letter is enough to tell them apart.
    if (s.key[0] == 'o') hasOn = true;
    if (std::string(s.key) == "normal") {
      // Tests for the key's presence, not its validity: a malformed "hover" still stops the copy.
      // The whole state is copied, texture path and text colour included.
      if (!j.contains("hover")) st.hover = st.normal;
      if (!j.contains("active")) st.active = st.hover;
    }
  }
  // With only a red "normal" for the button, hover and active have turned red above and the on
  // states follow here, so all six match. A single on key stops this copy for all three.
  if (!hasOn) {
    st.onNormal = st.normal;
    st.onHover = st.hover;
    st.onActive = st.active;
  }
  if (auto it = j.find("fontSize"); it != j.end()) {
    if (it->is_number_integer() && it->get<int>() >= 0)
      st.fontSize = it->get<int>();
    else
      problems.push_back(where + ".fontSize: expected a whole number >= 0");
  }
  if (auto it = j.find("alignment"); it != j.end()) {
    // A value that isn't a string and a name the enumeration doesn't know both end as an empty
    // optional, and so give the same message.
    auto a = it->is_string() ? EnumNamesOf<TextAnchor>().ValueOf(it->get<std::string>()) : std::nullopt;
    if (a)
      st.alignment = static_cast<TextAnchor>(*a);
    else
      problems.push_back(where + ".alignment: expected a name like \"MiddleCenter\"");
  }
  if (auto it = j.find("padding"); it != j.end()) {
    if (it->is_number())
      st.padding = it->get<float>();
    else
      problems.push_back(where + ".padding: expected a number");
  }
  if (auto it = j.find("wordWrap"); it != j.end()) {
    if (it->is_boolean())
      st.wordWrap = it->get<bool>();
    else
      problems.push_back(where + ".wordWrap: expected true or false");
  }
}

}  // namespace

GUISkin::GUISkin() {
  const Color clear = Color::clear;
  box = Style("box", Color(0.1f, 0.1f, 0.12f, 0.75f), Color(0.1f, 0.1f, 0.12f, 0.75f), Color(0.1f, 0.1f, 0.12f, 0.75f),
              TextAnchor::UpperCenter);
  button = Style("button", Color(0.22f, 0.22f, 0.25f, 0.95f), Color(0.32f, 0.32f, 0.36f, 0.95f),
                 Color(0.45f, 0.45f, 0.5f, 1), TextAnchor::MiddleCenter);
  toggle = Style("toggle", Color(0.22f, 0.22f, 0.25f, 0.95f), Color(0.32f, 0.32f, 0.36f, 0.95f),
                 Color(0.45f, 0.45f, 0.5f, 1), TextAnchor::MiddleLeft);
  label = Style("label", clear, clear, clear, TextAnchor::UpperLeft);
  label.wordWrap = true;
  textField = Style("textfield", Color(0.05f, 0.05f, 0.06f, 0.9f), Color(0.08f, 0.08f, 0.1f, 0.9f),
                    Color(0.08f, 0.08f, 0.1f, 0.9f), TextAnchor::UpperLeft);
  // Copied after textField is complete, so both share colours and alignment; only the name and
  // wrapping differ.
  textArea = textField;
  textArea.name = "textarea";
  textArea.wordWrap = true;
  window = Style("window", Color(0.12f, 0.12f, 0.14f, 0.92f), Color(0.12f, 0.12f, 0.14f, 0.92f),
                 Color(0.12f, 0.12f, 0.14f, 0.92f), TextAnchor::UpperCenter);
  // Replaces the copy made by Style, so a window in its on state has a slightly lighter, more
  // opaque background.
  window.onNormal = State(Color(0.16f, 0.16f, 0.19f, 0.95f));
  horizontalSlider = Style("horizontalslider", Color(0.05f, 0.05f, 0.06f, 0.9f), Color(0.05f, 0.05f, 0.06f, 0.9f),
                           Color(0.05f, 0.05f, 0.06f, 0.9f), TextAnchor::MiddleLeft);
  horizontalSliderThumb = Style("horizontalsliderthumb", Color(0.6f, 0.6f, 0.65f, 1), Color(0.75f, 0.75f, 0.8f, 1),
                                Color(0.9f, 0.9f, 0.95f, 1), TextAnchor::MiddleCenter);
  verticalScrollbar = Style("verticalscrollbar", Color(0.05f, 0.05f, 0.06f, 0.6f), Color(0.05f, 0.05f, 0.06f, 0.6f),
                            Color(0.05f, 0.05f, 0.06f, 0.6f), TextAnchor::UpperLeft);
  verticalScrollbarThumb = horizontalSliderThumb;
}

// Walks the document's keys rather than the known styles, which is how a misspelt style name gets
// noticed and reported.
void GUISkin::ReadJson(const Json& j, std::vector<std::string>& problems) {
  if (!j.is_object()) {
    problems.push_back("expected an object of styles");
    return;
  }
  struct Slot {
    const char* key;
    GUIStyle* style;
  } slots[] = {{"box", &box},
               {"button", &button},
               {"toggle", &toggle},
               {"label", &label},
               {"textField", &textField},
               {"textArea", &textArea},
               {"window", &window},
               {"horizontalSlider", &horizontalSlider},
               {"horizontalSliderThumb", &horizontalSliderThumb},
               {"verticalScrollbar", &verticalScrollbar},
               {"verticalScrollbarThumb", &verticalScrollbarThumb}};
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (it.key() == "fontSize") {
      // Zero is refused here, though a style accepts it: a style's 0 falls back to this size,
      // which has nothing further to fall back to.
      if (it->is_number_integer() && it->get<int>() > 0)
        fontSize = it->get<int>();
      else
        problems.push_back("fontSize: expected a whole number > 0");
      continue;
    }
    // Lets a skin file carry a note without an unknown style warning.
    if (it.key() == "comment") continue;
    bool known = false;
    for (auto& s : slots)
      if (it.key() == s.key) {
        ReadStyle(*it, *s.style, it.key(), problems);
        known = true;
      }
    if (!known) problems.push_back(it.key() + ": unknown style");
  }
}

// Returns null with error set only when the file can't be read or parsed. A document of the wrong
// shape, such as [], still yields the built-in look and one warning.
std::unique_ptr<GUISkin> GUISkin::LoadAsset(World& world, const std::string& path, std::string& error) {
  Json j;
  if (!world.assets().reader().ReadJson(path, j, error)) return nullptr;
  // A discarded value is how the JSON library marks a failed parse when exceptions are off.
  if (j.is_discarded()) {
    error = "not valid JSON";
    return nullptr;
  }
  auto skin = std::make_unique<GUISkin>();
  std::vector<std::string> problems;
  skin->ReadJson(j, problems);
  for (const auto& p : problems) world.log().Warning(path + ": " + p);
  skin->name = path;
  return skin;
}
