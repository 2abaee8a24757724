#include "runtime/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "runtime/physics/BoxCollider.h"
#include "runtime/physics/MeshCollider.h"
#include "runtime/physics/RigidBody.h"
#include "runtime/physics/RigidBody2D.h"
#include "runtime/physics/SphereCollider.h"
#include "runtime/physics/bullet_convert.h"
#include "runtime/scene/World.h"

namespace rt {

namespace {

// Rounding allowance (metres) of the quick height test before a kinematic
// piece's bounds are turned and tested in full.
constexpr float kHeightSlack = 0.01f;

// Broadphase groups: kinematic shapes only ever pair with dynamic bodies,
// debris never pairs with debris.
constexpr int kDynamicGroup = 1;
constexpr int kKinematicGroup = 2;
constexpr int kDebrisGroup = 4;

// Changes whenever the object's or a parent's transform changes, or the
// object gets another parent.
uint64_t chainVersionOf(const SceneObject& object) {
  uint64_t h = reinterpret_cast<uintptr_t>(object.parent());
  for (const SceneObject* o = &object; o; o = o->parent())
    h = h * 1000003u + o->transform().version();
  return h;
}

// Bullet damps by (1 - b)^dt each step; we want 1 / (1 + drag * dt).
float bulletDamping(float drag, float dt) {
  if (!(drag > 0) || !(dt > 0)) return 0;
  double keep = 1.0 / (1.0 + double(drag) * double(dt));
  return float(1.0 - std::pow(keep, 1.0 / double(dt)));
}

bool isZero(Vec3 v) { return v.x == 0 && v.y == 0 && v.z == 0; }

}  // namespace

PhysicsWorld::PhysicsWorld(const World& world)
    : world_(world), contacts_(PhysicsSystem::kContactHoldDistance) {
  config_ = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher_ = std::make_unique<FilteringDispatcher>(config_.get(), filter_,
                                                      PhysicsSystem::kContactHoldDistance);
  sphereHull_ = std::make_unique<DebrisHullAlgorithm::CreateFunc>(
      config_->getCollisionAlgorithmCreateFunc(SPHERE_SHAPE_PROXYTYPE, CONVEX_HULL_SHAPE_PROXYTYPE),
      false);
  hullSphere_ = std::make_unique<DebrisHullAlgorithm::CreateFunc>(
      config_->getCollisionAlgorithmCreateFunc(CONVEX_HULL_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE),
      true);
  dispatcher_->registerCollisionCreateFunc(SPHERE_SHAPE_PROXYTYPE, CONVEX_HULL_SHAPE_PROXYTYPE,
                                           sphereHull_.get());
  dispatcher_->registerCollisionCreateFunc(CONVEX_HULL_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE,
                                           hullSphere_.get());
  broadphase_ = std::make_unique<btDbvtBroadphase>();
  broadphase_->getOverlappingPairCache()->setOverlapFilterCallback(&filter_);
  solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
  bt_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(),
                                                  solver_.get(), config_.get());
  bt_->setGravity(btVector3(0, -9.81f, 0));
  // Bullet renews the bounds of awake objects only: dynamic bodies never
  // sleep, kinematic ones rest and get theirs from setKinematicPose.
  bt_->setForceUpdateAllAabbs(false);
  bt_->getDispatchInfo().m_useContinuous = true;
  bt_->setInternalTickCallback(&PhysicsWorld::zeroKinematicVelocities, this, true);
  // Push overlapping shapes apart by moving them, never by giving them speed,
  // however shallow the overlap: a ball stopped a hair inside a wall stays put.
  bt_->getSolverInfo().m_splitImpulsePenetrationThreshold = 0;
  // Most of an overlap is undone in the next step: a fast piece that sank
  // into a ring does not stay stuck in it for a dozen steps.
  bt_->getSolverInfo().m_erp2 = 0.8f;
  // Six solver passes, the usual count for games: contacts here are a ball
  // on a ring and small debris, never tall stacks.
  bt_->getSolverInfo().m_numIterations = 6;
  unitCube_ = std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f));
}

PhysicsWorld::~PhysicsWorld() {
  for (auto& s : slots_)
    if (s->inWorld) bt_->removeRigidBody(s->bt.get());
  slots_.clear();
}

// ---------------------------------------------------------------- the step

void PhysicsWorld::step(float dt) {
  ++stepIndex_;
  applyQueued();
  if (hasDeadSlots_) {
    std::erase_if(slots_, [](const auto& s) { return s->dead; });
    hasDeadSlots_ = false;
  }
  if (!(dt > 0)) return;
  prepareDynamics(dt);
  syncKinematics();
  chooseFreeBodies();
  bt_->stepSimulation(dt, 0, dt);  // no substeps: exactly one step of dt
  for (BodySlot* s : dynamic_)
    if (s->mode == BodySlot::Mode::Dynamic && !s->inWorld) flyFree(*s, dt);
  readBackDynamics();
  step2D(dt);
  deliverEvents(contacts_.update(*dispatcher_));
}

