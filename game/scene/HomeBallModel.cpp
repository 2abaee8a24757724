/*
 * Each frame follow() settles whether the model shows and in which skin, then update() turns it if
 * it is still active. The shown ball key acts as a cache: the material changes only when the key
 * does. Hiding clears the key, so the next showing sets the skin afresh.
 */
#include "game/scene/HomeBallModel.h"

#include <cmath>

#include "game/core/ball_keys.h"
#include "game/core/stored_values.h"
#include "game/scene/play_layout.h"
#include "game/scene/skins.h"
#include "runtime/geometry/shapes.h"
#include "runtime/render/MeshRenderer.h"

namespace game {

namespace {

rt::MeshPtr modelMesh() {
  static const rt::MeshPtr m = rt::makeSphere(kBallBodyRadius, 40, 24);
  return m;
}

// Play takes the worn ball out of the balls' parent (into the level) and
// removes the rest: a parent with no waiting ball left, or an active one,
// means a ball plays.
bool anyBallPlays(const rt::SceneObject* balls) {
  if (!balls) return true;
  bool waiting = false;
  for (size_t i = 0; i < balls->childCount(); ++i) {
    const rt::SceneObject* b = balls->child(i);
    if (b->activeSelf()) return true;
    // A ball marked for destruction may still be listed as a child; it does not count as waiting,
    // so the model hides without delay.
    waiting = waiting || !b->isBeingDestroyed();
  }
  return !waiting;
}

}  // namespace

void HomeBallModel::update() {
  follow();
  if (rt::SceneObject* m = model.get(); m && m->activeSelf()) {
    // At 40 degrees per second the angle wraps every 9 seconds.
    angle_ = std::fmod(angle_ + turnDegreesPerSecond * world().time().deltaTime, 360.0f);
    m->transform().setLocalEulerAngles({0, angle_, 0});
  }
}

void HomeBallModel::follow() {
  rt::SceneObject* m = model.get();
  if (!m) return;
  if (anyBallPlays(balls.get())) {
    if (m->activeSelf()) m->setActive(false);
    shown_.clear();
    return;
  }
  std::string current = readCurrentBall(world());
  if (current.empty()) current = ballKey(1);
  if (current != shown_) {
    // A key that yields no number falls back to skin 1, yet shown_ keeps the key itself, so this
    // is not repeated each frame.
    if (auto* r = m->getComponent<rt::MeshRenderer>()) r->material = skinMaterial(ballNumber(current).value_or(1));
    shown_ = current;
  }
  if (!m->activeSelf()) m->setActive(true);
}

HomeBallModel& buildHomeBallModel(rt::World& world, rt::SceneObject& balls) {
  rt::SceneObject& root = world.createObject("homeBallModel");
  root.transform().setLocalPosition({kBallLineX, kBallStartY, kBallLineZ});
  root.transform().setLocalScale({kBallScale, kBallScale, kBallScale});
  rt::SceneObject& model = world.createObject("model", &root);
  // Skin 1 only holds the place until the first follow() picks the worn one.
  model.addComponent<rt::MeshRenderer>(modelMesh(), skinMaterial(1));
  auto& home = root.addComponent<HomeBallModel>();
  home.balls = &balls;
  home.model = &model;
  return home;
}

}  // namespace game
