/*
 * Forwards registration to the test network, the SDK's implementation here.
 */
#include "platform/ads/ads_classes.h"

#include "platform/ads/test_ad_network.h"
#include "platform/reflect/registry.h"

void RegisterPlatformAdsClasses(Registry& r) { RegisterTestAdNetwork(r); }
