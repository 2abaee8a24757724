// How far apart two shapes are, for trigger pairs. Internal to runtime/physics.
//
// A trigger never pushes, so it needs no contact points: only whether it
// overlaps the other shape. Bullet's contact generation would run its
// penetration solver on every step a body spends inside a trigger volume
// (inside is always deep); a GJK distance query answers in a fraction of it.
#pragma once

#include <btBulletCollisionCommon.h>

namespace rt {

// The distance between the two shapes' surfaces (margins included), or a
// value at or below zero when they overlap. Pieces of compounds farther
// than `limit` apart are skipped; the result is then only known to be
// above `limit`.
float shapeDistance(const btCollisionShape& a, const btTransform& aPose, const btCollisionShape& b,
                    const btTransform& bPose, float limit);

}  // namespace rt
