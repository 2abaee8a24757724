// RectMask: clips the object and everything below it to the object's
// rectangle (axis-aligned bounds in canvas space): a scroll view's viewport.
// Clipped-away parts are neither drawn nor hit.
#pragma once

#include "runtime/scene/Component.h"

namespace rt {

class RectMask : public Component {};

}  // namespace rt
