/*
 * Brings the folder's registrations together behind one call; the FirstRun guard makes a repeated
 * call return before it reaches any of the five register functions.
 */
#include "handlauncher/handlauncher_classes.h"

#include "handlauncher/battery_socket.h"
#include "handlauncher/hand_devices.h"
#include "handlauncher/powered_door.h"
#include "handlauncher/right_slot_tools.h"
#include "handlauncher/vexhookkit.h"
#include "platform/reflect/registry.h"

void RegisterHandlauncherClasses(Registry& r) {
  if (!r.FirstRun(RegisterHandlauncherClasses)) return;
  RegisterVexhookkit(r);
  RegisterPoweredDoor(r);
  RegisterBatterySocket(r);
  RegisterRightSlotTools(r);
  RegisterHandDevices(r);
}
