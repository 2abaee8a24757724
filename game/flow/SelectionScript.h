// SelectionScript: the loading scene's one behaviour. It loads the play scene
// in the background while an image fills with the load's progress, and lets
// it activate once everything is loaded.
#pragma once

#include "game/core/class_wide.h"
#include "runtime/scene/World.h"
#include "runtime/ui/Image.h"

namespace game {

class SelectionScript : public rt::Behaviour {
 public:
  static constexpr int kPlaySceneIndex = 1;
  // Set 1.5 s after the first play scene starts (cameraFollow::startWaitr) and
  // never cleared: home-screen input is ignored until then, once per launch.
  static inline bool canStartGame = false;
  static inline const bool classWide =
      ClassWide::keep("SelectionScript", {{"canStartGame", canStartGame}});

  rt::Ref<rt::Image> loadingImg;

  void start() override;
  rt::StepRoutine waitforStart(int index);
};

}  // namespace game
