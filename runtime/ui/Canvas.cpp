/*
 * Keeps a root rectangle matched to the window and converts points between window pixels and
 * canvas units. Attaching links the canvas to its RectTransform, and refresh() then derives scale,
 * size and placement from the screen. The size and scale getters run refresh() first, and both
 * conversions go through scaleFactor(), so they follow a resize without waiting for the next
 * frame.
 */
#include "runtime/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "runtime/scene/SceneObject.h"
#include "runtime/scene/World.h"
#include "runtime/ui/EventSystem.h"
#include "runtime/ui/RectTransform.h"

namespace rt {

Canvas& Canvas::create(World& world, std::string name, int sortOrder) {
  SceneObject& o = world.createObject(std::move(name));
  Canvas& c = o.addComponent<Canvas>();
  c.setSortOrder(sortOrder);
  return c;
}

void Canvas::onAttached() {
  RectTransform* r = object().getComponent<RectTransform>();
  if (!r) r = &object().addComponent<RectTransform>();
  rect_ = r;
  r->ownCanvas_ = this;
  // A canvas is useless without someone turning the pointer into events.
  world().system<EventSystem>();
  refresh();
}

// The back pointer is cleared only while it still names this canvas, so a link since taken over by
// another one survives.
Canvas::~Canvas() {
  if (RectTransform* r = rect_.get())
    if (r->ownCanvas_ == this) r->ownCanvas_ = nullptr;
}

// Leaving out the second argument resets the match to 0.5 instead of keeping the earlier value.
void Canvas::setScaleMode(ScaleMode mode, float matchWidthOrHeight) {
  mode_ = mode;
  match_ = clamp01(matchWidthOrHeight);
  refresh();
}

float Canvas::computeScale(int width, int height) const {
  float sx = float(width) / kReferenceResolution.x;
  float sy = float(height) / kReferenceResolution.y;
  switch (mode_) {
    case ScaleMode::Expand:
      return std::min(sx, sy);
    case ScaleMode::MatchWidthOrHeight:
      // Blended in log space so that doubling one side and halving the other
      // gives the reference scale, as common engines do.
      return std::exp2(lerp(std::log2(sx), std::log2(sy), match_));
    case ScaleMode::ConstantPixelSize:
      return 1;
  }
  return 1;
}

void Canvas::refresh() {
  RectTransform* r = rect_.get();
  // A nested call made while a refresh is running returns here, which stops recursion.
  if (refreshing_ || !r) return;
  const Screen& screen = world().screen();
  // A minimised window may report 0; a canvas of at least one pixel keeps
  // every division finite.
  int w = std::max(1, screen.width);
  int h = std::max(1, screen.height);
  refreshing_ = true;
  // The applied sizes start at -1 and w and h are at least 1, so the first refresh always
  // computes.
  if (w != appliedWidth_ || h != appliedHeight_ || mode_ != appliedMode_ ||
      match_ != appliedMatch_) {
    appliedWidth_ = w;
    appliedHeight_ = h;
    appliedMode_ = mode_;
    appliedMatch_ = match_;
    // In Expand mode a 540 x 1200 window gives min(0.5, 0.625) = 0.5, hence a canvas of 1080 x
    // 2400 units.
    appliedScale_ = computeScale(w, h);
    r->setSizeDelta({float(w) / appliedScale_, float(h) / appliedScale_});
  }
  // The canvas's own placement: its rectangle from (0, 0) to size().
  Vec2 size = r->sizeDelta();
  // With a centred pivot, a 1080 x 2400 canvas is placed at (540, 1200), which puts its lower
  // corner at (0, 0).
  Vec3 place{r->pivot().x * size.x, r->pivot().y * size.y, 0};
  Transform& t = transform();
  if (!(t.localPosition() == place)) t.setLocalPosition(place);
  if (!(t.localRotation() == Quat{})) t.setLocalRotation({});
  if (!(t.localScale() == Vec3{1, 1, 1})) t.setLocalScale({1, 1, 1});
  refreshing_ = false;
}

float Canvas::scaleFactor() const {
  const_cast<Canvas*>(this)->refresh();
  return appliedScale_;
}

Vec2 Canvas::size() const {
  const_cast<Canvas*>(this)->refresh();
  return rect_ ? rect_->sizeDelta() : Vec2{};
}

Vec2 Canvas::screenToCanvas(Vec2 windowPixels) const {
  return windowPixels * (1.0f / scaleFactor());
}

Vec2 Canvas::canvasToScreen(Vec2 canvasUnits) const { return canvasUnits * scaleFactor(); }

std::vector<Canvas*> Canvas::inDrawOrder(World& world) {
  std::vector<Canvas*> list = world.findObjectsOfType<Canvas>();
  std::erase_if(list, [](Canvas* c) { return !c->enabled(); });
  // The sort must be stable so that canvases with equal orders keep the order in which the world
  // listed them.
  std::stable_sort(list.begin(), list.end(),
                   [](Canvas* a, Canvas* b) { return a->sortOrder() < b->sortOrder(); });
  return list;
}

}  // namespace rt
