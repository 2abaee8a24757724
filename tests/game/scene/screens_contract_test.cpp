// The layout the game's behaviours rely on: which objects the screens hold,
// by field, name and child index, as the behaviours read them.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "game/core/ball_keys.h"
#include "game/rewards/AdTimeSpan.h"
#include "game/rewards/AdWait.h"
#include "game/rewards/DailyRewardController.h"
#include "game/rewards/FortuneWheelManager.h"
#include "game/rewards/ballAdWait.h"
#include "game/rewards/spinWait.h"
#include "game/scene/skins.h"
#include "game/services/AdsCotroller.h"
#include "game/services/Analytics.h"
#include "game/services/ScoreReporter.h"
#include "game/services/demoads.h"
#include "game/store/StoreManager.h"
#include "game/store/storeScroll.h"
#include "runtime/render/MeshRenderer.h"
#include "runtime/ui/Animator.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/ScrollView.h"
#include "runtime/ui/Text.h"
#include "tests/game/scene/screens_test_world.h"

namespace game {
namespace {

using rt::SceneObject;
using test::findUnder;

// gtest builds a new fixture, and with it a new world, for each test, so a test may reload the
// scene or add objects without affecting the next. The tests start from the fields of UIManager
// and cameraFollow or from a search of the world, then check parents, names and child indices.
// Moving a child in the screen builder can therefore break a test even when the picture looks the
// same.
class ScreensContract : public ::testing::Test {
 protected:
  test::ScreensWorld s;
  UIManager& ui() { return *s.ui; }
  cameraFollow& cam() { return *s.cam; }

