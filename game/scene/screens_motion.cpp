#include "game/scene/screens_motion.h"

#include <string>

#include "game/core/pref_keys.h"
#include "game/core/services.h"
#include "game/flow/SelectionScript.h"
#include "runtime/platform/PrefStore.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Text.h"

namespace game {

namespace {

rt::CanvasGroup& groupOf(rt::SceneObject& o) {
  if (auto* g = o.getComponent<rt::CanvasGroup>()) return *g;
  return o.addComponent<rt::CanvasGroup>();
}

rt::Vec2 positionOf(rt::SceneObject& o) {
  auto* r = o.getComponent<rt::RectTransform>();
  return r ? r->anchoredPosition() : rt::Vec2{};
}

void place(rt::SceneObject& o, rt::Vec2 at) {
  if (auto* r = o.getComponent<rt::RectTransform>()) r->setAnchoredPosition(at);
}

}  // namespace

void ScreenIntro::awake() {
  rt::SceneObject& target = panel ? *panel : object();
  screenRest_ = positionOf(object());
  panelRest_ = positionOf(target);
  restKnown_ = true;
  groupOf(target);
  auto& anim = target.addComponent<rt::Animator>();
  // Menus move on real time, so a slowed game never slows them.
  anim.setUseUnscaledTime(true);
  rt::Tween in{.target = &target,
               .fromAlpha = 0.0f,
               .toAlpha = 1.0f,
               .duration = seconds,
               .delay = delay,
               .ease = rt::Ease::OutCubic};
  if (panel) {
    in.fromPosition = panelRest_ + slideFrom;
    in.toPosition = panelRest_;
  }
  anim.onTrigger("intro", in);
  introAnimator_ = &anim;
}

void ScreenIntro::onEnable() {
  if (!restKnown_) return;
  if (rt::Animator* exit = exitAnimator.get()) {
    // An exit clip left queued or half-played belongs to the last showing.
    exit->finish();
    place(object(), screenRest_);
    object().transform().setLocalScale({1, 1, 1});
    groupOf(object()).setAlpha(1);
  }
  rt::SceneObject& target = panel ? *panel : object();
  // The first frame already shows the start of the entrance.
  groupOf(target).setAlpha(0);
  if (panel) place(target, panelRest_ + slideFrom);
  if (rt::Animator* in = introAnimator_.get()) in->setTrigger("intro");
}

void StoredCoinsLabel::show() {
  if (auto* t = object().getComponent<rt::Text>())
    t->setText(std::to_string(prefs(world()).getInt(keys::kCoin)));
}

void DimWithImage::follow() {
  rt::Image* face = source.get();
  if (!face) return;
  if (auto* g = object().getComponent<rt::CanvasGroup>()) g->setAlpha(face->color().a);
}

void StartGuardLook::add(rt::Image& face) {
  entries_.push_back({rt::Ref<rt::Image>(&face), face.color(), face.bottomEdge(), face.bottomEdgeColor()});
  if (!face.object().getComponent<rt::CanvasGroup>()) face.object().addComponent<rt::CanvasGroup>();
  shown_ = -1;
}

void StartGuardLook::follow() {
  const int guarded = SelectionScript::canStartGame ? 0 : 1;
  if (guarded == shown_) return;
  shown_ = guarded;
  for (Entry& e : entries_) {
    rt::Image* face = e.face.get();
    if (!face) continue;
    rt::Color c = e.fill;
    if (guarded) {
      // Mostly grey, a hint of the colour left, and flat: no bottom edge. The
      // face stays opaque (a see-through face is how the game marks a button
      // busy; the guard is over the moment it ends).
      float grey = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
      auto mix = [&](float v) { return v + (grey * 0.9f + 0.08f - v) * 0.92f; };
      c = {mix(c.r), mix(c.g), mix(c.b), c.a};
    }
    face->setColor(c);
    face->setBottomEdge(guarded ? 0.0f : e.edge, e.edgeColor);
    if (auto* g = face->object().getComponent<rt::CanvasGroup>()) g->setAlpha(guarded ? 0.75f : 1.0f);
  }
}

}  // namespace game
