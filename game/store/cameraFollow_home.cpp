// cameraFollow: the home screen, its settings panel and the home-to-play
// transition.
#include "game/core/ball_keys.h"
#include "game/core/pref_keys.h"
#include "game/core/saturating.h"
#include "game/core/services.h"
#include "game/core/stored_values.h"
#include "game/flow/SelectionScript.h"
#include "game/flow/UIManager.h"
#include "game/services/AdsCotroller.h"
#include "game/services/ShareIntent.h"
#include "game/sound/SoundManager.h"
#include "game/store/cameraFollow.h"
#include "runtime/platform/Preferences.h"
#include "runtime/platform/overlay_widgets.h"
#include "runtime/ui/Animator.h"
#include "runtime/ui/EventSystem.h"

namespace game {

namespace {
// A null reference counts as not shown, and so does an active object under a hidden parent,
// because the whole hierarchy is asked.
bool shows(const rt::Ref<rt::SceneObject>& o) { return o && o->activeInHierarchy(); }
// Accepts null, so callers can pass the result of child() or Ref::get() unchecked.
void setActive(rt::SceneObject* o, bool on) {
  if (o) o->setActive(on);
}
// The pointer is over a platform overlay (the game services' leaderboard or
// achievements screen, an ad): a tap there is the overlay's, even where it
// misses the overlay's buttons.
bool overOverlay(rt::World& w, rt::EventSystem& events) {
  rt::SceneObject* hit = events.raycast(w.input().pointerPosition);
  rt::RectTransform* rect = hit ? hit->getComponent<rt::RectTransform>() : nullptr;
  rt::Canvas* canvas = rect ? rect->canvas() : nullptr;
  return canvas && canvas->sortOrder() >= rt::overlay::kBannerSortOrder;
}
}  // namespace

// Paints the home screen from the stored preferences and the static sound and vibration flags.
// Each widget is tested first, so a scene without one of them still starts.
void cameraFollow::start() {
  rt::World& w = world();
  rt::Preferences& store = prefs(w);
  if (GameServices* gs = platform(w).gameServices) gs->initialize();
  if (rt::Image* b = soundBtn.get()) b->setSprite(UIManager::isSound ? onSoundSprite : offSoundSprite);
  if (rt::Image* b = vibrateBtn.get())
    b->setSprite(UIManager::isVibrate ? onVibrateSprite : offVibrateSprite);
  UIManager* ui = uiIns.get();
  // The background index must lie inside bgSprites; any other value leaves the image the scene
  // came with.
  if (ui && ui->homeCanvas && ui->bgInt >= 0 && size_t(ui->bgInt) < ui->bgSprites.size())
    if (auto* image = ui->homeCanvas->getComponent<rt::Image>())
      image->setSprite(ui->bgSprites[size_t(ui->bgInt)]);
  int level = store.getInt(keys::kLevel);
  if (rt::Text* t = crntLvl.get()) t->setText(std::to_string(level));
  if (rt::Text* t = nxtLvl.get()) t->setText(std::to_string(saturatingAdd(level, 1)));
  if (rt::Text* t = requiredCoin.get()) t->setText(std::to_string(store.getInt(keys::kRequiredCoin)));
  // The store canvas's first child shows only with at least 500 coins and while
  // kAllBallIsAvailable is still empty.
  if (ui && ui->storeCanvas)
    setActive(ui->storeCanvas->child(0),
              store.getInt(keys::kCoin) >= 500 && store.getString(keys::kAllBallIsAvailable).empty());
  // For the first 1.5 seconds canStartGame is not set here, and while it is false homeStep starts
  // no game and the settings, store and share buttons do nothing.
  invoke(&cameraFollow::startWaitr, 1.5f);
  alertCheck();
}

void cameraFollow::startWaitr() { SelectionScript::canStartGame = true; }

// Two separate reasons light the store button's badge: the coins cover the current price, or a
// ball is available whose alert key is still empty. The first test may hide the badge; the loop's
// result can only switch it on.
void cameraFollow::alertCheck() {
  rt::World& w = world();
  rt::Preferences& store = prefs(w);
  rt::SceneObject* storeButton = w.find("store");
  rt::SceneObject* badge = storeButton ? storeButton->child(0) : nullptr;
  setActive(badge, store.getInt(keys::kCoin) >= store.getInt(keys::kRequiredCoin) &&
                       store.getString(keys::kAllBallIsAvailable).empty());
  for (int i = 1; i <= kBallCount; ++i) {
    std::string ball = ballKey(i);
    if (store.getString(ball) == keys::kAvailable && store.getString(alertKey(ball)).empty())
      ++jCheck;
  }
  if (jCheck > 0) setActive(badge, true);
}

void cameraFollow::closeSettings() {
  isSetting = false;
  if (rt::SceneObject* panel = settingButton.get())
    if (auto* anim = panel->getComponent<rt::Animator>()) anim->setBool("isSetting", false);
}

void cameraFollow::homeStep() {
  rt::World& w = world();
  UIManager* ui = uiIns.get();
  if (isRewardedvideo) {
    // Cleared before the payout, so one rewarded video pays once and not again on the next frame.
    // It stands above the home screen tests, so the reward is handled even when that screen is
    // hidden.
    isRewardedvideo = false;
    afterRewardOfCoin();
  }
  if (!ui || !shows(ui->homeCanvas)) return;
  // Play has begun and the home screen is on its way out: neither the back
  // key (which would quit) nor a second tap (a second start) is its own.
  if (target) return;
  bool store = shows(ui->storeCanvas), gift = shows(ui->rewardCanvas);
  if (w.input().backReleased) {
    // The back key closes one layer at a time: it quits from the bare home screen, leaves the
    // store, or closes the settings. An open gift screen blocks all three. During a roll the
    // store's back button has alpha 0.5, so the store stays open until the alpha is exactly 1
    // again.
    if (!store && !gift && !isSetting) {
      w.log().info("Quit");
      w.quit();
    } else if (store && !gift && !isSetting && storeBackBtn && storeBackBtn->color().a == 1.0f) {
      ui->storeCanvas->setActive(false);
      setActive(ui->frontCanvas.get(), true);
    } else if (!store && !gift && isSetting) {
      closeSettings();
    }
  }
  auto* events = w.findSystem<rt::EventSystem>();
  // A lambda, so the raycast runs only on a frame where the pointer was released with no gift
  // open. Without an event system no tap counts as being on a control.
  auto onControl = [&] {
    return events && (events->isControlSelected() || overOverlay(w, *events));
  };
  if (w.input().pointerReleased && !gift && !onControl()) {
    // With the settings open, a tap on empty space only closes them; starting play takes another
    // tap.
    if (isSetting) {
      closeSettings();
    } else if (!store && !shows(ui->spinCanvas) && SelectionScript::canStartGame &&
               !shows(ui->shieldCanvas)) {
      startGameFromHere();
    }
  }
}

// Starts the way out of the home screen: the banner is requested after 0.2 seconds, and the canvas
// is hidden after 0.5, which leaves the homeBack animation that long to play.
void cameraFollow::closeHome() {
  if (AnalyticsLogger* a = platform(world()).analytics) a->logEvent("PlayGame");
  startRoutine(iswait_banner());
  if (UIManager* ui = uiIns.get())
    if (rt::SceneObject* home = ui->homeCanvas.get())
      if (auto* anim = home->getComponent<rt::Animator>()) anim->setTrigger("homeBack");
  invoke(&cameraFollow::closeHomewait, 0.5f);
}

void cameraFollow::closeHomewait() {
  UIManager* ui = uiIns.get();
  if (!ui) return;
  setActive(ui->homeCanvas.get(), false);
  // The shield screen is offered only from a spikeCount of 3 and without a shield already held;
  // otherwise play simply goes on.
  if (ui->spikeCount <= 2 || ui->isShieldProtected) return;
  std::string current = readCurrentBall(world());
  if (rt::SceneObject* shield = ui->shieldCanvas.get())
    if (rt::SceneObject* models = shield->child(0)) {
      // The children are copied to a list of references first, so destroying models cannot disturb
      // the walk over them.
      std::vector<rt::Ref<rt::SceneObject>> list;
      for (size_t i = 0; i < models->childCount(); ++i) list.emplace_back(models->child(i));
      for (auto& ref : list) {
        rt::SceneObject* model = ref.get();
        if (!model) continue;
        // Models are matched by object name, so each must be named exactly like the stored ball.
        // The match is kept for the shield screen and the rest are destroyed.
        if (model->name() == current) {
          model->setActive(true);
          ui->shieldBallObj = model;
        } else {
          world().destroy(*model);
        }
      }
    }
  setActive(ui->frontCanvas.get(), false);
  setActive(ui->storeCanvas.get(), false);
  setActive(ui->shieldCanvas.get(), true);
  setActive(levelObj.get(), false);
}

rt::StepRoutine cameraFollow::iswait_banner() {
  co_await rt::WaitSeconds(0.2f);
  AdsCotroller::ShowAds_banner();
}

void cameraFollow::onSetting() {
  if (!SelectionScript::canStartGame) return;
  if (SoundManager* s = soundIns.get()) s->onButtonTap();
  isSetting = !isSetting;
  if (rt::SceneObject* panel = settingButton.get())
    if (auto* anim = panel->getComponent<rt::Animator>()) anim->setBool("isSetting", isSetting);
}

void cameraFollow::onSound() {
  // Flipped before onButtonTap, so that call already runs under the new setting.
  UIManager::isSound = !UIManager::isSound;
  if (rt::Image* b = soundBtn.get()) b->setSprite(UIManager::isSound ? onSoundSprite : offSoundSprite);
  if (SoundManager* s = soundIns.get()) s->onButtonTap();
}

void cameraFollow::onVibrate() {
  UIManager::isVibrate = !UIManager::isVibrate;
  if (rt::Image* b = vibrateBtn.get())
    b->setSprite(UIManager::isVibrate ? onVibrateSprite : offVibrateSprite);
  if (SoundManager* s = soundIns.get()) s->onButtonTap();
}

// Shares the stored level as the score. While the settings are open the press only closes them,
// and before canStartGame is set it only makes the tap call.
void cameraFollow::onNoAds() {
  if (isSetting) {
    closeSettings();
    return;
  }
  if (SoundManager* s = soundIns.get()) s->onButtonTap();
  if (SelectionScript::canStartGame)
    ShareIntent::ShareScore(world(), std::to_string(prefs(world()).getInt(keys::kLevel)));
}

void cameraFollow::onLeaderboard() {
  if (SoundManager* s = soundIns.get()) s->onButtonTap();
  GameServices* gs = platform(world()).gameServices;
  if (!gs) return;
  // If the game services are not ready, this press only asks them to initialize; the leaderboard
  // needs a later press.
  if (gs->isInitialized())
    gs->showLeaderboard();
  else
    gs->initialize();
}

void cameraFollow::onAchievement() {
  if (SoundManager* s = soundIns.get()) s->onButtonTap();
  GameServices* gs = platform(world()).gameServices;
  if (!gs) return;
  // Same rule as the leaderboard: a press before initialization starts that instead of opening the
  // screen.
  if (gs->isInitialized())
    gs->showAchievements();
  else
    gs->initialize();
}

void cameraFollow::onRestorePurchase() {
  if (SoundManager* s = soundIns.get()) s->onButtonTap();
}

}  // namespace game