  // ui() and cam() dereference these pointers without a check. A fatal failure in SetUp makes
  // gtest skip the test body, so a missing manager is reported instead of crashing the test.
  void SetUp() override {
    ASSERT_NE(s.ui, nullptr);
    ASSERT_NE(s.cam, nullptr);
  }
  // Both helpers accept null, so a missing object and a missing component fail the same
  // expectation. Only the last step of a lookup is covered: in textOf(a->child(5)->child(0)) the
  // inner child must already be known to exist.
  static rt::Text* textOf(SceneObject* o) { return o ? o->getComponent<rt::Text>() : nullptr; }
  static rt::Image* imageOf(SceneObject* o) { return o ? o->getComponent<rt::Image>() : nullptr; }
};

TEST_F(ScreensContract, EveryScreenExistsWithItsStartingStateAndImage) {
  // One row per screen. needsImage is false for the shield and store canvases, whose roots are not
  // required to carry an Image of their own.
  struct Screen {
    const char* what;
    SceneObject* object;
    bool active;
    bool needsImage;
  };
  const Screen screens[] = {
      {"homeCanvas", ui().homeCanvas.get(), true, true},
      {"ovrCanvas", ui().ovrCanvas.get(), false, true},
      {"clearPop", ui().clearPop.get(), false, true},
      {"chestRewardPop", ui().chestRewardPop.get(), false, true},
      {"skinRewardPop", ui().skinRewardPop.get(), false, true},
      {"coinRewardPop", ui().coinRewardPop.get(), false, true},
      {"shieldCanvas", ui().shieldCanvas.get(), false, false},
      {"storeCanvas", ui().storeCanvas.get(), false, false},
      {"spinCanvas", ui().spinCanvas.get(), false, true},
      {"rewardCanvas", ui().rewardCanvas.get(), false, true},
      {"fadeIn", ui().fadeIn.get(), false, true},
  };
  // A missing object ends the test because the following lines use it, while a wrong state or
  // image only records a failure and lets the loop go on. The name is streamed since each row
  // fails at the same source line.
  for (const Screen& sc : screens) {
    ASSERT_NE(sc.object, nullptr) << sc.what;
    EXPECT_EQ(sc.object->activeSelf(), sc.active) << sc.what;
    if (sc.needsImage) {
      EXPECT_NE(imageOf(sc.object), nullptr) << sc.what;
    }
  }
  EXPECT_EQ(ui().rewardCanvas->name(), "rewardCanvas");
  // The home screen must let a tap on empty space through to start the game.
  EXPECT_FALSE(imageOf(ui().homeCanvas.get())->raycastTarget());
  // The HUD stays the scene's own.
  EXPECT_EQ(ui().frontCanvas.get(), s.world().find("frontCanvas"));
  ASSERT_TRUE(ui().banner_img);
}

TEST_F(ScreensContract, ScreensAnimateOnTheTriggersTheGameSets) {
  struct Parameter {
    SceneObject* object;
    const char* name;
  };
  // Each trigger is looked for on the object that owns it. The settings trigger belongs to the
  // gear button held by cameraFollow, the other three to whole screens.
  for (Parameter p :
       {Parameter{ui().homeCanvas.get(), "homeBack"}, Parameter{ui().ovrCanvas.get(), "ovrBack"},
        Parameter{ui().rewardCanvas.get(), "rewardBack"},
        Parameter{cam().settingButton.get(), "isSetting"}}) {
    ASSERT_NE(p.object, nullptr) << p.name;
    // The game asks for the object's first Animator.
    auto* anim = p.object->getComponent<rt::Animator>();
    ASSERT_NE(anim, nullptr) << p.name;
    // This proves that the trigger's name is known to the animator, not what it plays.
    EXPECT_TRUE(anim->hasParameter(p.name)) << p.name;
  }
}

TEST_F(ScreensContract, HomeScreenHoldsItsControlsAsTheGameReadsThem) {
  SceneObject* home = ui().homeCanvas.get();
  ASSERT_TRUE(cam().crntLvl && cam().nxtLvl);
  EXPECT_TRUE(cam().crntLvl->object().isChildOf(*home));

  SceneObject* store = s.world().find("store");
  ASSERT_NE(store, nullptr);
  EXPECT_TRUE(store->isChildOf(*home));
  ASSERT_NE(store->child(0), nullptr) << "the badge dot";

  auto* gift = s.world().findObjectOfType<DailyRewardController>();
  ASSERT_NE(gift, nullptr);
  EXPECT_TRUE(gift->object().isChildOf(*home));
  ASSERT_TRUE(gift->giftBtn);
  // The gift button's children are told apart by index: 0 is the countdown and 1 the ready mark.
  // Putting a new child in front of them would shift both.
  SceneObject* countdown = gift->giftBtn->child(0);
  ASSERT_NE(countdown, nullptr);
  ASSERT_NE(gift->giftBtn->child(1), nullptr) << "the ready mark";
  SceneObject* time = findUnder(countdown, "timeDisplayText");
  ASSERT_NE(time, nullptr);
  // The label can be reached by name under the countdown and through the controller's field. Both
  // routes must end at the same Text, or one label would be updated while another is on show.
  EXPECT_EQ(textOf(time), gift->timeDisplayText.get());
  // UIManager and the gift controller each hold a reference to the gift screen, and both must mean
  // the same object.
  EXPECT_EQ(gift->rewardCanvas.get(), ui().rewardCanvas.get());

  auto* wheel = s.world().findObjectOfType<spinWait>();
  ASSERT_NE(wheel, nullptr);
  EXPECT_NE(wheel->object().child(2), nullptr) << "the wheel button's ready mark";
  ASSERT_TRUE(wheel->timeDisplayText);
  auto* win = s.world().findObjectOfType<ballAdWait>();
  ASSERT_NE(win, nullptr);
  EXPECT_NE(win->object().child(0), nullptr) << "the offer's ready mark";
  ASSERT_TRUE(win->timeDisplayText);

  // The loop takes the addresses of the fields, so the references themselves are tested for being
  // set before they are followed. Both switches must be descendants of the settings button.
  for (const rt::Ref<rt::Image>* b : {&cam().soundBtn, &cam().vibrateBtn}) {
    ASSERT_TRUE(*b);
    EXPECT_TRUE((*b)->object().isChildOf(*cam().settingButton));
  }
  for (const rt::SpriteRef* sprite : {&cam().onSoundSprite, &cam().offSoundSprite,
                                      &cam().onVibrateSprite, &cam().offVibrateSprite})
    EXPECT_TRUE(*sprite);
  // If the on and off sprites were the same, a switch would look alike in both states.
  EXPECT_NE(cam().onSoundSprite, cam().offSoundSprite);
  EXPECT_NE(cam().onVibrateSprite, cam().offVibrateSprite);
}

TEST_F(ScreensContract, FailScreenChainsTheContinueCountdownAndTheBarCopy) {
  SceneObject* fail = ui().ovrCanvas.get();
  for (const rt::Ref<rt::Text>* t : {&ui().totalScore, &ui().totalScore1, &ui().highScoreTxt,
                                     &ui().lvlPercentage, &ui().ovrCrntTxt, &ui().ovrNxtTxt}) {
    ASSERT_TRUE(*t);
    EXPECT_TRUE((*t)->object().isChildOf(*fail));
  }
  // The bar is reached from a label: up to the parent of ovrCrntTxt, then to that parent's third
  // child. The label and the bar must stay siblings, with the bar at index 2.
  rt::Image* bar = imageOf(ui().ovrCrntTxt->object().parent()->child(2));
  ASSERT_NE(bar, nullptr);
  // A fill amount cuts an image only when its type is Filled, so the type matters as much as the
  // direction.
  EXPECT_EQ(bar->type(), rt::Image::Type::Filled);
  EXPECT_EQ(bar->fillMethod(), rt::Image::FillMethod::Horizontal);

  ASSERT_TRUE(ui().fillAlrt);
  EXPECT_EQ(ui().fillAlrt->fillMethod(), rt::Image::FillMethod::Radial360);
  // The continue button is exactly two levels above the countdown ring. An extra wrapper between
  // them would make this walk stop at the wrong object.
  SceneObject* button = ui().fillAlrt->object().parent()->parent();
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->isChildOf(*fail));
  ASSERT_NE(imageOf(button), nullptr);
  EXPECT_EQ(imageOf(button)->color().a, 1.0f) << "usable at first";
  EXPECT_NE(button->getComponent<rt::Button>(), nullptr);
}

TEST_F(ScreensContract, ClearScreenHoldsItsLabelsChestAndCoinAnchor) {
  SceneObject* clear = ui().clearPop.get();
  for (const rt::Ref<rt::Text>* t :
       {&ui().clrPLvl, &ui().clrPSc, &ui().clrPSc2, &ui().clrPBstS, &ui().chstFillTxt}) {
    ASSERT_TRUE(*t);
    EXPECT_TRUE((*t)->object().isChildOf(*clear));
  }
  ASSERT_TRUE(ui().chestObj);
  // The chest's picture has to be Filled for its progress to show. The direction is left open
  // except that Vertical is ruled out.
  EXPECT_EQ(ui().chestObj->type(), rt::Image::Type::Filled);
  EXPECT_NE(ui().chestObj->fillMethod(), rt::Image::FillMethod::Vertical);
  SceneObject* got = findUnder(clear, "GotCoins");
  ASSERT_NE(got, nullptr);
  // GotCoins is found by name, but its two labels are found by position, so both must stay its
  // first two children.
  EXPECT_NE(textOf(got->child(0)), nullptr);
  EXPECT_NE(textOf(got->child(1)), nullptr);
  SceneObject* twice = findUnder(clear, "chestAdButton");
  ASSERT_NE(twice, nullptr);
  EXPECT_NE(twice->getComponent<rt::Button>(), nullptr);
}

TEST_F(ScreensContract, ChestScreensHoldTheirPrizesAtTheirIndices) {
  SceneObject* chest = ui().chestRewardPop.get();
  // The coin label is the first child of the chest screen's sixth child. The outer step is
  // asserted because the next line dereferences it.
  ASSERT_NE(chest->child(5), nullptr);
  EXPECT_NE(textOf(chest->child(5)->child(0)), nullptr) << "the chest screen's coin label";

  ASSERT_TRUE(ui().chestBallParent);
  EXPECT_TRUE(ui().chestBallParent->isChildOf(*ui().skinRewardPop));
  // At least nine, not exactly nine: only indices 0 to 8 are checked, so further children may
  // follow the models.
  ASSERT_GE(ui().chestBallParent->childCount(), 9u);
  for (int i = 0; i < 9; ++i) {
    SceneObject* model = ui().chestBallParent->child(size_t(i));
    // Index i holds ball 28 + i, so index 0 is ball 28 and index 8 is ball 36. These are the same
    // nine balls as on the store's fourth page.
    EXPECT_EQ(model->name(), ballKey(28 + i));
    EXPECT_FALSE(model->activeSelf());
    auto* mesh = model->getComponent<rt::MeshRenderer>();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->material, skinMaterial(28 + i));
  }

