#include "runtime/ui/EventSystem.h"

#include "runtime/scene/SceneObject.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/Graphic.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/ScrollView.h"

namespace rt {

namespace {

bool catchesPointer(const SceneObject& o) {
  for (auto& c : o.components())
    if (auto* g = dynamic_cast<const Graphic*>(c.get()))
      if (g->raycastTarget() && g->enabled() && !g->isBeingDestroyed()) return true;
  return false;
}

// The nearest T from the hit object up to its canvas's root.
template <class T>
T* nearestUp(SceneObject* hit, Canvas* canvas) {
  for (SceneObject* o = hit; o; o = o->parent()) {
    if (T* t = o->getComponent<T>())
      if (t->enabled()) return t;
    if (canvas && o == &canvas->object()) break;
  }
  return nullptr;
}

}  // namespace

EventSystem::EventSystem(World& world) : world_(world) {}

void EventSystem::setEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  if (!on) cancelPress();
}

// ---------------------------------------------------------------- hit tests

EventSystem::Hit EventSystem::hitTest(Vec2 windowPixels) {
  std::vector<Canvas*> canvases = Canvas::inDrawOrder(world_);
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
    Canvas* canvas = *it;
    Vec2 p = canvas->screenToCanvas(windowPixels);
    collectUiNodes(*canvas, nodes_);
    // The reverse of draw order: the last drawn widget is on top.
    for (size_t i = nodes_.size(); i-- > 0;) {
      const UiNode& n = nodes_[i];
      if (!n.rect || !n.blocksRaycasts) continue;
      if (n.clipped && !n.clip.contains(p)) continue;
      Vec2 local;
      if (!nodeLocalPoint(n, p, local) || !n.rect->rect().contains(local)) continue;
      if (!catchesPointer(*n.object)) continue;
      return {n.object, canvas};
    }
  }
  return {};
}

SceneObject* EventSystem::raycast(Vec2 windowPixels) { return hitTest(windowPixels).object; }

bool EventSystem::pointerOverUi() {
  return enabled_ && hitTest(world_.input().pointerPosition).object != nullptr;
}

bool EventSystem::pointerOverControl() {
  if (!enabled_) return false;
  Hit h = hitTest(world_.input().pointerPosition);
  if (!h.object) return false;
  return nearestUp<Button>(h.object, h.canvas) || nearestUp<ScrollView>(h.object, h.canvas);
}

bool EventSystem::overPressedButton(Vec2 windowPixels) {
  Button* b = pressButton_.get();
  if (!b) return false;
  Hit h = hitTest(windowPixels);
  return h.object && nearestUp<Button>(h.object, h.canvas) == b;
}

Vec2 EventSystem::toCanvas(Vec2 windowPixels) const {
  Canvas* c = nullptr;
  if (ScrollView* sv = dragTarget_.get())
    if (auto* r = sv->object().getComponent<RectTransform>()) c = r->canvas();
  if (!c) c = pressCanvas_.get();
  return c ? c->screenToCanvas(windowPixels) : windowPixels;
}

// ---------------------------------------------------------------- the pointer

void EventSystem::processInput() {
  if (!enabled_) return;
  const Input& in = world_.input();
  if (in.pointerWentDown) press(in.pointerDownPosition);
  if (!pressActive_) return;
  if (in.pointerHeld || in.pointerReleased) move(in.pointerPosition);
  if (in.pointerReleased)
    release(in.pointerPosition);
  else if (!in.pointerHeld)
    cancelPress();  // the release never came (focus lost): no click
}

void EventSystem::press(Vec2 windowPixels) {
  if (pressActive_) cancelPress();
  Hit hit = hitTest(windowPixels);
  pressActive_ = true;
  dragging_ = false;
  pressPosition_ = lastPosition_ = windowPixels;
  pressCanvas_ = hit.canvas;

  Button* button = hit.object ? nearestUp<Button>(hit.object, hit.canvas) : nullptr;
  if (button && button->isInteractable()) {
    selected_ = &button->object();
    pressButton_ = button;
    button->setPressed(true);
  } else {
    selected_ = nullptr;
    pressButton_ = nullptr;
  }
  ScrollView* scroll = hit.object ? nearestUp<ScrollView>(hit.object, hit.canvas) : nullptr;
  dragTarget_ = scroll && scroll->isActiveAndEnabled() ? scroll : nullptr;
}

void EventSystem::move(Vec2 windowPixels) {
  bool moved = !(windowPixels == lastPosition_);
  lastPosition_ = windowPixels;
  ScrollView* scroll = dragTarget_.get();
  if (dragging_) {
    if (!scroll) {
      dragging_ = false;  // the scroll view went away mid-drag
      return;
    }
    if (moved) scroll->drag(toCanvas(windowPixels));
    return;
  }
  if (scroll && scroll->isActiveAndEnabled() &&
      (windowPixels - pressPosition_).length() > dragThreshold_) {
    // The press becomes a drag: the button under it lets go without a click.
    dragging_ = true;
    if (Button* b = pressButton_.get()) b->setPressed(false);
    pressButton_ = nullptr;
    // The drag starts where the finger went down, so the content stays
    // under the finger instead of lagging by the threshold.
    scroll->beginDrag(toCanvas(pressPosition_));
    if (ScrollView* still = dragTarget_.get(); still && dragging_)
      still->drag(toCanvas(windowPixels));
    return;
  }
  if (Button* b = pressButton_.get(); b && moved) b->setPressed(overPressedButton(windowPixels));
}

void EventSystem::release(Vec2 windowPixels) {
  Ref<Button> button = pressButton_;
  Ref<ScrollView> scroll = dragTarget_;
  bool wasDragging = dragging_;
  bool over = !wasDragging && overPressedButton(windowPixels);
  Vec2 canvasPoint = toCanvas(windowPixels);
  // The state is cleared before any callback, which may press, load or
  // destroy anything.
  pressActive_ = false;
  dragging_ = false;
  pressButton_ = nullptr;
  dragTarget_ = nullptr;
  pressCanvas_ = nullptr;
  if (wasDragging) {
    if (ScrollView* sv = scroll.get()) sv->endDrag(canvasPoint);
    return;
  }
  if (Button* b = button.get()) {
    b->setPressed(false);
    if (over && b->isInteractable()) b->click();
  }
}

void EventSystem::cancelPress() {
  Ref<Button> button = pressButton_;
  Ref<ScrollView> scroll = dragTarget_;
  bool wasDragging = dragging_;
  Vec2 canvasPoint = toCanvas(lastPosition_);
  pressActive_ = false;
  dragging_ = false;
  pressButton_ = nullptr;
  dragTarget_ = nullptr;
  pressCanvas_ = nullptr;
  if (Button* b = button.get()) b->setPressed(false);
  // A pager must still hear the end of its drag to settle on a page.
  if (ScrollView* sv = scroll.get(); sv && wasDragging) sv->endDrag(canvasPoint);
}

void EventSystem::sceneUnloaded(int) {
  // Whatever was pressed may be gone; references to it read as none, but the
  // press itself must not carry into the new scene.
  if (!pressButton_ && !dragTarget_) {
    pressActive_ = false;
    dragging_ = false;
  }
}

}  // namespace rt
