// The random unlock for coins on the real store: the charge, the roll's
// length and ticks, the winner, the price, and the refusals (too few coins,
// nothing left on the page, a press while a roll runs).
#include <gtest/gtest.h>

#include <set>

#include "game/scene/screens_motion.h"
#include "game/scene/skins.h"
#include "runtime/ui/CanvasGroup.h"
#include "tests/support/store_world.h"

namespace game {
namespace {

using test::shown;
using test::StoreWorld;

constexpr size_t kSelected = 0, kUnselected = 1, kLock = 2, kModel = 3, kHighlight = 5;
constexpr float kFrame = StoreWorld::kFrame;
constexpr double kEps = 1e-6;

// A store message stands at (0, y) under its parent at 0.9 of its size, and
// rises and pops from there (RiseAndFade) in the frames since.
void expectPlacedAt(rt::SceneObject& popup, float y) {
  rt::Vec3 at = popup.transform().localPosition();
  EXPECT_EQ(at.x, 0.0f);
  EXPECT_GE(at.y, y);
  EXPECT_LE(at.y, y + 60) << "a message starts at y " << y << " and rises slowly";
  float scale = popup.transform().localScale().x;
  EXPECT_LE(scale, 0.9f + 1e-5f);
  EXPECT_GE(scale, 0.9f * 0.5f);
}

// The store on a given seed, with its random-unlock controls at hand.
struct Shop {
  StoreWorld s;
  explicit Shop(uint64_t seed = 1) : s(seed) {}
  cameraFollow& cam() { return s.camera(); }
  rt::SceneObject& buyButton() { return cam().buyBtn->object(); }
  float buyAlpha() { return cam().buyBtn->color().a; }
  bool rolling() { return cam().storeBackBtn->color().a != 1.0f; }
  // Mixer time of a clip started by the click of the tap just made (the
  // click is handled on the tap's last frame).
  double clickTime() { return s.mixer().time() - kFrame; }
  void prepare(int coins, int ownedUpTo = 1) {
    s.prefs().setInt(keys::kCoin, coins);
    for (int n = 1; n <= ownedUpTo; ++n) s.prefs().setString(ballKey(n), keys::kAvailable);
    s.load();
    s.openStore();
    ASSERT_EQ(s.pager().currentPage, 0);
  }
  void rollForAHundredCoins();
};

// Over several seeds, so the drawn lengths and waits cover their ranges.
TEST(RandomUnlock, HundredCoinsRollTwoToThreeAndAHalfSecondsAndWinALockedCoinBall) {
  for (uint64_t seed = 1; seed <= 8; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Shop shop(seed);
    shop.rollForAHundredCoins();
  }
}

void Shop::rollForAHundredCoins() {
  prepare(100);
  ASSERT_TRUE(s.tap(&buyButton()));
  const double clicked = clickTime();
  const double clickedAt = s.world->time().time;
  EXPECT_EQ(s.prefs().getInt(keys::kCoin), 0) << "charged at once";
  EXPECT_EQ(s.prefs().getInt(keys::kRequiredCoin), 500);
  EXPECT_EQ(cam().requiredCoin->text(), "500");
  EXPECT_EQ(buyAlpha(), 0.5f);
  EXPECT_EQ(cam().getCoinBtn->color().a, 0.5f);
  EXPECT_TRUE(rolling());

  // While it rolls, the highlight sits on one candidate at a time and
  // uncovers it; nothing is owned yet.
  std::set<int> picked;
  int frames = 0;
  while (rolling() && frames < 4 * 60) {
    s.frames(1);
    ++frames;
    if (!rolling()) break;
    int lit = 0;
    for (int n = 2; n <= 9; ++n) {
      if (!s.tileShows(n, kHighlight)) continue;
      ++lit;
      picked.insert(n);
      EXPECT_FALSE(s.tileShows(n, kLock)) << ballKey(n);
    }
    EXPECT_LE(lit, 1);
    EXPECT_FALSE(s.tileShows(1, kHighlight)) << "an owned ball is no candidate";
    EXPECT_EQ(s.prefs().getString(keys::kCurrentBall), "ball1");
  }
  const double rolled = s.world->time().time - clickedAt;
  EXPECT_GE(rolled, 2.0 - kEps);
  EXPECT_LE(rolled, 3.5 + kFrame + kEps);
  EXPECT_GE(picked.size(), 2u) << "the highlight moves among the candidates";

  // The winner: owned, worn, uncovered; the others stay locked.
  std::string winner = s.prefs().getString(keys::kCurrentBall);
  auto number = ballNumber(winner);
  ASSERT_TRUE(number.has_value()) << winner;
  EXPECT_GE(*number, 2);
  EXPECT_LE(*number, 9);
  for (int n = 1; n <= 9; ++n) {
    SCOPED_TRACE(ballKey(n));
    bool won = n == *number;
    EXPECT_EQ(s.prefs().getString(ballKey(n)) == keys::kAvailable, won || n == 1);
    EXPECT_EQ(s.tileShows(n, kSelected), won);
    EXPECT_FALSE(s.tileShows(n, kHighlight));
    EXPECT_EQ(s.tileShows(n, kLock), !won && n != 1);
    if (n == 1) {
      EXPECT_TRUE(s.tileShows(n, kUnselected)) << "ball 1 is owned, not worn";
    }
  }
  EXPECT_TRUE(s.tileShows(*number, kModel));
  EXPECT_TRUE(s.item(*number).isAvailable);
  EXPECT_EQ(s.prefs().getInt(keys::kCoin), 0);
  EXPECT_EQ(s.prefs().getInt(keys::kRequiredCoin), 500);
  EXPECT_EQ(buyAlpha(), 1.0f);
  EXPECT_EQ(cam().getCoinBtn->color().a, 1.0f);
  EXPECT_EQ(s.startsOf("finalSelectClip").size(), 1u) << "the unlock fanfare";

  // The ticks: each 0.05 to 0.3 s after the one before (whole frames), the
  // first after the click, and one more after the stopper.
  const double awarded = s.mixer().time() - kFrame;
  s.frames(60);
  std::vector<double> ticks = s.startsOf("randomCountClip");
  ASSERT_GE(ticks.size(), 8u) << "2 s at no more than 0.3 s a tick";
  double previous = clicked;
  for (double t : ticks) {
    EXPECT_GE(t - previous, 0.05 - kEps);
    EXPECT_LE(t - previous, 0.3 + kFrame + kEps);
    previous = t;
  }
  // Delayed calls run before routines: a tick due on the stopper's frame
  // comes after the stopper.
  size_t after = 0;
  for (double t : ticks) after += t > awarded - kEps;
  EXPECT_EQ(after, 1u) << "one tick follows the stopper";
}

TEST(RandomUnlock, TheLastLockedBallOfThePageIsWonAtOnceAndOneTickFollows) {
  Shop shop;
  StoreWorld& s = shop.s;
  shop.prepare(150, 8);
  ASSERT_TRUE(s.tap(&shop.buyButton()));
  const double clicked = shop.clickTime();
  EXPECT_EQ(s.prefs().getString("ball9"), keys::kAvailable);
  EXPECT_EQ(s.prefs().getString(keys::kCurrentBall), "ball9");
  EXPECT_TRUE(s.tileShows(9, kSelected));
  EXPECT_FALSE(s.tileShows(9, kLock));
  EXPECT_EQ(s.prefs().getInt(keys::kCoin), 50);
  EXPECT_EQ(s.prefs().getInt(keys::kRequiredCoin), 500);
  EXPECT_FALSE(shop.rolling());
  EXPECT_EQ(shop.buyAlpha(), 1.0f);
  EXPECT_TRUE(s.startsOf("randomCountClip").empty());

  s.frames(150);
  std::vector<double> ticks = s.startsOf("randomCountClip");
  ASSERT_EQ(ticks.size(), 1u);
  EXPECT_GE(ticks[0] - clicked, 0.05 - kEps);
  EXPECT_LE(ticks[0] - clicked, 0.3 + kFrame + kEps);
  EXPECT_FALSE(s.tileShows(9, kHighlight)) << "the tick after the award lights nothing";
}

// Refusals charge nothing, keep the price and start no roll.
TEST(RandomUnlockRefusals, TooFewCoinsOrNothingLeftOnThePageIsRefusedWithAMessage) {
  struct Case {
    const char* message;
    int coins;
    int ownedUpTo;
    const char* clip;
  };
  for (Case c : {Case{"No Enough Coins", 99, 1, "noEnoughCoinClip"},
                 Case{"No More Balls", 1000, 9, "netErrClip"}}) {
    SCOPED_TRACE(c.message);
    StoreWorld w;
    w.prefs().setInt(keys::kCoin, c.coins);
    for (int n = 1; n <= c.ownedUpTo; ++n) w.prefs().setString(ballKey(n), keys::kAvailable);
    w.load();
    w.openStore();
    size_t sounds = w.startsOf(c.clip).size();
    ASSERT_TRUE(w.tap(&w.camera().buyBtn->object()));
    auto popups = w.popupsUnder("store_");
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(StoreWorld::textOf(popups[0]), c.message);
    expectPlacedAt(*popups[0], -450);
    EXPECT_EQ(w.startsOf(c.clip).size(), sounds + 1);
    EXPECT_EQ(w.prefs().getInt(keys::kCoin), c.coins);
    EXPECT_EQ(w.prefs().getInt(keys::kRequiredCoin), 100);
    EXPECT_EQ(w.camera().requiredCoin->text(), "100");
    EXPECT_EQ(w.camera().buyBtn->color().a, 1.0f);
    w.frames(60);
    EXPECT_TRUE(w.startsOf("randomCountClip").empty()) << "no roll";
    EXPECT_EQ(w.prefs().getString(keys::kCurrentBall), "ball1");
    w.frames(90);
    EXPECT_TRUE(w.popupsUnder("store_").empty()) << "gone after 2 s";
  }
}

TEST(RandomUnlock, PressesDuringARollAreToldToWaitAndTheWayBackIsShut) {
  Shop shop;
  StoreWorld& s = shop.s;
  shop.prepare(1000);
  ASSERT_TRUE(s.tap(&shop.buyButton()));
  ASSERT_TRUE(shop.rolling());
  const int coins = s.prefs().getInt(keys::kCoin);

  ASSERT_TRUE(s.tap(&shop.buyButton()));
  EXPECT_EQ(s.messagesUnder("store_"), std::vector<std::string>{"Please Wait"});
  EXPECT_EQ(s.prefs().getInt(keys::kCoin), coins) << "no second charge";
  EXPECT_EQ(s.prefs().getInt(keys::kRequiredCoin), 500);

  ASSERT_TRUE(s.tap(&shop.cam().getCoinBtn->object()));
  auto popups = s.popupsUnder("watchVideo");
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_EQ(StoreWorld::textOf(popups[0]), "Please Wait");
  expectPlacedAt(*popups[0], 125);
  EXPECT_EQ(s.videoAds.shows, 0) << "no video asked";

  ASSERT_TRUE(s.tap(&shop.cam().storeBackBtn->object()));
  EXPECT_TRUE(shown(s.store())) << "the back button waits for the roll";
  s.pressBack();
  EXPECT_TRUE(shown(s.store())) << "and so does the back key";

  ASSERT_TRUE(s.runUntil([&] { return !shop.rolling(); }, 4 * 60));
  s.pressBack();
  EXPECT_FALSE(shown(s.store()));
  EXPECT_TRUE(shown(s.ui().frontCanvas.get()));
}

}  // namespace
}  // namespace game

