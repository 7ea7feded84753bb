#include "menus/title_menu_classes.h"

#include "platform/reflect/registry.h"

void RegisterTitleMenuClasses(Registry& r) { (void)r; }
