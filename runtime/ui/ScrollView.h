// ScrollView: a viewport whose content follows the finger, glides on with
// inertia after the finger lifts, and springs back when pulled past its ends.
//
// Set-up: the scroll view's object is the viewport (or viewport() names
// another RectTransform); content() is a child of the viewport, usually
// larger than it along the scrolling axis. Positions and velocities are the
// content's anchoredPosition, in the viewport's units. Give the viewport an
// Image (transparent is fine) and a RectMask: the image lets a drag start
// between items, the mask clips what scrolls out of view.
//
// Drags come from the event system at the input stage: a press on anything
// inside the scroll view that moves beyond the drag threshold becomes a drag
// (and no longer clicks the button under it). The glide and the spring run in
// update(), on unscaled frame time, so a slowed game does not slow the menus.
// Every enabled DragListener behaviour on the scroll view's object hears
// begin, move and end, after the scroll view has moved its content.
#pragma once

#include "runtime/math/math.h"
#include "runtime/scene/Behaviour.h"
#include "runtime/scene/Ref.h"
#include "runtime/ui/Rect.h"
#include "runtime/ui/RectTransform.h"

namespace rt {

class ScrollView : public Behaviour {
 public:
  enum class Movement {
    Unrestricted,  // no ends
    Elastic,       // may be pulled past an end, springs back
    Clamped,       // stops at the ends
  };

  RectTransform* content() const { return content_.get(); }
  void setContent(RectTransform* content) { content_ = content; }
  // The visible area (default: this object's RectTransform).
  RectTransform* viewport() const;
  void setViewport(RectTransform* viewport) { viewport_ = viewport; }

  bool horizontal() const { return horizontal_; }
  void setHorizontal(bool on) { horizontal_ = on; }
  bool vertical() const { return vertical_; }
  void setVertical(bool on) { vertical_ = on; }
  Movement movement() const { return movement_; }
  void setMovement(Movement m) { movement_ = m; }
  // Seconds the spring takes to bring the content back (roughly).
  float elasticity() const { return elasticity_; }
  void setElasticity(float seconds) { elasticity_ = seconds < 0.01f ? 0.01f : seconds; }
  bool inertia() const { return inertia_; }
  void setInertia(bool on) { inertia_ = on; }
  // The share of the velocity left after one second of gliding (0..1).
  float decelerationRate() const { return decelerationRate_; }
  void setDecelerationRate(float r) { decelerationRate_ = clamp01(r); }

  // Content velocity in viewport units per second.
  Vec2 velocity() const { return velocity_; }
  void setVelocity(Vec2 v) { velocity_ = v; }
  void stopMovement() { velocity_ = {}; }

  // 0 = content at its left (bottom) end, 1 = at its right (top) end, per
  // axis; 0 where the content is not larger than the viewport.
  Vec2 normalizedPosition() const;
  void setNormalizedPosition(Vec2 p);

  bool isDragging() const { return dragging_; }

  // For the event system; pointer positions are canvas units.
  void beginDrag(Vec2 canvasPoint);
  void drag(Vec2 canvasPoint);
  void endDrag(Vec2 canvasPoint);

  void update() override;
  void onDisable() override;

 private:
  struct Bounds {
    Vec2 min, max;
  };
  Bounds contentBounds() const;  // in viewport space
  Rect viewRect() const;
  // How far the content must move so that it covers the view, were it
  // moved by `delta` first.
  Vec2 offsetFor(Vec2 delta) const;
  void setContentPosition(Vec2 p);
  bool pointerInViewport(Vec2 canvasPoint, Vec2& local) const;
  template <class Fn>
  void notify(Fn&& fn);

  Ref<RectTransform> content_;
  Ref<RectTransform> viewport_;
  bool horizontal_ = true;
  bool vertical_ = false;
  Movement movement_ = Movement::Elastic;
  float elasticity_ = 0.1f;
  bool inertia_ = true;
  float decelerationRate_ = 0.135f;

  Vec2 velocity_{};
  bool dragging_ = false;
  Vec2 pointerStart_{};
  Vec2 contentStart_{};
  Vec2 previousPosition_{};
  bool hasPrevious_ = false;
};

}  // namespace rt