  SceneObject* coins = ui().coinRewardPop.get();
  // Seven children are needed because index 6 is read below.
  ASSERT_GE(coins->childCount(), 7u);
  EXPECT_NE(textOf(coins->child(1)->child(0)), nullptr) << "the prize screen's coin label";
  for (size_t i : {3u, 4u, 5u}) EXPECT_NE(test::buttonOf(coins->child(i)), nullptr) << i;
  // Buttons 3 and 4 are the first choice the player sees. Button 5 starts hidden because it takes
  // their place once the reward is doubled.
  EXPECT_TRUE(coins->child(3)->activeSelf());
  EXPECT_TRUE(coins->child(4)->activeSelf());
  EXPECT_FALSE(coins->child(5)->activeSelf());
  EXPECT_NE(textOf(coins->child(6)->child(0)), nullptr);
  EXPECT_NE(textOf(coins->child(6)->child(1)), nullptr);
  EXPECT_NE(findUnder(coins, "GotCoins"), nullptr);
}

TEST_F(ScreensContract, ShieldOfferHoldsEveryBallModelByKey) {
  SceneObject* models = ui().shieldCanvas->child(0);
  ASSERT_NE(models, nullptr);
  // The count must match exactly here, so a ball added to kBallCount also needs a model in this
  // screen.
  ASSERT_EQ(models->childCount(), size_t(kBallCount));
  for (int n = 1; n <= kBallCount; ++n) {
    // Ball numbers start at 1 and child indices at 0, so ball n is child n - 1. The name and
    // material checks catch models that are all present but in the wrong order.
    SceneObject* model = models->child(size_t(n - 1));
    EXPECT_EQ(model->name(), ballKey(n));
    EXPECT_FALSE(model->activeSelf());
    auto* mesh = model->getComponent<rt::MeshRenderer>();
    ASSERT_NE(mesh, nullptr) << n;
    EXPECT_EQ(mesh->material, skinMaterial(n));
  }
}

