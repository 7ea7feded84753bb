#include "handlauncher/handlauncher_classes.h"

#include "handlauncher/hand_devices.h"
#include "handlauncher/powered_door.h"
#include "handlauncher/vexhookkit.h"
#include "platform/reflect/registry.h"

void RegisterHandlauncherClasses(Registry& r) {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterVexhookkit(r);
  RegisterPoweredDoor(r);
  RegisterHandDevices(r);
}
