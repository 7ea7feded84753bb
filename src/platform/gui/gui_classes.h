#pragma once
class Registry;
// Registers this facility's components, assets, enumerations and systems.
void RegisterGuiClasses(Registry& r);
