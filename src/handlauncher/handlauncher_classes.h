#pragma once
class Registry;
// Registers every behaviour, record and enumeration of this folder.
void RegisterHandlauncherClasses(Registry& r);