void PhysicsWorld::applyQueued() {
  for (size_t i = 0; i < queued_.size(); ++i) {
    BodySlot* s = queued_[i];
    s->queued = false;
    reconcile(*s);
  }
  queued_.clear();
}

void PhysicsWorld::prepareDynamics(float dt) {
  using Mode = BodySlot::Mode;
  if (dynamicDirty_) {
    dynamic_.clear();
    for (auto& s : slots_)
      if (!s->dead && s->mode == Mode::Dynamic) dynamic_.push_back(s.get());
    dynamicDirty_ = false;
  }
  float maxSpeed = 0;
  for (BodySlot* s : dynamic_) {
    if (chainVersionOf(*s->object) != s->chainVersion) {
      // Game code moved the object (or a parent): the body jumps there.
      if (s->collider && !(s->object->transform().lossyScale() == s->shapeScale)) reconcile(*s);
      if (s->mode != Mode::Dynamic) continue;
      placeAtTransform(*s);
    }
    RigidBody& rb = *s->body;
    btRigidBody& b = *s->bt;
    if (rb.motionChanged_) {
      b.setLinearVelocity(toBt(Vec3::scale(rb.velocity_, s->linearFactor)));
      b.setAngularVelocity(toBt(Vec3::scale(rb.angularVelocity_, s->angularFactor)));
      b.activate(true);
      rb.motionChanged_ = false;
    }
    if (!rb.pendingSpin_.empty()) {
      for (const auto& p : rb.pendingSpin_) {
        btVector3 arm = toBt(p.worldPoint) - b.getCenterOfMassPosition();
        b.applyTorqueImpulse(arm.cross(toBt(p.impulse)));
      }
      rb.pendingSpin_.clear();
      b.activate(true);
    }
    s->forceAcceleration = 0;
    if (!isZero(rb.force_)) {
      b.applyCentralForce(toBt(rb.force_));
      b.activate(true);
      s->forceAcceleration = rb.force_.length() / rb.mass_;
      rb.force_ = {};
    }
    // Torque turns into spin here rather than inside Bullet's step, so the
    // cap below holds for this step already.
    if (!isZero(rb.torque_)) {
      b.setAngularVelocity(b.getAngularVelocity() + b.getInvInertiaTensorWorld() *
                                                        (toBt(rb.torque_) * b.getAngularFactor()) *
                                                        dt);
      b.activate(true);
      rb.torque_ = {};
    }
    if (const float spin = b.getAngularVelocity().length(); spin > rb.maxAngularVelocity_)
      b.setAngularVelocity(b.getAngularVelocity() * (rb.maxAngularVelocity_ / spin));
    if (s->dampingStep != dt || s->dampingDrag != rb.drag_ ||
        s->dampingAngularDrag != rb.angularDrag_) {
      b.setDamping(bulletDamping(rb.drag_, dt), bulletDamping(rb.angularDrag_, dt));
      s->dampingStep = dt;
      s->dampingDrag = rb.drag_;
      s->dampingAngularDrag = rb.angularDrag_;
    }
    s->preStep = b.getWorldTransform();
    maxSpeed = std::max(maxSpeed, b.getLinearVelocity().length());
  }

  // Where the dynamic bodies can touch anything this step. Bullet finds
  // contacts at the poses the bodies start the step in (its bounds also
  // cover where they are heading), so a body's box is its bounds, its motion
  // this step and a margin for contact distances. A body swept for
  // continuous collision moves on with the velocity it has after the
  // contacts are solved, which a collision with the fastest body could add to.
  region_.clear();
  const float gravity = bt_->getGravity().length();
  for (BodySlot* s : dynamic_) {
    s->regionBox = -1;
    if (!s->collider || s->mode != Mode::Dynamic) continue;
    btVector3 lo, hi;
    s->bt->getCollisionShape()->getAabb(s->bt->getWorldTransform(), lo, hi);
    float speed = s->bt->getLinearVelocity().length() + (gravity + s->forceAcceleration) * dt;
    if (s->bt->getCcdMotionThreshold() > 0) speed += 2 * maxSpeed;
    float pad = speed * dt + kReachMargin;
    s->regionBox =
        region_.add(toRt(lo) - Vec3{pad, pad, pad}, toRt(hi) + Vec3{pad, pad, pad}, s->debris);
  }
  region_.finish();
}

