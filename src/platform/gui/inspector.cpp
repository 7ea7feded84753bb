#include "platform/gui/inspector.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <functional>

#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/gui/gui_system.h"
#include "platform/reflect/registry.h"

namespace {

struct FoundField {
  const ClassInfo* owner = nullptr;
  const FieldInfo* field = nullptr;
};

FoundField Find(const Component* c, const std::string& name) {
  if (!c) return {};
  const ClassInfo* info = Registry::Default().FindByType(typeid(*c));
  if (!info) return {};
  const FieldInfo* f = info->FindField(name);
  return f ? FoundField{f->owner, f} : FoundField{};
}

bool Apply(World& world, Component* c, const ClassInfo* owner, const FieldInfo& f, const Json& value,
           std::string& error) {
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
    f.read(owner->cast(c), value, ctx);
  } catch (const FieldError& e) {
    error = e.what();
    return false;
  }
  return true;
}

void FieldRow(World& world, Component* c, const ClassInfo* owner, const FieldInfo& f) {
  WriteContext wc;
  wc.mode = WriteContext::Mode::Dump;
  wc.world = &world;
  Json v = f.write(owner->cast(c), wc);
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
    int i = v.get<int>();
    if ((changed = ImGui::DragInt(label, &i))) edited = i;
  } else if (v.is_number()) {
    float x = v.get<float>();
    changed = f.options.hasRange ? ImGui::SliderFloat(label, &x, f.options.min, f.options.max)
                                 : ImGui::DragFloat(label, &x, 0.01f);
    if (changed) edited = x;
  } else if (v.is_string()) {
    std::string s = v.get<std::string>();
    if ((changed = ImGui::InputText(label, &s, ImGuiInputTextFlags_EnterReturnsTrue))) edited = s;
  } else if (v.is_array() && v.size() >= 2 && v.size() <= 4 &&
             std::all_of(v.begin(), v.end(), [](const Json& e) { return e.is_number(); })) {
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
      edited = Json::array();
      for (int i = 0; i < n; ++i) edited.push_back(xs[i]);
    }
  } else {
    // Anything else (lists, records, references) is edited as JSON text.
    std::string text = v.dump();
    if (ImGui::InputText(label, &text, ImGuiInputTextFlags_EnterReturnsTrue)) {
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
  bool open = ImGui::TreeNodeEx(reinterpret_cast<void*>(static_cast<intptr_t>(go->GetInstanceID())), flags, "%s",
                                go->name.c_str());
  if (!go->activeInHierarchy()) ImGui::PopStyleColor();
  if (ImGui::IsItemClicked()) selected = go->GetInstanceID();
  if (open) {
    for (Transform* child : go->transform()->children()) TreeNode(child->gameObject(), selected);
    ImGui::TreePop();
  }
}

}  // namespace

nlohmann::json InspectField(World& world, const Component* c, const std::string& field) {
  FoundField ff = Find(c, field);
  if (!ff.field) return nullptr;
  WriteContext wc;
  wc.world = &world;
  return ff.field->write(ff.owner->cast(const_cast<Component*>(c)), wc);
}

bool EditField(World& world, Component* c, const std::string& field, const nlohmann::json& value, std::string& error) {
  FoundField ff = Find(c, field);
  if (!ff.field) {
    error = "no field " + field;
    return false;
  }
  return Apply(world, c, ff.owner, *ff.field, value, error);
}

void GuiSystem::DrawInspector() {
  ImGui::SetNextWindowPos(ImVec2(10, 10), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSize(ImVec2(560, 480), ImGuiCond_FirstUseEver);
  if (!ImGui::Begin("Inspector (F1)", &inspectorOpen, ImGuiWindowFlags_NoSavedSettings)) {
    ImGui::End();
    return;
  }
  ImGui::BeginChild("hierarchy", ImVec2(200, 0), true);
  for (GameObject* go : world_.RootObjects()) TreeNode(go, selectedObject_);
  ImGui::EndChild();
  ImGui::SameLine();
  ImGui::BeginChild("fields", ImVec2(0, 0), true);
  GameObject* selected = nullptr;
  for (GameObject* go : world_.AllObjects())
    if (go->GetInstanceID() == selectedObject_) selected = go;
  if (selected) {
    bool active = selected->activeSelf();
    if (ImGui::Checkbox(selected->name.c_str(), &active)) selected->SetActive(active);
    ImGui::TextDisabled("%s", selected->Path().c_str());
    for (const auto& owned : selected->components()) {
      Component* c = owned.get();
      const ClassInfo* info = Registry::Default().FindByType(typeid(*c));
      ImGui::PushID(c);
      if (ImGui::CollapsingHeader(c->TypeName().c_str(), ImGuiTreeNodeFlags_DefaultOpen) && info)
        for (const ClassInfo* k : info->Chain())
          for (const auto& f : k->fields) FieldRow(world_, c, k, f);
      ImGui::PopID();
    }
  } else {
    ImGui::TextDisabled("Select an object.");
  }
  ImGui::EndChild();
  ImGui::End();
}
