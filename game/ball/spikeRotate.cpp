/*
 * Spins a spike while the ball's root renderer is enabled, removes it when the level is cleared or
 * its ring has been stripped, and settles what happens when the ball touches it. A touch either
 * uses up the aura or breaks the ball by changing the BallController directly: body off, motion
 * frozen, isOver set. That is the state aftrStartAgain later reverses.
 */
#include "game/ball/spikeRotate.h"

#include "game/ball/BallController.h"
#include "game/flow/UIManager.h"
#include "game/sound/SoundManager.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/RigidBody.h"
#include "runtime/render/MeshRenderer.h"

namespace game {

void spikeRotate::update() {
  rt::World& w = world();
  BallController* ball = w.findObjectOfType<BallController>();
  if (ball) {
    auto* look = ball->object().getComponent<rt::MeshRenderer>();
    if (look && look->enabled()) {
      // The root turns 5 degrees a frame about y by default, the other parts 10 about x.
      if (isParent)
        transform().rotate({0, 1, 0}, rotateSpeed);
      else
        transform().rotate({1, 0, 0}, 2 * rotateSpeed);
      rt::SceneObject* ring = nearByObj.get();
      // goAhead destroys the outer parts of a passed ring, which can leave one child or none. A
      // spike whose nearByObj is unset or gone skips this test.
      if (ring && ring->childCount() <= 1 && ball->auraOn()) w.destroy(object());
    }
  }
  if (UIManager* ui = w.findObjectOfType<UIManager>(); ui && ui->isLevelClear) w.destroy(object());
}

void spikeRotate::onTriggerEnter(rt::Collider& other) {
  rt::SceneObject& hit = other.object();
  if (!hit.compareTag("ball")) return;
  auto* ball = hit.getComponent<BallController>();
  if (!ball) return;
  rt::World& w = world();
  if (ball->auraOn()) {
    // The aura takes the hit: the ball lives on and this part vanishes.
    ball->aura()->setActive(false);
    if (rt::SceneObject* end = ball->auraEnd()) end->setActive(true);
    // Started on the ball, whose parts it changes, as this object is switched off next.
    ball->startRoutine(ball->disableLastParticle());
    object().setActive(false);
    return;
  }
  if (SoundManager* s = w.findObjectOfType<SoundManager>()) s->onBallBreak();
  rt::SceneObject* pieces = w.instantiate("break/" + hit.name() + "break", transform().position());
  if (pieces) {
    w.destroy(*pieces, 2.3f);
    rt::MeshRenderer* bodyLook =
        ball->body() ? ball->body()->getComponent<rt::MeshRenderer>() : nullptr;
    for (size_t i = 0; i < pieces->childCount(); ++i) {
      rt::SceneObject* piece = pieces->child(i);
      // The pieces copy what the body wears now; a body without its own renderer leaves them their
      // own material.
      if (ball->changeMaterial && bodyLook)
        if (auto* r = piece->getComponent<rt::MeshRenderer>()) r->material = bodyLook->material;
      auto& rb = piece->addComponent<rt::RigidBody>();
      rb.setDebris(true);
      auto draw = [&] { return w.random().floatRange(-1, 1); };
      float r1 = draw(), r2 = draw();
      rb.addForce(rt::Vec3{r1, 1, r2} * 250.0f);
      float r3 = draw(), r4 = draw();
      rb.addTorque(rt::Vec3{r3, 1, r4} * 250'000'000.0f);
    }
  }
  if (UIManager* ui = w.findObjectOfType<UIManager>()) ui->gameOver();
  if (rt::SceneObject* b = ball->body()) b->setActive(false);
  if (rt::RigidBody* rb = ball->rigidBody()) {
    rb->setVelocity({0, 0, 0});
    rb->setConstraints(rt::RigidBodyConstraints::FreezeAll);
  }
  // From here the ball's trigger exits and unreported passes are no longer counted.
  ball->isOver = true;
  startRoutine(disableWait());
}

rt::StepRoutine spikeRotate::disableWait() {
  co_await rt::WaitSeconds(2.0f);
  // Switching off the parent hides the whole spike, not just the part that was touched.
  if (rt::SceneObject* spike = object().parent()) spike->setActive(false);
}

}  // namespace game
