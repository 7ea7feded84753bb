#include "enemies/monster_classes.h"

#include "platform/reflect/registry.h"

void RegisterMonsterClasses(Registry& r) { (void)r; }
