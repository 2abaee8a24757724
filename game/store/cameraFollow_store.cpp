// cameraFollow: the store's money operations: opening and closing the store,
// the random unlock for coins, the video roll, and coins for a video. The
// store buttons' alpha is the lock while a roll runs: operations that must
// not run meanwhile test their button image's alpha for exactly 1.
#include "game/core/pref_keys.h"
#include "game/core/saturating.h"
#include "game/core/services.h"
#include "game/flow/SelectionScript.h"
#include "game/flow/UIManager.h"
#include "game/rewards/AdWait.h"
#include "game/services/demoads.h"
#include "game/sound/SoundManager.h"
#include "game/store/StoreManager.h"
#include "game/store/cameraFollow.h"
#include "game/store/storeScroll.h"
#include "runtime/platform/Preferences.h"
#include "runtime/ui/Animator.h"

namespace game {

namespace {

constexpr const char* kStoreGroups[] = {"part1", "part2", "part3", "part4"};

StoreManager* itemOf(const rt::Ref<rt::SceneObject>& o) {
  return o ? o->getComponent<StoreManager>() : nullptr;
}

rt::Graphic* labelOf(const rt::Ref<rt::Image>& button) {
  rt::SceneObject* child = button ? button->object().child(0) : nullptr;
  return child ? child->getComponent<rt::Text>() : nullptr;
}

void setAlpha(rt::Graphic* g, float alpha) {
  if (g) g->setColor({1, 1, 1, alpha});
}

bool usable(const rt::Ref<rt::Image>& image) { return image && image->color().a == 1.0f; }

rt::Image* videoOfferButton(rt::World& w) {
  AdWait* offer = w.findObjectOfType<AdWait>();
  return offer ? offer->askAdButton.get() : nullptr;
}

// A roll's prize is stored when the roll starts, in the same frame as what
// was paid for it, so a session that ends mid-roll keeps both; the roll
// itself only shows its way to the winner.
void storePrize(StoreManager& winner) {
  if (winner.adBasedBall)
    winner.creditView();
  else
    winner.grantOwnership();
}

// One step of the roll's look: the pick lit and uncovered, the others locked.
void showPick(const std::vector<rt::Ref<rt::SceneObject>>& candidates,
              const rt::SceneObject* pick) {
  for (const auto& ref : candidates) {
    StoreManager* item = itemOf(ref);
    if (!item) continue;
    bool highlighted = ref.get() == pick;
    item->showChild(5, highlighted);
    item->showChild(2, !highlighted);
    item->showChild(1, !highlighted);
  }
}

}  // namespace

void cameraFollow::storeMessage(const std::string& message, const char* parent, rt::Vec3 at) {
  showFloatingText(world(), {.parent = world().find(parent), .message = message, .scale = 0.9f,
                             .localPosition = at});
}

void cameraFollow::onStore() {
  if (isSetting) {
    closeSettings();
    return;
  }
  if (!SelectionScript::canStartGame) return;
  if (SoundManager* s = soundIns.get()) s->onButtonTap();
  if (UIManager* ui = uiIns.get()) {
    if (ui->storeCanvas) ui->storeCanvas->setActive(true);
    if (ui->frontCanvas) ui->frontCanvas->setActive(false);
  }
}

void cameraFollow::closeStore() {
  if (!usable(storeBackBtn)) return;
  if (SoundManager* s = soundIns.get()) s->onButtonTap();
  if (UIManager* ui = uiIns.get()) {
    if (ui->storeCanvas) ui->storeCanvas->setActive(false);
    if (ui->frontCanvas) ui->frontCanvas->setActive(true);
  }
  alertCheck();
}

void cameraFollow::buyRendom() {
  rt::World& w = world();
  rt::Preferences& store = prefs(w);
  // Both rolls dim the back button; a video roll leaves this button alone,
  // and the two rolls share their candidates and pick, so a coin roll must
  // wait for it too.
  if (!usable(buyBtn) || !usable(storeBackBtn)) {
    storeMessage("Please Wait");
    return;
  }
  if (store.getInt(keys::kCoin) < store.getInt(keys::kRequiredCoin)) {
    storeMessage("No Enough Coins");
    if (SoundManager* s = soundIns.get()) s->onNoEnoughCoin();
    return;
  }
  allBalls.clear();
  storeScroll* pager = w.findObjectOfType<storeScroll>();
  int page = pager ? pager->currentPage : -1;
  if (page >= 0 && page < 4)
    if (rt::SceneObject* group = w.find(kStoreGroups[page]))
      for (size_t i = 0; i < group->childCount(); ++i) allBalls.emplace_back(group->child(i));
  if (!addUnavailableBalls()) return;
  int price = saturatingAdd(store.getInt(keys::kRequiredCoin), 400);
  store.setInt(keys::kRequiredCoin, price);
  if (rt::Text* t = requiredCoin.get()) t->setText(std::to_string(price));
}

void cameraFollow::gatherCandidates() {
  tempBalls.clear();
  for (auto& ref : allBalls)
    if (StoreManager* item = itemOf(ref); item && !item->owned()) tempBalls.push_back(ref);
}

bool cameraFollow::addUnavailableBalls() {
  rt::World& w = world();
  rt::Preferences& store = prefs(w);
  if (SoundManager* s = soundIns.get()) s->onButtonTap();
  gatherCandidates();
  if (tempBalls.empty()) {
    storeMessage("No More Balls");
    if (SoundManager* s = soundIns.get()) s->onNoInternet();
    return false;
  }
  setAlpha(buyBtn.get(), 0.5f);
  setAlpha(labelOf(buyBtn), 0.5f);
  setAlpha(labelOf(getCoinBtn), 0.5f);
  setAlpha(getCoinBtn.get(), 0.5f);
  setAlpha(storeBackBtn.get(), 0.5f);
  store.setInt(keys::kCoin,
               saturatedInt(int64_t(store.getInt(keys::kCoin)) - store.getInt(keys::kRequiredCoin)));
  if (tempBalls.size() >= 2) {
    crntSelected = tempBalls[size_t(w.random().intRange(0, int(tempBalls.size())))];
    if (StoreManager* item = itemOf(crntSelected)) storePrize(*item);
  }
  isRun = true;
  startRoutine(startRendomProcess());
  if (tempBalls.size() >= 2) {
    invoke(&cameraFollow::processStopper, w.random().floatRange(2.0f, 3.5f));
    return true;
  }
  // One candidate: awarded at once, unlocked outright even as a video ball,
  // and the video button keeps its look.
  crntSelected = tempBalls.front();
  if (StoreManager* item = itemOf(crntSelected)) {
    item->grantOwnership();
    item->showChild(0, true);
    item->showChild(1, false);
  }
  isRun = false;
  award(false);
  return true;
}

// The winner (crntSelected) is chosen and paid before the roll starts; the
// highlight jumps among the candidates and rests on the winner at the stop.
rt::StepRoutine cameraFollow::startRendomProcess() {
  rt::World& w = world();
  for (;;) {
    co_await rt::WaitSeconds(w.random().floatRange(0.05f, 0.3f));
    if (SoundManager* s = soundIns.get()) s->onRandomCount();
    if (!isRun || tempBalls.empty()) co_return;
    showPick(tempBalls, tempBalls[size_t(w.random().intRange(0, int(tempBalls.size())))].get());
  }
}

// Ends the roll by showing its prize, stored when the roll started.
void cameraFollow::processStopper() {
  isRun = false;
  StoreManager* winner = itemOf(crntSelected);
  if (!winner) return;
  showPick(tempBalls, crntSelected.get());
  if (winner->adBasedBall) {
    winner->revealView();
    return;
  }
  award(true);
}

// Shows a won ball (its ownership is stored already) and wears it.
void cameraFollow::award(bool restoreVideoButton) {
  rt::World& w = world();
  StoreManager* winner = itemOf(crntSelected);
  if (!winner) return;
  rt::Preferences& store = prefs(w);
  winner->isAvailable = true;
  winner->awaitingReveal = false;
  winner->showChild(0, true);
  winner->showChild(3, true);
  winner->showChild(2, false);
  winner->showChild(5, false);
  store.setString(keys::kCurrentBall, winner->name());
  winner->onSelection();
  if (SoundManager* s = soundIns.get()) s->onShopUnlock();
  setAlpha(buyBtn.get(), 1);
  setAlpha(labelOf(buyBtn), 1);
  setAlpha(labelOf(getCoinBtn), 1);
  setAlpha(getCoinBtn.get(), 1);
  setAlpha(storeBackBtn.get(), 1);
  if (restoreVideoButton) setAlpha(videoOfferButton(w), 1);
}

void cameraFollow::enableAdBasedBall() {
  rt::World& w = world();
  allBalls.clear();
  storeScroll* pager = w.findObjectOfType<storeScroll>();
  if (pager && pager->currentPage == 1)
    if (rt::SceneObject* group = w.find("part2"))
      for (size_t i = 0; i < group->childCount(); ++i) allBalls.emplace_back(group->child(i));
  if (SoundManager* s = soundIns.get()) s->onButtonTap();
  gatherCandidates();
  if (tempBalls.empty()) {
    storeMessage("No More Balls");
    if (SoundManager* s = soundIns.get()) s->onNoInternet();
    setAlpha(videoOfferButton(w), 1);
    return;
  }
  setAlpha(storeBackBtn.get(), 0.5f);
  size_t winner = tempBalls.size() == 1 ? 0 : size_t(w.random().intRange(0, int(tempBalls.size())));
  crntSelected = tempBalls[winner];
  if (StoreManager* item = itemOf(crntSelected)) storePrize(*item);
  isRun = true;
  startRoutine(startRendomProcess());
  if (tempBalls.size() == 1) {
    processStopper();
  } else {
    invoke(&cameraFollow::processStopper, w.random().floatRange(2.0f, 3.5f));
  }
}

void cameraFollow::getCoin() {
  rt::World& w = world();
  if (!usable(getCoinBtn)) {
    storeMessage("Please Wait", "watchVideo", {0, 125, 0});
    return;
  }
  if (UIManager::isReachable(w)) {
    if (SoundManager* s = soundIns.get()) s->onButtonTap();
    if (demoads* ads = w.findObjectOfType<demoads>()) ads->ShowAd();
    return;
  }
  storeMessage("No Internet");
  if (SoundManager* s = soundIns.get()) s->onNoInternet();
}

void cameraFollow::afterRewardOfCoin() {
  rt::World& w = world();
  UIManager* ui = uiIns.get();
  if (!ui) return;
  // The flight speed 0.3 to 0.8 is in the units of a layout 75 times smaller
  // than our 1080-unit canvas; scaled, the coins land in about a second.
  constexpr float kLayoutScale = 75.0f;
  ui->spawnCoins({.parent = w.find("store_"), .fromObject = "rewardCoinParent", .count = 20,
                  .value = 25, .force = 250, .waitMin = 0.2f, .waitMax = 0.55f,
                  .resetScale = true, .realSpeed = true, .speedMin = 0.3f * kLayoutScale,
                  .speedMax = 0.8f * kLayoutScale});
  if (SoundManager* s = soundIns.get()) s->onSpinBtn();
}

}  // namespace game
