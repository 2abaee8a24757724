// BallController: what every contact of the ball means. Bounces on platforms,
// wall breaks and deaths, the pass through a ring with its points, the aura
// earned by a fast pace, and the rings shattered by the final fall.
#include <algorithm>
#include <cmath>
#include <string>

#include "game/ball/BallController.h"
#include "game/ball/spikeRotate.h"
#include "game/core/play_events.h"
#include "game/core/pref_keys.h"
#include "game/core/saturating.h"
#include "game/core/services.h"
#include "game/core/tower_plan.h"
#include "game/flow/UIManager.h"
#include "game/services/Vibration.h"
#include "game/sound/SoundManager.h"
#include "runtime/geometry/Mesh.h"
#include "runtime/physics/MeshCollider.h"
#include "runtime/physics/PhysicsSystem.h"
#include "runtime/physics/RigidBody.h"
#include "runtime/physics/SphereCollider.h"
#include "runtime/platform/Preferences.h"
#include "runtime/render/MeshRenderer.h"
#include "runtime/render/ParticleSystem.h"
#include "runtime/render/TrailRenderer.h"
#include "runtime/ui/Text.h"

namespace game {

void BallController::onCollisionEnter(rt::Collider& other) {
  rt::SceneObject& hit = other.object();
  UIManager* ui = uiIns.get();
  bool levelClear = ui && ui->isLevelClear;

  if (hit.name() == "default" && levelClear) {
    transform().setLocalScale({0.45f, 0.45f, 0.45f});
    startRoutine(ui->levelClear(rt::Ref<rt::SceneObject>(&object())));
    if (SoundManager* s = soundIns.get()) s->onFinalClear();
    if (rt::SceneObject* last = lastEffect())
      if (auto* ps = last->getComponent<rt::ParticleSystem>()) ps->stop();
  }

  if (hit.compareTag("outer") && !isOver) {
    if (auraOn()) {
      // Through the wall for good; slow motion while the ball flies up.
      if (rt::Collider* mine = object().getComponent<rt::Collider>())
        world().system<rt::PhysicsSystem>().ignoreCollision(*mine, other, true);
      if (rt::RigidBody* rb = rigidBody()) {
        rb->setVelocity({0, 0, 0});
        rb->setVelocity({0, 20, 0});
      }
      startRoutine(boostCloseWait());
      if (SoundManager* s = soundIns.get()) s->onSlowOut();
    } else {
      die();
    }
  }

  if ((hit.compareTag("inner") || hit.name() == "default") && !levelClear) {
    raise(playEvents(world()).setCameraFollows, false);
    if (rt::RigidBody* rb = rigidBody()) rb->addImpulse(rt::Vec3{0, 1, 0} * jumpForce);
    if (SoundManager* s = soundIns.get()) s->onBallSplashh();
    Vibration::Vibrate(world(), 8);
  }
}

// Swaps the ball for loose pieces and freezes it in place. The ball object itself stays alive,
// with only its body and trail switched off. Setting isOver stops later wall hits from killing it
// again and later trigger exits from scoring.
void BallController::die() {
  rt::World& w = world();
  if (UIManager* ui = uiIns.get()) ui->showGreet("bad");
  if (SoundManager* s = soundIns.get()) s->onBallBreak();
  // The prefab name is built from the ball's own name: a ball called "ball3" needs
  // "break/ball3break". Without that prefab the death still completes, just with no pieces.
  rt::SceneObject* pieces =
      w.instantiate("break/" + object().name() + "break", transform().position());
  if (pieces) {
    w.destroy(*pieces, 2.3f);
    for (size_t i = 0; i < pieces->childCount(); ++i) {
      rt::SceneObject* piece = pieces->child(i);
      if (changeMaterial)
        if (auto* r = piece->getComponent<rt::MeshRenderer>()) r->material = partiMaterial;
      auto& rb = piece->addComponent<rt::RigidBody>();
      rb.setDebris(true);
      float r1 = w.random().floatRange(-1, 1), r2 = w.random().floatRange(-1, 1);
      // Each piece is pushed up by 200 and sideways by up to 200 along x and z, so they scatter
      // but all start upward.
      rb.addForce(rt::Vec3{r1, 1, r2} * 200.0f);
    }
  }
  if (UIManager* ui = uiIns.get()) ui->gameOver();
  if (rt::SceneObject* b = body()) b->setActive(false);
  if (rt::TrailRenderer* t = trail()) t->setEnabled(false);
  if (rt::RigidBody* rb = rigidBody()) {
    rb->setVelocity({0, 0, 0});
    rb->setConstraints(rt::RigidBodyConstraints::FreezeAll);
  }
  rt::Vec3 p = transform().position();
  transform().setPosition({p.x, p.y - 0.82f, p.z});
  isOver = true;
}

void BallController::onTriggerExit(rt::Collider& other) {
  rt::SceneObject& platform = other.object();
  if (!platform.compareTag("inner") || isOver) return;
  // A platform made solid while the ball still touched it was passed already:
  // its trigger ending is no second pass (it would build a second ring).
  if (!other.isTrigger()) return;
  if (platform.transform().position().y >= transform().position().y) return;
  pass(platform);
}

bool BallController::passBegun(const rt::SceneObject& platform) const {
  for (const rt::Ref<rt::SceneObject>& p : passing_)
    if (p.get() == &platform) return true;
  return false;
}

bool BallController::pass(rt::SceneObject& platform) {
  // Once per ring, however its pass was seen: a second goAhead would build a
  // second ring. exitWait makes the platform solid, which ends its entry.
  std::erase_if(passing_, [](const rt::Ref<rt::SceneObject>& p) {
    auto* c = p ? p->getComponent<rt::MeshCollider>() : nullptr;
    return !c || !c->isTrigger();
  });
  if (passBegun(platform)) return false;
  passing_.emplace_back(&platform);
  goAhead(platform);
  startRoutine(exitWait(rt::Ref<rt::SceneObject>(&platform)));
  return true;
}

namespace {

// The ball's collider clears the top of a platform's trigger by this much
// when it is out of it: past the hull's margin and the contact hold.
constexpr float kClearOfPlatform = 0.01f;

rt::SceneObject* platformOf(rt::SceneObject& ring) {
  for (size_t i = 0; i < ring.childCount(); ++i)
    if (ring.child(i)->compareTag("inner")) return ring.child(i);
  return nullptr;
}

}  // namespace

bool BallController::clearAbove(const rt::SceneObject& platform) const {
  rt::SphereCollider* ballShape = sphere();
  auto* trigger = platform.getComponent<rt::MeshCollider>();
  if (!ballShape || !trigger || !trigger->mesh()) return false;
  rt::Mat4 m = platform.transform().localToWorld();
  float top = platform.transform().position().y;
  for (rt::Vec3 v : trigger->mesh()->positions) top = std::fmax(top, m.transformPoint(v).y);
  float bottom = transform().localToWorld().transformPoint(ballShape->center()).y -
                 ballShape->effectiveRadius();
  return bottom > top + kClearOfPlatform;
}

// The trigger's end counts a pass only if the physics saw the ball's
// collider in the trigger and then saw it leave while the ball's centre was
// above the platform. The small rising shape of a jump sits off the centre
// and turns with the ball's spin: it can leave the trigger while the centre
// is still below and then rise clear of it, and a contact test between steps
// may miss so small a shape on so thin a platform. Then no counting trigger
// end comes, the ring never counts and the ring its pass adds is never
// built: a level that can never end. So a platform that the ball's centre
// has risen above counts too, once the ball has been clear above it for a
// physics step (in which a trigger contact still open would have ended and
// counted it).
void BallController::countUnreportedPasses() {
  UIManager* ui = uiIns.get();
  if (!level_) level_ = world().find("Level");
  rt::SceneObject* level = level_.get();
  if (isOver || !ui || ui->isLevelClear || !level) {
    clearAbove_.clear();
    return;
  }
  const float y = transform().position().y;
  const int64_t step = world().time().physicsStepCount;
  std::vector<ClearAbove> stillClear;
  std::vector<rt::Ref<rt::SceneObject>> due;
  for (size_t i = 0; i < level->childCount(); ++i) {
    rt::SceneObject* ring = level->child(i);
    if (!ring->activeInHierarchy() || ring->isBeingDestroyed()) continue;
    rt::SceneObject* platform = platformOf(*ring);
    auto* trigger = platform ? platform->getComponent<rt::MeshCollider>() : nullptr;
    if (!trigger || !trigger->isTrigger() || platform->transform().position().y >= y ||
        passBegun(*platform))
      continue;
    auto seen = std::find_if(clearAbove_.begin(), clearAbove_.end(),
                             [&](const ClearAbove& c) { return c.platform.get() == platform; });
    if (seen != clearAbove_.end() && seen->step < step)
      due.emplace_back(platform);
    else if (seen != clearAbove_.end())
      stillClear.push_back(*seen);
    else if (clearAbove(*platform))
      stillClear.push_back({rt::Ref<rt::SceneObject>(platform), step});
  }
  clearAbove_ = std::move(stillClear);
  // Passing builds rings under "Level": not while walking its children.
  for (const rt::Ref<rt::SceneObject>& platform : due)
    if (rt::SceneObject* p = platform.get()) pass(*p);
}

void BallController::goAhead(rt::SceneObject& other) {
  raise(playEvents(world()).setCameraFollows, true);
  cancelInvoke(&BallController::heavyWait);
  invoke(&BallController::heavyWait, 0.02f);
  if (isOver) return;
  if (SoundManager* s = soundIns.get()) s->onRingBreak();
  if (auraOn())
    if (UIManager* ui = uiIns.get()) ui->showGreet("good");
  if (auto* r = other.getComponent<rt::MeshRenderer>()) r->material = blackMaterial;
  if (rt::SceneObject* burst = other.child(0)) {
    burst->setActive(true);
    for (size_t i = 0; i < burst->childCount(); ++i)
      if (auto* ps = burst->child(i)->getComponent<rt::ParticleSystem>()) ps->material = partiMaterial;
    world().destroy(*burst, 1.5f);
  }
  if (rt::SceneObject* ring = other.parent()) {
    for (size_t i = 0; i < ring->childCount(); ++i)
      if (ring->child(i)->compareTag("outer")) world().destroy(*ring->child(i));
    rt::SceneObject* first = ring->child(0);
    if (first && first->child(0) && first->child(0)->name() == "outerChild") world().destroy(*first);
  }
  extendTower(other);
}

// Adds one ring above the tower for each pass until tempInt reaches circleCount. A template that
// fails to load is not counted.
void BallController::extendTower(rt::SceneObject& passedPlatform) {
  UIManager* ui = uiIns.get();
  if (!ui || tempInt >= ui->circleCount) return;
  rt::World& w = world();
  int n = w.random().intRange(1, kRingTemplateCount + 1);
  rt::SceneObject* ring = w.instantiate("Circles/obj" + std::to_string(n));
  if (!ring) return;
  if (rt::SceneObject* level = w.find("Level")) ring->setParent(level, true);
  ring->setName(ringNameFromInstance(ring->name()));
  // The height is measured from the platform just passed, so each new ring appears the same
  // distance ahead of it.
  ring->transform().setPosition({0, passedPlatform.transform().position().y + kNewRingRise, 0});
  ++tempInt;
  // This reads the name assigned above, so the renaming has to come first. atoi takes the leading
  // digits and gives 0 if there are none.
  int number = std::atoi(ring->name().c_str());
  for (int k = takeSpikesFor(ui->spikeInt, number); k > 0; --k) {
    rt::SceneObject* spike = w.instantiate("spikeParent");
    if (!spike) continue;
    ab = w.random().intRange(1, 3);
    if (rt::SceneObject* look = spike->child(0))
      if (auto* r = look->getComponent<rt::MeshRenderer>())
        r->material = ab % 2 == 1 ? ui->pinkMaterial : ui->yellowMaterial;
    if (auto* rotate = spike->getComponent<spikeRotate>()) rotate->nearByObj = ring;
    spike->transform().setPosition(ring->transform().position());
  }
}

rt::StepRoutine BallController::exitWait(rt::Ref<rt::SceneObject> other) {
  co_await rt::WaitSeconds(0.005f);
  rt::SceneObject* platform = other.get();
  auto* collider = platform ? platform->getComponent<rt::MeshCollider>() : nullptr;
  if (collider && collider->isTrigger()) {
    collider->setTrigger(false);
    collider->setConvex(false);
    ++hitCount;
    UIManager* ui = uiIns.get();
    int rings = ui && ui->circleCount > 0 ? ui->circleCount : 1;
    prcntage = float((hitCount * 100) / rings);
    scrInt += 6;
    if (scrInt > 12) scrInt = 12;
    scoreCheck(*platform);
  }
  if (prcntage >= 100) {
    if (SoundManager* s = soundIns.get()) s->onLevelClear();
    raise(playEvents(world()).showLevelFlash);
    invoke(&BallController::waitForMoment, 1.5f);
  }
}

void BallController::scoreCheck(rt::SceneObject&) {
  rt::World& w = world();
  rt::Preferences& store = prefs(w);
  boostFloat += 5;
  Vibration::Vibrate(w, 10);
  int tier = 0;
  if (scrInt >= 12) {
    tier = 4;
    if (!auraOn()) {
      if (rt::SceneObject* a = aura()) a->setActive(true);
      if (rt::TrailRenderer* t = trail()) t->setEnabled(false);
      invokeRepeating(&BallController::closeAfter5, 0.0f, 0.001f);
      if (SoundManager* s = soundIns.get()) s->onBoost();
      ++bstInt;
      if (bstInt == 2 && store.getString("ball20") != keys::kAvailable)
        store.setString("ball20", keys::kAvailable);
    }
  } else if (scrInt > 7 && scrInt < 12) {
    tier = 3;
  } else if (scrInt >= 4 && scrInt < 7) {
    tier = 2;
  }
  if (tier > 0) {
    int points = saturatedInt(int64_t(store.getInt(keys::kLevel)) * tier);
    if (rt::SceneObject* label = w.instantiate("scoreText")) {
      if (auto* t = label->getComponent<rt::Text>()) t->setText("+" + std::to_string(points));
      if (rt::SceneObject* front = w.find("frontBg")) label->setParent(front, true);
      w.destroy(*label, 1.5f);
    }
    UIManager::currentScore = saturatingAdd(UIManager::currentScore, points);
  }
  if (UIManager::currentScore >= store.getInt(keys::kHighScore))
    store.setInt(keys::kHighScore, UIManager::currentScore);
  if (GameServices* gs = platform(w).gameServices)
    gs->reportScore(store.getInt(keys::kHighScore), "leaderboard_score");
}

// Acts only during the final fall: the whole ring around the touched platform is removed and a
// "broken" copy takes its place for 3 seconds.
void BallController::onTriggerEnter(rt::Collider& other) {
  rt::SceneObject& platform = other.object();
  UIManager* ui = uiIns.get();
  if (!platform.compareTag("inner") || !ui || !ui->isLevelClear) return;
  rt::World& w = world();
  if (rt::SceneObject* broken = w.instantiate("broken", platform.transform().position())) {
    broken->transform().setLocalScale({135, 160, 135});
    w.destroy(*broken, 3.0f);
  }
  if (rt::SceneObject* ring = platform.parent()) w.destroy(*ring);
  Vibration::Vibrate(w, 10);
}

}  // namespace game
