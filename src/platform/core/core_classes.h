#pragma once
class Registry;
// Registers GameObject, Component, Behaviour and Transform.
void RegisterCoreClasses(Registry& r);
