// Image: a sprite or a plain colour over the widget's rectangle, optionally
// with rounded corners (pills, cards, circles), a darker bottom edge (the
// house button style) and a partial fill (progress bars, radial timers).
//
// Drawing: the sprite (or white when there is none) is stretched over the
// rectangle and multiplied by drawColor(). A corner radius of at least half
// the shorter side makes a pill or a circle. The bottom edge is the same
// shape in bottomEdgeColor() drawn bottomEdge() units lower, behind the face;
// while a Button presses the image the edge is not drawn (the button also
// drops by the edge, see Button).
#pragma once

#include <vector>

#include "runtime/ui/Graphic.h"
#include "runtime/ui/Rect.h"
#include "runtime/ui/Sprite.h"

namespace rt {

class Image : public Graphic {
 public:
  enum class Type { Simple, Filled };
  enum class FillMethod { Horizontal, Vertical, Radial360 };
  // Where a fill starts. Horizontal: Left or Right. Vertical: Bottom or Top.
  // Radial360: Bottom, Right, Top or Left (the angle the sweep starts from).
  enum class FillOrigin { Left, Right, Bottom, Top };

  Image() : Graphic(true) {}

  const SpriteRef& sprite() const { return sprite_; }
  void setSprite(SpriteRef sprite) { sprite_ = std::move(sprite); }
  // The rectangle takes the sprite's pixel size (kept as is without a sprite).
  void setNativeSize();

  float cornerRadius() const { return cornerRadius_; }
  void setCornerRadius(float r) { cornerRadius_ = r < 0 ? 0 : r; }
  // Keep the sprite's aspect ratio inside the rectangle (centred).
  bool preserveAspect() const { return preserveAspect_; }
  void setPreserveAspect(bool on) { preserveAspect_ = on; }

  float bottomEdge() const { return bottomEdge_; }
  Color bottomEdgeColor() const { return bottomEdgeColor_; }
  // Height in canvas units and colour; 0 turns the edge off.
  void setBottomEdge(float height, Color color) {
    bottomEdge_ = height < 0 ? 0 : height;
    bottomEdgeColor_ = color;
  }
  bool pressedDown() const { return pressedDown_; }
  void setPressedDown(bool down) { pressedDown_ = down; }
  // Whether a renderer should draw the edge now.
  // A see-through face (a dimmed button) shows no edge: it would show through.
  bool showsBottomEdge() const { return bottomEdge_ > 0 && !pressedDown_ && color().a >= 1.0f; }

  Type type() const { return type_; }
  void setType(Type t) { type_ = t; }
  FillMethod fillMethod() const { return fillMethod_; }
  void setFillMethod(FillMethod m) { fillMethod_ = m; }
  FillOrigin fillOrigin() const { return fillOrigin_; }
  void setFillOrigin(FillOrigin o) { fillOrigin_ = o; }
  bool fillClockwise() const { return fillClockwise_; }
  void setFillClockwise(bool cw) { fillClockwise_ = cw; }
  // Always in 0..1 (NaN reads as 0).
  float fillAmount() const { return fillAmount_; }
  void setFillAmount(float amount);

  // Replaces `out` with the visible part of the rectangle `r` as a triangle
  // list (three points a triangle, in r's space): the whole rectangle for
  // Simple or a full fill, nothing for an empty fill. Texture coordinates
  // follow from a point's place in r. Radial angles are measured with r
  // squashed to a square, so a quarter fill is one quadrant at any aspect.
  // Origins that do not belong to the method fall back to its first origin
  // (Left, Bottom).
  void fillTriangles(const Rect& r, std::vector<Vec2>& out) const;

 private:
  SpriteRef sprite_;
  float cornerRadius_ = 0;
  bool preserveAspect_ = false;
  float bottomEdge_ = 0;
  Color bottomEdgeColor_ = Color::black();
  bool pressedDown_ = false;
  Type type_ = Type::Simple;
  FillMethod fillMethod_ = FillMethod::Horizontal;
  FillOrigin fillOrigin_ = FillOrigin::Left;
  bool fillClockwise_ = true;
  float fillAmount_ = 1;
};

}  // namespace rt
