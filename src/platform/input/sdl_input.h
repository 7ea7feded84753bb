#pragma once

// The window's input source: turns SDL events into queued Input events. Only the
// app layer includes this header; behaviours see Input alone. Opening game
// controllers on SDL_CONTROLLERDEVICEADDED is the app layer's job.

#include <SDL.h>

#include "platform/input/input.h"
#include "platform/input/keycode.h"

KeyCode KeyCodeFromSdl(SDL_Keycode key);  // KeyCode::None for keys we do not use

// windowWidth and windowHeight are the window's size in the same pixels as mouse
// events: mouse y is flipped to a bottom-left origin, touch coordinates (which SDL
// gives as 0..1 of the window) are scaled to pixels.
void FeedSdlEvent(const SDL_Event& e, Input& input, int windowWidth, int windowHeight);
// As above, taking the width for touches from the event's window.
void FeedSdlEvent(const SDL_Event& e, Input& input, int windowHeight);
