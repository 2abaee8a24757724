// Graphic: what Image and Text share: a colour with alpha, a tint that
// controls (a pressed or disabled button) multiply in, and the raycast-target
// flag that decides whether the widget catches the pointer.
//
// A Graphic needs a RectTransform; adding one to an object without it adds
// the RectTransform too.
#pragma once

#include "runtime/math/math.h"
#include "runtime/scene/Component.h"
#include "runtime/scene/Ref.h"

namespace rt {

class RectTransform;

class Graphic : public Component {
 public:
  Color color() const { return color_; }
  void setColor(Color c) { color_ = c; }
  float alpha() const { return color_.a; }
  void setAlpha(float a) { color_.a = clamp01(a); }

  // Multiplied into the colour when drawn; set by Button for its looks.
  Color tint() const { return tint_; }
  void setTint(Color c) { tint_ = c; }

  // Whether the pointer can hit this widget (it then blocks what lies under).
  bool raycastTarget() const { return raycastTarget_; }
  void setRaycastTarget(bool on) { raycastTarget_ = on; }

  // The colour to draw with, given the product of the CanvasGroup alphas
  // above the widget (UiNode::alpha).
  Color drawColor(float groupAlpha = 1.0f) const {
    return {color_.r * tint_.r, color_.g * tint_.g, color_.b * tint_.b,
            clamp01(color_.a * tint_.a * groupAlpha)};
  }

  RectTransform& rectTransform() const;

 protected:
  explicit Graphic(bool raycastTargetByDefault) : raycastTarget_(raycastTargetByDefault) {}
  void onAttached() override;

 private:
  Color color_ = Color::white();
  Color tint_ = Color::white();
  bool raycastTarget_;
  mutable Ref<RectTransform> rect_;
};

}  // namespace rt
