#pragma once
class Registry;
// Registers platforms, teleports, spawners, collectables, placeholders, scares and activators.
void RegisterWorldDeviceClasses(Registry& r);
