// Lighting: the one light of every scene and interface model. The defaults
// light the tower from above and in front (the camera's side), with a cool
// sky ambient above and a warmer, darker one below, so a flat annulus shows
// a lighter top face and a sphere reads as round.
#pragma once

#include "runtime/math/math.h"

namespace rt {

struct Lighting {
  Vec3 towardsLight = Vec3{0.35f, 0.85f, -0.55f}.normalized();
  Color light{0.70f, 0.69f, 0.67f, 1};
  Color skyAmbient{0.42f, 0.44f, 0.50f, 1};
  Color groundAmbient{0.26f, 0.24f, 0.27f, 1};
};

}  // namespace rt
