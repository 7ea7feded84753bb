#include "world/world_flow_classes.h"

#include "platform/reflect/registry.h"

void RegisterWorldFlowClasses(Registry& r) { (void)r; }
