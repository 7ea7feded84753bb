#pragma once
class Registry;
// Registers the simpler monster brains, animation-state behaviours and creatures.
void RegisterMonsterClasses(Registry& r);
