// RectTransform: the rectangle of an interface object, laid out against its
// parent's rectangle with anchors, a pivot and a size, as common engines do.
//
// The object's Transform stays the source of truth for placement: the local
// position is the pivot's position relative to the parent's pivot, in the
// parent's units, so game code may move a widget with transform().setPosition()
// (a flying coin heading for a counter's position) or reparent it with
// setParent(p, keepWorldPlacement) and the rectangle follows.
// anchoredPosition is derived from the local position: it is the pivot's
// offset from the anchor reference point (the anchors interpolated by the
// pivot, in the parent's rectangle).
//
// When a rectangle changes size or pivot (the window was resized, a parent's
// size was set), its children are moved at once so their anchoredPositions
// stay: a widget anchored top-right stays at the top right.
//
// Canvas space: every widget under a Canvas has a canvasMatrix() that maps its
// own space (the rectangle around its pivot, z = 0 is the widget's plane) to
// canvas units, origin at the bottom-left of the window, y up. It includes the
// rotation and scale of every Transform on the way, so a wheel turned about z
// or a coin scaled up draw and hit-test right. A Canvas is meant to be a root
// object; then canvas space and world space coincide and
// transform().position() is in canvas units.
#pragma once

#include <array>

#include "runtime/math/math.h"
#include "runtime/scene/Component.h"
#include "runtime/scene/Ref.h"
#include "runtime/ui/Rect.h"

namespace rt {

class Canvas;

class RectTransform : public Component {
 public:
  // A new object under `parent` (nullptr: a root) with a RectTransform.
  static RectTransform& create(World& world, std::string name, SceneObject* parent);

  Vec2 anchorMin() const { return anchorMin_; }
  Vec2 anchorMax() const { return anchorMax_; }
  void setAnchorMin(Vec2 a);
  void setAnchorMax(Vec2 a);
  void setAnchors(Vec2 min, Vec2 max);
  Vec2 pivot() const { return pivot_; }
  void setPivot(Vec2 p);
  // Size beyond what the anchors span: with both anchors at one point it is
  // the rectangle's size.
  Vec2 sizeDelta() const { return sizeDelta_; }
  void setSizeDelta(Vec2 d);
  // Sets sizeDelta so that the rectangle gets exactly this size.
  void setSize(Vec2 size);
  // Anchors 0..1, no offsets: the rectangle fills its parent.
  void stretchToParent();
  // setAnchors(min, max), setPivot, setSize and setAnchoredPosition at once,
  // with the parent's rectangle worked out once instead of four times (the
  // way a builder places a new node). Children follow the change as one.
  void place(Vec2 min, Vec2 max, Vec2 pivot, Vec2 size, Vec2 anchoredPosition);

  // The pivot relative to the anchor reference point (parent units).
  Vec2 anchoredPosition() const;
  void setAnchoredPosition(Vec2 p);

  // The rectangle in the object's own space (origin at the pivot).
  Rect rect() const;
  Vec2 size() const { return rect().size(); }

  // Object space -> canvas units (see above).
  Mat4 canvasMatrix() const;
  // canvasMatrix() plus the draw offsets of this object and its parents: what
  // a renderer should draw with. Hit-tests use canvasMatrix(), so a pressed
  // button that drops by its edge does not slip out from under the finger.
  Mat4 drawMatrix() const;
  // A visual-only displacement in the parent's units (a pressed button moves
  // down), not part of the layout.
  Vec2 drawOffset() const { return drawOffset_; }
  void setDrawOffset(Vec2 offset) { drawOffset_ = offset; }

  // The rectangle's corners in canvas space: bottom-left, top-left,
  // top-right, bottom-right.
  std::array<Vec3, 4> worldCorners() const;
  // Axis-aligned bounds of worldCorners() in canvas units.
  Rect worldRect() const;
  // Whether a canvas-space point lies on the rectangle (as a ray through the
  // canvas along +z meets the widget's plane).
  bool containsCanvasPoint(Vec2 canvasPoint) const;
  // The canvas-space point as seen in the widget's own space; false when the
  // widget's plane is edge-on to the screen.
  bool canvasToLocal(Vec2 canvasPoint, Vec2& local) const;

  // The canvas this object lies under (or is the root of), or nullptr.
  Canvas* canvas() const;
  // The RectTransform of the parent object, or nullptr.
  RectTransform* parentRect() const;
  // This object carries a Canvas: it is the root of an interface tree.
  bool isCanvasRoot() const { return ownCanvas_ != nullptr; }

 private:
  friend class Canvas;
  // Lays out against a given parent rectangle (no canvas refresh).
  Rect rectIn(const Rect& parent) const;
  Vec2 anchorReferenceIn(const Rect& parent) const;
  Rect parentRectRaw() const;
  // Applies a change of this rectangle's own anchors, pivot or size: keeps the
  // anchoredPosition and carries the new rectangle to the children.
  template <class Change>
  void relayout(Change&& change);
  // The parent's rectangle went from `before` to `after`.
  void parentChanged(const Rect& before, const Rect& after);
  void childrenFollow(const Rect& before, const Rect& after);
  void shiftLocal(Vec2 delta);
  // Brings the owning canvas up to the window size before a read.
  void refreshCanvas() const;

  Vec2 anchorMin_{0.5f, 0.5f};
  Vec2 anchorMax_{0.5f, 0.5f};
  Vec2 pivot_{0.5f, 0.5f};
  Vec2 sizeDelta_{100, 100};
  Vec2 drawOffset_{};
  Canvas* ownCanvas_ = nullptr;  // set while a Canvas sits on this object
  mutable Ref<RectTransform> parentCache_;
};

}  // namespace rt
