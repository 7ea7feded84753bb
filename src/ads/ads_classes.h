#pragma once
class Registry;
// Registers the ad controller and the ad scheduler.
void RegisterAdsClasses(Registry& r);
