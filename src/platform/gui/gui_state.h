#pragma once
// The state of one interface pass (engine-internal): where the current
// container sits on the screen, the open window, scroll views, names.

#include <imgui.h>
#include <imgui_internal.h>

#include <map>
#include <string>
#include <vector>

#include "platform/gui/gui.h"

struct GuiPassState {
  struct Container {
    ImVec2 origin;  // screen position of the container's (0, 0)
    ImVec2 size;    // its visible size (layout width, window size)
  };
  struct LayoutArea {
    float x = 0, y = 0, width = 0, cursorY = 0;
  };

  std::vector<Container> containers;
  bool inWindow = false;
  int windowId = -1;
  Rect windowRect;         // what the open window will return
  bool layerOpen = false;  // a top-level layer window is begun
  int layerDepth = 0;
  std::map<int, ImGuiWindow*> layers;
  std::map<ImGuiWindow*, int> controlCounters;
  std::vector<LayoutArea> areas;
  std::string nextControlName;
  std::string focusedName;
  std::map<std::string, ImGuiID> named;
  int scrollDepth = 0;
  GuiPassSettings settings;
  // Gamepad focus: the controls of a pass are counted in drawing order; the one at
  // padFocus is outlined, and padActivate (A this frame) presses it.
  bool padNav = false;
  int padFocus = 0;
  bool padActivate = false;
  int controlCount = 0;

  void Reset() {
    settings = {};
    containers.clear();
    inWindow = false;
    windowId = -1;
    layerOpen = false;
    layers.clear();
    controlCounters.clear();
    areas.clear();
    nextControlName.clear();
    named.clear();
    scrollDepth = 0;
    padNav = padActivate = false;
    padFocus = controlCount = 0;
  }
};

// The state of the pass that is running (null outside a pass).
GuiPassState* CurrentGuiPass();
// Ends the open layer, orders the layers under the windows; end of the pass.
void FinishGuiPass(GuiPassState& s);
