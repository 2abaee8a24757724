// Checked handles to scene objects and components.
//
// Every SceneObject and Component is Tracked: it owns a small shared cell that
// points back at it and is cleared when the object is really destroyed (at the
// end of the frame that asked for it). A Ref<T> holds the cell, so a reference
// to a destroyed object reads as none everywhere instead of dangling. The cell
// is made when the first Ref is taken: most of a scene's objects and
// components are never referred to, and building or unloading a scene then
// allocates and frees nothing for them. Refs are taken on the main thread.
#pragma once

#include <cassert>
#include <cstddef>
#include <memory>
#include <type_traits>

namespace rt {

class Tracked {
 public:
  Tracked() = default;
  Tracked(const Tracked&) = delete;
  Tracked& operator=(const Tracked&) = delete;
  virtual ~Tracked() {
    if (cell_) *cell_ = nullptr;
  }

  const std::shared_ptr<Tracked*>& trackingCell() const {
    if (!cell_) cell_ = std::make_shared<Tracked*>(released_ ? nullptr : const_cast<Tracked*>(this));
    return cell_;
  }

 protected:
  // Makes every Ref to this object read as none from now on.
  void releaseRefs() {
    released_ = true;
    if (cell_) *cell_ = nullptr;
  }

 private:
  mutable std::shared_ptr<Tracked*> cell_;
  bool released_ = false;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : cell_(p ? p->trackingCell() : nullptr) {}
  Ref(T& p) : cell_(p.trackingCell()) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) : Ref(o.get()) {}

  // The object, or nullptr once it has been destroyed (or was never set).
  T* get() const {
    if (!cell_ || !*cell_) return nullptr;
    return static_cast<T*>(*cell_);
  }
  T* operator->() const {
    T* p = get();
    assert(p && "dereferencing a Ref to a destroyed or unset object");
    return p;
  }
  T& operator*() const { return *operator->(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }
  void reset() { cell_.reset(); }

 private:
  std::shared_ptr<Tracked*> cell_;
};

}  // namespace rt
