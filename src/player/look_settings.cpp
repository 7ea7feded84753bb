/*
 * Maps each look device to its own pair of preference keys and reads speed and invert through
 * them, with defaults for unset keys.
 */
#include "player/look_settings.h"

#include "platform/math/mathf.h"

const char* LookSensKey(LookDevice device) {
  switch (device) {
    case LookDevice::Touch:
      return "TouchLookSens";
    case LookDevice::Gamepad:
      return "PadLookSens";
    default:
      return "MouseSens";
  }
}

const char* LookInvertedKey(LookDevice device) {
  switch (device) {
    case LookDevice::Touch:
      return "TouchLookInverted";
    case LookDevice::Gamepad:
      return "PadLookInverted";
    default:
      return "MouseInverted";
  }
}

float LookScale(const Prefs& prefs, LookDevice device) {
  const char* key = LookSensKey(device);
  // A stored 0 becomes 0.01, so the scale stays above zero and a caller can divide by it.
  return prefs.HasKey(key) ? Mathf::Clamp(prefs.GetFloat(key), 0.01f, 2.01f) : 1.0f;
}

bool LookInverted(const Prefs& prefs, LookDevice device) {
  const char* key = LookInvertedKey(device);
  return prefs.HasKey(key) && prefs.GetInt(key) <= 0;
}
