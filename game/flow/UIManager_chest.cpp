// UIManager: the chest screen and its two prize screens. A full chest opens
// by video to 50 coins, or on every third opening to a chest-only skin while
// any is still locked; the fifth opening also unlocks "ball24".
#include "game/core/ball_keys.h"
#include "game/core/pref_keys.h"
#include "game/core/saturating.h"
#include "game/core/services.h"
#include "game/flow/UIManager.h"
#include "game/services/demoads.h"
#include "runtime/platform/Preferences.h"
#include "runtime/ui/EventSystem.h"

namespace game {

namespace {

rt::Text* textOf(rt::SceneObject* o) { return o ? o->getComponent<rt::Text>() : nullptr; }

void setActive(rt::SceneObject* o, bool on) {
  if (o) o->setActive(on);
}

bool owned(rt::Preferences& store, const std::string& ball) {
  return store.getString(ball) == keys::kAvailable;
}

}  // namespace

// Both chest videos go through here, with their class-wide flag passed by reference. The flag goes
// up before ShowAd, so it is already set when the ad call runs. With no connection the flag keeps
// its value, and the message hangs 125 units above the pressed button.
void UIManager::askVideoOnPressed(bool& flag) {
  rt::World& w = world();
  if (isReachable(w)) {
    flag = true;
    if (demoads* ads = w.findObjectOfType<demoads>()) ads->ShowAd();
    return;
  }
  rt::SceneObject* pressed = nullptr;
  if (auto* events = w.findSystem<rt::EventSystem>()) pressed = events->selected();
  noInternet({.parent = pressed, .message = "No Internet", .localPosition = {0, 125, 0}});
}

void UIManager::openChestReward() { askVideoOnPressed(openChestRewarddBool); }
void UIManager::chestCoinDoubleReward() { askVideoOnPressed(chestCoinDoubleRewardBool); }

void UIManager::showCoinDisplayBalance() {
  if (rt::SceneObject* display = world().find("coinDisplay"))
    if (rt::Text* t = textOf(display->child(0)))
      t->setText(std::to_string(prefs(world()).getInt(keys::kCoin)));
}

// The raised count is stored first and then picks the prize: openings 1 and 2 pay coins, 3 goes to
// the skin branch, 4 and 5 pay coins again (5 also unlocks "ball24"), and 6 is back at skins.
void UIManager::afterOpenChestAdReward() {
  rt::Preferences& store = prefs(world());
  openChestRewarddBool = false;
  int opened = saturatingAdd(store.getInt(keys::kChestReward), 1);
  store.setInt(keys::kChestReward, opened);
  if (opened == 5 && !owned(store, "ball24")) store.setString("ball24", keys::kAvailable);
  if (opened % 3 != 0) {
    giveChestCoinPrize();
    showCoinDisplayBalance();
    return;
  }
  // Keys 28 to 36 make nine balls, the same limit chestBallChecking puts on the children it looks
  // at. One locked ball is enough for the skin screen.
  int locked = 0;
  for (int n = 28; n <= 36; ++n)
    if (!owned(store, ballKey(n))) ++locked;
  setActive(frontCanvas.get(), false);
  if (locked >= 1) {
    setActive(skinRewardPop.get(), true);
    chestBallChecking();
  } else {
    giveChestCoinPrize();
  }
  showCoinDisplayBalance();
}

// Nothing is added to the balance here, so the label shows the sum before the prize. The payment
// comes from chestCoinCollect a second later, as each of its coins is destroyed.
void UIManager::giveChestCoinPrize() {
  setActive(frontCanvas.get(), false);
  setActive(skinRewardPop.get(), false);
  if (rt::SceneObject* pop = coinRewardPop.get()) {
    if (rt::SceneObject* holder = pop->child(1))
      if (rt::Text* t = textOf(holder->child(0)))
        t->setText(std::to_string(prefs(world()).getInt(keys::kCoin)));
    pop->setActive(true);
    // Children 3 and 4 show while child 5 is hidden; afterChestCoinDoubleRewardAd turns this round
    // once the video has been watched.
    setActive(pop->child(3), true);
    setActive(pop->child(4), true);
    setActive(pop->child(5), false);
  }
  invoke(&UIManager::chestCoinCollect, 1.0f);
}

// A child's name doubles as its preference key, so the children of chestBallParent must be named
// after the balls they show.
void UIManager::chestBallChecking() {
  rt::Preferences& store = prefs(world());
  std::vector<rt::SceneObject*> locked;
  if (rt::SceneObject* parent = chestBallParent.get())
    for (size_t i = 0; i < parent->childCount() && i < 9; ++i)
      if (!owned(store, parent->child(i)->name())) locked.push_back(parent->child(i));
  // The list is built from the scene's children, not from the count in afterOpenChestAdReward, so
  // it can be empty here, for instance without a parent object. The coin screen then takes the
  // skin screen's place.
  if (locked.empty()) {
    setActive(frontCanvas.get(), false);
    setActive(skinRewardPop.get(), false);
    if (rt::SceneObject* pop = coinRewardPop.get()) {
      pop->setActive(true);
      setActive(pop->child(3), true);
      setActive(pop->child(4), true);
      setActive(pop->child(5), false);
    }
    invoke(&UIManager::chestCoinCollect, 1.0f);
    return;
  }
  // The upper bound is exclusive: with 4 locked balls the index runs from 0 to 3. The return above
  // keeps an empty list from getting here.
  rt::SceneObject* won = locked[size_t(world().random().intRange(0, int(locked.size())))];
  displayBall = won;
  won->setActive(true);
  // Ownership is stored at once, so a player who leaves without equipping still keeps the ball.
  // displayBall only remembers which one equipBall should select.
  store.setString(won->name(), keys::kAvailable);
}

void UIManager::equipBall() {
  if (rt::SceneObject* ball = displayBall.get())
    prefs(world()).setString(keys::kCurrentBall, ball->name());
  fadeToNextLevel();
}

void UIManager::continueGame() { fadeToNextLevel(); }
void UIManager::noThanksChest() { fadeToNextLevel(); }

// Every exit from the prize screens ends here. loadScene raises the level and reloads, and the
// quarter second lets the fade show first.
void UIManager::fadeToNextLevel() {
  setActive(fadeIn.get(), true);
  invoke(&UIManager::loadScene, 0.25f);
}

void UIManager::afterChestCoinDoubleRewardAd() {
  chestCoinDoubleRewardBool = false;
  if (rt::SceneObject* pop = coinRewardPop.get()) {
    // The label matches the burst scheduled below: ten coins (the CoinBurst default) worth 10 each
    // make 100.
    if (rt::SceneObject* labels = pop->child(6))
      for (size_t i = 0; i < 2; ++i)
        if (rt::Text* t = textOf(labels->child(i))) t->setText("+100");
    invoke(&UIManager::coinChestDoubleCollect, 1.0f);
    setActive(pop->child(3), false);
    setActive(pop->child(4), false);
    setActive(pop->child(5), true);
  }
  showCoinDisplayBalance();
}

// The prize screen lies in the same canvas units as the clear screen, so its
// coins burst and fly as the clear's do (and reach the counter in a moment).
void UIManager::chestCoinCollect() {
  // Ten coins of 5 make the 50 of the plain prize.
  spawnCoins({.parent = coinRewardPop.get(), .fromObject = "GotCoins", .value = 5,
              .resetScale = true});
}

void UIManager::coinChestDoubleCollect() {
  spawnCoins({.parent = coinRewardPop.get(), .fromObject = "GotCoins", .value = 10,
              .resetScale = true});
}

}  // namespace game
