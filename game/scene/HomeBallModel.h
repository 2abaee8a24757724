// HomeBallModel: a display model of the worn ball standing on the base
// platform while no ball plays (the home screen, the store over it), so a
// player sees the ball they chose before play. It takes the new skin on the
// frame another ball is selected, and hides the moment a playing ball is
// active; the playing balls themselves stay inactive until play starts.
#pragma once

#include <string>

#include "runtime/scene/World.h"

namespace game {

class HomeBallModel : public rt::Behaviour {
 public:
  rt::Ref<rt::SceneObject> balls;  // the scene's playing balls' parent
  rt::Ref<rt::SceneObject> model;  // the child that shows the skin
  float turnDegreesPerSecond = 40;

  void start() override { follow(); }
  void update() override;
  // The skin shown now (its ball key), empty while hidden.
  const std::string& shownBall() const { return shown_; }

 private:
  void follow();
  std::string shown_;
  float angle_ = 0;
};

// Builds the model at the balls' resting place on the base platform.
HomeBallModel& buildHomeBallModel(rt::World& world, rt::SceneObject& balls);

}  // namespace game
