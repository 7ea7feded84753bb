#pragma once
class Registry;
// Registers the title menu, the panel and option grid menus and the small menu scripts.
void RegisterTitleMenuClasses(Registry& r);
