/*
 * Draws the in-game inspector window and lets a component's reflected fields be read and changed
 * at run time, from that window or through two free functions. A field goes out through its
 * registry writer as JSON, whose kind picks the widget, and an edited value comes back through the
 * registry reader in Apply, so the window and EditField refuse the same things. The object tree
 * and the scene picking share selectedObject_: a click in either changes whose fields are listed.
 * Frame timing is smoothed in TrackFrameTimes and turned into the window's top lines by
 * FrameCounterText.
 */
#include "platform/gui/inspector.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cstdio>
#include <functional>

#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/gui/gui_system.h"
#include "platform/input/input.h"
#include "platform/reflect/registry.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/renderer.h"

namespace {

// The owner is kept beside the field because reading and writing need the component cast to the
// class that declares the field. Both pointers stay null when nothing was found.
struct FoundField {
  const ClassInfo* owner = nullptr;
  const FieldInfo* field = nullptr;
};

FoundField Find(const Component* c, const std::string& name) {
  if (!c) return {};
  // typeid of the dereferenced pointer gives the component's actual class rather than Component,
  // so the null test has to come first.
  const ClassInfo* info = Registry::Default().FindByType(typeid(*c));
  if (!info) return {};
  const FieldInfo* f = info->FindField(name);
  return f ? FoundField{f->owner, f} : FoundField{};
}

bool Apply(World& world, Component* c, const ClassInfo* owner, const FieldInfo& f, const Json& value,
           std::string& error) {
  // FieldRow uses the same test to draw a field as plain text. Keep the two in step, or a row
  // would offer edits that are refused here.
  if (f.runtime || !f.read) {
    error = f.name + " is read-only";
    return false;
  }
  LoadContext ctx;
  ctx.world = &world;
  ctx.file = "inspector";
  ctx.objectPath = c->Path();
  ctx.component = c->TypeName();
  // References are shown, not re-linked: there is no scene file to resolve ids in.
  ctx.resolveObject = [](const Json&, std::string& err) -> GameObject* {
    err = "references cannot be edited here";
    return nullptr;
  };
  ctx.resolveLive = [](const Json&) -> Object* { return nullptr; };
  try {
    // The reader reports a bad value by throwing FieldError, which becomes the false return and
    // the message for the caller.
    f.read(owner->cast(c), value, ctx);
  } catch (const FieldError& e) {
    error = e.what();
    return false;
  }
  return true;
}

// Writes the field to JSON afresh on each call, picks a widget by the JSON kind, and sends a value
// back only when the widget changed. After a refused edit the next frame therefore shows what the
// component really holds.
void FieldRow(World& world, Component* c, const ClassInfo* owner, const FieldInfo& f) {
  WriteContext wc;
  wc.mode = WriteContext::Mode::Dump;
  wc.world = &world;
  Json v = f.write(owner->cast(c), wc);
  // The field's address tells apart fields of the same name in one class chain. Two components of
  // the same class share these addresses, so the component id pushed by DrawInspector is needed as
  // well.
  ImGui::PushID(&f);
  bool editable = !f.runtime && f.read;
  Json edited;
  bool changed = false;
  const char* label = f.name.c_str();
  if (!editable) {
    ImGui::TextDisabled("%s: %s", label, v.dump().c_str());
  } else if (v.is_boolean()) {
    bool b = v.get<bool>();
    if ((changed = ImGui::Checkbox(label, &b))) edited = b;
  } else if (v.is_number_integer()) {
    // is_number is true for whole numbers too, so this branch must come before the float one.
    int i = v.get<int>();
    if ((changed = ImGui::DragInt(label, &i))) edited = i;
  } else if (v.is_number()) {
    float x = v.get<float>();
    changed = f.options.hasRange ? ImGui::SliderFloat(label, &x, f.options.min, f.options.max)
                                 : ImGui::DragFloat(label, &x, 0.01f);
    if (changed) edited = x;
  } else if (v.is_string()) {
    std::string s = v.get<std::string>();
    // The value is sent on Enter, not on each keystroke. ImGui keeps the text being typed in its
    // own buffer, so refilling s every frame does not lose it.
    if ((changed = ImGui::InputText(label, &s, ImGuiInputTextFlags_EnterReturnsTrue))) edited = s;
  } else if (v.is_array() && v.size() >= 2 && v.size() <= 4 &&
             std::all_of(v.begin(), v.end(), [](const Json& e) { return e.is_number(); })) {
    // [1, 0.5, 0, 1] gets the colour editor when the field's type is Color and four plain drag
    // boxes otherwise.
    float xs[4] = {0, 0, 0, 0};
    for (size_t i = 0; i < v.size(); ++i) xs[i] = v[i].get<float>();
    int n = static_cast<int>(v.size());
    if (f.typeName == "Color" && n == 4)
      changed = ImGui::ColorEdit4(label, xs);
    else if (n == 2)
      changed = ImGui::DragFloat2(label, xs, 0.05f);
    else if (n == 3)
      changed = ImGui::DragFloat3(label, xs, 0.05f);
    else
      changed = ImGui::DragFloat4(label, xs, 0.05f);
    if (changed) {
      // The whole list is rebuilt even if one number moved, since the reader takes a complete
      // value.
      edited = Json::array();
      for (int i = 0; i < n; ++i) edited.push_back(xs[i]);
    }
  } else {
    // Anything else (lists, records, references) is edited as JSON text.
    std::string text = v.dump();
    if (ImGui::InputText(label, &text, ImGuiInputTextFlags_EnterReturnsTrue)) {
      // With exceptions turned off, malformed text yields a discarded value; changed then stays
      // false and the field is left alone.
      edited = Json::parse(text, nullptr, false);
      changed = !edited.is_discarded();
    }
  }
  if (changed) {
    std::string error;
    if (!Apply(world, c, owner, f, edited, error))
      world.log().Warning("inspector: " + c->Path() + ": " + c->TypeName() + "." + f.name + ": " + error);
  }
  ImGui::PopID();
}

void TreeNode(GameObject* go, int& selected) {
  ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
  if (go->transform()->childCount() == 0) flags |= ImGuiTreeNodeFlags_Leaf;
  if (go->GetInstanceID() == selected) flags |= ImGuiTreeNodeFlags_Selected;
  if (!go->activeInHierarchy()) ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.5f, 0.5f, 0.5f, 1));
  // The instance id is the node's identity, so siblings with equal names unfold separately and a
  // rename does not fold a node. The name goes through "%s" so a percent sign in it is not read as
  // a format.
  bool open = ImGui::TreeNodeEx(reinterpret_cast<void*>(static_cast<intptr_t>(go->GetInstanceID())), flags, "%s",
                                go->name.c_str());
  if (!go->activeInHierarchy()) ImGui::PopStyleColor();
  // This asks about the last item drawn, so it must come before the children add theirs.
  if (ImGui::IsItemClicked()) selected = go->GetInstanceID();
  if (open) {
    for (Transform* child : go->transform()->children()) TreeNode(child->gameObject(), selected);
    // Owed only when TreeNodeEx returned true; an extra or missing pop would upset the ID stack.
    ImGui::TreePop();
  }
}

