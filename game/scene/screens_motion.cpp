#include "game/scene/screens_motion.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/core/ball_keys.h"
#include "game/core/pref_keys.h"
#include "game/core/services.h"
#include "game/flow/SelectionScript.h"
#include "game/rewards/FortuneWheelManager.h"
#include "game/scene/skins.h"
#include "runtime/platform/Preferences.h"
#include "runtime/platform/overlay_widgets.h"
#include "runtime/render/MeshRenderer.h"
#include "runtime/ui/Animator.h"
#include "runtime/ui/Canvas.h"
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
  // Read before the entrance moves anything, since later showings are placed relative to these
  // positions.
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
    // These resets follow finish() so that they replace whatever pose the exit leaves. Without a
    // panel, the alpha of 1 is set back to 0 below.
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

// Unlike groupOf, this adds no CanvasGroup; if that or the source is absent, the alpha stays as it
// was.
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

void WheelWinLook::onEnable() {
  FortuneWheelManager* m = wheel.get();
  wasSpinning_ = m && m->_isStarted;
  show(false);
}

void WheelWinLook::update() {
  FortuneWheelManager* m = wheel.get();
  if (!m) return;
  const bool spinning = m->_isStarted;
  if (wasSpinning_ && !spinning) {
    // The wheel rests: the pointer stands over the sector that pays.
    const WheelPrize* prize = wheelPrizeFor(int(m->_startAngle));
    if (rt::Text* t = amount.get()) t->setText("+" + std::to_string(prize ? prize->coins : 0));
    show(prize != nullptr);
    // Sector j is centred 30 j degrees on from the top: the rest angle -30 j
    // brings it under the pointer.
    int j = ((int(std::lround(-m->_startAngle / 30.0f)) % 12) + 12) % 12;
    rt::SceneObject* d = disc.get();
    winner_ = d && size_t(j) < d->childCount() ? d->child(size_t(j)) : nullptr;
  } else if (!wasSpinning_ && spinning) {
    show(false);
  }
  wasSpinning_ = spinning;
  if (!shown_) return;
  age_ += world().time().unscaledDeltaTime;
  // The callout pops in; the light breathes.
  if (rt::SceneObject* c = callout.get()) {
    float t = rt::clamp01(age_ / 0.3f);
    float s = 0.4f + 0.6f * rt::applyEase(rt::Ease::OutBack, t);
    c->transform().setLocalScale({s, s, 1});
  }
  if (rt::SceneObject* sector = winner_.get()) {
    float s = 1.2f + 0.08f * std::sin(age_ * 6.0f);
    sector->transform().setLocalScale({s, s, 1});
  }
  if (rt::SceneObject* h = highlight.get())
    if (auto* img = h->getComponent<rt::Image>())
      img->setColor(img->color().withAlpha(0.45f + 0.12f * std::sin(age_ * 6.0f)));
}

void WheelWinLook::show(bool on) {
  if (!on)
    if (rt::SceneObject* sector = winner_.get()) sector->transform().setLocalScale({1, 1, 1});
  if (!on) winner_ = nullptr;
  shown_ = on;
  age_ = 0;
  if (rt::SceneObject* h = highlight.get()) h->setActive(on);
  if (rt::SceneObject* c = callout.get()) c->setActive(on);
}

void ShownWhileEmpty::follow() {
  rt::Text* t = watched.get();
  rt::SceneObject* p = placeholder.get();
  if (!t || !p) return;
  bool empty = t->text().empty();
  if (p->activeSelf() != empty) p->setActive(empty);
}

namespace {
// The worn ball as the game reads it: nothing stored yet is ball1.
std::string wornBall(rt::Preferences& store) {
  std::string worn = store.getString(keys::kCurrentBall);
  return worn.empty() ? ballKey(1) : worn;
}
}  // namespace

void StoreReveal::snapshot() {
  rt::Preferences& store = prefs(world());
  owned_.assign(1, ballKey(1));  // every player has the first ball
  for (int n = 2; n <= kBallCount; ++n)
    if (store.getString(ballKey(n)) == keys::kAvailable) owned_.push_back(ballKey(n));
  worn_ = wornBall(store);
}

