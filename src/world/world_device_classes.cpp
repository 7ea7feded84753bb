/*
 * Hands one registry to six registration functions in a fixed order, with no check of its own
 * against running twice on it.
 */
#include "world/world_device_classes.h"

#include "platform/reflect/registry.h"
#include "world/activators.h"
#include "world/collectables.h"
#include "world/jumpscares.h"
#include "world/lamps.h"
#include "world/placeholders.h"
#include "world/platforms.h"

void RegisterWorldDeviceClasses(Registry& r) {
  RegisterPlatforms(r);
  RegisterCollectables(r);
  RegisterPlaceholders(r);
  RegisterJumpscares(r);
  RegisterActivators(r);
  RegisterLamps(r);
}
