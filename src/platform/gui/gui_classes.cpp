#include "platform/gui/gui_classes.h"

#include "platform/core/world.h"
#include "platform/gui/gui.h"
#include "platform/gui/gui_system.h"
#include "platform/reflect/registry.h"

void RegisterGuiClasses(Registry& r) {
  static bool done = false;
  if (done) return;
  done = true;
  r.Enum<ScaleMode>("ScaleMode", {{"StretchToFill", 0}, {"ScaleAndCrop", 1}, {"ScaleToFit", 2}});
  r.Enum<TextAnchor>("TextAnchor", {{"UpperLeft", 0},
                                    {"UpperCenter", 1},
                                    {"UpperRight", 2},
                                    {"MiddleLeft", 3},
                                    {"MiddleCenter", 4},
                                    {"MiddleRight", 5},
                                    {"LowerLeft", 6},
                                    {"LowerCenter", 7},
                                    {"LowerRight", 8}});
  // Late in the frame's system order: the interface pass draws over everything.
  RegisterSystem<GuiSystem>("Gui", 900);
}
