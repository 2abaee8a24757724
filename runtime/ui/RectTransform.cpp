/*
 * Places a rectangle by anchors, pivot and size without storing a position of its own: the
 * Transform's local position holds it, and the anchored position is computed from that on demand.
 * Layout reads and setters first refresh the owning canvas, then work out the parent's rectangle
 * by recursion to the top. A setter that alters the rectangle adjusts the local position and hands
 * the old and new rectangle down to the children. The matrix methods multiply local matrices
 * upwards to the canvas, for drawing and hit-testing.
 */
#include "runtime/ui/RectTransform.h"

#include <cmath>

#include "runtime/scene/SceneObject.h"
#include "runtime/scene/World.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/ui_tree.h"

namespace rt {

namespace {
Vec2 mul(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }
Vec2 xy(Vec3 v) { return {v.x, v.y}; }

// Elements 12 and 13 are the translation, so the offset applies after the object's own rotation
// and scale, in the parent's units.
Mat4 offsetLocal(const Transform& t, Vec2 offset) {
  Mat4 m = t.localMatrix();
  m.m[12] += offset.x;
  m.m[13] += offset.y;
  return m;
}
}  // namespace

RectTransform& RectTransform::create(World& world, std::string name, SceneObject* parent) {
  SceneObject& o = world.createObject(std::move(name), parent);
  return o.addComponent<RectTransform>();
}

// The cached component counts only while its object is still the current parent, so reparenting
// needs no explicit invalidation.
RectTransform* RectTransform::parentRect() const {
  SceneObject* p = object().parent();
  if (!p) return nullptr;
  RectTransform* cached = parentCache_.get();
  if (cached && &cached->object() == p) return cached;
  RectTransform* found = p->getComponent<RectTransform>();
  parentCache_ = found;
  return found;
}

// A parent object without a RectTransform ends the walk, so a canvas further up is not found.
Canvas* RectTransform::canvas() const {
  for (const RectTransform* r = this; r; r = r->parentRect())
    if (r->ownCanvas_) return r->ownCanvas_;
  return nullptr;
}

void RectTransform::refreshCanvas() const {
  if (Canvas* c = canvas()) c->refresh();
}

// ---------------------------------------------------------------- layout

Rect RectTransform::rectIn(const Rect& parent) const {
  // With a parent 800 wide, anchors 0 and 1 and a sizeDelta of -20, the width is 780; pivot 0.5
  // then puts the left edge at -390.
  Vec2 size = mul(parent.size(), anchorMax_ - anchorMin_) + sizeDelta_;
  return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

Vec2 RectTransform::anchorReferenceIn(const Rect& parent) const {
  // In a parent spanning x -400 to 400, both anchors at 1 give 400 whatever the pivot; anchors 0
  // and 1 with pivot 0.5 give 0.
  Vec2 anchor = anchorMin_ + mul(anchorMax_ - anchorMin_, pivot_);
  return parent.min() + mul(parent.size(), anchor);
}

Rect RectTransform::parentRectRaw() const {
  // Without a rectangle above, the parent counts as a point at its pivot.
  const RectTransform* p = parentRect();
  return p ? p->rectIn(p->parentRectRaw()) : Rect{};
}

Rect RectTransform::rect() const {
  refreshCanvas();
  return rectIn(parentRectRaw());
}

Vec2 RectTransform::anchoredPosition() const {
  refreshCanvas();
  return xy(transform().localPosition()) - anchorReferenceIn(parentRectRaw());
}

void RectTransform::setAnchoredPosition(Vec2 p) {
  refreshCanvas();
  Vec2 target = anchorReferenceIn(parentRectRaw()) + p;
  Vec3 lp = transform().localPosition();
  // Children need no update: their local positions are relative to this pivot, and the rectangle
  // itself is unchanged.
  transform().setLocalPosition({target.x, target.y, lp.z});
}

void RectTransform::shiftLocal(Vec2 delta) {
  if (delta.x == 0 && delta.y == 0) return;
  Vec3 lp = transform().localPosition();
  transform().setLocalPosition({lp.x + delta.x, lp.y + delta.y, lp.z});
}

// `change` may touch only this object's own anchors, pivot or size, because the parent's rectangle
// is worked out once, before it runs. Shifting the local position by as much as the reference
// point moved keeps anchoredPosition constant.
template <class Change>
void RectTransform::relayout(Change&& change) {
  refreshCanvas();
  Rect parent = parentRectRaw();
  Rect before = rectIn(parent);
  Vec2 refBefore = anchorReferenceIn(parent);
  change();
  shiftLocal(anchorReferenceIn(parent) - refBefore);
  Rect after = rectIn(parent);
  if (!(after == before)) childrenFollow(before, after);
}

void RectTransform::parentChanged(const Rect& before, const Rect& after) {
  Rect mineBefore = rectIn(before);
  Rect mineAfter = rectIn(after);
  // If the parent widens from 800 to 1000 around a centred pivot, the reference of a child
  // anchored at 1 goes from 400 to 500, so the child shifts by 100.
  shiftLocal(anchorReferenceIn(after) - anchorReferenceIn(before));
  // A child of fixed size ends the descent: its own children are laid out against a rectangle that
  // did not change.
  if (!(mineAfter == mineBefore)) childrenFollow(mineBefore, mineAfter);
}

void RectTransform::childrenFollow(const Rect& before, const Rect& after) {
  SceneObject& o = object();
  for (size_t i = 0; i < o.childCount(); ++i)
    if (auto* child = o.child(i)->getComponent<RectTransform>())
      child->parentChanged(before, after);
}

void RectTransform::setAnchorMin(Vec2 a) {
  relayout([&] { anchorMin_ = a; });
}
void RectTransform::setAnchorMax(Vec2 a) {
  relayout([&] { anchorMax_ = a; });
}
void RectTransform::setAnchors(Vec2 min, Vec2 max) {
  relayout([&] {
    anchorMin_ = min;
    anchorMax_ = max;
  });
}
void RectTransform::setPivot(Vec2 p) {
  relayout([&] { pivot_ = p; });
}
void RectTransform::setSizeDelta(Vec2 d) {
  relayout([&] { sizeDelta_ = d; });
}

void RectTransform::setSize(Vec2 size) {
  refreshCanvas();
  Vec2 spanned = mul(parentRectRaw().size(), anchorMax_ - anchorMin_);
  setSizeDelta(size - spanned);
}

// The position is set outright rather than shifted, so the old reference point is not needed; only
// the old rectangle is kept, for the children.
void RectTransform::place(Vec2 min, Vec2 max, Vec2 pivot, Vec2 size, Vec2 anchoredPosition) {
  refreshCanvas();
  Rect parent = parentRectRaw();
  Rect before = rectIn(parent);
  anchorMin_ = min;
  anchorMax_ = max;
  pivot_ = pivot;
  sizeDelta_ = size - mul(parent.size(), max - min);
  Vec2 target = anchorReferenceIn(parent) + anchoredPosition;
  Vec3 lp = transform().localPosition();
  transform().setLocalPosition({target.x, target.y, lp.z});
  Rect after = rectIn(parent);
  if (!(after == before)) childrenFollow(before, after);
}

void RectTransform::stretchToParent() {
  relayout([&] {
    anchorMin_ = {0, 0};
    anchorMax_ = {1, 1};
    sizeDelta_ = {0, 0};
  });
  // relayout() preserved the old anchoredPosition, so it is zeroed separately, once the new
  // anchors are in force.
  setAnchoredPosition({0, 0});
}

// ---------------------------------------------------------------- canvas space

Mat4 RectTransform::canvasMatrix() const {
  refreshCanvas();
  Mat4 m = transform().localMatrix();
  const RectTransform* r = this;
  while (!r->ownCanvas_) {
    RectTransform* p = r->parentRect();
    if (!p) {
      // No canvas above: what remains is plain world placement.
      if (SceneObject* o = r->object().parent()) m = o->transform().localToWorld() * m;
      break;
    }
    // Parents multiply from the left, so a point passes through the innermost transform first. The
    // canvas root's own matrix is still included before the loop ends.
    m = p->transform().localMatrix() * m;
    r = p;
  }
  return m;
}

Mat4 RectTransform::drawMatrix() const {
  refreshCanvas();
  Mat4 m = offsetLocal(transform(), drawOffset_);
  const RectTransform* r = this;
  while (!r->ownCanvas_) {
    RectTransform* p = r->parentRect();
    if (!p) {
      if (SceneObject* o = r->object().parent()) m = o->transform().localToWorld() * m;
      break;
    }
    m = offsetLocal(p->transform(), p->drawOffset_) * m;
    r = p;
  }
  return m;
}

std::array<Vec3, 4> RectTransform::worldCorners() const {
  Rect r = rect();
  Mat4 m = canvasMatrix();
  return {m.transformPoint({r.x, r.y, 0}), m.transformPoint({r.x, r.y + r.height, 0}),
          m.transformPoint({r.x + r.width, r.y + r.height, 0}),
          m.transformPoint({r.x + r.width, r.y, 0})};
}

Rect RectTransform::worldRect() const {
  auto c = worldCorners();
  Vec2 lo = xy(c[0]), hi = xy(c[0]);
  for (const Vec3& p : c) {
    lo = {std::fmin(lo.x, p.x), std::fmin(lo.y, p.y)};
    hi = {std::fmax(hi.x, p.x), std::fmax(hi.y, p.y)};
  }
  return Rect::fromMinMax(lo, hi);
}

bool RectTransform::canvasToLocal(Vec2 canvasPoint, Vec2& local) const {
  // nodeLocalPoint() reads only canvasMatrix, so the node's other fields can keep their defaults.
  UiNode node;
  node.canvasMatrix = canvasMatrix();
  return nodeLocalPoint(node, canvasPoint, local);
}

bool RectTransform::containsCanvasPoint(Vec2 canvasPoint) const {
  Vec2 local;
  // The order matters: `local` is written only when canvasToLocal() succeeds.
  return canvasToLocal(canvasPoint, local) && rect().contains(local);
}

}  // namespace rt
