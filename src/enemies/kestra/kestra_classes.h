#pragma once
class Registry;
// Registers the configurable enemy package: settings, radar, controller, health, waypoints.
void RegisterKestraClasses(Registry& r);
