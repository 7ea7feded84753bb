#pragma once
// Rays live with the math types; kept here for the renderer's includes.
#include "platform/math/ray.h"
