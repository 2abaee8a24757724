/*
 * Scrolls content by writing its anchoredPosition, from pointer drags and from a per-frame glide
 * or spring. Measurements go through contentBounds() and viewRect(), both in viewport space, and
 * offsetFor() turns them into the correction that closes a gap at an end. beginDrag() records the
 * starting pointer and content positions, drag() places the content relative to them, and
 * endDrag() leaves velocity_ for update() to use. update() also samples that velocity while the
 * drag is going on.
 */
#include "runtime/ui/ScrollView.h"

#include <cmath>
#include <vector>

#include "runtime/scene/SceneObject.h"
#include "runtime/scene/World.h"
#include "runtime/ui/DragListener.h"
#include "runtime/ui/RectTransform.h"

namespace rt {

namespace {

// How far content pulled `overStretch` past an end is drawn: less and less
// the further it is pulled, never more than the view's size.
float rubberDelta(float overStretch, float viewSize) {
  // An empty view would make the division below meaningless.
  if (viewSize <= 0) return 0;
  float sign = overStretch < 0 ? -1.0f : 1.0f;
  // In a view of 400, a pull of 100 shows as about 48; the result approaches 400 as the pull
  // grows.
  return (1 - 1 / (std::fabs(overStretch) * 0.55f / viewSize + 1)) * viewSize * sign;
}

// A critically damped spring toward `target` (the common engines' SmoothDamp).
float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
  smoothTime = std::fmax(0.0001f, smoothTime);
  float omega = 2.0f / smoothTime;
  float x = omega * dt;
  // A polynomial approximation of exp(-x), which keeps the step stable when a frame is long.
  float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * decay;
  float out = target + (change + temp) * decay;
  if ((target - current > 0) == (out > target)) {  // overshot: stop on the target
    out = target;
    velocity = 0;
  }
  return out;
}

// The reference overload lets the per-axis loops write x and y through an index.
float& axis(Vec2& v, int i) { return i == 0 ? v.x : v.y; }
float axis(const Vec2& v, int i) { return i == 0 ? v.x : v.y; }

}  // namespace

RectTransform* ScrollView::viewport() const {
  if (RectTransform* v = viewport_.get()) return v;
  return object().getComponent<RectTransform>();
}

Rect ScrollView::viewRect() const {
  RectTransform* v = viewport();
  return v ? v->rect() : Rect{};
}

ScrollView::Bounds ScrollView::contentBounds() const {
  RectTransform* c = content_.get();
  RectTransform* view = viewport();
  if (!c || !view) return {};
  Rect r = c->rect();
  Vec3 corners[4] = {{r.x, r.y, 0},
                     {r.x, r.y + r.height, 0},
                     {r.x + r.width, r.y + r.height, 0},
                     {r.x + r.width, r.y, 0}};
  // Content space -> viewport space: the local matrices up to the viewport,
  // or through canvas space when the content is not under it.
  Mat4 m = c->transform().localMatrix();
  bool reached = false;
  for (SceneObject* o = c->object().parent(); o; o = o->parent()) {
    if (o == &view->object()) {
      reached = true;
      break;
    }
    m = o->transform().localMatrix() * m;
  }
  Vec2 lo{INFINITY, INFINITY}, hi{-INFINITY, -INFINITY};
  Mat4 toCanvas = reached ? Mat4{} : c->canvasMatrix();
  for (const Vec3& corner : corners) {
    Vec2 p;
    if (reached) {
      Vec3 q = m.transformPoint(corner);
      p = {q.x, q.y};
    } else {
      Vec3 q = toCanvas.transformPoint(corner);
      // A viewport seen edge-on has no usable point, so default bounds are returned.
      if (!view->canvasToLocal({q.x, q.y}, p)) return {};
    }
    lo = {std::fmin(lo.x, p.x), std::fmin(lo.y, p.y)};
    hi = {std::fmax(hi.x, p.x), std::fmax(hi.y, p.y)};
  }
  // Content smaller than the view counts as filling it, placed by its pivot,
  // so short content rests where its pivot says instead of drifting.
  Rect v = viewRect();
  Vec2 pivot = c->pivot();
  for (int i = 0; i < 2; ++i) {
    float excess = axis(v.size(), i) - (axis(hi, i) - axis(lo, i));
    if (excess > 0) {
      // In a view spanning y -200..200, content at 100..200 with pivot 1 has an excess of 300 and
      // a shift of 150. Its middle moves from 150 to 0 and the bounds become -200..200, so
      // offsetFor() sees no gap.
      float shift = excess * (axis(pivot, i) - 0.5f);
      float mid = (axis(lo, i) + axis(hi, i)) * 0.5f - shift;
      axis(lo, i) = mid - axis(v.size(), i) * 0.5f;
      axis(hi, i) = mid + axis(v.size(), i) * 0.5f;
    }
  }
  return {lo, hi};
}

