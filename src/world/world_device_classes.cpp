#include "world/world_device_classes.h"

#include "platform/reflect/registry.h"

void RegisterWorldDeviceClasses(Registry& r) { (void)r; }
