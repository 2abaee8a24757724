// UIManager: the level controller of the play scene. It builds the level
// (UIManager_level.cpp), runs the heads-up display, and drives the
// screens that follow a clear or a death (the other UIManager_*.cpp files).
//
// Class-wide values live for the whole run of the application: a reload of
// the play scene keeps them, a new launch starts them afresh.
#pragma once

#include <string>
#include <vector>

#include "game/core/class_wide.h"
#include "game/core/floating_text.h"
#include "runtime/render/Material.h"
#include "runtime/scene/World.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Sprite.h"
#include "runtime/ui/Text.h"

namespace game {

// A burst of flying coins (see coinMover) made from the template "coin".
struct CoinBurst {
  rt::SceneObject* parent = nullptr;  // the coins' parent
  std::string fromObject;             // they start at this object's position
  int count = 10;
  int value = 5;                      // coins each adds on arrival
  float force = 25000;                // the scatter push
  float speedScale = 1.0f;            // homing speed: a whole 35..59 times this
  float waitMin = 0.25f, waitMax = 0.6f;  // scatter time before homing
  bool resetScale = false;            // local scale 1 after parenting
  bool atParentOrigin = false;        // local position (0, 0, 0) instead of fromObject
  bool realSpeed = false;             // homing speed drawn over [speedMin, speedMax]
  float speedMin = 0, speedMax = 0;
};

class UIManager : public rt::Behaviour {
 public:
  // ---- class-wide ----
  static inline bool isSound = true;
  static inline bool isVibrate = false;
  static inline int currentScore = 0;
  static inline int lvlContClear = 0;
  static inline bool isafterads = false;
  static inline bool isafterspin = false;
  static inline bool shieldBool = false;
  static inline bool doubleCoinRewardBool = false;
  static inline bool openChestRewarddBool = false;
  static inline bool chestCoinDoubleRewardBool = false;
  static inline const bool classWide =
      ClassWide::keep("UIManager", {{"isSound", isSound},
                                    {"isVibrate", isVibrate},
                                    {"currentScore", currentScore},
                                    {"lvlContClear", lvlContClear},
                                    {"isafterads", isafterads},
                                    {"isafterspin", isafterspin},
                                    {"shieldBool", shieldBool},
                                    {"doubleCoinRewardBool", doubleCoinRewardBool},
                                    {"openChestRewarddBool", openChestRewarddBool},
                                    {"chestCoinDoubleRewardBool", chestCoinDoubleRewardBool}});

  // ---- level (set by setLevel and creation) ----
  int circleCount = 10;
  int spikeCount = 0;
  std::vector<int> spikeInt;
  int bgInt = 0;
  std::vector<rt::SpriteRef> bgSprites;
  std::vector<rt::MaterialPtr> currentMaterial;
  rt::MaterialPtr pinkMaterial;
  rt::MaterialPtr yellowMaterial;
  rt::Ref<rt::Text> lvlTxt;
  rt::Ref<rt::Text> nxtLvlTxt;

  // ---- HUD ----
  rt::Ref<rt::SceneObject> fillLvlImage;  // an Image with a fill; parent's child 1 is the badge
  rt::Ref<rt::Text> coinText;
  rt::Ref<rt::Text> coinInStore;
  rt::Ref<rt::Text> crntScrParent;  // child 0 holds a second label
  rt::Ref<rt::SceneObject> banner_img;
  rt::Ref<rt::SceneObject> shieldBallObj;
  rt::Ref<rt::Image> fillAlrt;       // the continue countdown
  bool isLevelClear = false;
  bool canTap = false;
  bool loopOnce = false;
  float tempTime = 0;
  float finalTempTime = 0;
  rt::Ref<rt::Image> chestObj;
  rt::Ref<rt::Text> chstFillTxt;
  float tempFill = 0;
  float netFloat = 0;
  std::vector<std::string> goodGreetTxt;
  std::vector<std::string> badGreetTxt;

  // ---- screens ----
  rt::Ref<rt::SceneObject> homeCanvas;
  rt::Ref<rt::SceneObject> frontCanvas;
  rt::Ref<rt::SceneObject> storeCanvas;
  rt::Ref<rt::SceneObject> ovrCanvas;
  rt::Ref<rt::SceneObject> shieldCanvas;
  rt::Ref<rt::SceneObject> spinCanvas;
  rt::Ref<rt::SceneObject> rewardCanvas;
  rt::Ref<rt::SceneObject> clearPop;
  rt::Ref<rt::SceneObject> fadeIn;
  rt::Ref<rt::SceneObject> chestRewardPop;
  rt::Ref<rt::SceneObject> skinRewardPop;
  rt::Ref<rt::SceneObject> coinRewardPop;
  rt::Ref<rt::SceneObject> chestBallParent;
  rt::Ref<rt::SceneObject> displayBall;
  rt::Ref<rt::Text> clrPLvl, clrPSc, clrPSc2, clrPBstS;
  rt::Ref<rt::Text> totalScore, totalScore1, highScoreTxt, lvlPercentage, ovrCrntTxt, ovrNxtTxt;
  bool isShieldProtected = false;

  // ---- lifecycle ----
  void awake() override;  // builds the level (UIManager_level.cpp)
  void start() override;
  void update() override;

  // ---- HUD and messages ----
  void showGreet(const std::string& type);
  void countFill();

  // ---- clear and death ----
  void clearWit();
  rt::StepRoutine levelClear(rt::Ref<rt::SceneObject> ball);
  void loadWaiter();
  void clearLevel();
  void coinCollect();
  void coinDoubleCollect();
  void doubleCoinReward();
  void afterDoubleCoinOnClearRewardAd();
  void tapToContinue();
  void loadScene();
  void openChestReward();
  void noThanksChest();
  void afterOpenChestAdReward();
  void chestBallChecking();
  void equipBall();
  void continueGame();
  void chestCoinDoubleReward();
  void afterChestCoinDoubleRewardAd();
  void chestCoinCollect();
  void coinChestDoubleCollect();
  void startRewardForSpin();
  void closeSpinCanvas();
  void spinRewardComplete();
  void opnGiftCanvas();
  void gameOver();
  void loadWait();
  void startAgain();
  void tapToRestart();
  void ttRestart();
  void adForShield();
  void declainShield();
  void manageAnimator();
  void closeFailPop();
  void afterRewardAd();
  void aftrAdOfShield();

  // Makes a burst of flying coins.
  void spawnCoins(const CoinBurst& burst);
  // Shows the "No Internet" message and plays the error sound.
  void noInternet(const FloatingTextSpec& spec);
  static bool isReachable(rt::World& world);

 private:
  void hudStep();
  void askVideoOnPressed(bool& flag);
  void giveChestCoinPrize();
  void showCoinDisplayBalance();
  void fadeToNextLevel();
  rt::StepRoutine iswait_banner();
};

}  // namespace game
