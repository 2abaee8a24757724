/*
 * Position, scale and alpha are set afresh in apply() from the age, the recorded start and the
 * glide offset, so outside changes to them after start() are overwritten. That is why start()
 * records before it applies. A newer label touches older ones only through their glide target.
 */
#include "game/scene/RiseAndFade.h"

#include <algorithm>
#include <cmath>

#include "runtime/ui/Animator.h"

namespace game {

void RiseAndFade::start() {
  startPosition_ = transform().localPosition();
  startScale_ = transform().localScale();
  rt::CanvasGroup* group = object().getComponent<rt::CanvasGroup>();
  if (!group) {
    group = &object().addComponent<rt::CanvasGroup>();
    group->setBlocksRaycasts(false);  // a label never swallows a tap
  }
  group_ = group;
  if (kind != 0 && makeWay > 0)
    for (RiseAndFade* other : world().findObjectsOfType<RiseAndFade>())
      if (other != this && other->kind == kind && other->object().parent() == object().parent() &&
          !other->object().isBeingDestroyed())
        other->moveUp(makeWay);
  apply();
}

void RiseAndFade::update() {
  float dt = world().time().deltaTime;
  age_ += dt;
  // The glide out of a newer label's way: quick, and done in about 0.2 s.
  wayShown_ += (wayTarget_ - wayShown_) * std::min(1.0f, dt * 18.0f);
  // Each frame closes just a share of the gap, so the last half unit is snapped to end the creep.
  if (std::abs(wayTarget_ - wayShown_) < 0.5f) wayShown_ = wayTarget_;
  apply();
}

void RiseAndFade::apply() {
  float riseT = duration > 0 ? std::min(1.0f, age_ / duration) : 1.0f;
  float up = rise * rt::applyEase(rt::Ease::OutCubic, riseT);
  transform().setLocalPosition(startPosition_ + rt::Vec3{0, up + wayShown_, 0});

  float popT = popSeconds > 0 ? std::min(1.0f, age_ / popSeconds) : 1.0f;
  float size = popFrom + (1 - popFrom) * rt::applyEase(rt::Ease::OutBack, popT);
  transform().setLocalScale(startScale_ * size);

  if (rt::CanvasGroup* g = group_.get()) {
    // With the defaults, age 0.85 gives (0.85 - 0.55) / 0.6 = 0.5, half faded; before 0.55 the
    // value is negative and clamps to full alpha.
    float fadeT = fadeSeconds > 0 ? (age_ - fadeAfter) / fadeSeconds : (age_ >= fadeAfter ? 1 : 0);
    g->setAlpha(1 - rt::clamp01(fadeT));
  }
}

}  // namespace game