TEST_F(ScreensContract, StoreHoldsFourPagesOfNineTilesWithSevenChildren) {
  // The store canvas starts inactive, so the search has to be told to include inactive objects to
  // find the pager at all.
  auto pagers = s.world().findObjectsOfType<storeScroll>(true);
  ASSERT_EQ(pagers.size(), 1u);
  storeScroll& pager = *pagers.front();
  EXPECT_TRUE(pager.object().isChildOf(*ui().storeCanvas));
  auto* view = pager.object().getComponent<rt::ScrollView>();
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->content(), nullptr);
  SceneObject& content = view->content()->object();
  ASSERT_EQ(content.childCount(), 4u);
  // Collects the view counts of the nine video balls. The range 2 to 10 has nine values, so a set
  // of nine means that each value is used once; a single repeat would leave it at eight.
  std::set<int> views;
  for (int p = 0; p < 4; ++p) {
    SceneObject* page = content.child(size_t(p));
    EXPECT_EQ(page->name(), "part" + std::to_string(p + 1));
    ASSERT_EQ(page->childCount(), 9u);
    for (int t = 0; t < 9; ++t) {
      // Balls run on from page to page: page 0, tile 0 is ball 1, page 2, tile 4 is 2 * 9 + 4 + 1
      // = 23, and page 3, tile 8 is ball 36.
      int n = p * 9 + t + 1;
      SceneObject* tile = page->child(size_t(t));
      SCOPED_TRACE(ballKey(n));
      EXPECT_EQ(tile->name(), ballKey(n));
      EXPECT_EQ(tile->childCount(), 7u);
      auto* item = tile->getComponent<StoreManager>();
      ASSERT_NE(item, nullptr);
      EXPECT_EQ(item->selfButton.get(), tile->getComponent<rt::Button>());
      // The second page holds the video balls and the third the challenge balls. Ball 14 is
      // therefore ad based, ball 23 task based and ball 30 neither.
      EXPECT_EQ(item->adBasedBall, n >= 10 && n <= 18);
      EXPECT_EQ(item->taskBasedBall, n >= 19 && n <= 27);
      // Text and flag must agree both ways: a challenge ball without text fails, and so does any
      // other ball that has one.
      EXPECT_EQ(item->taskText.empty(), !item->taskBasedBall);
      auto* mesh = tile->child(3)->getComponent<rt::MeshRenderer>();
      ASSERT_NE(mesh, nullptr) << "child 3 is the ball model";
      EXPECT_EQ(mesh->material, skinMaterial(n));
      EXPECT_FALSE(tile->child(0)->activeSelf()) << "selected mark";
      EXPECT_FALSE(tile->child(5)->activeSelf()) << "roll highlight";
      if (item->adBasedBall) {
        EXPECT_GE(item->AdCount, 2);
        EXPECT_LE(item->AdCount, 10);
        views.insert(item->AdCount);
        EXPECT_NE(textOf(tile->child(6)->child(0)), nullptr) << "the views label";
      }
    }
  }
  EXPECT_EQ(views.size(), 9u) << "the nine video balls need 2 to 10 views, each a different count";

  ASSERT_TRUE(pager.pageSelectionIcons);
  // One icon for each of the four pages, each with an Image. pageObj below likewise needs four
  // children.
  ASSERT_EQ(pager.pageSelectionIcons->childCount(), 4u);
  for (size_t i = 0; i < 4; ++i) EXPECT_NE(imageOf(pager.pageSelectionIcons->child(i)), nullptr);
  EXPECT_TRUE(pager.selectedPage && pager.unselectedPage);
  ASSERT_TRUE(pager.pageObj);
  ASSERT_EQ(pager.pageObj->childCount(), 4u);
}

