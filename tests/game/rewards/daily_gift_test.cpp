#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <numeric>
#include <string>
#include <string_view>
#include <variant>

#include "game/autoplay/taps.h"
#include "game/core/pref_keys.h"
#include "game/rewards/DailyRewardController.h"
#include "game/services/demoads.h"
#include "runtime/platform/Preferences.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/EventSystem.h"
#include "tests/support/game_scene_parts.h"
#include "tests/support/game_world.h"

namespace game {
namespace {

struct DailyGiftTest : ::testing::Test {
  test::GameWorld g;
  // Members are initialised in order of declaration, so the world above must stay ahead of this
  // line.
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
  // The second tap still reports success, so the unchanged count of ten pieces is what shows that
  // nothing more was paid.
  EXPECT_EQ(test::coinValues(*g.world).size(), 10u);
  EXPECT_EQ(settleCoins(), 50);
  g.clock.advanceSeconds(1);
  g.frames(1);
  EXPECT_FALSE(gift->giftBtn->child(1)->activeSelf()) << "the cooldown restarted";
  EXPECT_EQ(gift->timeDisplayText->text(), "05:59:59");
}

// A preference store that shows what a power cut keeps: the values in memory
// (`live`) reach `durable` only when save() makes them durable; a frame's
// commit survives a killed process but not a power cut, so it keeps nothing.
struct PowerCutPrefs final : rt::Preferences {
  using Value = std::variant<int, float, std::string>;
  std::map<std::string, Value, std::less<>> live, durable;

  template <class Kind>
  Kind read(std::string_view key, Kind fallback) const {
    auto it = live.find(key);
    if (it == live.end() || !std::holds_alternative<Kind>(it->second)) return fallback;
    return std::get<Kind>(it->second);
  }
  int getInt(std::string_view key, int fallback) override { return read(key, fallback); }
  float getFloat(std::string_view key, float fallback) override { return read(key, fallback); }
  std::string getString(std::string_view key, std::string_view fallback) override {
    return read(key, std::string(fallback));
  }
  void setInt(std::string_view key, int value) override { live[std::string(key)] = value; }
  void setFloat(std::string_view key, float value) override { live[std::string(key)] = value; }
  void setString(std::string_view key, std::string_view value) override {
    live[std::string(key)] = std::string(value);
  }
  bool hasKey(std::string_view key) const override { return live.contains(key); }
  void commit() override {}
  void save() override { durable = live; }
  bool writesFailing() const override { return false; }
  const std::string& writeFailure() const override { return noFailure; }
  void powerCut() { live = durable; }
  const std::string noFailure;
};

// The daily gift on a PowerCutPrefs store. The fixture's own store takes the
// scene's last words (coins still flying when the World goes).
struct DailyGiftPowerCut : DailyGiftTest {
  PowerCutPrefs store;
  DailyGiftPowerCut() { g.platform.prefs = &store; }
  ~DailyGiftPowerCut() override { g.platform.prefs = g.store.get(); }
};

// Taking the gift starts its cooldown, durable at once: a power cut right
// after the tap (before any frame's commit could help) finds the gift taken,
// never offered a second time.
TEST_F(DailyGiftPowerCut, ATakenGiftStaysTakenThroughAPowerCut) {
  EXPECT_TRUE(gift->giftBtn->child(1)->activeSelf()) << "a fresh profile has the gift ready";
  gift->opnGiftCanvas();
  ASSERT_TRUE(tapControl(*g.world, *collect));
  store.powerCut();
  g.clock.advanceSeconds(1);
  g.frames(1);
  EXPECT_FALSE(gift->giftBtn->child(1)->activeSelf()) << "the gift was offered again";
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
  // Ten pieces of 10 make the 100; paying the plain gift as well would settle at 150.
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
  // The message may appear on any label, so every text found is compared instead of one known
  // object.
  for (rt::Text* t : g.world->findObjectsOfType<rt::Text>()) shown |= t->text() == "No Internet";
  EXPECT_TRUE(shown);
}

}  // namespace
}  // namespace game
