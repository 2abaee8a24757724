// UIManager: game over and the continue, the restart, the start-of-level
// shield offer, and loadScene (the move to the next level after a clear).
#include "game/core/play_events.h"
#include "game/core/pref_keys.h"
#include "game/core/saturating.h"
#include "game/core/services.h"
#include "game/flow/UIManager.h"
#include "game/services/AdsCotroller.h"
#include "game/services/Vibration.h"
#include "game/services/demoads.h"
#include "game/sound/SoundManager.h"
#include "runtime/platform/Preferences.h"
#include "runtime/render/TrailRenderer.h"
#include "runtime/ui/Animator.h"
#include "runtime/ui/EventSystem.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/RectTransform.h"

namespace game {

namespace {

// The level is the one reached, not the one cleared, because loadScene compares it after adding 1.
// Clearing level 5 makes it 6 and unlocks "ball_up_begin".
struct LevelAchievement {
  int level;
  const char* id;
};
constexpr LevelAchievement kAchievements[] = {
    {6, "ball_up_begin"},      {16, "ball_jump_tester"},     {21, "ring_spoiler"},
    {31, "ball_booster"},      {56, "ball_way_deliner"},     {61, "perfect_jumper"},
    {76, "excellent_jump_master"}, {90, "magical_mover"},    {96, "ring_tower_wisdom"},
    {101, "immortal_jumper"},
};

rt::Image* imageOf(rt::SceneObject* o) { return o ? o->getComponent<rt::Image>() : nullptr; }

// The continue button: the image of the countdown's grandparent.
rt::SceneObject* continueButtonOf(rt::Image* countdown) {
  rt::SceneObject* parent = countdown ? countdown->object().parent() : nullptr;
  return parent ? parent->parent() : nullptr;
}

rt::Animator* animatorOf(const rt::Ref<rt::SceneObject>& o) {
  return o ? o->getComponent<rt::Animator>() : nullptr;
}

// A player who moves on before a won burst of coins has come out would lose
// it with the reload: it comes out now instead, and the reload pays it like
// every coin still in flight.
void releaseCoinsStillToCome(UIManager& ui) {
  // Tapping on within a second of clearLevel leaves coinCollect pending, for example. It is
  // cancelled and then called directly, so its coins exist when the scene unloads and
  // coinMover::onDestroy pays their 50.
  for (void (UIManager::*burst)() :
       {&UIManager::coinCollect, &UIManager::coinDoubleCollect, &UIManager::chestCoinCollect,
        &UIManager::coinChestDoubleCollect}) {
    if (!ui.isInvoking(burst)) continue;
    ui.cancelInvoke(burst);
    (ui.*burst)();
  }
}

}  // namespace

// Fills in the whole game-over screen while it is still hidden; loadWait shows it 0.8 seconds
// later. The texts must therefore not depend on the screen being active.
void UIManager::gameOver() {
  rt::World& w = world();
  rt::Preferences& store = prefs(w);
  Vibration::Vibrate(w, 15);
  AdsCotroller::ShowAds(w);
  if (AnalyticsLogger* a = platform(w).analytics) a->logEvent("LevelFails");
  for (rt::Text* t : {totalScore.get(), totalScore1.get()})
    if (t) t->setText(std::to_string(currentScore));
  if (rt::Text* t = highScoreTxt.get())
    t->setText("BEST : " + std::to_string(store.getInt(keys::kHighScore)));
  // Breaks the stored streak that clearWit counts towards "ball22". The in-memory lvlContClear is
  // left as it is.
  store.setInt(keys::kClearsInARow, 0);
  invoke(&UIManager::loadWait, 0.8f);
  if (rt::Image* countdown = fillAlrt.get()) {
    countdown->setFillAmount(1);
    if (rt::SceneObject* button = continueButtonOf(countdown)) {
      button->setActive(true);
      // Each death has its own countdown: a button dimmed when the last one
      // ran out (in the frames between a continue video's end and the
      // revival it paid for) is usable again.
      if (rt::Image* face = imageOf(button)) face->setColor({1, 1, 1, 1});
    }
  }
  if (rt::Image* screen = imageOf(ovrCanvas.get()))
    if (bgInt >= 0 && size_t(bgInt) < bgSprites.size()) screen->setSprite(bgSprites[size_t(bgInt)]);
  int level = store.getInt(keys::kLevel);
  // Stays 0 when there is no ball to ask about or nobody answers. The conversion to int below cuts
  // the fraction, so 47.9 reads "47% COMPLETED".
  float progress = 0;
  const PlayEvents& events = playEvents(w);
  if (rt::SceneObject* ball = ask(events.cameraTarget, nullptr))
    progress = ask(events.ballProgress, std::nullopt, *ball).value_or(progress);
  if (rt::Text* t = lvlPercentage.get()) t->setText(std::to_string(int(progress)) + "% COMPLETED");
  if (rt::Text* t = ovrCrntTxt.get()) {
    t->setText(std::to_string(level));
    rt::SceneObject* parent = t->object().parent();
    rt::Image* copy = imageOf(parent ? parent->child(2) : nullptr);
    rt::Image* bar = imageOf(fillLvlImage.get());
    // The game-over bar takes its fill from the heads-up bar instead of working it out from the
    // progress, so both show the same length.
    if (copy && bar) copy->setFillAmount(bar->fillAmount());
  }
  if (rt::Text* t = ovrNxtTxt.get()) t->setText(std::to_string(saturatingAdd(level, 1)));
}

void UIManager::loadWait() {
  if (rt::SceneObject* screen = ovrCanvas.get()) screen->setActive(true);
  invoke(&UIManager::manageAnimator, 3.0f);
}

// Flips the state instead of setting it, so the result depends on how often it has run: once 3
// seconds after the screen appears, and again 0.3 seconds after a revival. Another call would turn
// the outcome round.
void UIManager::manageAnimator() {
  if (rt::Animator* anim = animatorOf(ovrCanvas)) anim->setEnabled(!anim->enabled());
}

// An alpha other than 1 marks a continue button as used up. Both the pressed object and the
// countdown's own button are checked, so the tap is ignored even when the selection is something
// else. gameOver makes the button opaque again for the next death.
void UIManager::startAgain() {
  rt::World& w = world();
  auto* events = w.findSystem<rt::EventSystem>();
  rt::Image* pressed = events ? imageOf(events->selected()) : nullptr;
  if (pressed && pressed->color().a != 1.0f) return;
  rt::Image* button = imageOf(continueButtonOf(fillAlrt.get()));
  if (button && button->color().a != 1.0f) return;
  if (SoundManager* s = w.findObjectOfType<SoundManager>()) s->onButtonTap();
  if (isReachable(w)) {
    if (demoads* ads = w.findObjectOfType<demoads>()) ads->ShowAd();
    return;
  }
  noInternet({.parent = w.find("frontCanvas"), .message = "No Internet", .localPosition = {0, 140, 0}});
}

// The ball is revived at once, behind the closing screen. The 0.3 seconds give the "ovrBack"
// animation time before closeFailPop hides the object it plays on.
void UIManager::afterRewardAd() {
  const PlayEvents& events = playEvents(world());
  if (rt::SceneObject* ball = ask(events.cameraTarget, nullptr)) raise(events.reviveBall, *ball);
  if (rt::Animator* anim = animatorOf(ovrCanvas)) anim->setTrigger("ovrBack");
  invoke(&UIManager::manageAnimator, 0.3f);
  invoke(&UIManager::closeFailPop, 0.3f);
}

void UIManager::closeFailPop() {
  if (rt::SceneObject* screen = ovrCanvas.get()) screen->setActive(false);
}

// The level number stays as it is on this path; only loadScene raises it.
void UIManager::tapToRestart() {
  if (SoundManager* s = world().findObjectOfType<SoundManager>()) s->onButtonTap();
  if (rt::SceneObject* fade = fadeIn.get()) fade->setActive(true);
  invoke(&UIManager::ttRestart, 0.25f);
}

void UIManager::ttRestart() {
  // currentScore is class-wide and would outlive the reload, so a restart has to clear it by hand.
  // loadScene does not, and the score carries on into the next level.
  currentScore = 0;
  rt::Preferences& store = prefs(world());
  store.setInt(keys::kRestarts, saturatingAdd(store.getInt(keys::kRestarts), 1));
  (void)store.getInt(keys::kRestarts);  // read back; nothing decides on it
  world().reloadActiveScene();
}

// The new level must be stored before the reload, since awake and start of the fresh scene read it
// from the preferences. Online services are optional: without them the level still goes up.
void UIManager::loadScene() {
  rt::World& w = world();
  rt::Preferences& store = prefs(w);
  int level = saturatingAdd(store.getInt(keys::kLevel), 1);
  store.setInt(keys::kLevel, level);
  GameServices* services = platform(w).gameServices;
  if (services) services->reportScore(level, "leaderboard_levels");
  // No two entries share a level, so at most one matches.
  for (const LevelAchievement& a : kAchievements) {
    if (a.level != level) continue;
    w.log().info("level" + std::to_string(level));
    if (services) services->unlockAchievement(a.id);
  }
  // Has to come right before the reload, which drops the calls still pending in this scene.
  releaseCoinsStillToCome(*this);
  w.reloadActiveScene();
}

void UIManager::adForShield() {
  rt::World& w = world();
  if (isReachable(w)) {
    if (SoundManager* s = w.findObjectOfType<SoundManager>()) s->onButtonTap();
    if (demoads* ads = w.findObjectOfType<demoads>()) ads->ShowAd();
    return;
  }
  // The message is placed relative to the pressed button: a button at y = -300 puts it at 475.
  // With nothing selected it appears at 775.
  float y = 0;
  if (auto* events = w.findSystem<rt::EventSystem>())
    if (rt::SceneObject* pressed = events->selected()) y = pressed->transform().localPosition().y;
  noInternet({.parent = shieldCanvas.get(), .message = "No Internet", .scale = 0.9f,
              .localPosition = {0, y + 775, 0}});
}

// Closes the offer as declainShield does, but first marks the player as protected, shows the
// ball's first child and turns its trail off. All this is done before enableLevel is raised, so
// play starts with the shield in place.
void UIManager::aftrAdOfShield() {
  if (rt::SceneObject* front = frontCanvas.get()) front->setActive(true);
  if (rt::SceneObject* store = storeCanvas.get()) store->setActive(false);
  if (rt::SceneObject* shield = shieldCanvas.get()) shield->setActive(false);
  isShieldProtected = true;
  const PlayEvents& events = playEvents(world());
  if (rt::SceneObject* ball = ask(events.cameraTarget, nullptr)) {
    if (rt::SceneObject* aura = ball->child(0)) aura->setActive(true);
    if (auto* trail = ball->getComponent<rt::TrailRenderer>()) trail->setEnabled(false);
  }
  raise(events.enableLevel);
}

// Raises enableLevel as well, because the level has to start whichever answer the player gives.
void UIManager::declainShield() {
  if (rt::SceneObject* front = frontCanvas.get()) front->setActive(true);
  if (rt::SceneObject* store = storeCanvas.get()) store->setActive(false);
  if (rt::SceneObject* shield = shieldCanvas.get()) shield->setActive(false);
  raise(playEvents(world()).enableLevel);
}

}  // namespace game