void PhysicsWorld::syncKinematics() {
  using Mode = BodySlot::Mode;
  auto rebuildTree = [this] {
    scratch_.clear();
    for (auto& s : slots_)
      if (!s->dead && s->mode == Mode::Kinematic) scratch_.push_back(s.get());
    tree_.rebuild(scratch_);
    treeDirty_ = false;
  };
  if (treeDirty_) rebuildTree();
  if (!tree_.refresh(world_.hierarchyVersion())) {
    rebuildTree();
    tree_.refresh(world_.hierarchyVersion());
  }

  float regionLow = 0, regionHigh = 0;
  region_.heights(regionLow, regionHigh);
  tree_.sweep(region_, [&](BodySlot& s, const PoseNode& node) {
    if (!(node.scale == s.shapeScale)) {
      // The object (or a parent) was scaled: the shape follows.
      bool changed = false;
      if (!updateShape(s, node.scale, changed)) {
        removeFromWorld(s);
        queue(s);  // turns off at the next step
        return;
      }
      if (changed) {
        removeFromWorld(s);
        createBulletBody(s, Mode::Kinematic);
        tree_.markReachDirty();
      }
    }
    Vec3 position = node.position;
    if (!isZero(s.scaledCenter))
      position = position + PoseTree::rotate(node.rotation, s.scaledCenter);
    if (turnsAboutVertical(node.rotation)) {
      // Turned about the vertical only (as rings turn), the bounds' heights
      // are the shape's own: a piece above or below every body is out of
      // reach without turning its bounds.
      const float low = position.y + s.boundsMin.y(), high = position.y + s.boundsMax.y();
      if (low > regionHigh + kHeightSlack || high < regionLow - kHeightSlack) return;
    }
    // The shape's own bounds where it is now: beyond every body's reach, it
    // can wait outside the world.
    const btMatrix3x3 basis(toBt(node.rotation));
    const btVector3 centre = basis * ((s.boundsMin + s.boundsMax) * 0.5f) + toBt(position);
    const btVector3 half = basis.absolute() * ((s.boundsMax - s.boundsMin) * 0.5f);
    const btVector3 lo = centre - half, hi = centre + half;
    if (!region_.reachBox(toRt(lo), toRt(hi))) return;
    s.nearStamp = stepIndex_;
    if (!s.inWorld) {
      addToWorld(s);
      s.looseMin = s.looseMax = btVector3(0, 0, 0);
      setKinematicPose(s, position, node.rotation, lo, hi);
    } else if (!(position == s.pushedPosition) || !(node.rotation == s.pushedRotation)) {
      setKinematicPose(s, position, node.rotation, lo, hi);
    }
  });

  // No dynamic body can reach the others this step: out of the Bullet world.
  for (size_t i = 0; i < kinematicInWorld_.size();) {
    BodySlot* s = kinematicInWorld_[i];
    if (s->nearStamp == stepIndex_) {
      ++i;
      continue;
    }
    bt_->removeRigidBody(s->bt.get());
    s->inWorld = false;
    kinematicInWorld_[i] = kinematicInWorld_.back();
    kinematicInWorld_.pop_back();
  }
}

void PhysicsWorld::chooseFreeBodies() {
  using Mode = BodySlot::Mode;
  region_.reachEachOther();
  for (BodySlot* s : dynamic_) {
    if (s->mode != Mode::Dynamic) continue;
    // A swept body's box covers its sweep too: with nothing in it, nothing
    // can stop it either.
    const bool reached = s->collider && region_.reached(s->regionBox);
    if (reached) {
      s->freeSteps = 0;
      if (!s->inWorld) addToWorld(*s);
    } else if (s->inWorld && (!s->collider || ++s->freeSteps >= kStepsBeforeFlyingFree)) {
      removeFromWorld(*s);
    }
  }
}

void PhysicsWorld::flyFree(BodySlot& s, float dt) {
  // What Bullet's step does to a body without contacts: damping, then the
  // forces (gravity included) and the gyroscopic turn, then the motion.
  btRigidBody& b = *s.bt;
  b.applyGravity();
  b.applyDamping(dt);
  btVector3 spin = b.getInvInertiaTensorWorld() * b.getTotalTorque() * dt;
  if (b.getFlags() & BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY)
    spin += b.computeGyroscopicImpulseImplicit_Body(dt);
  b.setLinearVelocity(b.getLinearVelocity() + b.getTotalForce() * (b.getInvMass() * dt));
  b.setAngularVelocity(b.getAngularVelocity() + spin * b.getAngularFactor());
  btTransform next;
  b.predictIntegratedTransform(dt, next);
  b.proceedToTransform(next);
  b.clearForces();
}

void PhysicsWorld::zeroKinematicVelocities(btDynamicsWorld* world, btScalar) {
  // Kinematic shapes are placed, not driven: Bullet would otherwise make up
  // velocities from rounding in their poses.
  auto* self = static_cast<PhysicsWorld*>(world->getWorldUserInfo());
  for (BodySlot* s : self->kinematicInWorld_) {
    s->bt->setLinearVelocity(btVector3(0, 0, 0));
    s->bt->setAngularVelocity(btVector3(0, 0, 0));
  }
}

