/*
 * Start gathers each tool's renderers and texts once, and LateUpdate switches whole groups on or
 * off when the launcher's selection changes.
 */
#include "handlauncher/right_slot_tools.h"

#include "handlauncher/vexhookkit.h"
#include "platform/core/world.h"
#include "platform/reflect/registration.h"
#include "platform/render/effects.h"
#include "platform/render/mesh_renderer.h"

void RightSlotTools::Start() {
  // The order must match the Tool enumeration, because the same index selects the root, its parts
  // and the selected tool.
  GameObject* roots[kToolCount] = {greenTool.Get(), purpleTool.Get(), flareTool.Get()};
  for (int i = 0; i < kToolCount; ++i) {
    if (!roots[i]) continue;
    for (RendererBase* r : roots[i]->GetComponentsInChildren<RendererBase>(true)) parts_[i].push_back(r);
    for (TextMesh* t : roots[i]->GetComponentsInChildren<TextMesh>(true)) parts_[i].push_back(t);
  }
}

void RightSlotTools::LateUpdate() {
  const Vexhookkit* kit = launcher.Get();
  if (!kit) return;
  // If several flags are set at once, green wins over purple and purple over flare.
  const int selected = kit->greenhandout ? kGreen : kit->purplehandout ? kPurple : kit->FlareHandOut ? kFlare : -1;
  // The starting value of -2 equals no selection, so the first pass applies even "none" (-1) and
  // hides all the tools.
  if (selected == shown_) return;
  for (int i = 0; i < kToolCount; ++i) Show(i, i == selected);
  shown_ = selected;
}

void RightSlotTools::Show(int tool, bool visible) {
  // Only these components are disabled, not the tool's object, so its other behaviours keep
  // running while it is hidden.
  for (const Ref<Behaviour>& part : parts_[tool])
    if (Behaviour* b = part.Get()) b->SetEnabled(visible);
}

void RegisterRightSlotTools(Registry& r) {
  r.Class<RightSlotTools, Behaviour>("RightSlotTools")
      .Field("launcher", &RightSlotTools::launcher)
      .Field("greenTool", &RightSlotTools::greenTool)
      .Field("purpleTool", &RightSlotTools::purpleTool)
      .Field("flareTool", &RightSlotTools::flareTool)
      .RunTime("shown", &RightSlotTools::shown_);
}