namespace game {
namespace {

// A won ball is revealed large at the end of the roll, and the reveal holds
// nothing up: the way back opens with the roll's end as before, and the
// reveal catches no taps. Wearing a ball owned before is no reveal.
TEST(RandomUnlock, TheWonBallIsRevealedWithoutDelayingAnything) {
  Shop shop(3);
  StoreWorld& s = shop.s;
  shop.prepare(100);
  auto* reveal = s.world->findObjectOfType<StoreReveal>();
  ASSERT_NE(reveal, nullptr);
  ASSERT_TRUE(s.tap(&shop.buyButton()));
  while (shop.rolling()) {
    EXPECT_TRUE(reveal->revealing().empty()) << "nothing is shown before the roll ends";
    s.frames(1);
  }
  s.frames(1);
  const std::string winner = s.prefs().getString(keys::kCurrentBall);
  EXPECT_EQ(reveal->revealing(), winner);
  rt::SceneObject* layer = test::findUnder(s.store(), "reveal");
  ASSERT_TRUE(layer && test::shown(layer));
  auto* name = test::findUnder(layer, "name")->getComponent<rt::Text>();
  EXPECT_EQ(name->text(), skin(*ballNumber(winner)).name);
  auto* group = layer->getComponent<rt::CanvasGroup>();
  ASSERT_NE(group, nullptr);
  EXPECT_FALSE(group->blocksRaycasts()) << "the reveal catches no taps";
  // The owned ball tapped under the reveal is worn at once.
  ASSERT_TRUE(s.tapTile(1));
  EXPECT_EQ(s.prefs().getString(keys::kCurrentBall), "ball1");
  s.frames(int(StoreReveal::kSeconds * 60) + 2);
  EXPECT_TRUE(reveal->revealing().empty()) << "the owned ball was no reveal, and the reveal ended";
  EXPECT_FALSE(test::shown(layer));
  // Wearing the won ball again (owned now) reveals nothing.
  ASSERT_TRUE(s.tapTile(*ballNumber(winner)));
  s.frames(1);
  EXPECT_TRUE(reveal->revealing().empty());
}

}  // namespace
}  // namespace game
