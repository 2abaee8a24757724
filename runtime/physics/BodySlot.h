// BodySlot: what the physics layer keeps for one collider (or for a RigidBody
// without a collider): the Bullet object, its shape, and the state last
// applied to Bullet, so a change is only applied when something changed.
// Internal to runtime/physics.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>

#include "runtime/math/math.h"

namespace rt {

class Collider;
class RigidBody;
class SceneObject;
struct MeshShape;

struct BodySlot {
  enum class Mode : uint8_t {
    Off,        // not simulated: disabled, inactive, no shape
    Kinematic,  // follows its transform
    Dynamic,    // moved by physics
  };

  uint64_t serial = 0;           // the collider's creation order; 0 for a body without collider
  Collider* collider = nullptr;  // nullptr for a body without collider
  RigidBody* body = nullptr;     // the body driving this slot, if any
  SceneObject* object = nullptr;
  bool dead = false;    // removed; freed at the next step
  bool queued = false;  // in the list of slots to reconcile at the next step

  // ---- applied to Bullet ----
  Mode mode = Mode::Off;
  bool trigger = false;
  bool debris = false;  // a dynamic body's RigidBody::isDebris when it entered the Bullet world
  bool inWorld = false;
  std::unique_ptr<btRigidBody> bt;
  // The shape in use: a sphere or box of its own, hulls shared through the
  // ShapeCache, or the unit cube of a body without collider.
  std::unique_ptr<btCollisionShape> ownShape;
  std::shared_ptr<const MeshShape> meshShape;
  btCollisionShape* shape = nullptr;
  // What the shape was built from, to notice changes.
  Vec3 shapeScale{1, 1, 1};
  Vec3 shapeCenter{};  // sphere / box centre, object units
  Vec3 shapeSize{};    // sphere radius in x, or box size
  uint64_t shapeMeshId = 0;
  bool shapeConvex = false;
  // Bullet's origin relative to the object's origin: the scaled centre.
  Vec3 scaledCenter{};
  // Farthest point of the shape from the object's origin, in object units.
  float localReach = 0;
  // The shape's bounds about Bullet's origin, in the object's axes.
  btVector3 boundsMin{0, 0, 0}, boundsMax{0, 0, 0};
  // Radius of the sphere about Bullet's origin swept by continuous collision
  // detection: a little inside the shape, so a swept stop leaves a contact.
  float ccdRadius = 0;
  uint32_t ignoreCount = 0;  // ignored pairs this collider is part of

  // ---- kinematic ----
  int node = -1;             // PoseTree node of the object
  uint64_t nearStamp = 0;    // last step a dynamic body could reach it
  bool pushedValid = false;  // pushedPosition / pushedRotation hold the Bullet pose
  Vec3 pushedPosition{};
  Quat pushedRotation{};
  // Bounds given to the broadphase: loose, so a turning piece needs new ones
  // only every few steps.
  btVector3 looseMin{0, 0, 0}, looseMax{0, 0, 0};

  // ---- dynamic ----
  // Out of the Bullet world, a dynamic body flies free: nothing can touch it
  // this step, so the step integrates it alone (see PhysicsWorld::flyFree).
  int regionBox = -1;         // its box in this step's ReachRegion, or -1
  int freeSteps = 0;          // steps in a row with nothing in reach
  uint64_t chainVersion = 0;  // transform versions up the parents after our last write
  Vec3 linearFactor{1, 1, 1};
  Vec3 angularFactor{1, 1, 1};
  float dampingStep = -1;  // the step length the damping was converted for
  float dampingDrag = -1;
  float dampingAngularDrag = -1;
  float forceAcceleration = 0;  // |F| / m of this step's forces
  btTransform preStep;          // Bullet's pose before the step
  Quat bodyRotation{};          // world rotation of the object as physics moves it
};

// The slot of a Bullet object (its user pointer).
inline BodySlot* slotOf(const btCollisionObject* o) {
  return static_cast<BodySlot*>(o->getUserPointer());
}

}  // namespace rt
