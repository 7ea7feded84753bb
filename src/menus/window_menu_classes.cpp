#include "menus/window_menu_classes.h"

#include "platform/reflect/registry.h"

void RegisterWindowMenuClasses(Registry& r) { (void)r; }
