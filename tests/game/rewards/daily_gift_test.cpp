#include <gtest/gtest.h>

#include <numeric>

#include "game/autoplay/taps.h"
#include "game/core/pref_keys.h"
#include "game/rewards/DailyRewardController.h"
#include "game/services/demoads.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/EventSystem.h"
#include "tests/support/game_scene_parts.h"
#include "tests/support/game_world.h"

namespace game {
namespace {

struct DailyGiftTest : ::testing::Test {
  test::GameWorld g;
  UIManager& ui = test::addUiParts(*g.world);
  DailyRewardController* gift = nullptr;
  rt::SceneObject* collect = nullptr;

  rt::SceneObject& widget(const char* name, rt::SceneObject* parent, rt::Vec2 at) {
    auto& r = rt::RectTransform::create(*g.world, name, parent);
    r.setSize({200, 100});
    r.setAnchoredPosition(at);
    return r.object();
  }

  void SetUp() override {
    rt::World& w = *g.world;
    w.system<rt::EventSystem>();
    rt::SceneObject& canvas = *w.find("ui");
    rt::SceneObject& panel = widget("rewardCanvas", &canvas, {0, 0});
    panel.getComponent<rt::RectTransform>()->setSize({900, 1200});
    rt::SceneObject& balance = widget("balance", &panel, {0, 500});
    widget("label", &balance, {0, 0}).addComponent<rt::Text>();
    ui.rewardCanvas = &panel;
    rt::SceneObject& button = widget("giftBtn", &canvas, {0, -800});
    widget("countdown", &button, {0, 0});
    widget("ready", &button, {0, 0});
    widget("rewardCoinParent", &panel, {0, 0});
    w.createObject("demoads").addComponent<demoads>();
    gift = &w.createObject("gift").addComponent<DailyRewardController>();
    gift->giftBtn = &button;
    gift->timeDisplayText = &widget("time", button.child(0), {0, 0}).addComponent<rt::Text>();
    collect = &widget("noThanks", &panel, {-200, -300});
    collect->addComponent<rt::Image>();
    collect->addComponent<rt::Button>().addListener([this] { gift->CollectReward(); });
    gift->noThanks = collect;
    gift->adBtn = &widget("adBtn", &panel, {200, -300});
    gift->continueBtn = &widget("continueBtn", &panel, {0, -450});
    gift->valTxt = &widget("valTxt", &panel, {0, 0});
    gift->valTxt->addComponent<rt::Text>().setText("+50");
    panel.setActive(false);
    g.frames(1);
  }
  // Lets every coin piece of the panel land (destroyed = paid).
  int settleCoins() {
    for (coinMover* c : g.world->findObjectsOfType<coinMover>(true)) g.world->destroy(c->object());
    g.frames(1);
    return g.prefs().getInt(keys::kCoin);
  }
};

TEST_F(DailyGiftTest, FreshProfileOffersTheGiftAndCollectPaysFiftyOnce) {
  EXPECT_TRUE(gift->giftBtn->child(1)->activeSelf()) << "ready at once";
  gift->opnGiftCanvas();
  EXPECT_TRUE(ui.rewardCanvas->activeSelf());
  ASSERT_TRUE(tapControl(*g.world, *collect));
  std::vector<int> values = test::coinValues(*g.world);
  EXPECT_EQ(values, std::vector<int>(10, 5));
  ASSERT_TRUE(tapControl(*g.world, *collect));  // the button is disabled now
  EXPECT_EQ(test::coinValues(*g.world).size(), 10u);
  EXPECT_EQ(settleCoins(), 50);
  g.clock.advanceSeconds(1);
  g.frames(1);
  EXPECT_FALSE(gift->giftBtn->child(1)->activeSelf()) << "the cooldown restarted";
  EXPECT_EQ(gift->timeDisplayText->text(), "05:59:59");
}

TEST_F(DailyGiftTest, DoublingPaysOneHundredAndNotTheFifty) {
  gift->opnGiftCanvas();
  gift->doubleReward();
  EXPECT_TRUE(DailyRewardController::isboublereward);
  g.frames(1);
  ASSERT_TRUE(g.videoAds.deliver(ShowResult::Finished));
  EXPECT_FALSE(DailyRewardController::isboublereward);
  EXPECT_EQ(gift->valTxt->getComponent<rt::Text>()->text(), "+100");
  EXPECT_FALSE(gift->noThanks->activeSelf());
  EXPECT_TRUE(gift->continueBtn->activeSelf());
  EXPECT_EQ(test::coinValues(*g.world), std::vector<int>(10, 10));
  EXPECT_EQ(settleCoins(), 100);
}

TEST_F(DailyGiftTest, SkippedVideoLeavesBothChoices) {
  gift->opnGiftCanvas();
  gift->doubleReward();
  ASSERT_TRUE(g.videoAds.deliver(ShowResult::Skipped));
  EXPECT_FALSE(DailyRewardController::isboublereward);
  EXPECT_TRUE(gift->noThanks->activeSelf());
  EXPECT_TRUE(gift->adBtn->activeSelf());
  EXPECT_TRUE(test::coinValues(*g.world).empty());
}

TEST_F(DailyGiftTest, OfflineDoubleShowsNoInternet) {
  g.reachability.reachable = false;
  gift->opnGiftCanvas();
  gift->doubleReward();
  EXPECT_EQ(g.videoAds.shows, 0);
  bool shown = false;
  for (rt::Text* t : g.world->findObjectsOfType<rt::Text>()) shown |= t->text() == "No Internet";
  EXPECT_TRUE(shown);
}

}  // namespace
}  // namespace game
