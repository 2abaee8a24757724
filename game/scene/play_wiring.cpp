/*
 * Fills the PlayEvents system with lambdas, so code that raises an event needs no knowledge of who
 * answers it. Handlers that need a scene object look it up on each call instead of keeping a
 * pointer, so they follow whatever the scene holds at that moment. When the lookup finds nothing,
 * queries answer false, null or nullopt and actions do nothing.
 */
#include "game/scene/play_wiring.h"

#include "game/ball/BallController.h"
#include "game/core/play_events.h"
#include "game/flow/UIManager.h"
#include "game/rewards/AdTimeSpan.h"
#include "game/rewards/DailyRewardController.h"
#include "game/rewards/FortuneWheelManager.h"
#include "game/rewards/reward_flags.h"
#include "game/scene/screen_table.h"
#include "game/store/cameraFollow.h"
#include "game/store/storeScroll.h"

namespace game {

namespace {

// An empty reference, as before the screen is built, counts as not shown.
bool shows(const rt::Ref<rt::SceneObject>& screen) { return screen && screen->activeInHierarchy(); }

BallController* ballOn(rt::SceneObject& ball) { return ball.getComponent<BallController>(); }

}  // namespace

void wirePlayEvents(rt::World& w) {
  PlayEvents& e = w.system<PlayEvents>();
  rt::World* world = &w;

  e.soundOn = [] { return UIManager::isSound; };
  e.vibrateOn = [] { return UIManager::isVibrate; };

  e.adCooldownOver = [world] {
    AdTimeSpan* span = world->findObjectOfType<AdTimeSpan>();
    // Without an AdTimeSpan the cooldown reads as not over.
    return span && span->CanShowAdNow();
  };
  e.restartAdCooldown = [world] {
    if (AdTimeSpan* span = world->findObjectOfType<AdTimeSpan>()) span->ResetNextReward();
  };

  e.clearVideoRequests = [] { clearRequestFlags(); };
  e.payVideoRequests = [world] { runRequestContinuations(*world); };
  // Each screen's route, from the screen table.
  e.payShownScreen = [world] {
    // The loop doesn't stop at the first match: with the fail screen and the wheel both showing,
    // isafterads and isafterspin are both set. Rows with a null videoPays are skipped.
    if (UIManager* ui = world->findObjectOfType<UIManager>())
      for (const ScreenRow& row : kScreens)
        if (row.videoPays && shows(ui->*row.field)) *row.videoPays = true;
  };

  e.activeBall = [world]() -> rt::SceneObject* {
    BallController* ball = world->findObjectOfType<BallController>();
    return ball ? &ball->object() : nullptr;
  };
  // nullopt means there is no ball, which a progress of 0 could not tell apart.
  e.activeBallProgress = [world]() -> std::optional<float> {
    if (BallController* ball = world->findObjectOfType<BallController>()) return ball->prcntage;
    return std::nullopt;
  };
  e.ballProgress = [](rt::SceneObject& ball) -> std::optional<float> {
    if (BallController* controller = ballOn(ball)) return controller->prcntage;
    return std::nullopt;
  };
  e.reviveBall = [](rt::SceneObject& ball) {
    if (BallController* controller = ballOn(ball)) controller->aftrStartAgain();
  };

  // Each handler below copies this lookup, so it stays valid after wirePlayEvents returns.
  auto camera = [world] { return world->findObjectOfType<cameraFollow>(); };
  e.cameraTarget = [camera]() -> rt::SceneObject* {
    cameraFollow* cam = camera();
    return cam ? cam->target.get() : nullptr;
  };
  e.setCameraFollows = [camera](bool follows) {
    if (cameraFollow* cam = camera()) cam->canFollow = follows;
  };
  e.hideTapHint = [camera] {
    // A hint that is already hidden is left alone, so repeated calls are harmless.
    if (cameraFollow* cam = camera())
      if (rt::SceneObject* h = cam->hand.get(); h && h->activeSelf()) h->setActive(false);
  };
  e.showLevelFlash = [camera] {
    // The flash is found by position, child 2, and the landing confetti is child 3; reordering the
    // camera's children would switch on the wrong object.
    if (cameraFollow* cam = camera())
      if (rt::SceneObject* flash = cam->object().child(2)) flash->setActive(true);
  };
  e.showLandingConfetti = [camera] {
    if (cameraFollow* cam = camera())
      if (rt::SceneObject* landing = cam->object().child(3)) landing->setActive(true);
  };
  e.filmTheFinalFall = [camera] {
    if (cameraFollow* cam = camera()) cam->offset = cameraFollow::kFinalOffset;
  };
  e.setLevel = [camera] {
    if (cameraFollow* cam = camera()) cam->setLevel();
  };
  e.enableLevel = [camera] {
    if (cameraFollow* cam = camera()) cam->enableLevel();
  };

  e.wheelSpinOffered = [world] {
    FortuneWheelManager* wheel = world->findObjectOfType<FortuneWheelManager>();
    // Only a fully opaque button counts as an offer; an alpha of 0.5 gives false.
    return wheel && wheel->buyButton && wheel->buyButton->color().a == 1.0f;
  };
  e.payWheelSpin = [world] {
    if (FortuneWheelManager* wheel = world->findObjectOfType<FortuneWheelManager>())
      wheel->afterRewardOfSpin();
  };
  e.openGift = [world] {
    if (DailyRewardController* gift = world->findObjectOfType<DailyRewardController>())
      gift->opnGiftCanvas();
  };

  e.openStoreAtVideoBalls = [world] {
    if (storeScroll* pager = world->findObjectOfType<storeScroll>()) pager->opnFromHome();
  };
  e.offerVideoBall = [camera] {
    if (cameraFollow* cam = camera()) cam->enableAdBasedBall();
  };
}

}  // namespace game
