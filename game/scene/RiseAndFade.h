// RiseAndFade: the motion of a popup label (points, greetings, short
// messages): it pops up to its own size, drifts upward and fades out.
//
// Everything is measured from where the label stands and how large it is at
// its first frame, so whoever made it may place and scale it right after
// creating it. Fading needs a CanvasGroup on the same object (added when
// missing); a label that should stay (a message without a lifetime) sets
// fadeAfter above its duration.
//
// Labels of one kind (greetings, points) never pile up: when one of a kind
// starts while older ones of its kind still show under the same parent, the
// older ones glide up by `makeWay` out of its way. Each keeps its own
// lifetime and starting place.
#pragma once

#include "runtime/math/math.h"
#include "runtime/scene/World.h"
#include "runtime/ui/CanvasGroup.h"

namespace game {

class RiseAndFade : public rt::Behaviour {
 public:
  float rise = 140;          // canvas units over `duration`, eased out
  float duration = 1.2f;     // seconds of the rise
  float fadeAfter = 0.55f;   // seconds before the fade begins
  float fadeSeconds = 0.6f;  // seconds from full to gone
  float popSeconds = 0.18f;  // seconds to grow to full size
  float popFrom = 0.55f;     // starting size, as a share of its own scale
  int kind = 0;              // 0: none; labels of the same kind make way for each other
  float makeWay = 0;         // canvas units an older label of the kind moves up

  // Moves the label up by `units` more, over a short glide.
  void moveUp(float units) { wayTarget_ += units; }
  float movedUp() const { return wayTarget_; }

  void start() override;
  void update() override;

  // Seconds since the first frame.
  float age() const { return age_; }

 private:
  void apply();

  rt::Vec3 startPosition_{};
  rt::Vec3 startScale_{1, 1, 1};
  float age_ = 0;
  float wayTarget_ = 0;
  float wayShown_ = 0;
  rt::Ref<rt::CanvasGroup> group_;
};

}  // namespace game
