// BallController: set-up, the per-frame work (spin, tap-to-jump, the pace
// meter, squash and stretch) and the aura's life.
#include "game/ball/BallController.h"

#include "game/core/play_events.h"
#include "game/flow/UIManager.h"
#include "game/sound/SoundManager.h"
#include "runtime/physics/RigidBody.h"
#include "runtime/physics/SphereCollider.h"
#include "runtime/render/MeshRenderer.h"
#include "runtime/render/ParticleSystem.h"
#include "runtime/render/TrailRenderer.h"
#include "runtime/ui/EventSystem.h"

namespace game {

namespace {
bool isShown(const rt::Ref<rt::SceneObject>& o) { return o && o->activeInHierarchy(); }
}  // namespace

rt::RigidBody* BallController::rigidBody() const { return object().getComponent<rt::RigidBody>(); }
rt::SphereCollider* BallController::sphere() const {
  return object().getComponent<rt::SphereCollider>();
}
BallController* activeBall(rt::World& world) { return world.findObjectOfType<BallController>(); }

rt::TrailRenderer* BallController::trail() const {
  return object().getComponent<rt::TrailRenderer>();
}

// The theme material is kept even when changeMaterial is off, because goAhead still paints the
// burst particles with it. An index outside the list leaves partiMaterial as it was.
void BallController::start() {
  uiIns = world().findObjectOfType<UIManager>();
  soundIns = world().findObjectOfType<SoundManager>();
  UIManager* ui = uiIns.get();
  if (ui && ui->bgInt >= 0 && size_t(ui->bgInt) < ui->currentMaterial.size())
    partiMaterial = ui->currentMaterial[size_t(ui->bgInt)];
  if (!changeMaterial) return;
  if (rt::TrailRenderer* t = trail()) t->material = partiMaterial;
  rt::SceneObject* b = body();
  if (!b) return;
  // A body without children wears the material itself; otherwise its direct children do, and
  // deeper ones are not reached.
  if (b->childCount() == 0) {
    if (auto* r = b->getComponent<rt::MeshRenderer>()) r->material = partiMaterial;
  } else {
    for (size_t i = 0; i < b->childCount(); ++i)
      if (auto* r = b->child(i)->getComponent<rt::MeshRenderer>()) r->material = partiMaterial;
  }
}

// There is no test for standing on a platform, so a tap in mid-air jumps again. Without a
// UIManager the answer is no.
bool BallController::canJumpNow() const {
  UIManager* ui = uiIns.get();
  if (!ui) return false;
  auto* events = world().findSystem<rt::EventSystem>();
  if (events && events->isControlSelected()) return false;
  if (isShown(ui->storeCanvas) || isShown(ui->ovrCanvas) || isShown(ui->homeCanvas) ||
      isShown(ui->shieldCanvas))
    return false;
  // Both ways of breaking the ball switch the body off, so a broken ball cannot jump.
  rt::SceneObject* b = body();
  if (!b || !b->activeSelf()) return false;
  if (ui->isLevelClear || isShown(ui->spinCanvas) || ui->canTap) return false;
  return true;
}

void BallController::update() {
  UIManager* ui = uiIns.get();
  bool levelClear = ui && ui->isLevelClear;
  if (!levelClear) transform().rotate({1, 0, 0}, 20.0f);
  if (world().input().pointerWentDown && canJumpNow()) jump();
  // The pace meter drains per frame, not per second, while each counted pass adds 6 up to a cap of
  // 12. From 6, 20 frames leave about 4, a pass makes 10, 30 frames leave about 7, and the next
  // pass reaches 12, which earns the aura.
  if (scrInt > 0) scrInt -= 0.1f;
  if (!rigidBody() || levelClear) return;
  endBlockedJump();
  squashAndStretch();
  countUnreportedPasses();
}

void BallController::endBlockedJump() {
  // A jump ends in a pass (heavyWait restores the ball's shape) or a death.
  // A jump stopped by something that is neither (a graze the contacts did not
  // count) must not leave the small rising shape on the falling ball: with it
  // the ball would sink through the platforms below and never play again.
  rt::SphereCollider* c = sphere();
  if (!c || isOver || c->radius() != kJumpRadius || rigidBody()->velocity().y >= 0) return;
  // A pass has already scheduled heavyWait, which will restore the shape itself.
  if (isInvoking(&BallController::heavyWait)) return;
  c->setCenter(kRestCenter);
  c->setRadius(kRestRadius);
}

void BallController::jump() {
  raise(playEvents(world()).hideTapHint);
  if (SoundManager* s = soundIns.get()) s->onBallJump();
  if (rt::SphereCollider* c = sphere()) {
    c->setCenter(kJumpCenter);
    c->setRadius(kJumpRadius);
  }
  rt::RigidBody* rb = rigidBody();
  if (!rb) return;
  rb->setVelocity({0, 0, 0});
  // Setting the velocity instead of adding to it gives the same rise whether the ball was falling
  // or already rising.
  rb->setVelocity({0, kJumpSpeed, 0});
}

// Only x changes from frame to frame: falling narrows it from 0.45 to 0.35 in about 0.22 s, rising
// widens it towards 0.8 at 0.3 per second. A ball at rest (v of 0) counts as rising.
void BallController::squashAndStretch() {
  float dt = world().time().deltaTime;
  float v = rigidBody()->velocity().y;
  rt::Vec3 s = transform().localScale();
  float x;
  if (v < 0) {
    // The first fall after a rise resets all three axes.
    if (s.x > 0.45f) {
      s = {0.45f, 0.45f, 0.45f};
      transform().setLocalScale(s);
    }
    x = s.x > 0.35f ? s.x - 0.45f * dt : 0.35f;
  } else {
    x = s.x < 0.8f ? s.x + 0.3f * dt : 0.8f;
  }
  transform().setLocalScale({x, s.y, s.z});
}

// goAhead schedules this 0.02 s after a pass: it stops the rise just past the ring and gives the
// ball its full collider to land with.
void BallController::heavyWait() {
  if (rt::RigidBody* rb = rigidBody()) rb->setVelocity({0, 0, 0});
  if (rt::SphereCollider* c = sphere()) {
    c->setCenter(kRestCenter);
    c->setRadius(kRestRadius);
  }
}

// Undoes a death. Only the vertical freeze is lifted, so the other constraints set by FreezeAll
// stay; the collider is reset because the ball may have died in mid-jump.
void BallController::aftrStartAgain() {
  if (rt::TrailRenderer* t = trail()) t->setEnabled(true);
  if (rt::SceneObject* b = body()) b->setActive(true);
  if (rt::RigidBody* rb = rigidBody())
    rb->setConstraints(rb->constraints() & ~rt::RigidBodyConstraints::FreezePositionY);
  isOver = false;
  if (rt::SphereCollider* c = sphere()) {
    c->setCenter(kRestCenter);
    c->setRadius(kRestRadius);
  }
}

void BallController::waitForMoment() {
  // Scheduled before the effect is created, so the final fall still comes if instantiate returns
  // nothing.
  invoke(&BallController::downMotion, 0.5f);
  if (rt::SceneObject* a = aura()) a->setActive(false);
  rt::SceneObject* effect = world().instantiate("FinalEffect");
  if (rt::TrailRenderer* t = trail()) t->setEnabled(false);
  if (!effect) return;
  effect->setParent(&object(), false);
  effect->transform().setLocalPosition({0, 0, 0});
  if (auto* ps = effect->getComponent<rt::ParticleSystem>()) ps->play();
}

void BallController::downMotion() {
  rt::RigidBody* rb = rigidBody();
  if (!rb) return;
  // Without gravity the final fall keeps its set speed instead of accelerating.
  rb->setUseGravity(false);
  rb->setVelocity({0, -15, 0});
}

// Each pass adds 5 to boostFloat and each tick takes 0.03, so one pass lasts about 167 ticks.
// Passes made before the aura was earned count too.
void BallController::closeAfter5() {
  float x = boostFloat - 0.03f;
  boostFloat = x <= 0 ? 0 : x;
  if (x > 0) return;
  if (!auraOn()) return;  // the ticks go on until the aura is earned again
  aura()->setActive(false);
  if (rt::SceneObject* end = auraEnd()) end->setActive(true);
  startRoutine(disableLastParticle());
  cancelInvoke(&BallController::closeAfter5);
}

rt::StepRoutine BallController::boostCloseWait() {
  rt::World& w = world();
  w.setTimeScale(0.2f);
  // The physics step shrinks with the time scale (0.004 instead of 0.02), so slow motion gets as
  // many steps per real second as normal play.
  w.setFixedDeltaTime(0.2f * 0.02f);
  co_await rt::WaitSeconds(0.25f);
  w.setTimeScale(1.0f);
  w.setFixedDeltaTime(1.0f * 0.02f);
  // With the meter empty, a single pass (+6) cannot bring the aura straight back. The aura itself
  // stays on through the wait and protects the ball until here.
  scrInt = 0;
  if (rt::SceneObject* a = aura()) a->setActive(false);
  if (rt::TrailRenderer* t = trail()) t->setEnabled(true);
  if (rt::SceneObject* end = auraEnd()) end->setActive(true);
  // A DelayedCall cannot take a routine; a one-step behaviour call does the same.
  invoke(&BallController::startDisableLastParticle, 1.5f);
}

void BallController::startDisableLastParticle() { startRoutine(disableLastParticle()); }

rt::StepRoutine BallController::disableLastParticle() {
  co_await rt::WaitSeconds(1.5f);
  if (rt::SceneObject* end = auraEnd()) end->setActive(false);
  // scoreCheck turned the trail off when the aura was earned; this brings it back.
  if (rt::TrailRenderer* t = trail()) t->setEnabled(true);
}

}  // namespace game
