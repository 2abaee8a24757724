// Analytics: starts the social SDK and reports the app's activation to it,
// at start-up and whenever the application resumes.
#pragma once

#include "runtime/scene/World.h"

namespace game {

class Analytics : public rt::Behaviour {
 public:
  void awake() override;
  void onApplicationPause(bool paused) override;
  void InitCallback();
};

}  // namespace game