// The box of an object's bounds as the camera sees it; nothing when a corner
// is behind the camera.
void OutlineBounds(ImDrawList* dl, const Camera& camera, const Bounds& b, float screenH, ImU32 colour) {
  ImVec2 p[8];
  for (int i = 0; i < 8; ++i) {
    // The three bits of i choose max or min for x, y and z: i = 5 is max x, min y, max z.
    Vector3 corner((i & 1) ? b.max().x : b.min().x, (i & 2) ? b.max().y : b.min().y, (i & 4) ? b.max().z : b.min().z);
    Vector3 s = camera.WorldToScreenPoint(corner);
    if (s.z <= 0) return;
    // Flips y to ImGui's top-left origin: on a screen 720 high, y 700 is drawn at 20.
    p[i] = ImVec2(s.x, screenH - s.y);
  }
  // The two corners of each pair differ in one bit, so the rows are the four edges along x, four
  // along y and four along z.
  static const int kEdges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                    {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  for (const auto& e : kEdges) dl->AddLine(p[e[0]], p[e[1]], colour, 2.0f);
}

}  // namespace

// What the mouse points at in the scene, where it is not over the inspector
// (outlined behind the interface, so the inspector stays readable):
// the nearest drawn object along the main camera's ray through it.
void GuiSystem::PickInScene(bool overInspector) {
  hoveredObject_ = 0;
  Camera* camera = MainCamera(world_);
  if (!camera || !inspectorInput_) return;
  const float screenH = ImGui::GetIO().DisplaySize.y;
  ImDrawList* dl = ImGui::GetBackgroundDrawList();
  GameObject* hovered = nullptr;
  if (!overInspector) {
    Vector3 mouse = inspectorInput_->mousePosition();
    Ray ray = camera->ScreenPointToRay(Vector3(mouse.x, mouse.y, 0));
    float nearest = 0;
    for (RendererBase* r : world_.FindObjectsOfType<RendererBase>()) {
      if (!r->isActiveAndEnabled()) continue;
      float distance = 0;
      if (!r->bounds().IntersectRay(ray.origin, ray.direction, distance)) continue;
      // The first hit is taken whatever its distance, as nearest means nothing until then. Hits at
      // 8, 3 and 5 choose 8, then 3, and keep 3.
      if (!hovered || distance < nearest) {
        hovered = r->gameObject();
        nearest = distance;
      }
    }
  }
  // An object with several renderers gets one box for each, and the selected colour wins when the
  // object is also hovered.
  for (RendererBase* r : world_.FindObjectsOfType<RendererBase>()) {
    if (!r->isActiveAndEnabled()) continue;
    if (r->gameObject()->GetInstanceID() == selectedObject_)
      OutlineBounds(dl, *camera, r->bounds(), screenH, IM_COL32(255, 200, 40, 255));
    else if (r->gameObject() == hovered)
      OutlineBounds(dl, *camera, r->bounds(), screenH, IM_COL32(90, 200, 255, 255));
  }
  // A click on empty scene or on the inspector ends here, so it keeps the current selection.
  if (!hovered) return;
  hoveredObject_ = hovered->GetInstanceID();
  if (ImGui::IsMouseClicked(0)) selectedObject_ = hoveredObject_;
}

