#include "platform/gui/gui_classes.h"

#include "platform/core/world.h"
#include "platform/gui/gui.h"
#include "platform/gui/gui_system.h"
#include "platform/reflect/registration.h"

void RegisterGuiClasses(Registry& r) {
  if (!r.FirstRun(RegisterGuiClasses)) return;
  r.Enum<ScaleMode>();
  r.Enum<TextAnchor>();
  // Late in the frame's system order: the interface pass draws over everything.
  r.System<GuiSystem>("Gui", 900);
}
