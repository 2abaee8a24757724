/*
 * Plays clips of tweens by turning them into per-property motions written to the target objects
 * step by step. Setting a trigger or changing a bool only copies a clip into pending_; update() or
 * finish() later takes that queue, splits each tween into position, scale and alpha channels, and
 * adds an entry to active_ for each channel in use. All channels travel as Vec3, so one
 * interpolation path serves them. A clip must be defined before its name is set, otherwise the
 * call is ignored.
 */
#include "runtime/ui/Animator.h"

#include <algorithm>

#include "runtime/scene/SceneObject.h"
#include "runtime/scene/World.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/Graphic.h"
#include "runtime/ui/RectTransform.h"

namespace rt {

namespace {
// Progress this close to the end counts as the end, so that a duration made
// of whole frames ends on its last frame despite float sums.
constexpr float kEndTolerance = 1e-4f;
}  // namespace

float applyEase(Ease ease, float t) {
  t = clamp01(t);
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::OutQuad:
      return 1 - (1 - t) * (1 - t);
    case Ease::OutCubic: {
      float u = 1 - t;
      return 1 - u * u * u;
    }
    case Ease::InOutQuad:
      return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    case Ease::OutBack: {
      // Overshoots by about 10 % before settling: a pop.
      constexpr float c1 = 1.70158f, c3 = c1 + 1;
      // u runs from -1 to 0. At t = 0.5 the result is about 1 - 0.338 + 0.425 = 1.088, past the
      // end value; at t = 1 both terms vanish.
      float u = t - 1;
      return 1 + c3 * u * u * u + c1 * u * u;
    }
  }
  return t;
}

// ---------------------------------------------------------------- building

Animator& Animator::onTrigger(const std::string& name, Tween tween) {
  return onTrigger(name, Clip{std::move(tween)});
}

Animator& Animator::onTrigger(const std::string& name, Clip clip) {
  Clip& into = triggers_[name];
  // An unset target means this Animator's object; fixed now, so that a
  // target destroyed later reads as gone instead of as "mine".
  for (Tween& t : clip) {
    if (!t.target) t.target = &object();
    into.push_back(std::move(t));
  }
  return *this;
}

Animator& Animator::onBool(const std::string& name, bool valueA, Tween clipA, bool valueB,
                           Tween clipB) {
  return onBool(name, valueA, Clip{std::move(clipA)}, valueB, Clip{std::move(clipB)});
}

Animator& Animator::onBool(const std::string& name, bool valueA, Clip clipA, bool valueB,
                           Clip clipB) {
  for (Clip* c : {&clipA, &clipB})
    for (Tween& t : *c)
      if (!t.target) t.target = &object();
  // Declaring a name again replaces its clips but keeps its current value. With valueA equal to
  // valueB, clipB overwrites clipA and the other side stays as it was.
  BoolParameter& p = bools_[name];
  (valueA ? p.onTrue : p.onFalse) = std::move(clipA);
  (valueB ? p.onTrue : p.onFalse) = std::move(clipB);
  return *this;
}

// ---------------------------------------------------------------- parameters

void Animator::warnUnknown(const std::string& name) {
  if (warned_.insert(name).second)
    world().log().warning("Animator on \"" + object().name() + "\" has no parameter \"" + name +
                          "\"; ignored");
}

bool Animator::hasParameter(const std::string& name) const {
  return triggers_.count(name) || bools_.count(name);
}

void Animator::setTrigger(const std::string& name) {
  auto it = triggers_.find(name);
  if (it == triggers_.end()) {
    warnUnknown(name);
    return;
  }
  queue(it->second);
}

void Animator::setBool(const std::string& name, bool value) {
  auto it = bools_.find(name);
  if (it == bools_.end()) {
    warnUnknown(name);
    return;
  }
  BoolParameter& p = it->second;
  // A bool starts false, so setting false first plays nothing. True then false before the next
  // update() queues both clips, and the later one takes over the properties they share.
  if (p.value == value) return;
  p.value = value;
  queue(value ? p.onTrue : p.onFalse);
}

bool Animator::getBool(const std::string& name) const {
  auto it = bools_.find(name);
  return it != bools_.end() && it->second.value;
}

void Animator::queue(const Clip& clip) {
  if (!clip.empty()) pending_.push_back(clip);
}

// ---------------------------------------------------------------- playing

Vec3 Animator::read(SceneObject& target, Channel channel) {
  switch (channel) {
    case Channel::Position:
      if (auto* r = target.getComponent<RectTransform>()) {
        Vec2 p = r->anchoredPosition();
        return {p.x, p.y, 0};
      }
      return target.transform().localPosition();
    case Channel::Scale:
      return target.transform().localScale();
    case Channel::Alpha:
      if (auto* g = target.getComponent<CanvasGroup>()) return {g->alpha(), 0, 0};
      if (auto* g = target.getComponent<Graphic>()) return {g->alpha(), 0, 0};
      return {1, 0, 0};
  }
  return {};
}