// Each call counts as one frame in the averages that FrameCounterText reads.
void GuiSystem::TrackFrameTimes() {
  // The last whole frame's split; everything not in a named system is the
  // game's own logic (behaviours, animation, sound, the interface's events).
  double shares[4] = {0, 0, 0, 0};
  const auto& systems = world_.systems();
  for (size_t i = 0; i < systems.size(); ++i) {
    WorldSystem* s = systems[i].get();
    const double t = world_.SystemSeconds(i);
    // Tested before frameShareOf, so that callback cannot move rendering time elsewhere. A share
    // of 0 or out of range adds nothing here and falls into logic below.
    if (dynamic_cast<Renderer*>(s) || s == this)
      shares[3] += t;
    else if (frameShareOf)
      if (const int share = frameShareOf(*s); share > 0 && share < 4) shares[share] += t;
  }
  // Logic is the remainder: a 16 ms frame with 3 physics, 1 navigation and 6 rendering leaves 6.
  // The floor at zero covers parts that add up to more than the total.
  shares[0] = std::max(0.0, world_.lastFrameSeconds() - shares[1] - shares[2] - shares[3]);
  const double interval = world_.time().unscaledDeltaTime;
  // About a third of a second of memory at 60 frames a second.
  const double keep = frameInterval_ > 0 ? 0.95 : 0.0;
  // The first sample is taken whole instead of climbing from zero. Later, an average of 16 ms
  // meeting a 20 ms frame becomes 16.2.
  frameInterval_ = frameInterval_ * keep + interval * (1 - keep);
  for (int k = 0; k < 4; ++k) work_[k] = work_[k] * keep + shares[k] * (1 - keep);
}

