#pragma once

class Registry;

// The level's music and the monsters' voices.
void RegisterSoundClasses(Registry& r);
