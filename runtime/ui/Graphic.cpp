#include "runtime/ui/Graphic.h"

#include "runtime/scene/SceneObject.h"
#include "runtime/ui/RectTransform.h"

namespace rt {

void Graphic::onAttached() {
  RectTransform* r = object().getComponent<RectTransform>();
  rect_ = r ? r : &object().addComponent<RectTransform>();
}

RectTransform& Graphic::rectTransform() const {
  RectTransform* r = rect_.get();
  if (!r) {
    // Only reachable if the RectTransform was removed on its own.
    r = object().getComponent<RectTransform>();
    if (!r) r = &object().addComponent<RectTransform>();
    rect_ = r;
  }
  return *r;
}

}  // namespace rt
