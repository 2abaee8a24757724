// UIManager: the level-clear sequence and its coin rewards.
//   T          progress 100: canTap, clearWit scheduled (hudStep)
//   T + 1.3 s  clearWit: task balls, isLevelClear, camera pulled back
//   landing    levelClear(ball) starts (the ball lands on "default")
//   + 0.2 s    "LEVEL COMPLETED"; loadWaiter scheduled
//   + 2.2 s    loadWaiter: interstitial, then clearLevel
//   + 3.2 s    coinCollect: ten coins fly to the counter
#include "game/core/play_events.h"
#include "game/core/pref_keys.h"
#include "game/core/saturating.h"
#include "game/core/services.h"
#include "game/core/stored_values.h"
#include "game/flow/UIManager.h"
#include "game/flow/coinMover.h"
#include "game/services/AdsCotroller.h"
#include "game/services/demoads.h"
#include "game/sound/SoundManager.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/RigidBody.h"
#include "runtime/platform/Preferences.h"
#include "runtime/ui/Image.h"

namespace game {

namespace {

// Writes only when the ball is not yet available, so the threshold checks in clearWit can repeat
// on each clear without storing again.
void unlock(rt::Preferences& store, const char* ball) {
  if (store.getString(ball) != keys::kAvailable) store.setString(ball, keys::kAvailable);
}

rt::Text* textOf(rt::SceneObject* o) { return o ? o->getComponent<rt::Text>() : nullptr; }

}  // namespace

// Two streaks run side by side. lvlContClear lives in memory and starts afresh with each launch,
// while kClearsInARow is stored and goes back to 0 in gameOver. The streak tests use ==, so they
// fire on the exact count; the score tests use >= and hold from then on.
void UIManager::clearWit() {
  rt::Preferences& store = prefs(world());
  if (store.getInt(keys::kHighScore) >= 500) unlock(store, "ball19");
  ++lvlContClear;
  if (lvlContClear == 10) unlock(store, "ball21");
  if (lvlContClear == 25) unlock(store, "ball26");
  int inARow = saturatingAdd(store.getInt(keys::kClearsInARow), 1);
  store.setInt(keys::kClearsInARow, inARow);
  if (inARow == 5) unlock(store, "ball22");
  if (finalTempTime - tempTime <= 30) unlock(store, "ball23");
  if (store.getInt(keys::kHighScore) >= 1500) unlock(store, "ball25");
  // Set before the event is raised, so whoever answers it already finds the level marked as clear.
  isLevelClear = true;
  raise(playEvents(world()).filmTheFinalFall);
}

// Runs as a routine: the landed ball is touched only before the wait, and afterwards the active
// ball is asked for anew, since objects may have gone in the meantime.
rt::StepRoutine UIManager::levelClear(rt::Ref<rt::SceneObject> ball) {
  if (rt::SceneObject* b = ball.get())
    if (auto* rb = b->getComponent<rt::RigidBody>()) rb->setMass(0);
  co_await rt::WaitSeconds(0.2f);
  rt::World& w = world();
  if (AnalyticsLogger* a = platform(w).analytics) a->logEvent("LevelClear");
  const PlayEvents& events = playEvents(w);
  if (rt::SceneObject* scene = ask(events.activeBall, nullptr)) {
    // Without body and collider the ball takes no further part in the physics while the clear
    // screens are up.
    if (auto* rb = scene->getComponent<rt::RigidBody>()) w.destroy(*rb);
    if (auto* c = scene->getComponent<rt::Collider>()) w.destroy(*c);
  }
  raise(events.showLandingConfetti);
  FloatingTextSpec spec;
  spec.parent = w.find("frontCanvas");
  spec.message = "LEVEL COMPLETED";
  spec.scale = 0.85f;
  // The marker gives the text a world position; if it is not in the scene, the spec keeps its
  // default placement.
  if (rt::SceneObject* marker = w.find("txtPos")) {
    spec.useWorldPosition = true;
    spec.worldPosition = marker->transform().position();
  }
  spec.lifetime = 0;
  showFloatingText(w, spec);
  invoke(&UIManager::loadWaiter, 2.0f);
}

// The clear screen is built as soon as ShowAds returns; no result of the ad is looked at.
void UIManager::loadWaiter() {
  AdsCotroller::ShowAds(world());
  clearLevel();
}

// The pop-up is activated before coinCollect is scheduled, because the coins become its children.
// All three result screens get the level's background here, though the chest prizes may never be
// shown.
void UIManager::clearLevel() {
  rt::World& w = world();
  rt::Preferences& store = prefs(w);
  rt::SpriteRef background =
      bgInt >= 0 && size_t(bgInt) < bgSprites.size() ? bgSprites[size_t(bgInt)] : nullptr;
  if (rt::SceneObject* pop = clearPop.get()) pop->setActive(true);
  for (auto* screen : {clearPop.get(), skinRewardPop.get(), coinRewardPop.get()})
    if (screen)
      if (auto* image = screen->getComponent<rt::Image>()) image->setSprite(background);
  if (rt::SceneObject* display = w.find("coinDisplay"))
    if (rt::Text* t = textOf(display->child(0))) t->setText(std::to_string(store.getInt(keys::kCoin)));
  int level = store.getInt(keys::kLevel);
  if (rt::Text* t = clrPLvl.get()) t->setText("LEVEL " + std::to_string(level) + " CLEARED");
  if (rt::Text* t = clrPSc.get()) t->setText(std::to_string(currentScore));
  if (rt::Text* t = clrPSc2.get()) t->setText(std::to_string(currentScore));
  if (rt::Text* t = clrPBstS.get())
    t->setText("BEST : " + std::to_string(store.getInt(keys::kHighScore)));
  // The stored fill is a percentage, the image's fill a fraction. With 40 stored, the image and
  // tempFill start at 0.4, while netFloat and the new stored value become 60. From an empty chest
  // the fifth clear stores 100.
  float fill = readChestFill(w);
  if (rt::Image* chest = chestObj.get()) chest->setFillAmount(fill / 100.0f);
  tempFill = fill / 100.0f;
  // Stored before the count-up begins, so leaving the screen early does not lose the step.
  store.setFloat(keys::kChestFill, fill + 20);
  netFloat = fill + 20;
  invokeRepeating(&UIManager::countFill, 0.01f, 0.0001f);
  invoke(&UIManager::coinCollect, 1.0f);
  // loadScene has not raised the level yet, so this is the level just cleared: the ball comes with
  // clearing 101, not with reaching it.
  if (level == 101) unlock(store, "ball27");
}

// The order of the placement steps matters: parenting comes first, then scale, then the start
// object's position, and atParentOrigin last, so it overrides fromObject. If the template cannot
// be made, the burst ends there.
void UIManager::spawnCoins(const CoinBurst& burst) {
  rt::World& w = world();
  rt::SceneObject* from = w.find(burst.fromObject);
  for (int i = 0; i < burst.count; ++i) {
    rt::SceneObject* coin = w.instantiate("coin");
    if (!coin) return;
    if (burst.parent) coin->setParent(burst.parent, true);
    if (burst.resetScale) coin->transform().setLocalScale({1, 1, 1});
    if (from) coin->transform().setPosition(from->transform().position());
    if (burst.atParentOrigin) coin->transform().setLocalPosition({0, 0, 0});
    // coinMover::start reads forceValue and rbWait, so the burst's values have to be in place
    // before that runs.
    if (auto* mover = coin->getComponent<coinMover>()) {
      mover->increaseValues = burst.value;
      mover->forceValue = burst.force;
      mover->moveSpeed = burst.realSpeed ? w.random().floatRange(burst.speedMin, burst.speedMax)
                                         : float(w.random().intRange(35, 60)) * burst.speedScale;
      mover->rbWait = w.random().floatRange(burst.waitMin, burst.waitMax);
    }
  }
}

void UIManager::coinCollect() {
  spawnCoins({.parent = clearPop.get(), .fromObject = "GotCoins", .value = 5});
}

// Twice the value of the plain burst: ten coins of 10 give the 100 that the video's label
// promises.
void UIManager::coinDoubleCollect() {
  spawnCoins({.parent = clearPop.get(), .fromObject = "GotCoins", .value = 10});
}

void UIManager::doubleCoinReward() {
  rt::World& w = world();
  if (isReachable(w)) {
    doubleCoinRewardBool = true;
    if (demoads* ads = w.findObjectOfType<demoads>()) ads->ShowAd();
    return;
  }
  noInternet({.parent = w.find("GotCoins"), .message = "No Internet", .localPosition = {75, -70, 0}});
}

// The flag is lowered first, so the reward is taken once. The coins leave without the one-second
// delay of the first burst, and the button is hidden so that it cannot be pressed for this clear
// again.
void UIManager::afterDoubleCoinOnClearRewardAd() {
  rt::World& w = world();
  doubleCoinRewardBool = false;
  if (rt::SceneObject* got = w.find("GotCoins"))
    for (size_t i = 0; i < 2; ++i)
      if (rt::Text* t = textOf(got->child(i))) t->setText("+100");
  coinDoubleCollect();
  if (rt::SceneObject* button = w.find("chestAdButton")) button->setActive(false);
}

// Only a fill of exactly 1 leads to the chest screen, where the level is not raised yet; that
// screen's own exits do it through loadScene. With any other fill, or no chest image, the next
// level loads. A tap while the bar is still short of 1 leaves the stored fill alone, so the next
// clear goes on from it.
void UIManager::tapToContinue() {
  rt::Image* chest = chestObj.get();
  if (!chest || chest->fillAmount() != 1.0f) {
    if (rt::SceneObject* fade = fadeIn.get()) fade->setActive(true);
    invoke(&UIManager::loadScene, 0.25f);
    return;
  }
  rt::World& w = world();
  if (rt::SceneObject* pop = clearPop.get()) pop->setActive(false);
  if (rt::SceneObject* pop = chestRewardPop.get()) {
    if (rt::SceneObject* holder = pop->child(5))
      if (rt::Text* t = textOf(holder->child(0)))
        t->setText(std::to_string(prefs(w).getInt(keys::kCoin)));
    pop->setActive(true);
    if (auto* image = pop->getComponent<rt::Image>())
      if (bgInt >= 0 && size_t(bgInt) < bgSprites.size()) image->setSprite(bgSprites[size_t(bgInt)]);
  }
  // Emptied when the chest is offered, not when it is opened, so declining the video uses up the
  // full chest too.
  prefs(w).setFloat(keys::kChestFill, 0);
}

// A platform without a reachability service counts as offline, which leads callers to the message
// instead of an ad.
bool UIManager::isReachable(rt::World& w) {
  Reachability* r = platform(w).reachability;
  return r && r->isReachable();
}

void UIManager::noInternet(const FloatingTextSpec& spec) {
  showFloatingText(world(), spec);
  if (SoundManager* s = world().findObjectOfType<SoundManager>()) s->onNoInternet();
}

}  // namespace game
