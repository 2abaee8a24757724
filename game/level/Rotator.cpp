/*
 * Draws a turning speed once in start(), then on each update() looks for the ball until it is
 * found and turns the object once the ball has come near. The UIManager found in start() supplies
 * the material index and the level-clear flag.
 */
#include "game/level/Rotator.h"

#include "game/ball/BallController.h"
#include "game/core/pref_keys.h"
#include "game/core/services.h"
#include "game/flow/UIManager.h"
#include "game/level/level_bands.h"
#include "runtime/physics/MeshCollider.h"
#include "runtime/platform/Preferences.h"
#include "runtime/render/MeshRenderer.h"

namespace game {

void Rotator::start() {
  rt::World& w = world();
  uiIns = w.findObjectOfType<UIManager>();
  // A level without a band keeps the rotateSpeed already set, though the draw below can still
  // reverse its direction.
  if (auto band = spinBandFor(prefs(w).getInt(keys::kLevel)))
    rotateSpeed = w.random().floatRange(band->minDegreesPerFrame, band->maxDegreesPerFrame);
  if (w.random().intRange(1, 11) % 2 == 0) rotateSpeed = -rotateSpeed;
  UIManager* ui = uiIns.get();
  if (ui && ui->bgInt >= 0 && size_t(ui->bgInt) < ui->currentMaterial.size())
    if (rt::SceneObject* piece = object().child(1))
      if (auto* r = piece->getComponent<rt::MeshRenderer>())
        r->material = ui->currentMaterial[size_t(ui->bgInt)];
}

void Rotator::update() {
  if (!Ball)
    if (BallController* ball = world().findObjectOfType<BallController>()) Ball = ball->body();
  if (rt::SceneObject* body = Ball.get()) {
    float d = rt::Vec3::distance(transform().position(), body->transform().position());
    // abc is not reset here, so the ring keeps turning when the ball moves out of range again.
    if (d <= kWakeDistance && !abc) abc = true;
  }
  if (abc) transform().rotate({0, 1, 0}, rotateSpeed);
  UIManager* ui = uiIns.get();
  if (ui && ui->isLevelClear)
    if (rt::SceneObject* first = object().child(0))
      if (auto* c = first->getComponent<rt::MeshCollider>(); c && !c->isTrigger()) {
        // The isTrigger() test above limits this to the first frame after the level is cleared, as
        // later frames find the trigger already set.
        c->setConvex(true);
        c->setTrigger(true);
      }
}

}  // namespace game
