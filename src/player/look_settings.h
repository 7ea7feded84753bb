#pragma once
// Look speed and invert, kept for each way of looking: the mouse ("MouseSens",
// "MouseInverted", the options page's), a finger on the right half
// ("TouchLookSens", "TouchLookInverted") and the pad's right stick
// ("PadLookSens", "PadLookInverted"). A scale reads 1 when unset; inverted is
// stored as -1 (and 1 for not).

#include "platform/prefs/prefs.h"

enum class LookDevice { Mouse, Touch, Gamepad };

const char* LookSensKey(LookDevice device);
const char* LookInvertedKey(LookDevice device);
float LookScale(const Prefs& prefs, LookDevice device = LookDevice::Mouse);
bool LookInverted(const Prefs& prefs, LookDevice device = LookDevice::Mouse);
