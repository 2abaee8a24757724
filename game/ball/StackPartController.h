// StackPartController: throws the four quarters of a shattered ring apart.
#pragma once

#include "runtime/scene/World.h"

namespace game {

class StackPartController : public rt::Behaviour {
 public:
  void start() override;
  rt::StepRoutine breakPiece(rt::Ref<rt::SceneObject> obj, rt::Vec3 dirr, float multiPlier);
};

}  // namespace game
