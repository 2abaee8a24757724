/*
 * Keeps the tree of scene objects: a parent owns its children through unique_ptr, and objects
 * without a parent sit in a list obtained from the World. Switching or reparenting an object
 * compares its activity in the hierarchy before and after, and tells the World only when that
 * changed. Attached components are owned here too and announced to the World.
 */
#include "runtime/scene/SceneObject.h"

#include <algorithm>

#include "runtime/scene/Behaviour.h"
#include "runtime/scene/World.h"

namespace rt {

SceneObject::SceneObject(World& world, std::string name, int sceneId)
    : world_(&world), name_(std::move(name)), sceneId_(sceneId) {}

SceneObject::~SceneObject() {
  // Children go before their parent, then this object's components.
  children_.clear();
  components_.clear();
}

bool SceneObject::activeInHierarchy() const {
  for (const SceneObject* o = this; o; o = o->parent_)
    if (!o->activeSelf_) return false;
  return true;
}

void SceneObject::setActive(bool active) {
  if (activeSelf_ == active) return;
  // Read before the flag changes. Under an inactive parent both readings are false, so only the
  // flag is stored and the World hears nothing.
  bool was = activeInHierarchy();
  activeSelf_ = active;
  bool now = activeInHierarchy();
  if (was != now) activeChanged(now);
}

void SceneObject::activeChanged(bool nowActive) {
  if (nowActive)
    world_->objectActivated(*this);
  else
    world_->objectDeactivated(*this);
}

SceneObject* SceneObject::child(size_t index) const {
  return index < children_.size() ? children_[index].get() : nullptr;
}

// Linear search among the siblings; 0 is also the result when the object is not in the list.
size_t SceneObject::siblingIndex() const {
  auto& list = world_->siblingsOf(const_cast<SceneObject&>(*this));
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == this) return i;
  return 0;
}

SceneObject* SceneObject::findChild(std::string_view name) const {
  for (auto& c : children_)
    if (c->name_ == name) return c.get();
  return nullptr;
}

bool SceneObject::isChildOf(const SceneObject& ancestor) const {
  for (const SceneObject* o = parent_; o; o = o->parent_)
    if (o == &ancestor) return true;
  return false;
}

void SceneObject::setParent(SceneObject* newParent, bool keepWorldPlacement) {
  if (newParent == parent_) return;
  if (newParent == this || (newParent && newParent->isChildOf(*this))) return;  // no cycles

  // World placement and activity depend on the ancestors, so they are read while the old parent is
  // still in place.
  Vec3 worldPos = transform_.position();
  Quat worldRot = transform_.rotation();
  Vec3 worldScale = transform_.lossyScale();
  bool wasActive = activeInHierarchy();
  transform_.touch(Transform::kMoved);
  ++world_->hierarchyVersion_;

  auto& from = world_->siblingsOf(*this);
  auto it = std::find_if(from.begin(), from.end(), [this](auto& p) { return p.get() == this; });
  // Ownership moves out before the erase; erasing the owning pointer itself would destroy this
  // object in the middle of the call.
  std::unique_ptr<SceneObject> self = std::move(*it);
  from.erase(it);

  parent_ = newParent;
  if (newParent) {
    // The object moves into its new parent's scene with its whole subtree.
    std::vector<SceneObject*> stack{this};
    while (!stack.empty()) {
      SceneObject* o = stack.back();
      stack.pop_back();
      o->sceneId_ = newParent->sceneId_;
      for (auto& c : o->children_) stack.push_back(c.get());
    }
    newParent->children_.push_back(std::move(self));
  } else {
    // With parent_ now null this is the list of parentless objects. The scene id stays as it was.
    world_->siblingsOf(*this).push_back(std::move(self));
  }

  if (keepWorldPlacement) {
    transform_.setPosition(worldPos);
    transform_.setRotation(worldRot);
    // Dividing by the parent's scale gives the local one: world 6 under parent 3 becomes 2. A zero
    // parent axis keeps the world value.
    Vec3 ps = newParent ? newParent->transform_.lossyScale() : Vec3{1, 1, 1};
    auto safeDiv = [](float a, float b) { return b != 0 ? a / b : a; };
    transform_.setLocalScale(
        {safeDiv(worldScale.x, ps.x), safeDiv(worldScale.y, ps.y), safeDiv(worldScale.z, ps.z)});
  }

  // Comes last, so the World is told once parent, scene and placement are final.
  bool nowActive = activeInHierarchy();
  if (wasActive != nowActive) activeChanged(nowActive);
}

void SceneObject::attach(std::unique_ptr<Component> c) {
  Component& ref = *c;
  ref.object_ = this;
  // Most objects carry two components (a rectangle and what it shows): room
  // for both at once instead of growing the list twice.
  if (components_.capacity() == 0) components_.reserve(2);
  components_.push_back(std::move(c));
  // The reference is still valid after the move, since only the owning pointer changed hands.
  world_->componentAttached(ref);
}

}  // namespace rt
