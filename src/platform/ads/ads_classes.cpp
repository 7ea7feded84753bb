#include "platform/ads/ads_classes.h"

#include "platform/reflect/registry.h"

void RegisterPlatformAdsClasses(Registry& r) { (void)r; }
