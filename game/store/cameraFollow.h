// cameraFollow: the behaviour on the camera. Its camera part follows the ball
// (cameraFollow.cpp); it also owns the level bands' setLevel and enableLevel,
// and runs the home screen and the store's purchases (cameraFollow_home.cpp,
// cameraFollow_store.cpp). It stands with the store, the highest subsystem,
// since the home screen opens every other screen; the level controller and
// the ball reach it through the play events (game/core/play_events.h).
#pragma once

#include <string>
#include <vector>

#include "game/core/class_wide.h"
#include "runtime/scene/World.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Sprite.h"
#include "runtime/ui/Text.h"

namespace game {

class UIManager;
class SoundManager;

class cameraFollow : public rt::Behaviour {
 public:
  static inline bool isRewardedvideo = false;
  static inline const bool classWide =
      ClassWide::keep("cameraFollow", {{"isRewardedvideo", isRewardedvideo}});

  rt::Ref<rt::SceneObject> target;   // the ball being played
  float smoothSpeed = 0.125f;        // share of the remaining distance per frame
  rt::Vec3 offset{0, -2.6f, 9.0f};   // the camera eases toward target - offset
  bool canFollow = false;
  rt::Ref<rt::SceneObject> levelObj;  // shown when play begins
  rt::Ref<rt::SceneObject> hand;      // first-play tap hint
  rt::Ref<UIManager> uiIns;
  rt::Ref<SoundManager> soundIns;

  // ---- home screen and settings ----
  rt::Ref<rt::Image> soundBtn, vibrateBtn;
  rt::SpriteRef onSoundSprite, offSoundSprite, onVibrateSprite, offVibrateSprite;
  rt::Ref<rt::SceneObject> settingButton;  // its animator has the bool "isSetting"
  bool isSetting = false;
  rt::Ref<rt::Text> crntLvl, nxtLvl;
  rt::Ref<rt::Text> requiredCoin;  // the store's price label
  rt::Ref<rt::Image> storeBackBtn;
  int jCheck = 0;

  // ---- store ----
  std::vector<rt::Ref<rt::SceneObject>> allBalls;   // the page list
  std::vector<rt::Ref<rt::SceneObject>> tempBalls;  // its locked items
  rt::Ref<rt::Image> buyBtn, getCoinBtn;
  rt::Ref<rt::SceneObject> crntSelected;
  bool isRun = true;

  // The offset of the end-of-level fall: 25.5 above and 50 toward -z.
  static constexpr rt::Vec3 kFinalOffset{0, -25.5f, 50};

  void awake() override;
  void start() override;
  void update() override;

  void alertCheck();
  void onSetting();
  void onNoAds();
  void onSound();
  void onVibrate();
  void onLeaderboard();
  void onAchievement();
  void onRestorePurchase();

  // ---- store (cameraFollow_store.cpp) ----
  void onStore();
  void closeStore();
  void buyRendom();
  // Gathers the page's locked items, charges the price and starts the roll;
  // false when there was nothing to roll for (nothing is charged).
  bool addUnavailableBalls();
  rt::StepRoutine startRendomProcess();
  void processStopper();
  void enableAdBasedBall();
  void getCoin();
  void afterRewardOfCoin();

  void setLevel();
  void enableLevel();
  // Starts play with the stored ball (the home screen's tap calls it).
  void startGameFromHere();
  void closeHome();
  void closeHomewait();
  void startWaitr();
  rt::StepRoutine iswait_banner();

 private:
  void followStep();
  void homeStep();
  void closeSettings();
  void gatherCandidates();
  void award(bool restoreVideoButton);
  void storeMessage(const std::string& message, const char* parent = "store_",
                    rt::Vec3 at = {0, -450, 0});
};

}  // namespace game
