// BallController: the player's ball. Its children, by index: 0 the aura (its
// active flag is the ball's protection), 1 the aura-end effect, 2 the body
// (the ball is alive and can jump only while it is active), last a particle
// effect. The ball root carries the rigid body, the sphere collider, the trail
// and the mesh renderer, and is tagged "ball".
//
// BallController.cpp holds the set-up, the per-frame work and the aura;
// BallController_contacts.cpp what every contact means, passes and scoring.
#pragma once

#include "runtime/render/Material.h"
#include "runtime/scene/World.h"

namespace rt {
class RigidBody;
class SphereCollider;
class TrailRenderer;
}  // namespace rt

namespace game {

class UIManager;
class cameraFollow;
class SoundManager;

class BallController : public rt::Behaviour {
 public:
  rt::MaterialPtr blackMaterial;  // a passed platform turns this
  rt::MaterialPtr partiMaterial;  // the level's theme material
  int hitCount = 0;
  bool changeMaterial = false;
  rt::Ref<UIManager> uiIns;
  rt::Ref<cameraFollow> camIns;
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
};

}  // namespace game
