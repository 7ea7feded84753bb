#pragma once
class Registry;
// Registers the window menu system, its openers and its element kinds.
void RegisterWindowMenuClasses(Registry& r);