void Animator::write(SceneObject& target, Channel channel, Vec3 v) {
  switch (channel) {
    case Channel::Position:
      if (auto* r = target.getComponent<RectTransform>()) {
        r->setAnchoredPosition({v.x, v.y});
      } else {
        // Position tweens carry only x and y, so the object's own z is kept.
        Vec3 lp = target.transform().localPosition();
        target.transform().setLocalPosition({v.x, v.y, lp.z});
      }
      return;
    case Channel::Scale:
      target.transform().setLocalScale(v);
      return;
    case Channel::Alpha:
      if (auto* g = target.getComponent<CanvasGroup>())
        g->setAlpha(v.x);
      else if (auto* gr = target.getComponent<Graphic>())
        gr->setAlpha(v.x);
      return;
  }
}

void Animator::startChannel(SceneObject& target, Channel channel, Vec3 from, Vec3 to,
                            const Tween& tween) {
  // The newest tween owns a property: an older one still moving it stops.
  std::erase_if(
      active_, [&](const Running& r) { return r.channel == channel && r.target.get() == &target; });
  write(target, channel, from);
  active_.push_back({Ref<SceneObject>(&target), channel, from, to, std::max(0.0f, tween.duration),
                     std::max(0.0f, tween.delay), 0.0f, tween.ease});
}

void Animator::startTween(const Tween& tween) {
  SceneObject* target = tween.target.get();
  if (!target) return;  // destroyed since the clip was defined
  // A from-value without a to-value plays from it back to where it is now.
  auto channel = [&](Channel ch, std::optional<Vec3> from, std::optional<Vec3> to) {
    if (!from && !to) return;
    // Must be read before startChannel() writes the from-value, since it may serve as the end
    // value. It also lets an interrupted motion continue: a slide from 0 to 100 cut off at 40 by a
    // tween with only a to-value of 0 runs from 40 to 0.
    Vec3 now = read(*target, ch);
    startChannel(*target, ch, from.value_or(now), to.value_or(now), tween);
  };
  auto v2 = [](const std::optional<Vec2>& p) -> std::optional<Vec3> {
    if (!p) return std::nullopt;
    return Vec3{p->x, p->y, 0};
  };
  auto f1 = [](const std::optional<float>& a) -> std::optional<Vec3> {
    if (!a) return std::nullopt;
    return Vec3{clamp01(*a), 0, 0};
  };
  channel(Channel::Position, v2(tween.fromPosition), v2(tween.toPosition));
  channel(Channel::Scale, tween.fromScale, tween.toScale);
  channel(Channel::Alpha, f1(tween.fromAlpha), f1(tween.toAlpha));
}

void Animator::advance(float dt) {
  for (Running& r : active_) {
    SceneObject* target = r.target.get();
    if (!target) continue;
    r.elapsed += dt;
    // elapsed includes the delay. With delay 0.1, duration 0.3 and elapsed 0.25, moving is 0.15
    // and t is 0.5, which OutCubic turns into 0.875 of the way.
    float moving = r.elapsed - r.delay;
    if (moving < 0) continue;
    // A zero duration ends on the first step after the delay, without dividing by zero.
    float t = r.duration > 0 ? moving / r.duration : 1.0f;
    if (t >= 1 - kEndTolerance) {
      write(*target, r.channel, r.to);  // exactly the end value
      // Clearing the target marks the entry as finished; erasing it here would invalidate the
      // running loop.
      r.target.reset();
      continue;
    }
    float e = applyEase(r.ease, t);
    write(*target, r.channel, r.from + (r.to - r.from) * e);
  }
  std::erase_if(active_, [](const Running& r) { return !r.target; });
}

void Animator::update() {
  float dt = unscaled_ ? world().time().unscaledDeltaTime : world().time().deltaTime;
  // Queued clips start before advance(), so they also receive this frame's time. The clear() is
  // needed because a moved-from vector has no guaranteed contents.
  std::vector<Clip> starting = std::move(pending_);
  pending_.clear();
  for (const Clip& clip : starting)
    for (const Tween& t : clip) startTween(t);
  advance(dt);
}

void Animator::finish() {
  std::vector<Clip> starting = std::move(pending_);
  pending_.clear();
  for (const Clip& clip : starting)
    for (const Tween& t : clip) startTween(t);
  // Starting the queue first lets newer tweens evict older ones, so a property of an object has at
  // most one entry here and the order of these writes does not matter. Delays and elapsed time are
  // ignored.
  for (Running& r : active_)
    if (SceneObject* target = r.target.get()) write(*target, r.channel, r.to);
  active_.clear();
}

}  // namespace rt
