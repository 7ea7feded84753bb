#pragma once
// Rays live with the math types; kept here for the physics includes.
#include "platform/math/ray.h"
