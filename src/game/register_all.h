#pragma once
class Registry;
// The one list of registration functions: every engine facility and every
// game folder registers its classes (and systems) here, once per process.
void RegisterAllClasses(Registry& r);
