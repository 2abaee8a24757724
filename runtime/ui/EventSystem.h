// EventSystem: turns the pointer into presses, clicks and drags on the
// interface, at the input stage of each frame (World stage 1), before any
// behaviour updates, so game code in update() already sees this frame's
// selection.
//
// Hit-testing runs from the topmost drawn widget down: canvases by sort order
// from the top, inside a canvas the reverse of draw order. Only enabled
// Graphics that are raycast targets on active objects count, inside their
// masks, unless a CanvasGroup above turns raycasts off. The hit widget's
// nearest Button (itself or a parent) takes the press; its nearest ScrollView
// takes drags.
//
// Selection: a press on an interactable button selects it (selected() is its
// object); a press anywhere else (empty space, a panel, a disabled button, a
// scroll view's background) clears the selection. The selection stays after
// the release until the next press, as common engines keep it.
// Click: a release over the pressed button runs its listeners once, unless
// the press became a drag (moved beyond dragThresholdPixels() with a scroll
// view under it).
#pragma once

#include <vector>

#include "runtime/math/math.h"
#include "runtime/scene/Ref.h"
#include "runtime/scene/World.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/ScrollView.h"
#include "runtime/ui/ui_tree.h"

namespace rt {

class EventSystem : public WorldSystem {
 public:
  explicit EventSystem(World& world);

  void processInput() override;
  void sceneUnloaded(int sceneId) override;

  // ---- queries for game code ----
  // A control (button) is selected: the last press went to a button.
  bool isControlSelected() const { return selected_.get() != nullptr; }
  // The selected control's object, or nullptr.
  SceneObject* selected() const { return selected_.get(); }
  void setSelected(SceneObject* object) { selected_ = object; }
  // The topmost widget under the pointer belongs to a button or a scroll view.
  bool pointerOverControl();
  // The pointer is over any widget that catches it (a control or a panel).
  bool pointerOverUi();
  // The button currently held down (pressed look or not), or nullptr.
  Button* pressedButton() const { return pressButton_.get(); }
  // The scroll view being dragged, or nullptr.
  ScrollView* draggedScrollView() const { return dragging_ ? dragTarget_.get() : nullptr; }

  // The topmost raycast target's object at a window-pixel position, or nullptr.
  SceneObject* raycast(Vec2 windowPixels);

  // Movement (window pixels) that turns a press into a drag.
  float dragThresholdPixels() const { return dragThreshold_; }
  void setDragThresholdPixels(float px) { dragThreshold_ = px < 0 ? 0 : px; }
  // Off: the pointer reaches no widget (a tutorial overlay, a test).
  bool enabled() const { return enabled_; }
  void setEnabled(bool on);

 private:
  struct Hit {
    SceneObject* object = nullptr;  // the raycast target's object
    Canvas* canvas = nullptr;
  };
  Hit hitTest(Vec2 windowPixels);
  void press(Vec2 windowPixels);
  void move(Vec2 windowPixels);
  void release(Vec2 windowPixels);
  void cancelPress();
  Vec2 toCanvas(Vec2 windowPixels) const;
  // Whether the hit at the pointer is still over the pressed button.
  bool overPressedButton(Vec2 windowPixels);

  World& world_;
  std::vector<UiNode> nodes_;  // scratch for hit tests
  Ref<SceneObject> selected_;
  Ref<Button> pressButton_;
  Ref<ScrollView> dragTarget_;
  Ref<Canvas> pressCanvas_;
  bool pressActive_ = false;
  bool dragging_ = false;
  Vec2 pressPosition_{};
  Vec2 lastPosition_{};
  float dragThreshold_ = 10;
  bool enabled_ = true;
};

}  // namespace rt