void PhysicsWorld::readBackDynamics() {
  using Mode = BodySlot::Mode;
  for (BodySlot* s : dynamic_) {
    if (s->mode != Mode::Dynamic) continue;
    btRigidBody& b = *s->bt;
    RigidBody& rb = *s->body;
    btTransform t = b.getWorldTransform();
    const btTransform& before = s->preStep;
    // Frozen axes keep their coordinates to the last bit.
    btVector3 origin = t.getOrigin();
    bool fix = false;
    if (s->linearFactor.x == 0 && origin.x() != before.getOrigin().x()) {
      origin.setX(before.getOrigin().x());
      fix = true;
    }
    if (s->linearFactor.y == 0 && origin.y() != before.getOrigin().y()) {
      origin.setY(before.getOrigin().y());
      fix = true;
    }
    if (s->linearFactor.z == 0 && origin.z() != before.getOrigin().z()) {
      origin.setZ(before.getOrigin().z());
      fix = true;
    }
    const bool rotationFrozen = isZero(s->angularFactor);
    if (rotationFrozen && !(t.getBasis() == before.getBasis())) {
      t.setBasis(before.getBasis());
      fix = true;
    }
    if (fix) {
      t.setOrigin(origin);
      b.setWorldTransform(t);
      b.setInterpolationWorldTransform(t);
    }
    rb.velocity_ = toRt(b.getLinearVelocity());
    rb.angularVelocity_ = toRt(b.getAngularVelocity());
    if (t.getOrigin() == before.getOrigin() && t.getBasis() == before.getBasis()) continue;

    if (!rotationFrozen) s->bodyRotation = toRt(t.getRotation()).normalized();
    Vec3 position = toRt(t.getOrigin());
    if (!isZero(s->scaledCenter)) position = position - s->bodyRotation.rotate(s->scaledCenter);
    Transform& tr = s->object->transform();
    tr.setPosition(position);
    if (!rotationFrozen) tr.setRotation(s->bodyRotation);
    s->chainVersion = chainVersionOf(*s->object);
  }
}

void PhysicsWorld::step2D(float dt) {
  for (RigidBody2D* b : bodies2D_) {
    if (!b->enabled() || b->isBeingDestroyed() || !b->object().activeInHierarchy()) continue;
    Vec2 acceleration = gravity2D_ * b->gravityScale_ + b->force_ * (1.0f / b->mass_);
    b->force_ = {};
    b->velocity_ += acceleration * dt;
    if (b->drag_ > 0) b->velocity_ = b->velocity_ * (1.0f / (1.0f + b->drag_ * dt));
    Transform& t = b->object().transform();
    Vec3 p = t.position();
    t.setPosition({p.x + b->velocity_.x * dt, p.y + b->velocity_.y * dt, p.z});
  }
}

// ---------------------------------------------------------------- events

void PhysicsWorld::deliverEvents(const std::vector<ContactTracker::Event>& events) {
  if (events.empty()) return;
  // Our own copy with checked handles: handlers may change anything.
  std::vector<PendingEvent> batch = std::move(pending_);
  batch.clear();
  for (const auto& e : events) batch.push_back({e.kind, Ref<Collider>(e.a), Ref<Collider>(e.b)});
  auto live = [](Collider* c) {
    return c && c->slot_ && !c->slot_->dead && !c->isBeingDestroyed();
  };
  for (const PendingEvent& e : batch) {
    if (!live(e.a.get()) || !live(e.b.get()) || ignoring(*e.a.get(), *e.b.get())) continue;
    deliverTo(*e.a.get(), e.b, e.kind);
    if (!live(e.a.get()) || !live(e.b.get())) continue;
    deliverTo(*e.b.get(), e.a, e.kind);
  }
  batch.clear();
  pending_ = std::move(batch);  // keeps the capacity for the next events
}

void PhysicsWorld::deliverTo(Collider& self, const Ref<Collider>& other,
                             ContactTracker::Kind kind) {
  SceneObject& object = self.object();
  if (!object.activeInHierarchy()) return;
  std::vector<Ref<Behaviour>> receivers;
  for (const auto& c : object.components())
    if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && !b->isBeingDestroyed())
      receivers.emplace_back(b);
  for (const auto& r : receivers) {
    Behaviour* b = r.get();
    Collider* o = other.get();
    if (!b || !o || !o->slot_ || o->slot_->dead) continue;
    switch (kind) {
      case ContactTracker::Kind::CollisionEnter:
        b->onCollisionEnter(*o);
        break;
      case ContactTracker::Kind::TriggerEnter:
        b->onTriggerEnter(*o);
        break;
      case ContactTracker::Kind::TriggerExit:
        b->onTriggerExit(*o);
        break;
    }
  }
}

// ---------------------------------------------------------------- slots

BodySlot& PhysicsWorld::newSlot() {
  slots_.push_back(std::make_unique<BodySlot>());
  return *slots_.back();
}

void PhysicsWorld::queue(BodySlot& s) {
  if (s.queued || s.dead) return;
  s.queued = true;
  queued_.push_back(&s);
}

