// The class-wide values of the play scene's behaviours (request flags,
// switches, the Instance of each single behaviour) live for the whole
// process, as they live for a whole run of the app. Tests put them back to a
// fresh launch's before and after they use a scene.
#pragma once

#include "game/flow/SelectionScript.h"
#include "game/flow/UIManager.h"
#include "game/rewards/AdTimeSpan.h"
#include "game/rewards/AdWait.h"
#include "game/rewards/DailyRewardController.h"
#include "game/rewards/ballAdWait.h"
#include "game/rewards/reward_flags.h"
#include "game/rewards/spinWait.h"
#include "game/services/AdmobController.h"
#include "game/services/AdsCotroller.h"
#include "game/services/ScoreReporter.h"
#include "game/services/demoads.h"
#include "game/store/cameraFollow.h"

namespace game::test {

// Puts every class-wide value of the play scene back to a fresh launch's.
inline void resetClassWideState() {
  clearRequestFlags();
  demoads::resultPending = false;
  UIManager::isafterads = UIManager::isafterspin = UIManager::shieldBool = false;
  UIManager::isVibrate = false;
  UIManager::isSound = true;
  UIManager::currentScore = 0;
  UIManager::lvlContClear = 0;
  cameraFollow::isRewardedvideo = false;
  SelectionScript::canStartGame = false;
  ballAdWait::Instance.reset();
  AdWait::Instance.reset();
  spinWait::Instance.reset();
  DailyRewardController::Instance.reset();
  AdTimeSpan::Instance.reset();
  AdsCotroller::instance.reset();
  AdmobController::instance.reset();
  ScoreReporter::Instance.reset();
}

}  // namespace game::test