Vec2 ScrollView::offsetFor(Vec2 delta) const {
  Vec2 offset{};
  if (movement_ == Movement::Unrestricted || !content_) return offset;
  Bounds b = contentBounds();
  Rect v = viewRect();
  Vec2 lo = b.min + delta, hi = b.max + delta;
  for (int i = 0; i < 2; ++i) {
    if (!(i == 0 ? horizontal_ : vertical_)) continue;
    // A negative value means the content's low edge lies inside the view. With a view of -200..200
    // and content at -150..650, it is -50, the move that closes the gap. The high edge is tested
    // the other way round, and the small tolerance absorbs rounding.
    float minOffset = axis(v.min(), i) - axis(lo, i);
    float maxOffset = axis(v.max(), i) - axis(hi, i);
    if (minOffset < -0.001f)
      axis(offset, i) = minOffset;
    else if (maxOffset > 0.001f)
      axis(offset, i) = maxOffset;
  }
  return offset;
}

void ScrollView::setContentPosition(Vec2 p) {
  RectTransform* c = content_.get();
  if (!c) return;
  Vec2 now = c->anchoredPosition();
  // A locked axis keeps its current position, whatever the caller computed.
  if (!horizontal_) p.x = now.x;
  if (!vertical_) p.y = now.y;
  if (!(p == now)) c->setAnchoredPosition(p);
}

// Only converts the point and does not test it against the rectangle, so a drag goes on following
// a finger that leaves the view.
bool ScrollView::pointerInViewport(Vec2 canvasPoint, Vec2& local) const {
  RectTransform* v = viewport();
  return v && v->canvasToLocal(canvasPoint, local);
}

template <class Fn>
void ScrollView::notify(Fn&& fn) {
  // Gathered first: a listener may add components to this object.
  std::vector<DragListener*> listeners;
  for (auto& c : object().components()) {
    if (c->isBeingDestroyed()) continue;
    auto* l = dynamic_cast<DragListener*>(c.get());
    if (!l) continue;
    // Disabled behaviours are skipped; a listener that is not a Behaviour has no such state to
    // check.
    if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && !b->isActiveAndEnabled()) continue;
    listeners.push_back(l);
  }
  for (DragListener* l : listeners) fn(*l);
}

void ScrollView::beginDrag(Vec2 canvasPoint) {
  if (!content_ || !isActiveAndEnabled()) return;
  Vec2 local;
  if (!pointerInViewport(canvasPoint, local)) return;
  // Touching gliding content stops it, and the velocity is then built up again from this drag.
  velocity_ = {};
  dragging_ = true;
  pointerStart_ = local;
  contentStart_ = content_->anchoredPosition();
  notify([](DragListener& l) { l.onBeginDrag(); });
}

void ScrollView::drag(Vec2 canvasPoint) {
  RectTransform* c = content_.get();
  if (!dragging_ || !c) return;
  Vec2 local;
  if (!pointerInViewport(canvasPoint, local)) return;
  // Measured from the start of the drag rather than the last event, so rounding and the rubber
  // band's resistance do not accumulate.
  Vec2 position = contentStart_ + (local - pointerStart_);
  Vec2 offset = offsetFor(position - c->anchoredPosition());
  // This brings the content back exactly to its end; Clamped stops there. Elastic then gives back
  // part of the pull: an offset of -100 in a view of 400 leaves the content about 48 past the end.
  position += offset;
  if (movement_ == Movement::Elastic) {
    Rect v = viewRect();
    if (offset.x != 0) position.x -= rubberDelta(offset.x, v.width);
    if (offset.y != 0) position.y -= rubberDelta(offset.y, v.height);
  }
  setContentPosition(position);
  notify([](DragListener& l) { l.onDrag(); });
}