void PhysicsWorld::killSlot(BodySlot& s) {
  using Mode = BodySlot::Mode;
  removeFromWorld(s);
  if (s.collider) contacts_.forget(s.serial);
  if (s.ignoreCount) {
    filter_.forget(s.serial, [this](uint64_t partner) {
      for (auto& other : slots_)
        if (other->serial == partner && !other->dead && other->ignoreCount) --other->ignoreCount;
    });
    s.ignoreCount = 0;
  }
  if (s.mode == Mode::Kinematic) treeDirty_ = true;
  if (s.mode == Mode::Dynamic) dynamicDirty_ = true;
  s.mode = Mode::Off;
  s.bt.reset();
  s.ownShape.reset();
  s.meshShape.reset();
  s.shape = nullptr;
  s.collider = nullptr;
  s.body = nullptr;
  s.dead = true;
  hasDeadSlots_ = true;
}

void PhysicsWorld::reconcile(BodySlot& s) {
  using Mode = BodySlot::Mode;
  if (s.dead) return;
  SceneObject& o = *s.object;
  const bool active = o.activeInHierarchy() && !o.isBeingDestroyed();
  const bool member =
      active && (!s.collider || (s.collider->enabled() && !s.collider->isBeingDestroyed()));
  const bool dynamic = s.body && s.body->mass() > 0 && !s.body->isBeingDestroyed();
  Mode want = Mode::Off;
  bool shapeChanged = false;
  if (member && (s.collider || dynamic) && updateShape(s, o.transform().lossyScale(), shapeChanged))
    want = dynamic ? Mode::Dynamic : Mode::Kinematic;

  if (want != s.mode) {
    if (s.mode == Mode::Kinematic || want == Mode::Kinematic) treeDirty_ = true;
    if (s.mode == Mode::Dynamic || want == Mode::Dynamic) dynamicDirty_ = true;
  }
  if (want == Mode::Off) {
    // Leaving the world: its pairs end without events.
    removeFromWorld(s);
    if (s.collider) contacts_.forget(s.serial);
    s.bt.reset();
    s.mode = Mode::Off;
    return;
  }
  if (shapeChanged && want == Mode::Kinematic) tree_.markReachDirty();
  s.trigger = s.collider && s.collider->isTrigger();
  if (!s.bt || s.mode != want || shapeChanged) {
    removeFromWorld(s);
    createBulletBody(s, want);
  }
  s.mode = want;
  int flags = s.bt->getCollisionFlags();
  flags = s.trigger ? flags | btCollisionObject::CF_NO_CONTACT_RESPONSE
                    : flags & ~btCollisionObject::CF_NO_CONTACT_RESPONSE;
  s.bt->setCollisionFlags(flags);
  if (want == Mode::Dynamic) {
    if (s.debris != s.body->isDebris()) {
      // Its pairs and their algorithms are made anew for the new kind.
      removeFromWorld(s);
      s.debris = s.body->isDebris();
    }
    if (!s.inWorld) {
      placeAtTransform(s);
      addToWorld(s);
    }
    applyBodySettings(s);
  }
  // Kinematic shapes enter the Bullet world when a dynamic body comes near.
}

