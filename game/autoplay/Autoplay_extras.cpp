// Autoplay: the optional errands of the home screen — the ball store's random
// unlock (choice `shop`), the daily gift and the fortune wheel (choice
// `rewards`) — found through the fields of cameraFollow and the reward
// behaviours.
#include "game/autoplay/Autoplay.h"
#include "game/autoplay/screen_reading.h"
#include "game/core/ball_keys.h"
#include "game/core/pref_keys.h"
#include "game/core/services.h"
#include "game/core/stored_values.h"
#include "game/flow/UIManager.h"
#include "game/rewards/DailyRewardController.h"
#include "game/rewards/FortuneWheelManager.h"
#include "game/store/StoreManager.h"
#include "game/store/cameraFollow.h"
#include "game/store/storeScroll.h"
#include "runtime/platform/Preferences.h"
#include "runtime/scene/World.h"
#include "runtime/ui/Image.h"

namespace game {

namespace {

// The balls a random unlock on the coins page can give.
constexpr int kFirstCoinBall = 2;
constexpr int kLastCoinBall = 9;
constexpr int kCoinPage = 0;

rt::SceneObject* objectOf(const rt::Ref<rt::Image>& image) {
  return image ? &image->object() : nullptr;
}

}  // namespace

bool Autoplay::storeOffersABall(rt::World& world) const {
  rt::Preferences& store = prefs(world);
  if (!store.getString(keys::kAllBallIsAvailable).empty()) return false;
  if (store.getInt(keys::kCoin) < store.getInt(keys::kRequiredCoin)) return false;
  for (int n = kFirstCoinBall; n <= kLastCoinBall; ++n)
    if (store.getString(ballKey(n)) != keys::kAvailable) return true;
  return false;
}

void Autoplay::actOnStore(rt::World& world, UIManager& ui) {
  (void)ui;
  if (!settled()) return;
  cameraFollow* cam = world.findObjectOfType<cameraFollow>();
  if (!cam) return;
  rt::SceneObject* back = objectOf(cam->storeBackBtn);
  // The back button is dimmed while a roll runs: the winner is not known yet.
  bool rolling = cam->storeBackBtn && cam->storeBackBtn->color().a != 1.0f;
  if (rolling) return;
  storeScroll* pager = world.findObjectOfType<storeScroll>();
  bool onCoinPage = pager && pager->currentPage == kCoinPage && !pager->lerp && !pager->dragging;
  if (choices_.shop && !visit_.acted && onCoinPage && storeOffersABall(world)) {
    if (tap(world, objectOf(cam->buyBtn))) {
      visit_.acted = true;
      ++counts_.ballsBought;
    }
    return;
  }
  // The roll selects its winner; if it is not the ball in use, select it.
  if (visit_.acted && !visit_.closing) {
    rt::SceneObject* winner = cam->crntSelected.get();
    auto* item = winner ? winner->getComponent<StoreManager>() : nullptr;
    if (item && item->owned() && readCurrentBall(world) != winner->name()) {
      tap(world, winner);
      return;
    }
  }
  if (tap(world, back)) visit_.closing = true;
}

void Autoplay::actOnWheel(rt::World& world, UIManager& ui) {
  (void)ui;
  if (!settled()) return;
  FortuneWheelManager* wheel = world.findObjectOfType<FortuneWheelManager>();
  if (!wheel) return;
  bool busy = wheel->_isStarted || coinsInFlight(world);
  if (!quietFor(busy, kSettleFrames)) return;
  rt::SceneObject* spin = objectOf(wheel->spinButton);
  if (choices_.rewards && !visit_.acted && isUsable(spin)) {
    if (tap(world, spin)) {
      visit_.acted = true;
      ++counts_.wheelSpins;
    }
    return;
  }
  tap(world, objectOf(wheel->closeBtn));
}

void Autoplay::actOnGift(rt::World& world, UIManager& ui) {
  (void)ui;
  if (!settled()) return;
  DailyRewardController* gift = world.findObjectOfType<DailyRewardController>();
  if (!gift) return;
  // Collecting pays the coins and closes the panel by itself; the continue
  // button only shows after a doubled gift.
  if (!visit_.acted && tap(world, gift->noThanks.get())) {
    visit_.acted = true;
    ++counts_.giftsCollected;
    return;
  }
  rt::SceneObject* next = gift->continueBtn.get();
  if (!coinsInFlight(world) && isUsable(next)) tap(world, next);
}

}  // namespace game
