/*
 * Fixes the small sets of choices that lights, cameras, fog, text and textures are set to. Each
 * enum is followed by a GAME_ENUM_NAMES line repeating its members, so a member added to one must
 * be added to the other.
 */
#pragma once
// Enumerations shared by the renderer's components, registered under these
// names for scene files (members by name, or by the numbers given here).

#include "platform/reflect/enum_names.h"

enum class ShadowCastingMode { Off = 0, On = 1, TwoSided = 2, ShadowsOnly = 3 };
GAME_ENUM_NAMES(ShadowCastingMode, Off, On, TwoSided, ShadowsOnly)
enum class LightType { Spot = 0, Directional = 1, Point = 2 };
GAME_ENUM_NAMES(LightType, Spot, Directional, Point)
enum class LightShadows { None = 0, Hard = 1, Soft = 2 };
GAME_ENUM_NAMES(LightShadows, None, Hard, Soft)
enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Color = SolidColor, Depth = 3, Nothing = 4 };
// Color and SolidColor are one value, 2, so code comparing with either matches both.
GAME_ENUM_NAMES(CameraClearFlags, Skybox, SolidColor, Color, Depth, Nothing)
enum class FogMode { Linear = 1, Exponential = 2, ExponentialSquared = 3 };
GAME_ENUM_NAMES(FogMode, Linear, Exponential, ExponentialSquared)
enum class TextAnchor {
  // Counted from 0 row by row: value / 3 is the row and value % 3 the column, so MiddleRight, 5,
  // is row 1, column 2.
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};
GAME_ENUM_NAMES(TextAnchor, UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft,
                LowerCenter, LowerRight)
enum class TextAlignment { Left, Center, Right };
GAME_ENUM_NAMES(TextAlignment, Left, Center, Right)
enum class FilterMode { Point = 0, Bilinear = 1, Trilinear = 2 };
GAME_ENUM_NAMES(FilterMode, Point, Bilinear, Trilinear)
enum class TextureWrapMode { Repeat = 0, Clamp = 1 };
GAME_ENUM_NAMES(TextureWrapMode, Repeat, Clamp)
