/*
 * Scatters a coin with a random push, then flies it to the counter and adds its value to the
 * stored balance when it is destroyed. The 2D body marks the phase: while it exists physics moves
 * the coin, and once rbDisableWait removes it update takes over.
 */
#include "game/flow/coinMover.h"

#include "game/core/pref_keys.h"
#include "game/core/saturating.h"
#include "game/core/services.h"
#include "runtime/physics/RigidBody2D.h"
#include "runtime/platform/Preferences.h"
#include "runtime/ui/Text.h"

namespace game {

void coinMover::start() {
  rt::World& w = world();
  target = w.find("coinDisplay");
  auto& body = object().addComponent<rt::RigidBody2D>();
  float r1 = w.random().floatRange(-1, 1), r2 = w.random().floatRange(-1, 1);
  body.addForce(rt::Vec2{r1, r2} * forceValue);
  invoke(&coinMover::rbDisableWait, rbWait);
}

void coinMover::rbDisableWait() {
  if (auto* body = object().getComponent<rt::RigidBody2D>()) world().destroy(*body);
}

void coinMover::update() {
  if (object().getComponent<rt::RigidBody2D>()) return;  // still scattering
  rt::SceneObject* t = target.get();
  if (!t) return;
  rt::Vec3 goal = t->transform().position();
  // The step is per update, not per second: a moveSpeed of 40 moves the coin 60 units each time.
  // The last step ends on the goal itself, which the exact comparison below relies on.
  rt::Vec3 next = rt::Vec3::moveTowards(transform().position(), goal, 1.5f * moveSpeed);
  transform().setPosition(next);
  if (next == goal) world().destroy(object());
}

void coinMover::onDestroy() {
  // Paid on arrival, or when the scene unloads with the coin still flying.
  rt::Preferences& store = prefs(world());
  // Reads the balance afresh for each coin, so several arriving together all count. A coin
  // destroyed before start has no target, yet still pays.
  int coins = saturatingAdd(store.getInt(keys::kCoin), increaseValues);
  store.setInt(keys::kCoin, coins);
  if (rt::SceneObject* t = target.get())
    if (rt::SceneObject* label = t->child(0))
      if (auto* text = label->getComponent<rt::Text>()) text->setText(std::to_string(coins));
}

}  // namespace game
