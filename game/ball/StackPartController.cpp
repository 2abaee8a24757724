#include "game/ball/StackPartController.h"

#include <array>

#include "game/sound/SoundManager.h"
#include "runtime/physics/RigidBody.h"

namespace game {

namespace {
struct PieceThrow {
  rt::Vec3 dirr;
  float spinMin, spinMax;
};
// Four quarters thrown outward and upward in four diagonal directions; the
// front two always spin one way, the back two either way and harder.
constexpr std::array<PieceThrow, 4> kPieces{{
    {{-1, 2, -1}, 0.5f, 1.0f},
    {{1, 2, -1}, 0.5f, 1.0f},
    {{1, 2, 1}, -3.0f, 3.0f},
    {{-1, 2, 1}, -3.0f, 3.0f},
}};
}  // namespace

void StackPartController::start() {
  if (SoundManager* s = world().findObjectOfType<SoundManager>()) s->onStackBreak();
  for (size_t i = 0; i < kPieces.size(); ++i) {
    rt::SceneObject* piece = object().child(i);
    if (!piece) continue;
    float multiPlier = world().random().floatRange(kPieces[i].spinMin, kPieces[i].spinMax);
    startRoutine(breakPiece(rt::Ref<rt::SceneObject>(piece), kPieces[i].dirr, multiPlier));
  }
}

rt::StepRoutine StackPartController::breakPiece(rt::Ref<rt::SceneObject> obj, rt::Vec3 dirr,
                                                float multiPlier) {
  rt::Vec3 forcePoint = transform().position();
  rt::Vec3 dir = (rt::Vec3{0, 3, 0} + dirr).normalized();
  co_await rt::NextPhysicsStep();
  float force = world().random().floatRange(25, 40) * 0.7f;
  float torque = world().random().floatRange(80, 480) * 5000.0f * multiPlier;
  rt::SceneObject* piece = obj.get();
  auto* rb = piece ? piece->getComponent<rt::RigidBody>() : nullptr;
  if (!rb) co_return;
  // The fall first: setting a velocity replaces the push given before it,
  // and the quarters would drop straight down in one column.
  rb->setVelocity({0, -15, 0});
  rb->addImpulseAtPosition(dir * force, forcePoint);
  rb->addTorque({-torque, 0, 0});
}

}  // namespace game
