// Checked handles to scene objects and components.
//
// Every SceneObject and Component is Tracked: it owns a small shared cell that
// points back at it and is cleared when the object is really destroyed (at the
// end of the frame that asked for it). A Ref<T> holds the cell, so a reference
// to a destroyed object reads as none everywhere instead of dangling.
#pragma once

#include <cassert>
#include <cstddef>
#include <memory>
#include <type_traits>

namespace rt {

class Tracked {
 public:
  Tracked() : cell_(std::make_shared<Tracked*>(this)) {}
  Tracked(const Tracked&) = delete;
  Tracked& operator=(const Tracked&) = delete;
  virtual ~Tracked() { *cell_ = nullptr; }

  const std::shared_ptr<Tracked*>& trackingCell() const { return cell_; }

 protected:
  // Makes every Ref to this object read as none from now on.
  void releaseRefs() { *cell_ = nullptr; }

 private:
  std::shared_ptr<Tracked*> cell_;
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
