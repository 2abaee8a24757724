/*
 * Derives world placement from local values by climbing the parent chain on each read, and turns
 * world writes back into local ones through the parent's inverse. The setters here all end in
 * setLocalPosition or setLocalRotation, which bump the version and mark the watcher's byte. A
 * root's local values are its world values.
 */
#include "runtime/scene/Transform.h"

#include "runtime/scene/SceneObject.h"

namespace rt {

namespace {
const Transform* parentOf(const SceneObject* o) {
  return o->parent() ? &o->parent()->transform() : nullptr;
}
}  // namespace

// The kind is judged from the old rotation and from q before it is normalized. Both must be
// upright (x and z zero): going from a tilt to upright counts as kMoved, since points change
// height on the way.
void Transform::setLocalRotation(Quat q) {
  auto aboutVertical = [](const Quat& r) { return r.x == 0 && r.z == 0; };
  const bool turned = aboutVertical(localRotation_) && aboutVertical(q);
  localRotation_ = q.normalized();
  touch(turned ? kTurned : kMoved);
}

Mat4 Transform::localToWorld() const {
  const Transform* p = parentOf(owner_);
  return p ? p->localToWorld() * localMatrix() : localMatrix();
}

Vec3 Transform::position() const {
  const Transform* p = parentOf(owner_);
  return p ? p->localToWorld().transformPoint(localPosition_) : localPosition_;
}

void Transform::setPosition(Vec3 pos) {
  const Transform* p = parentOf(owner_);
  setLocalPosition(p ? p->worldToLocal().transformPoint(pos) : pos);
}

Quat Transform::rotation() const {
  const Transform* p = parentOf(owner_);
  return p ? (p->rotation() * localRotation_).normalized() : localRotation_;
}

void Transform::setRotation(Quat q) {
  const Transform* p = parentOf(owner_);
  setLocalRotation(p ? p->rotation().inverse() * q : q);
}

Vec3 Transform::lossyScale() const {
  const Transform* p = parentOf(owner_);
  return p ? Vec3::scale(p->lossyScale(), localScale_) : localScale_;
}

// Self multiplies the turn on the right, so the axis is read in the object's own frame; World
// multiplies on the left.
void Transform::rotate(Vec3 axis, float degrees, Space space) {
  Quat turn = Quat::angleAxis(degrees, axis);
  if (space == Space::Self)
    setLocalRotation(localRotation_ * turn);
  else
    setRotation(turn * rotation());
}

void Transform::rotateEuler(Vec3 degrees, Space space) {
  Quat turn = Quat::euler(degrees);
  if (space == Space::Self)
    setLocalRotation(localRotation_ * turn);
  else
    setRotation(turn * rotation());
}

void Transform::translate(Vec3 delta, Space space) {
  setPosition(position() + (space == Space::Self ? rotation() * delta : delta));
}

}  // namespace rt
