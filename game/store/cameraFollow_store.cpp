// cameraFollow: the store's money operations: opening and closing the store,
// the random unlock for coins, the video roll, and coins for a video.
#include "game/ball/cameraFollow.h"
#include "game/ball/coinMover.h"
#include "game/flow/UIManager.h"
#include "game/sound/SoundManager.h"

namespace game {

void cameraFollow::afterRewardOfCoin() {
  rt::World& w = world();
  UIManager* ui = uiIns.get();
  if (!ui) return;
  ui->spawnCoins({.parent = w.find("store_"), .fromObject = "rewardCoinParent", .count = 20,
                  .value = 25, .force = 250, .waitMin = 0.2f, .waitMax = 0.55f,
                  .resetScale = true, .realSpeed = true, .speedMin = 0.3f, .speedMax = 0.8f});
  if (SoundManager* s = soundIns.get()) s->onSpinBtn();
}

}  // namespace game