// The task texts say exactly what the game checks before it unlocks each ball.
TEST_F(ScreensContract, ChallengeBallsSayWhatUnlocksThem) {
  // Each entry lists fragments that must occur in the ball's text. The search is case sensitive
  // but ignores order, so a sentence can be reworded as long as its fragments stay. A changed
  // condition in the game needs both the text and this table updated.
  struct Task {
    int ball;
    std::vector<std::string> words;
  };
  const Task tasks[] = {
      {19, {"500"}},           {20, {"aura", "twice", "attempt"}},
      {21, {"10", "session"}}, {22, {"5", "row", "dying"}},
      {23, {"30 seconds"}},    {24, {"chest", "video", "5"}},
      {25, {"1500"}},          {26, {"25", "session"}},
      {27, {"level 101"}},
  };
  for (const Task& t : tasks) {
    SceneObject* tile = findUnder(ui().storeCanvas.get(), ballKey(t.ball));
    ASSERT_NE(tile, nullptr);
    const std::string& text = tile->getComponent<StoreManager>()->taskText;
    for (const std::string& w : t.words)
      EXPECT_NE(text.find(w), std::string::npos) << t.ball << ": " << text;
  }
}

TEST_F(ScreensContract, StorePanelsHoldTheOffersTheGameFinds) {
  SceneObject* store = ui().storeCanvas.get();
  ASSERT_NE(store->child(0), nullptr);
  EXPECT_FALSE(store->child(0)->activeSelf()) << "the offer shows only with enough coins";
  storeScroll& pager = *s.world().findObjectsOfType<storeScroll>(true).front();
  SceneObject* panels = pager.pageObj.get();

  ASSERT_TRUE(cam().buyBtn && cam().requiredCoin && cam().getCoinBtn && cam().storeBackBtn);
  // The panels are told apart by index: the coin purchase is in panel 0, the video offer in panel
  // 1 and the challenge text in panel 2.
  EXPECT_TRUE(cam().buyBtn->object().isChildOf(*panels->child(0)));
  EXPECT_TRUE(cam().requiredCoin->object().isChildOf(*panels->child(0)));
  EXPECT_NE(textOf(cam().buyBtn->object().child(0)), nullptr);
  EXPECT_NE(textOf(cam().getCoinBtn->object().child(0)), nullptr);
  EXPECT_EQ(cam().getCoinBtn->object().parent()->name(), "watchVideo");

  auto offers = s.world().findObjectsOfType<AdWait>(true);
  ASSERT_EQ(offers.size(), 1u);
  AdWait& offer = *offers.front();
  EXPECT_TRUE(offer.object().isChildOf(*panels->child(1)));
  ASSERT_TRUE(offer.askAdButton && offer.adBtn && offer.timeDisplay && offer.timeDisplayText);
  // One field holds the Button component and the other its object. They must belong together so
  // that hiding adBtn hides what the player taps.
  EXPECT_EQ(&offer.askAdButton->object(), offer.adBtn.get()) << "the button hides while waiting";
  // The label has to be inside timeDisplay so that it appears and disappears with it.
  EXPECT_TRUE(offer.timeDisplayText->object().isChildOf(*offer.timeDisplay));
  EXPECT_NE(findUnder(panels->child(1), "adUnlock"), nullptr);

  SceneObject* task = findUnder(store, "taskText");
  ASSERT_NE(task, nullptr);
  EXPECT_NE(textOf(task), nullptr);
  EXPECT_TRUE(task->isChildOf(*panels->child(2)));

  for (const char* name : {"store_", "rewardCoinParent", "coinDisplay"})
    EXPECT_NE(findUnder(store, name), nullptr) << name;
  ASSERT_TRUE(ui().coinInStore);
  EXPECT_TRUE(ui().coinInStore->object().isChildOf(*store));
}

