// Collider: the shape of a SceneObject for the physics layer.
//
// A collider on an object with a RigidBody moves with that body; any other
// collider follows its object's world transform (a kinematic object, also
// under moving parents). A trigger reports overlaps (onTriggerEnter / Exit)
// and never pushes anything; a solid collider reports onCollisionEnter.
// Disabled colliders and colliders on inactive objects leave the world.
//
// Every change (shape, trigger flag, enabled, active, the object's scale)
// takes effect at the next physics step, so a handler can change colliders
// safely while events are being delivered.
#pragma once

#include <cstdint>

#include "runtime/math/math.h"
#include "runtime/scene/Component.h"

namespace rt {

class PhysicsSystem;
class RigidBody;
struct BodySlot;

class Collider : public Component {
 public:
  bool releasesOnDestruction() const override { return true; }  // leaves its system
  enum class Kind { Sphere, Box, Mesh };

  ~Collider() override;

  Kind kind() const { return kind_; }
  bool isTrigger() const { return trigger_; }
  void setTrigger(bool trigger);

  // The RigidBody this collider moves with, or nullptr when it follows its transform.
  RigidBody* attachedRigidBody() const;

  // Creation order among colliders: the order contact events are sorted by.
  uint64_t serial() const { return serial_; }

 protected:
  explicit Collider(Kind kind) : kind_(kind) {}
  // Derived setters call this: the new shape is built at the next step.
  void shapeChanged();

  void onAttached() override;
  void onEnabledChanged() override;
  void onActiveChanged(bool activeInHierarchy) override;

 private:
  friend class PhysicsWorld;
  Kind kind_;
  bool trigger_ = false;
  uint64_t serial_ = 0;
  PhysicsSystem* system_ = nullptr;
  BodySlot* slot_ = nullptr;
};

}  // namespace rt
