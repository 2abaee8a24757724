/*
 * Measures the gap between two shapes by splitting compounds into children, dropping children
 * whose bounds are too far apart, and running a GJK query on each convex pair that remains. The
 * smallest gap found wins.
 */
#include "runtime/physics/trigger_distance.h"

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include <limits>

namespace rt {

namespace {

constexpr float kFar = std::numeric_limits<float>::max();

bool boundsWithin(const btCollisionShape& a, const btTransform& aPose, const btCollisionShape& b,
                  const btTransform& bPose, float limit) {
  btVector3 aMin, aMax, bMin, bMax;
  a.getAabb(aPose, aMin, aMax);
  b.getAabb(bPose, bMin, bMax);
  const btVector3 grow(limit, limit, limit);
  // Growing one box by the limit on every side is enough: with a limit of 0.1, boxes 0.08 apart
  // still pass.
  return TestAabbAgainstAabb2(aMin - grow, aMax + grow, bMin, bMax);
}

float convexDistance(const btConvexShape& a, const btTransform& aPose, const btConvexShape& b,
                     const btTransform& bPose) {
  btGjkEpaSolver2::sResults result;
  const btVector3 guess = bPose.getOrigin() - aPose.getOrigin();
  // GJK on the shapes' cores: separated cores are this far apart, less the
  // margins around them; cores that meet mean the shapes overlap.
  if (btGjkEpaSolver2::Distance(&a, aPose, &b, bPose, guess, result))
    return result.distance - a.getMargin() - b.getMargin();
  // The -1 only marks an overlap and is no depth; a query that fails in another way counts as far
  // apart.
  return result.status == btGjkEpaSolver2::sResults::Penetrating ? -1.0f : kFar;
}

}  // namespace

float shapeDistance(const btCollisionShape& a, const btTransform& aPose, const btCollisionShape& b,
                    const btTransform& bPose, float limit) {
  if (a.isCompound()) {
    const auto& compound = static_cast<const btCompoundShape&>(a);
    float nearest = kFar;
    // The first overlapping child ends the search, since the caller needs no deeper value.
    for (int i = 0; i < compound.getNumChildShapes() && nearest > 0; ++i) {
      const btCollisionShape& child = *compound.getChildShape(i);
      const btTransform childPose = aPose * compound.getChildTransform(i);
      if (!boundsWithin(child, childPose, b, bPose, limit)) continue;
      nearest = std::min(nearest, shapeDistance(child, childPose, b, bPose, limit));
    }
    return nearest;
  }
  // Distance is symmetric, so swapping the arguments lets the branch above handle a compound on
  // either side.
  if (b.isCompound()) return shapeDistance(b, bPose, a, aPose, limit);
  if (!a.isConvex() || !b.isConvex()) return kFar;
  return convexDistance(static_cast<const btConvexShape&>(a), aPose,
                        static_cast<const btConvexShape&>(b), bPose);
}

}  // namespace rt
