/*
 * Finds the contact between a debris sphere and a convex hull from the hull's face planes, adding
 * at most one point per call. CreateFunc chooses this algorithm or the fallback when a pair needs
 * one, the constructor makes sure of a manifold, and processCollision() measures the sphere's
 * centre against the planes and hands the point to Bullet. CreateFunc and the algorithm share the
 * sphereIsBody1 flag, which must match the order of the bodies, since the shape casts rely on it.
 */
#include "runtime/physics/DebrisHullAlgorithm.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>

#include <limits>

#include "runtime/physics/BodySlot.h"
#include "runtime/physics/ShapeCache.h"

namespace rt {

namespace {

// The type is checked first because the user pointer is read as HullPlanes only for convex hulls.
// A hull with a null pointer goes to the fallback.
const HullPlanes* planesOf(const btCollisionShape* shape) {
  if (shape->getShapeType() != CONVEX_HULL_SHAPE_PROXYTYPE) return nullptr;
  return static_cast<const HullPlanes*>(shape->getUserPointer());
}

}  // namespace

btCollisionAlgorithm* DebrisHullAlgorithm::CreateFunc::CreateCollisionAlgorithm(
    btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* body0,
    const btCollisionObjectWrapper* body1) {
  const btCollisionObjectWrapper* sphere = sphereIsBody1_ ? body1 : body0;
  const btCollisionObjectWrapper* hull = sphereIsBody1_ ? body0 : body1;
  const BodySlot* slot = slotOf(sphere->getCollisionObject());
  if (slot && slot->debris && planesOf(hull->getCollisionShape())) {
    // The memory has to come from the dispatcher, which takes it back through
    // freeCollisionAlgorithm() after an explicit destructor call.
    void* memory = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(DebrisHullAlgorithm));
    return new (memory) DebrisHullAlgorithm(ci.m_manifold, ci, body0, body1, sphereIsBody1_);
  }
  return fallback_->CreateCollisionAlgorithm(ci, body0, body1);
}

DebrisHullAlgorithm::DebrisHullAlgorithm(btPersistentManifold* manifold,
                                         const btCollisionAlgorithmConstructionInfo& ci,
                                         const btCollisionObjectWrapper* body0,
                                         const btCollisionObjectWrapper* body1, bool sphereIsBody1)
    : btActivatingCollisionAlgorithm(ci, body0, body1),
      manifold_(manifold),
      sphereIsBody1_(sphereIsBody1) {
  const btCollisionObject* sphere = (sphereIsBody1 ? body1 : body0)->getCollisionObject();
  const btCollisionObject* hull = (sphereIsBody1 ? body0 : body1)->getCollisionObject();
  // A manifold passed in belongs to the caller; only one obtained here is marked as owned and
  // released by the destructor.
  if (!manifold_ && m_dispatcher->needsCollision(sphere, hull)) {
    manifold_ = m_dispatcher->getNewManifold(sphere, hull);
    ownManifold_ = true;
  }
}

DebrisHullAlgorithm::~DebrisHullAlgorithm() {
  if (ownManifold_ && manifold_) m_dispatcher->releaseManifold(manifold_);
}

void DebrisHullAlgorithm::processCollision(const btCollisionObjectWrapper* body0,
                                           const btCollisionObjectWrapper* body1,
                                           const btDispatcherInfo&, btManifoldResult* result) {
  if (!manifold_) return;
  const btCollisionObjectWrapper* sphereWrap = sphereIsBody1_ ? body1 : body0;
  const btCollisionObjectWrapper* hullWrap = sphereIsBody1_ ? body0 : body1;
  const auto* sphere = static_cast<const btSphereShape*>(sphereWrap->getCollisionShape());
  const btCollisionShape* hull = hullWrap->getCollisionShape();
  const HullPlanes* faces = planesOf(hull);
  result->setPersistentManifold(manifold_);
  if (faces) {
    const btTransform& pose = hullWrap->getWorldTransform();
    const btVector3 centre = sphereWrap->getWorldTransform().getOrigin();
    // The planes are in the hull's own space, so moving one point there saves transforming every
    // plane.
    const btVector3 local = pose.invXform(centre);
    btScalar farthest = -std::numeric_limits<btScalar>::max();
    btVector3 normal(0, 1, 0);
    for (const btVector4& p : faces->planes) {
      const btScalar d = p.x() * local.x() + p.y() * local.y() + p.z() * local.z() + p.w();
      if (d > farthest) {
        farthest = d;
        normal.setValue(p.x(), p.y(), p.z());
      }
    }
    const btScalar radius = sphere->getRadius();
    // For planes at 1 unit on each side of a cube and a centre at (1.5, 0, 0), the +x face gives
    // the largest value, 0.5. With radius 0.2 and margin 0.04 the distance is 0.26; a negative
    // result means overlap.
    const btScalar distance = farthest - radius - hull->getMargin();
    const btScalar reach = manifold_->getContactBreakingThreshold();
    // Past a seam by more than the sphere's size, the piece is over the
    // neighbouring part, which answers for it; nearer, this part reaches
    // across the seam, so a piece sunk into a seam is pushed out of the
    // surface and not sideways into the neighbour.
    bool beyondSeam = false;
    for (const btVector4& p : faces->internal)
      if (p.x() * local.x() + p.y() * local.y() + p.z() * local.z() + p.w() >
          radius + hull->getMargin() + reach) {
        beyondSeam = true;
        break;
      }
    // Points still slightly apart are added as well, up to the manifold's breaking threshold.
    if (!beyondSeam && distance < reach) {
      // Bullet's convention: the normal on the hull pointing at the sphere,
      // the point on the hull's surface.
      const btVector3 worldNormal = pose.getBasis() * normal;
      // Radius plus distance equals farthest less the margin. In the example above that is 0.46,
      // which puts the point at x = 1.04, on the face widened by its margin.
      result->addContactPoint(worldNormal, centre - worldNormal * (radius + distance), distance);
    }
  }
  // Refreshing drops old points that have drifted apart; a borrowed manifold is left to its owner.
  if (ownManifold_ && manifold_->getNumContacts()) result->refreshContactPoints();
}

}  // namespace rt
