// Canvas: the root of an interface tree, drawn over the 3D scene.
//
// Layouts are made for a reference resolution of 1080 x 1920 (portrait) and
// scaled to the window by one factor (window pixels per canvas unit).
// Scale rule: by default "expand" (fit): the factor is the smaller of
// width / 1080 and height / 1920, so the whole reference layout always fits
// and the extra room goes to one axis only. Matching width and height halfway
// (the common engines' default) shrinks the canvas below 1080 units wide on
// tall phones and crops full-width layouts, so it is available but not the
// default.
//
// The canvas owns its object's Transform: its rectangle covers the window,
// from (0, 0) to size() in canvas units, pivot in the middle. Canvases draw
// by sortOrder (higher on top; equal orders in creation order) and the event
// system hit-tests them the other way round. A Canvas is a root object; a
// canvas inside another canvas is drawn and hit-tested on its own, not as
// part of the outer tree.
#pragma once

#include <vector>

#include "runtime/math/math.h"
#include "runtime/scene/Component.h"
#include "runtime/scene/Ref.h"
#include "runtime/ui/RectTransform.h"

namespace rt {

class RectTransform;

class Canvas : public Component {
 public:
  static constexpr Vec2 kReferenceResolution{1080, 1920};
  // Widgets and meshes under a canvas are expected within this many canvas
  // units in front of or behind its plane (the depth range a renderer uses).
  static constexpr float kDepthRange = 2000;

  enum class ScaleMode {
    Expand,              // fit the reference resolution inside the window
    MatchWidthOrHeight,  // blend of width and height scale (log-space)
    ConstantPixelSize,   // one canvas unit per window pixel
  };

  // A new root object with a Canvas (and its RectTransform).
  static Canvas& create(World& world, std::string name, int sortOrder = 0);

  int sortOrder() const { return sortOrder_; }
  void setSortOrder(int order) { sortOrder_ = order; }
  ScaleMode scaleMode() const { return mode_; }
  void setScaleMode(ScaleMode mode, float matchWidthOrHeight = 0.5f);
  // 0 = match width, 1 = match height (MatchWidthOrHeight only).
  float matchWidthOrHeight() const { return match_; }

  // Window pixels per canvas unit for the current window.
  float scaleFactor() const;
  // The canvas size in canvas units (covers the window).
  Vec2 size() const;
  Vec2 screenToCanvas(Vec2 windowPixels) const;
  Vec2 canvasToScreen(Vec2 canvasUnits) const;

  RectTransform& rectTransform() const { return *rect_; }

  // Brings the root rectangle to the window's current size. Cheap when
  // nothing changed; every read does it, the event system and the renderer
  // call it once a frame.
  void refresh();

  // The active, enabled canvases of a world, in draw order (bottom first).
  static std::vector<Canvas*> inDrawOrder(World& world);

  ~Canvas() override;

 protected:
  void onAttached() override;

 private:
  float computeScale(int width, int height) const;

  Ref<RectTransform> rect_;
  int sortOrder_ = 0;
  ScaleMode mode_ = ScaleMode::Expand;
  float match_ = 0.5f;
  int appliedWidth_ = -1;
  int appliedHeight_ = -1;
  float appliedScale_ = 1;
  ScaleMode appliedMode_ = ScaleMode::Expand;
  float appliedMatch_ = 0.5f;
  bool refreshing_ = false;
};

}  // namespace rt