std::string GuiSystem::FrameCounterText() const {
  const double work = work_[0] + work_[1] + work_[2] + work_[3];
  // Each share is rounded by itself, so the four need not add up to 100: three equal shares show
  // 33 each.
  auto percent = [&](int k) { return work > 0 ? static_cast<int>(work_[k] / work * 100 + 0.5) : 0; };
  char text[160];
  std::snprintf(text, sizeof text, "%.1f ms %.0f fps | logic %d%% physics %d%% navigation %d%% rendering %d%%",
                frameInterval_ * 1000, frameInterval_ > 0 ? 1 / frameInterval_ : 0.0, percent(0), percent(1),
                percent(2), percent(3));
  return text;
}

nlohmann::json InspectField(World& world, const Component* c, const std::string& field) {
  FoundField ff = Find(c, field);
  if (!ff.field) return nullptr;
  WriteContext wc;
  wc.world = &world;
  // The cast drops const because the owner's cast is given a non-const pointer; the field is only
  // written out to JSON.
  return ff.field->write(ff.owner->cast(const_cast<Component*>(c)), wc);
}

bool EditField(World& world, Component* c, const std::string& field, const nlohmann::json& value, std::string& error) {
  FoundField ff = Find(c, field);
  // A null component, an unregistered class and an unknown name all arrive here as an empty result
  // and give the same error.
  if (!ff.field) {
    error = "no field " + field;
    return false;
  }
  return Apply(world, c, ff.owner, *ff.field, value, error);
}

void GuiSystem::DrawInspector() {
  ImGui::SetNextWindowPos(ImVec2(10, 10), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSize(ImVec2(560, 480), ImGuiCond_FirstUseEver);
  // Begin returns false when the window is collapsed, yet End is still owed. Picking goes on, with
  // the title bar shielding the scene; the hover test needs the window to be current, so it
  // precedes End.
  if (!ImGui::Begin("Inspector (F1)", &inspectorOpen, ImGuiWindowFlags_NoSavedSettings)) {
    const bool overTitle = ImGui::IsWindowHovered();
    ImGui::End();
    PickInScene(overTitle);
    return;
  }
  std::string counter = FrameCounterText();
  if (size_t bar = counter.find(" | "); bar != std::string::npos) counter.replace(bar, 3, "\n");
  ImGui::TextUnformatted(counter.c_str());
  ImGui::BeginChild("hierarchy", ImVec2(200, 0), true);
  for (GameObject* go : world_.RootObjects()) TreeNode(go, selectedObject_);
  ImGui::EndChild();
  ImGui::SameLine();
  ImGui::BeginChild("fields", ImVec2(0, 0), true);
  GameObject* selected = nullptr;
  // Looked up by id each frame instead of keeping a pointer, so a destroyed object just leads to
  // the hint below.
  for (GameObject* go : world_.AllObjects())
    if (go->GetInstanceID() == selectedObject_) selected = go;
  if (selected) {
    // The box shows the object's own switch, not whether a parent has turned it off.
    bool active = selected->activeSelf();
    if (ImGui::Checkbox(selected->name.c_str(), &active)) selected->SetActive(active);
    ImGui::TextDisabled("%s", selected->Path().c_str());
    for (const auto& owned : selected->components()) {
      Component* c = owned.get();
      const ClassInfo* info = Registry::Default().FindByType(typeid(*c));
      ImGui::PushID(c);
      // The header comes first in the test, so an unregistered component still gets a header, just
      // without rows.
      if (ImGui::CollapsingHeader(c->TypeName().c_str(), ImGuiTreeNodeFlags_DefaultOpen) && info)
        for (const ClassInfo* k : info->Chain())
          for (const auto& f : k->fields) FieldRow(world_, c, k, f);
      ImGui::PopID();
    }
  } else {
    ImGui::TextDisabled("Select an object.");
  }
  ImGui::EndChild();
  // The game's own interface layers cover the screen too; only the inspector
  // itself keeps the mouse from the scene.
  const bool overInspector = ImGui::IsWindowHovered(ImGuiHoveredFlags_RootAndChildWindows) || ImGui::IsAnyItemActive();
  // The hover test above had to run before this. Its active-item half keeps a drag that has left
  // the window from picking objects behind it.
  ImGui::End();
  PickInScene(overInspector);
}
