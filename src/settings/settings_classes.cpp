#include "settings/settings_classes.h"

#include "platform/reflect/registry.h"

void RegisterSettingsClasses(Registry& r) { (void)r; }
