#pragma once
// Shows only the tool that is selected in the launcher's right slot. The
// launcher leaves a deselected tool wherever it was (often right on the
// holder, in view); this hides that tool's own models, its renderers and
// texts as they were at start, until the tool is chosen again. Anything that
// rides a tool later (a carried battery) keeps showing.
//
// The scene gives the launcher and the root object of each tool.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/object.h"

class Registry;
class Vexhookkit;

class RightSlotTools : public Behaviour {
 public:
  Ref<Vexhookkit> launcher;
  Ref<GameObject> greenTool;
  Ref<GameObject> purpleTool;
  Ref<GameObject> flareTool;

  void Start() override;
  void LateUpdate() override;

 private:
  friend void RegisterRightSlotTools(Registry& r);
  enum Tool { kGreen, kPurple, kFlare, kToolCount };
  void Show(int tool, bool visible);
  std::vector<Ref<Behaviour>> parts_[kToolCount];
  int shown_ = -2;  // the tool on show; -1 none, -2 not decided yet
};

void RegisterRightSlotTools(Registry& r);
