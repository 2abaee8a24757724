// demoads: the one entry point through which every reward offer asks for a
// rewarded video, and the dispatcher that routes a finished video to the
// reward that asked for it.
//
// Six offers set a class-wide request flag before asking; their continuation
// is called directly when the video finishes. Four offers set none and are
// recognised by the screen showing at the finish; the per-frame steps of
// UIManager and cameraFollow run those one frame later. A skipped or failed
// video clears the six request flags and pays nothing.
//
// A request that gets no video pays nothing later either: when an offer asks
// and no video can show, the request flags are cleared, unless a video shown
// earlier has not given its result yet (its result then pays or clears them
// all, so offers tapped before one result are all paid by it).
#pragma once

#include <string>

#include "game/core/class_wide.h"
#include "game/core/services.h"
#include "runtime/scene/World.h"

namespace game {

class demoads : public rt::Behaviour {
 public:
  std::string placementId = "rewardedVideo";
  std::string gameId;
  // A video was shown and its result has not come yet (class-wide: the
  // result may arrive after the scene that asked was reloaded).
  static inline bool resultPending = false;
  static inline const bool classWide =
      ClassWide::keep("demoads", {{"resultPending", resultPending}});

  void awake() override;
  void start() override;
  void ShowAd();
  // Runs on the main loop when the video SDK reports the outcome; it needs
  // only the World, as the scene may have been reloaded since the request.
  static void HandleShowResult(rt::World& world, ShowResult result);
};

}  // namespace game
