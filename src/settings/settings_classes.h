#pragma once
class Registry;
// Registers settings persistence, quality presets, texture reduction and the audio helpers.
void RegisterSettingsClasses(Registry& r);