void ScrollView::endDrag(Vec2) {
  if (!dragging_) return;
  dragging_ = false;
  notify([](DragListener& l) { l.onEndDrag(); });
}

void ScrollView::onDisable() {
  dragging_ = false;
  velocity_ = {};
  hasPrevious_ = false;
}

void ScrollView::update() {
  RectTransform* c = content_.get();
  float dt = world().time().unscaledDeltaTime;
  // The positive dt is also needed for the division by dt below.
  if (!c || dt <= 0) return;

  Vec2 offset = offsetFor({});
  if (!dragging_ && (!(offset == Vec2{}) || !(velocity_ == Vec2{}))) {
    Vec2 position = c->anchoredPosition();
    for (int i = 0; i < 2; ++i) {
      float& v = axis(velocity_, i);
      if (!(i == 0 ? horizontal_ : vertical_)) {
        v = 0;
        continue;
      }
      if (movement_ == Movement::Elastic && axis(offset, i) != 0) {
        float& p = axis(position, i);
        // The spring's target is the current position plus the remaining gap. It takes over the
        // glide's velocity, so content that runs past an end slows down smoothly.
        p = smoothDamp(p, p + axis(offset, i), v, elasticity_, dt);
        if (std::fabs(v) < 1) v = 0;
      } else if (inertia_) {
        // Raising the rate to dt makes the slowdown independent of frame rate: at 0.135, a speed
        // of 1000 falls to 135 after one second.
        v *= std::pow(decelerationRate_, dt);
        if (std::fabs(v) < 1) v = 0;
        axis(position, i) += v * dt;
      } else {
        v = 0;
      }
    }
    // Cuts the step back to the end when the glide would carry past it.
    if (movement_ == Movement::Clamped) position += offsetFor(position - c->anchoredPosition());
    setContentPosition(position);
  }

  Vec2 now = c->anchoredPosition();
  if (dragging_ && inertia_ && hasPrevious_) {
    // The finger's speed, smoothed over a few frames, is what the glide
    // starts with when it lifts.
    Vec2 frameVelocity = (now - previousPosition_) * (1.0f / dt);
    // At 60 frames per second the factor is about 0.17, so a single jerky frame has little effect.
    velocity_ = Vec2::lerp(velocity_, frameVelocity, clamp01(dt * 10));
  }
  // Recorded without a drag as well, so the first dragged frame has a recent position to compare
  // with.
  previousPosition_ = now;
  hasPrevious_ = true;
}

Vec2 ScrollView::normalizedPosition() const {
  Vec2 out{};
  if (!content_) return out;
  Bounds b = contentBounds();
  Rect v = viewRect();
  for (int i = 0; i < 2; ++i) {
    float hidden = (axis(b.max, i) - axis(b.min, i)) - axis(v.size(), i);
    // With a view of -200..200 and content at -400..600, 600 units are hidden and 200 of them lie
    // before the view, giving 0.33.
    if (hidden > 0.001f) axis(out, i) = (axis(v.min(), i) - axis(b.min, i)) / hidden;
  }
  return out;
}

void ScrollView::setNormalizedPosition(Vec2 p) {
  RectTransform* c = content_.get();
  if (!c) return;
  Bounds b = contentBounds();
  Rect v = viewRect();
  Vec2 position = c->anchoredPosition();
  for (int i = 0; i < 2; ++i) {
    float hidden = (axis(b.max, i) - axis(b.min, i)) - axis(v.size(), i);
    if (hidden <= 0.001f) continue;
    float wantedMin = axis(v.min(), i) - axis(p, i) * hidden;
    // The inverse of normalizedPosition(): the difference between the wanted and present low edge
    // is added to the position. It is written directly below, so axes with scrolling switched off
    // move as well.
    axis(position, i) += wantedMin - axis(b.min, i);
  }
  c->setAnchoredPosition(position);
}

}  // namespace rt
