/*
 * Turns clicks into listener calls and shows the button's state on its image and rectangle.
 * Changes of the pressed, interactable or active state update the flags and then call
 * refreshLook(), which derives tint, pressed image and drop from them. click() runs the listeners
 * without asking isInteractable(), so that check belongs to the caller.
 */
#include "runtime/ui/Button.h"

#include <algorithm>

#include "runtime/scene/SceneObject.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/RectTransform.h"

namespace rt {

void Button::onAttached() {
  RectTransform* r = object().getComponent<RectTransform>();
  rect_ = r ? r : &object().addComponent<RectTransform>();
}

Button::ListenerId Button::addListener(Listener fn) {
  ListenerId id = nextId_++;
  listeners_.push_back({id, std::move(fn)});
  return id;
}

void Button::removeListener(ListenerId id) {
  std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
}

void Button::removeAllListeners() { listeners_.clear(); }

void Button::click() {
  // A listener may add or remove listeners, or destroy this button (which
  // takes effect at the end of the frame): run a copy.
  std::vector<Entry> toRun = listeners_;
  // A listener removed during the click still runs in it, and an added one waits for the next
  // click.
  for (auto& e : toRun)
    if (e.fn) e.fn();
}

void Button::setInteractable(bool on) {
  if (interactable_ == on) return;
  interactable_ = on;
  if (!on) pressed_ = false;
  refreshLook();
}

bool Button::isInteractable() const {
  if (!interactable_ || !isActiveAndEnabled()) return false;
  // One enabled, non-interactable group on the object or an ancestor is enough to block it.
  for (const SceneObject* o = &object(); o; o = o->parent())
    if (auto* g = o->getComponent<CanvasGroup>())
      if (g->enabled() && !g->interactable()) return false;
  return true;
}

Image* Button::targetImage() const {
  // Once setTargetImage() has been called, even with null, the object's own Image is no longer
  // looked up.
  if (!targetResolved_ && !target_) target_ = object().getComponent<Image>();
  return target_.get();
}

void Button::setTargetImage(Image* image) {
  // refreshLook() touches only the new image, so the old one is reset here.
  if (Image* old = target_.get(); old && old != image) {
    old->setTint(Color::white());
    old->setPressedDown(false);
  }
  target_ = image;
  targetResolved_ = true;
  refreshLook();
}

float Button::pressedDrop() const {
  // A negative pressedDrop_ means the image's bottomEdge() decides.
  if (pressedDrop_ >= 0) return pressedDrop_;
  Image* img = targetImage();
  return img ? img->bottomEdge() : 0;
}

void Button::setPressed(bool on) {
  if (pressed_ == on) return;
  pressed_ = on;
  refreshLook();
}

void Button::onActiveChanged(bool active) {
  if (!active) pressed_ = false;
  refreshLook();
}

void Button::refreshLook() {
  bool disabled = !interactable_ || !enabled();
  if (disabled) pressed_ = false;
  if (Image* img = targetImage()) {
    img->setTint(disabled ? disabledTint_ : pressed_ ? pressedTint_ : Color::white());
    img->setPressedDown(pressed_);
  }
  if (RectTransform* r = rect_.get()) r->setDrawOffset({0, pressed_ ? -pressedDrop() : 0.0f});
}

}  // namespace rt
