// SceneObject: a named node of the scene with a tag, an active flag, a
// transform, a parent, children by index, and components by type.
//
// Objects are created by World (createObject, instantiate) and destroyed by
// World::destroy, which takes effect at the end of the frame. Hold Ref<> to
// keep a reference across frames.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "runtime/scene/Component.h"
#include "runtime/scene/Ref.h"
#include "runtime/scene/Transform.h"

namespace rt {

class World;
class Behaviour;

class SceneObject : public Tracked {
 public:
  ~SceneObject() override;

  World& world() const { return *world_; }
  // The scene the object belongs to (0 is the survivors of scene loads).
  int sceneId() const { return sceneId_; }

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string tag) { tag_ = std::move(tag); }
  bool compareTag(std::string_view tag) const { return tag_ == tag; }

  // The object's own flag, and whether it and all its parents are active.
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;
  void setActive(bool active);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  SceneObject* parent() const { return parent_; }
  size_t childCount() const { return children_.size(); }
  // Child by index, or nullptr out of range.
  SceneObject* child(size_t index) const;
  // Index among the parent's children (or the scene's roots).
  size_t siblingIndex() const;
  // The first direct child with this name, active or not.
  SceneObject* findChild(std::string_view name) const;
  // Moves under `newParent` (nullptr: a root of this object's scene). With
  // keepWorldPlacement the world position, rotation and scale stay; otherwise
  // the local values stay.
  void setParent(SceneObject* newParent, bool keepWorldPlacement = true);
  bool isChildOf(const SceneObject& ancestor) const;

  // Adds a component; behaviours get awake / onEnable as World describes.
  template <class T, class... Args>
  T& addComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    attach(std::move(c));
    return ref;
  }
  // The first component of type T (or derived from it), or nullptr.
  template <class T>
  T* getComponent() const {
    for (auto& c : components_)
      if (!c->isBeingDestroyed())
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> getComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (!c->isBeingDestroyed())
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  // First T on this object or any descendant (active or not), depth first.
  template <class T>
  T* getComponentInChildren() const {
    if (auto* t = getComponent<T>()) return t;
    for (auto& ch : children_)
      if (auto* t = ch->getComponentInChildren<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Set once World::destroy has been carried out for this object (or an ancestor).
  bool isBeingDestroyed() const { return destroying_; }
  // Set as soon as destruction was asked for (it takes effect at the end of
  // the frame). A behaviour of such an object does not get its first frame.
  bool destroyRequested() const { return destroyRequested_; }

 private:
  friend class World;
  SceneObject(World& world, std::string name, int sceneId);
  void attach(std::unique_ptr<Component> c);
  void activeChanged(bool nowActive);

  World* world_;
  std::string name_;
  std::string tag_ = "Untagged";
  bool activeSelf_ = true;
  bool destroying_ = false;
  bool destroyRequested_ = false;
  int sceneId_ = 0;
  SceneObject* parent_ = nullptr;
  std::vector<std::unique_ptr<SceneObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  Transform transform_{*this};
};

}  // namespace rt
