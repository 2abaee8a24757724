// CanvasGroup: fades a whole subtree (a screen, a panel) and can take it out
// of the pointer's way. Groups nest: alphas multiply, and any group that
// blocks no raycasts or is not interactable holds for everything below.
#pragma once

#include "runtime/math/math.h"
#include "runtime/scene/Component.h"

namespace rt {

class CanvasGroup : public Component {
 public:
  float alpha() const { return alpha_; }
  void setAlpha(float a) { alpha_ = clamp01(a); }
  // Off: widgets below cannot be hit (taps fall through to what lies under).
  bool blocksRaycasts() const { return blocksRaycasts_; }
  void setBlocksRaycasts(bool on) { blocksRaycasts_ = on; }
  // Off: controls below still catch the pointer but do not react.
  bool interactable() const { return interactable_; }
  void setInteractable(bool on) { interactable_ = on; }

 private:
  float alpha_ = 1;
  bool blocksRaycasts_ = true;
  bool interactable_ = true;
};

}  // namespace rt