void StoreReveal::onEnable() {
  snapshot();
  revealing_.clear();
  if (rt::SceneObject* r = reveal.get()) r->setActive(false);
}

void StoreReveal::update() {
  rt::Preferences& store = prefs(world());
  std::string worn = wornBall(store);
  if (worn != worn_) {
    bool fresh = std::find(owned_.begin(), owned_.end(), worn) == owned_.end();
    worn_ = worn;
    auto number = ballNumber(worn);
    if (fresh && number && store.getString(worn) == keys::kAvailable) {
      revealing_ = worn;
      age_ = 0;
      if (rt::SceneObject* m = model.get())
        if (auto* r = m->getComponent<rt::MeshRenderer>()) r->material = skinMaterial(*number);
      if (rt::Text* t = name.get()) t->setText(skin(*number).name);
      if (rt::SceneObject* r = reveal.get()) r->setActive(true);
      owned_.push_back(worn);
    }
  }
  if (revealing_.empty()) return;
  age_ += world().time().unscaledDeltaTime;
  rt::SceneObject* r = reveal.get();
  if (age_ >= kSeconds || !r) {
    revealing_.clear();
    if (r) r->setActive(false);
    return;
  }
  // In over 0.2 s with a pop, out over the last 0.35 s; the ball turns.
  float in = rt::applyEase(rt::Ease::OutBack, rt::clamp01(age_ / 0.3f));
  float out = rt::clamp01((kSeconds - age_) / 0.35f);
  if (auto* g = r->getComponent<rt::CanvasGroup>()) g->setAlpha(std::min(rt::clamp01(age_ / 0.2f), out));
  float s = 0.5f + 0.5f * in;
  r->transform().setLocalScale({s, s, 1});
  if (rt::SceneObject* m = model.get())
    m->transform().setLocalEulerAngles({-20, age_ * 160.0f, 12});
}

}  // namespace game

namespace game {

namespace {

// Shown: active and not faded out by its own group (a screen's exit clip
// fades it before the game hides it).
bool modalShown(const rt::SceneObject* screen) {
  if (!screen || !screen->activeInHierarchy()) return false;
  const auto* g = screen->getComponent<rt::CanvasGroup>();
  return !g || g->alpha() > 0.01f;
}

// A card of the platform is up: the leaderboards, the achievements or an
// advert, each a canvas of its own at the cards' sort order.
bool platformCardShown(rt::World& w) {
  for (rt::Canvas* c : rt::Canvas::inDrawOrder(w))
    if (c->sortOrder() == rt::overlay::kCardSortOrder) return true;
  return false;
}

}  // namespace

void CoveredByModal::add(std::vector<rt::SceneObject*> modals, bool platformCards,
                         std::vector<rt::SceneObject*> covered) {
  Layer layer;
  for (rt::SceneObject* m : modals)
    if (m) layer.modals.emplace_back(m);
  layer.platformCards = platformCards;
  for (rt::SceneObject* o : covered)
    if (o) layer.groups.emplace_back(&groupOf(*o));
  layers_.push_back(std::move(layer));
}

void CoveredByModal::follow(bool snap) {
  int cards = -1;  // looked up once a frame, when a layer asks
  const float step = snap ? 1.0f : world().time().unscaledDeltaTime / kSeconds;
  for (Layer& layer : layers_) {
    bool covered = false;
    for (const auto& m : layer.modals) covered = covered || modalShown(m.get());
    if (!covered && layer.platformCards) {
      if (cards < 0) cards = platformCardShown(world()) ? 1 : 0;
      covered = cards == 1;
    }
    const float target = covered ? 0.0f : 1.0f;
    layer.alpha = layer.alpha < target ? std::min(target, layer.alpha + step)
                                       : std::max(target, layer.alpha - step);
    for (const auto& g : layer.groups)
      if (g) g->setAlpha(layer.alpha);
  }
}

}  // namespace game