bool PhysicsWorld::updateShape(BodySlot& s, Vec3 scale, bool& changed) {
  changed = false;
  if (!s.collider) {
    if (s.shape != unitCube_.get()) {
      s.shape = unitCube_.get();
      s.localReach = 0;
      s.scaledCenter = {};
      changed = true;
    }
    return true;
  }
  switch (s.collider->kind()) {
    case Collider::Kind::Sphere: {
      const auto& c = static_cast<const SphereCollider&>(*s.collider);
      const float radius = c.radius();
      const float effective = radius * maxAbsComponent(scale);
      if (!(effective > 0)) return false;
      if (s.ownShape && s.shapeSize.x == radius && s.shapeCenter == c.center() &&
          s.shapeScale == scale)
        return true;
      s.ownShape = std::make_unique<btSphereShape>(effective);
      s.shapeSize = {radius, 0, 0};
      s.shapeCenter = c.center();
      s.localReach = c.center().length() + radius;
      s.ccdRadius = effective - std::min(0.004f, 0.1f * effective);
      break;
    }
    case Collider::Kind::Box: {
      const auto& c = static_cast<const BoxCollider&>(*s.collider);
      Vec3 half = Vec3::scale(c.size(), scale) * 0.5f;
      half = {std::fabs(half.x), std::fabs(half.y), std::fabs(half.z)};
      const float smallest = std::min(half.x, std::min(half.y, half.z));
      if (!(smallest > 0)) return false;
      if (s.ownShape && s.shapeSize == c.size() && s.shapeCenter == c.center() &&
          s.shapeScale == scale)
        return true;
      auto box = std::make_unique<btBoxShape>(toBt(half));
      // The margin lies inside a box (its size stays, its edges round off):
      // Bullet's usual 0.04, or half the thinnest half side of a small box.
      box->setMargin(std::min(0.04f, 0.5f * smallest));
      s.ownShape = std::move(box);
      s.shapeSize = c.size();
      s.shapeCenter = c.center();
      s.localReach = c.center().length() + c.size().length() * 0.5f;
      s.ccdRadius = smallest * 0.9f;
      break;
    }
    case Collider::Kind::Mesh: {
      const auto& c = static_cast<const MeshCollider&>(*s.collider);
      const MeshPtr& mesh = c.mesh();
      if (!mesh || mesh->positions.empty()) return false;
      if (s.meshShape && s.shapeMeshId == mesh->id && s.shapeConvex == c.convex() &&
          s.shapeScale == scale)
        return true;
      s.meshShape = shapes_.get(mesh, c.convex(), scale);
      if (!s.meshShape) return false;
      s.ownShape.reset();
      s.shape = s.meshShape->shape.get();
      if (s.shapeMeshId != mesh->id) {
        float reach = 0;
        for (Vec3 p : mesh->positions) reach = std::max(reach, p.length());
        s.localReach = reach;
      }
      s.shapeMeshId = mesh->id;
      s.shapeConvex = c.convex();
      s.shapeScale = scale;
      s.scaledCenter = {};
      // The largest sphere about the origin inside the shape's bounds.
      const btVector3& lo = s.meshShape->localMin;
      const btVector3& hi = s.meshShape->localMax;
      float inner = std::min({-lo.x(), hi.x(), -lo.y(), hi.y(), -lo.z(), hi.z()});
      s.ccdRadius = inner > 0 ? inner * 0.9f : 0;
      s.boundsMin = lo;
      s.boundsMax = hi;
      changed = true;
      return true;
    }
  }
  s.meshShape.reset();
  s.shape = s.ownShape.get();
  s.shapeScale = scale;
  s.scaledCenter = Vec3::scale(s.shapeCenter, scale);
  s.shape->getAabb(btTransform::getIdentity(), s.boundsMin, s.boundsMax);
  changed = true;
  return true;
}

