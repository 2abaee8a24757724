// Button: a control that runs its listeners when tapped: pressed and
// released over the same button, without the press turning into a drag.
//
// Looks: while pressed() the target image's bottom edge is hidden and the
// button's object is drawn lower by the edge's height (pressedDrop(), set
// from the image's edge when the press begins), and pressedTint() multiplies
// the target's colour; a button that is not interactable shows
// disabledTint(). The event system drives all of this.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "runtime/math/math.h"
#include "runtime/scene/Component.h"
#include "runtime/scene/Ref.h"

namespace rt {

class Image;
class RectTransform;

class Button : public Component {
 public:
  using Listener = std::function<void()>;
  using ListenerId = uint64_t;

  ListenerId addListener(Listener fn);
  void removeListener(ListenerId id);
  void removeAllListeners();
  size_t listenerCount() const { return listeners_.size(); }

  // Not interactable: still catches the pointer (blocks what lies under) but
  // is not selected, pressed or clicked.
  bool interactable() const { return interactable_; }
  void setInteractable(bool on);
  // Interactable, enabled, on an active object, and no CanvasGroup above
  // says otherwise.
  bool isInteractable() const;

  // The image whose looks follow the button (default: the Image on the same
  // object, if any).
  Image* targetImage() const;
  void setTargetImage(Image* image);

  // Held down by the pointer, which is still over the button.
  bool pressed() const { return pressed_; }

  Color pressedTint() const { return pressedTint_; }
  void setPressedTint(Color c) { pressedTint_ = c; }
  Color disabledTint() const { return disabledTint_; }
  void setDisabledTint(Color c) { disabledTint_ = c; }
  // How far the button drops while pressed; < 0 (the default) means "the
  // target image's bottom edge".
  float pressedDrop() const;
  void setPressedDrop(float units) { pressedDrop_ = units; }

  // Runs the listeners once, as a tap would (listeners added or removed by a
  // listener take effect from the next click).
  void click();

  // For the event system: the press look on or off.
  void setPressed(bool on);

 protected:
  void onAttached() override;
  void onEnabledChanged() override { refreshLook(); }
  void onActiveChanged(bool active) override;

 private:
  void refreshLook();
  struct Entry {
    ListenerId id;
    Listener fn;
  };
  std::vector<Entry> listeners_;
  ListenerId nextId_ = 1;
  bool interactable_ = true;
  bool pressed_ = false;
  float pressedDrop_ = -1;
  Color pressedTint_{0.9f, 0.9f, 0.9f, 1};
  Color disabledTint_{0.78f, 0.78f, 0.78f, 0.6f};
  mutable Ref<Image> target_;
  mutable bool targetResolved_ = false;
  Ref<RectTransform> rect_;
};

}  // namespace rt
