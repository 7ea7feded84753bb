#include "enemies/kestra/kestra_classes.h"

#include "platform/reflect/registry.h"

void RegisterKestraClasses(Registry& r) { (void)r; }