TEST_F(ScreensContract, WheelAndGiftScreensAreWired) {
  auto wheels = s.world().findObjectsOfType<FortuneWheelManager>(true);
  ASSERT_EQ(wheels.size(), 1u);
  FortuneWheelManager& wheel = *wheels.front();
  EXPECT_TRUE(wheel.object().isChildOf(*ui().spinCanvas));
  ASSERT_TRUE(wheel.Circle && wheel.spinButton && wheel.buyButton && wheel.closeBtn);
  EXPECT_NE(findUnder(ui().spinCanvas.get(), "coinParent"), nullptr);

  SceneObject* gift = ui().rewardCanvas.get();
  EXPECT_NE(textOf(gift->child(0)->child(0)), nullptr) << "the gift screen's coin label";
  // No inactive search is needed here, because this controller sits on the home screen, which
  // starts active.
  auto* daily = s.world().findObjectOfType<DailyRewardController>();
  for (const rt::Ref<SceneObject>* o : {&daily->noThanks, &daily->adBtn, &daily->continueBtn}) {
    ASSERT_TRUE(*o);
    EXPECT_TRUE((*o)->isChildOf(*gift));
    EXPECT_NE((*o)->getComponent<rt::Button>(), nullptr);
  }
  // valTxt refers to an object rather than to a Text, so the component is checked separately.
  ASSERT_TRUE(daily->valTxt);
  EXPECT_NE(daily->valTxt->getComponent<rt::Text>(), nullptr);
  EXPECT_NE(findUnder(gift, "rewardCoinParent"), nullptr);
}

TEST_F(ScreensContract, EachServiceLivesOnAnObjectOfItsOwn) {
  std::set<SceneObject*> owners;
  // A generic lambda because each service has its own type. A fatal assertion inside it returns
  // from the lambda only, so one missing service does not keep the others from being checked.
  auto one = [&](auto* found, const char* what) {
    ASSERT_NE(found, nullptr) << what;
    // insert reports false in second when the object is already in the set, which means that two
    // services share it.
    EXPECT_TRUE(owners.insert(&found->object()).second) << what << " shares its object";
    EXPECT_EQ(found->object().parent(), nullptr) << what << " must be a root (survives loads)";
  };
  one(s.world().findObjectOfType<AdsCotroller>(), "AdsCotroller");
  one(s.world().findObjectOfType<demoads>(), "demoads");
  one(s.world().findObjectOfType<AdTimeSpan>(), "AdTimeSpan");
  one(s.world().findObjectOfType<ScoreReporter>(), "ScoreReporter");
  one(s.world().findObjectOfType<Analytics>(), "Analytics");
}

// Every level reloads the play scene: the screens are built afresh, while the
// services that survive loads stay single.
TEST_F(ScreensContract, AReloadBuildsTheScreensAgainAndKeepsOneOfEachService) {
  s.frames(2);
  s.world().reloadActiveScene();
  s.frames(2);
  // The manager is looked up again because the fixture's pointer was taken before the reload.
  UIManager* fresh = s.world().findObjectOfType<UIManager>();
  ASSERT_NE(fresh, nullptr);
  ASSERT_TRUE(fresh->homeCanvas);
  EXPECT_TRUE(fresh->homeCanvas->activeSelf());
  ASSERT_TRUE(fresh->storeCanvas);
  EXPECT_EQ(s.world().findObjectsOfType<AdsCotroller>(true).size(), 1u);
  EXPECT_EQ(s.world().findObjectsOfType<ScoreReporter>(true).size(), 1u);
  // This controller belongs to the home screen, not to the surviving services. Finding just one,
  // inactive objects included, shows that the old screen has gone.
  EXPECT_EQ(s.world().findObjectsOfType<DailyRewardController>(true).size(), 1u);
}

TEST_F(ScreensContract, BuildingTwiceBuildsNothingMore) {
  // The fixture's world already has its screens, so a second build must leave the object count
  // unchanged.
  size_t before = s.world().objectCount();
  buildScreens(s.world());
  EXPECT_EQ(s.world().objectCount(), before);
}

}  // namespace
}  // namespace game
