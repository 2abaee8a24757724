// Transform: the placement of a SceneObject, local to its parent. World values
// are derived through the parents on every read, so they are never stale.
#pragma once

#include <cstdint>

#include "runtime/math/math.h"

namespace rt {

class SceneObject;

enum class Space { Self, World };

class Transform {
 public:
  explicit Transform(SceneObject& owner) : owner_(&owner) {}

  Vec3 localPosition() const { return localPosition_; }
  void setLocalPosition(Vec3 p) { localPosition_ = p; touch(kMoved); }
  Quat localRotation() const { return localRotation_; }
  void setLocalRotation(Quat q);
  Vec3 localScale() const { return localScale_; }
  void setLocalScale(Vec3 s) { localScale_ = s; touch(kMoved); }
  Vec3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  void setLocalEulerAngles(Vec3 degrees) { setLocalRotation(Quat::euler(degrees)); }

  Vec3 position() const;
  void setPosition(Vec3 p);
  Quat rotation() const;
  void setRotation(Quat q);
  Vec3 eulerAngles() const { return rotation().eulerAngles(); }
  void setEulerAngles(Vec3 degrees) { setRotation(Quat::euler(degrees)); }
  // World scale, approximated as the product of the local scales (exact
  // without rotated non-uniform parents).
  Vec3 lossyScale() const;

  Mat4 localMatrix() const { return Mat4::trs(localPosition_, localRotation_, localScale_); }
  Mat4 localToWorld() const;
  Mat4 worldToLocal() const { return localToWorld().inverse(); }

  // Turns by `degrees` about `axis`, given in this object's own axes (Self) or
  // in world axes.
  void rotate(Vec3 axis, float degrees, Space space = Space::Self);
  // Turns by Euler angles (z, then x, then y) in the given space.
  void rotateEuler(Vec3 degrees, Space space = Space::Self);
  void translate(Vec3 delta, Space space = Space::Self);

  Vec3 right() const { return rotation() * Vec3{1, 0, 0}; }
  Vec3 up() const { return rotation() * Vec3{0, 1, 0}; }
  Vec3 forward() const { return rotation() * Vec3{0, 0, 1}; }

  // Bumped on every change of this transform (not of its parents), and when
  // the object moves to another parent.
  uint64_t version() const { return version_; }

  // One watcher of many transforms (the physics' kinematic pieces) can learn
  // which of them changed without reading them all: each change ORs its kind
  // into the byte given here (nullptr: none). A turn about the object's own
  // vertical axis, from and to such a rotation (as a ring turns), keeps every
  // point's height and distance from that axis: kTurned; anything else, and
  // a move to another parent: kMoved. The watcher clears the byte, and sets
  // nullptr before the byte goes.
  static constexpr uint8_t kTurned = 1, kMoved = 2;
  void setChangeMark(uint8_t* mark) { mark_ = mark; }
  const uint8_t* changeMark() const { return mark_; }

 private:
  friend class SceneObject;
  void touch(uint8_t kind) {
    ++version_;
    if (mark_) *mark_ |= kind;
  }

  SceneObject* owner_;
  Vec3 localPosition_{};
  Quat localRotation_{};
  Vec3 localScale_{1, 1, 1};
  uint64_t version_ = 0;
  uint8_t* mark_ = nullptr;
};

}  // namespace rt
