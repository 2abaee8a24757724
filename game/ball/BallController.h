// BallController: the player's ball. Its children, by index: 0 the aura (its
// active flag is the ball's protection), 1 the aura-end effect, 2 the body
// (the ball is alive and can jump only while it is active), last a particle
// effect. The ball root carries the rigid body, the sphere collider, the trail
// and the mesh renderer, and is tagged "ball".
//
// BallController.cpp holds the set-up, the per-frame work and the aura;
// BallController_contacts.cpp what every contact means, passes and scoring.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/render/Material.h"
#include "runtime/scene/World.h"

namespace rt {
class RigidBody;
class SphereCollider;
class TrailRenderer;
}  // namespace rt

namespace game {

class UIManager;
class SoundManager;

class BallController : public rt::Behaviour {
 public:
  rt::MaterialPtr blackMaterial;  // a passed platform turns this
  rt::MaterialPtr partiMaterial;  // the level's theme material
  int hitCount = 0;
  bool changeMaterial = false;
  rt::Ref<UIManager> uiIns;
  rt::Ref<SoundManager> soundIns;
  bool isOver = false;
  static constexpr float jumpForce = 4.75f;
  int ab = 0;
  int tempInt = 5;
  float prcntage = 0;
  float scrInt = 1.0f;
  float boostFloat = 0;
  int bstInt = 0;

  // The small rising shape of a jump and the ball's normal shape.
  static constexpr rt::Vec3 kJumpCenter{0, 0.4f, 0};
  static constexpr float kJumpRadius = 0.08f;
  static constexpr rt::Vec3 kRestCenter{0, -0.1f, 0};
  static constexpr float kRestRadius = 0.4f;
  static constexpr float kJumpSpeed = 11.0f;

  void start() override;
  void update() override;
  void onCollisionEnter(rt::Collider& other) override;
  void onTriggerEnter(rt::Collider& other) override;
  void onTriggerExit(rt::Collider& other) override;

  void heavyWait();
  void aftrStartAgain();
  void waitForMoment();
  void downMotion();
  void closeAfter5();
  rt::StepRoutine boostCloseWait();
  rt::StepRoutine disableLastParticle();
  void startDisableLastParticle();

  void goAhead(rt::SceneObject& other);
  rt::StepRoutine exitWait(rt::Ref<rt::SceneObject> other);
  void scoreCheck(rt::SceneObject& other);
  // A pass the platform's trigger did not report: the ball's centre is above
  // a platform that is still a trigger, and the ball has been clear above it
  // for a physics step without the trigger's end counting it. It is counted
  // as the trigger's end would have counted it (goAhead, then exitWait).
  // Run at the end of every frame's update.
  void countUnreportedPasses();

  // The ball's parts.
  rt::SceneObject* aura() const { return object().child(0); }
  rt::SceneObject* auraEnd() const { return object().child(1); }
  rt::SceneObject* body() const { return object().child(2); }
  rt::SceneObject* lastEffect() const {
    return object().childCount() ? object().child(object().childCount() - 1) : nullptr;
  }
  bool auraOn() const { return aura() && aura()->activeSelf(); }
  rt::RigidBody* rigidBody() const;
  rt::SphereCollider* sphere() const;
  rt::TrailRenderer* trail() const;

  // True when a tap this frame would make a jump (the whole jump test).
  bool canJumpNow() const;

 private:
  void jump();
  void squashAndStretch();
  void endBlockedJump();
  void die();
  void extendTower(rt::SceneObject& passedPlatform);
  // goAhead and exitWait for a platform, once: true if this was its first pass.
  bool pass(rt::SceneObject& platform);
  bool passBegun(const rt::SceneObject& platform) const;
  // True when the ball's collider lies wholly above the platform's trigger.
  bool clearAbove(const rt::SceneObject& platform) const;

  // Platforms whose pass has begun while they are still triggers (exitWait
  // makes them solid a moment later).
  std::vector<rt::Ref<rt::SceneObject>> passing_;
  // Platforms the ball was seen clear above without a pass, with the
  // physics step count then: a step later the trigger has had its chance.
  struct ClearAbove {
    rt::Ref<rt::SceneObject> platform;
    int64_t step = 0;
  };
  std::vector<ClearAbove> clearAbove_;
  rt::Ref<rt::SceneObject> level_;  // the tower's rings ("Level")
};

// The scene's active ball, if play has begun.
BallController* activeBall(rt::World& world);

}  // namespace game
