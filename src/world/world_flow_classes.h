#pragma once
class Registry;
// Registers level flow, scene changers, doors, keypads, keys and trigger volumes.
void RegisterWorldFlowClasses(Registry& r);
