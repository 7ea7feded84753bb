#include "ads/ads_classes.h"

#include "platform/reflect/registry.h"

void RegisterAdsClasses(Registry& r) { (void)r; }
