/*
 * Registers the ad classes with a registry; FirstRun, keyed by this function, turns repeat calls
 * away.
 */
#include "ads/ads_classes.h"

#include "ads/ad_controller.h"
#include "ads/ad_events.h"
#include "ads/ad_manager.h"
#include "platform/reflect/registry.h"

void RegisterAdsClasses(Registry& r) {
  if (!r.FirstRun(RegisterAdsClasses)) return;
  RegisterAdController(r);
  RegisterAdManager(r);
  RegisterAdEvents(r);
}
