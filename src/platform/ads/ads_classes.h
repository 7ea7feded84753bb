#pragma once
class Registry;
// Registers the engine's ad services (the SDK interface and the local test network).
void RegisterPlatformAdsClasses(Registry& r);