void PhysicsWorld::createBulletBody(BodySlot& s, BodySlot::Mode mode) {
  const bool dynamic = mode == BodySlot::Mode::Dynamic;
  const float mass = dynamic ? s.body->mass() : 0;
  btVector3 inertia(0, 0, 0);
  if (dynamic) s.shape->calculateLocalInertia(mass, inertia);
  btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, s.shape, inertia);
  info.m_friction = kFriction;
  info.m_restitution = 0;
  s.bt = std::make_unique<btRigidBody>(info);
  s.bt->setUserPointer(&s);
  if (s.trigger)
    s.bt->setCollisionFlags(s.bt->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
  // No gyroscopic term: a tumbling piece keeps the spin the game gave it,
  // and costs less.
  s.bt->setFlags(s.bt->getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
  if (dynamic) {
    // Bodies never sleep: a turning ring keeps moving under them, and a ring
    // piece turning into a resting body must push it.
    s.bt->setActivationState(DISABLE_DEACTIVATION);
  } else {
    s.bt->setCollisionFlags(s.bt->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
  }
  s.pushedValid = false;
  s.dampingStep = -1;
}

void PhysicsWorld::addToWorld(BodySlot& s) {
  if (s.inWorld || !s.bt) return;
  int group = 0, mask = 0;  // a body without collider touches nothing
  if (s.collider) {
    if (s.mode != BodySlot::Mode::Dynamic) {
      group = kKinematicGroup;
      mask = kDynamicGroup | kDebrisGroup;
    } else if (s.debris) {
      group = kDebrisGroup;
      mask = kDynamicGroup | kKinematicGroup;
    } else {
      group = kDynamicGroup;
      mask = kDynamicGroup | kKinematicGroup | kDebrisGroup;
    }
  }
  bt_->addRigidBody(s.bt.get(), group, mask);
  s.inWorld = true;
  if (s.mode == BodySlot::Mode::Kinematic) {
    // Resting as far as Bullet knows: it does not renew the bounds of resting
    // objects each step (setKinematicPose does, when needed). Dynamic bodies
    // never rest, so their contacts with it are still found.
    s.bt->forceActivationState(ISLAND_SLEEPING);
    kinematicInWorld_.push_back(&s);
  }
}

void PhysicsWorld::removeFromWorld(BodySlot& s) {
  if (!s.inWorld) return;
  bt_->removeRigidBody(s.bt.get());
  s.inWorld = false;
  if (s.mode == BodySlot::Mode::Kinematic) {
    auto it = std::find(kinematicInWorld_.begin(), kinematicInWorld_.end(), &s);
    if (it != kinematicInWorld_.end()) {
      *it = kinematicInWorld_.back();
      kinematicInWorld_.pop_back();
    }
  }
}

void PhysicsWorld::applyBodySettings(BodySlot& s) {
  RigidBody& rb = *s.body;
  btRigidBody& b = *s.bt;
  btVector3 inertia(0, 0, 0);
  s.shape->calculateLocalInertia(rb.mass_, inertia);
  b.setMassProps(rb.mass_, inertia);
  b.updateInertiaTensor();
  // After the mass: Bullet keeps gravity as a force.
  if (rb.useGravity_) {
    b.setFlags(b.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    b.setGravity(bt_->getGravity());
  } else {
    b.setFlags(b.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    b.setGravity(btVector3(0, 0, 0));
  }
  s.linearFactor = rb.linearFactor();
  s.angularFactor = rb.angularFactor();
  b.setLinearFactor(toBt(s.linearFactor));
  b.setAngularFactor(toBt(s.angularFactor));
  // A newly frozen axis stops at once.
  rb.velocity_ = Vec3::scale(rb.velocity_, s.linearFactor);
  rb.angularVelocity_ = Vec3::scale(rb.angularVelocity_, s.angularFactor);
  b.setLinearVelocity(toBt(rb.velocity_));
  b.setAngularVelocity(toBt(rb.angularVelocity_));
  if (rb.continuousCollision_ && s.collider && s.ccdRadius > 0) {
    b.setCcdMotionThreshold(0.25f * s.ccdRadius);
    b.setCcdSweptSphereRadius(s.ccdRadius);
  } else {
    b.setCcdMotionThreshold(0);
  }
  b.activate(true);
}

void PhysicsWorld::placeAtTransform(BodySlot& s) {
  const Transform& t = s.object->transform();
  const Quat rotation = t.rotation();
  Vec3 origin = t.position();
  if (!isZero(s.scaledCenter)) origin = origin + rotation.rotate(s.scaledCenter);
  btTransform pose(toBt(rotation), toBt(origin));
  s.bt->setWorldTransform(pose);
  s.bt->setInterpolationWorldTransform(pose);
  s.bodyRotation = rotation;
  if (s.body) {
    s.bt->setLinearVelocity(toBt(s.body->velocity_));
    s.bt->setAngularVelocity(toBt(s.body->angularVelocity_));
  }
  s.chainVersion = chainVersionOf(*s.object);
  s.bt->activate(true);
}

void PhysicsWorld::setKinematicPose(BodySlot& s, Vec3 position, Quat rotation,
                                    const btVector3& boundsMin, const btVector3& boundsMax) {
  btTransform pose(toBt(rotation), toBt(position));
  s.bt->setWorldTransform(pose);
  s.bt->setInterpolationWorldTransform(pose);
  s.pushedPosition = position;
  s.pushedRotation = rotation;
  s.pushedValid = true;
  // Bullet leaves resting kinematic objects' bounds alone; ours are renewed
  // here, and only once the shape leaves the loose ones.
  const bool inside = boundsMin.x() >= s.looseMin.x() && boundsMin.y() >= s.looseMin.y() &&
                      boundsMin.z() >= s.looseMin.z() && boundsMax.x() <= s.looseMax.x() &&
                      boundsMax.y() <= s.looseMax.y() && boundsMax.z() <= s.looseMax.z();
  if (inside) return;
  const btVector3 slack(kLooseBounds, kLooseBounds, kLooseBounds);
  s.looseMin = boundsMin - slack;
  s.looseMax = boundsMax + slack;
  broadphase_->setAabb(s.bt->getBroadphaseHandle(), s.looseMin, s.looseMax, dispatcher_.get());
}

// ---------------------------------------------------------------- components

void PhysicsWorld::addCollider(Collider& c) {
  BodySlot& s = newSlot();
  s.serial = nextSerial_++;
  s.collider = &c;
  s.object = &c.object();
  c.slot_ = &s;
  c.serial_ = s.serial;
  // A body on this object waiting without a collider moves onto this one.
  if (auto* rb = c.object().getComponent<RigidBody>(); rb && rb->slot_ && !rb->slot_->collider) {
    killSlot(*rb->slot_);
    rb->slot_ = &s;
    s.body = rb;
  }
  queue(s);
}

void PhysicsWorld::removeCollider(Collider& c) {
  BodySlot* s = c.slot_;
  if (!s) return;
  c.slot_ = nullptr;
  RigidBody* rb = s->body;
  killSlot(*s);
  if (!rb) return;
  rb->slot_ = nullptr;
  // Only this collider goes: the body carries on with another one, or alone.
  // (With its object going, the body goes too, and the object's component
  // list must not be walked.)
  if (!rb->isBeingDestroyed() && !rb->object().isBeingDestroyed()) attachBody(*rb);
}

void PhysicsWorld::colliderChanged(Collider& c) {
  if (c.slot_) queue(*c.slot_);
}

void PhysicsWorld::attachBody(RigidBody& rb) {
  for (Collider* c : rb.object().getComponents<Collider>()) {
    if (c->slot_ && !c->slot_->body && !c->slot_->dead) {
      c->slot_->body = &rb;
      rb.slot_ = c->slot_;
      queue(*c->slot_);
      return;
    }
  }
  BodySlot& s = newSlot();
  s.body = &rb;
  s.object = &rb.object();
  rb.slot_ = &s;
  queue(s);
}

void PhysicsWorld::addBody(RigidBody& b) { attachBody(b); }

void PhysicsWorld::removeBody(RigidBody& b) {
  BodySlot* s = b.slot_;
  if (!s) return;
  b.slot_ = nullptr;
  s->body = nullptr;
  if (s->collider)
    queue(*s);  // its collider follows the transform again
  else
    killSlot(*s);
}

void PhysicsWorld::bodyChanged(RigidBody& b) {
  if (b.slot_) queue(*b.slot_);
}

bool PhysicsWorld::applySpinNow(RigidBody& b, Vec3 impulse, Vec3 worldPoint) {
  BodySlot* s = b.slot_;
  if (!s || s->mode != BodySlot::Mode::Dynamic || !s->bt || s->queued) return false;
  btRigidBody& body = *s->bt;
  btVector3 arm = toBt(worldPoint) - body.getCenterOfMassPosition();
  btVector3 spin =
      body.getInvInertiaTensorWorld() * arm.cross(toBt(impulse)) * body.getAngularFactor();
  b.angularVelocity_ += toRt(spin);
  b.motionChanged_ = true;
  return true;
}

Vec3 PhysicsWorld::centerOfMass(const RigidBody& b) const {
  const BodySlot* s = b.slot_;
  if (s && s->mode == BodySlot::Mode::Dynamic && s->bt)
    return toRt(s->bt->getCenterOfMassPosition());
  const Transform& t = b.object().transform();
  Vec3 offset = s ? s->scaledCenter : Vec3{};
  return t.position() + t.rotation().rotate(offset);
}

void PhysicsWorld::add2D(RigidBody2D& b) { bodies2D_.push_back(&b); }

void PhysicsWorld::remove2D(RigidBody2D& b) { std::erase(bodies2D_, &b); }

// ---------------------------------------------------------------- settings

void PhysicsWorld::ignore(Collider& a, Collider& b, bool on) {
  if (&a == &b || !a.slot_ || !b.slot_) return;
  BodySlot& sa = *a.slot_;
  BodySlot& sb = *b.slot_;
  if (on) {
    if (filter_.ignore(sa.serial, sb.serial)) {
      ++sa.ignoreCount;
      ++sb.ignoreCount;
    }
    // Drop the pair Bullet already has, with its contacts.
    if (sa.inWorld && sb.inWorld)
      broadphase_->getOverlappingPairCache()->removeOverlappingPair(
          sa.bt->getBroadphaseHandle(), sb.bt->getBroadphaseHandle(), dispatcher_.get());
    contacts_.forgetPair(sa.serial, sb.serial);
  } else if (filter_.unignore(sa.serial, sb.serial)) {
    --sa.ignoreCount;
    --sb.ignoreCount;
    // The broadphase only looks for new pairs among moving bounds: offer it
    // this one again if the two overlap now.
    if (sa.inWorld && sb.inWorld) {
      btBroadphaseProxy* pa = sa.bt->getBroadphaseHandle();
      btBroadphaseProxy* pb = sb.bt->getBroadphaseHandle();
      if (TestAabbAgainstAabb2(pa->m_aabbMin, pa->m_aabbMax, pb->m_aabbMin, pb->m_aabbMax) &&
          !broadphase_->getOverlappingPairCache()->findPair(pa, pb))
        broadphase_->getOverlappingPairCache()->addOverlappingPair(pa, pb);
    }
  }
}

bool PhysicsWorld::ignoring(const Collider& a, const Collider& b) const {
  if (!a.slot_ || !b.slot_ || !a.slot_->ignoreCount || !b.slot_->ignoreCount) return false;
  return filter_.isIgnored(a.slot_->serial, b.slot_->serial);
}

Vec3 PhysicsWorld::gravity() const { return toRt(bt_->getGravity()); }

void PhysicsWorld::setGravity(Vec3 g) {
  bt_->setGravity(toBt(g));
  // Bullet only updates the bodies that are awake.
  for (auto& s : slots_)
    if (!s->dead && s->mode == BodySlot::Mode::Dynamic && s->body->useGravity_)
      s->bt->setGravity(toBt(g));
}

PhysicsSystem::Stats PhysicsWorld::stats() const {
  PhysicsSystem::Stats st;
  st.bodiesInBulletWorld = bt_->getNumCollisionObjects();
  st.kinematicColliders = int(tree_.slotCount());
  st.kinematicInReach = int(kinematicInWorld_.size());
  st.dynamicBodies = int(dynamic_.size());
  st.touchingPairs = int(contacts_.touchingCount());
  return st;
}

}  // namespace rt
