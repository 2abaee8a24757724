// What the bot's report tells of the player's progress, read off the real
// play scene as the bot plays with the store in use: the coin counter as it
// is shown, and each ball with what it cost.
#include "game/autoplay/shown_progress.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/core/ball_keys.h"
#include "runtime/platform/PrefStore.h"
#include "tests/support/autoplay_fixture.h"

namespace game {
namespace {

// One change, with the stored coins at the look that told it.
struct Told {
  ShownChange change;
  int storedCoins = 0;
  int look = 0;
};

TEST(ShownProgress, TellsTheCounterAsShownAndEachBallWithItsPrice) {
  test::BotWorld b(0, 7);
  b.prefs().setInt(keys::kCoin, 250);
  ShownProgress shown(*b.world);
  std::vector<Told> told;
  int looks = 0;
  b.onFrame = [&](test::BotWorld& w) {
    ++looks;
    for (const ShownChange& c : shown.look(*w.world))
      told.push_back({c, w.prefs().getInt(keys::kCoin), looks});
  };
  AutoplayOptions o = b.options(3);
  o.shop = true;
  ASSERT_EQ(b.run(o).levelsCleared, 3);

  ASSERT_FALSE(told.empty());
  ASSERT_EQ(told.front().change.kind, ShownChange::Kind::Coins);
  EXPECT_EQ(told.front().change.coins, 250) << "the counter's first value is the stored one";
  int bought = 0, counter = 0;
  for (size_t i = 0; i < told.size(); ++i) {
    const ShownChange& c = told[i].change;
    SCOPED_TRACE("change " + std::to_string(i));
    if (c.kind == ShownChange::Kind::Coins) {
      // Never more than is kept, and never down but by a purchase told in the
      // same look (a reloaded scene's counter still holds its builder's "0").
      EXPECT_LE(c.coins, told[i].storedCoins);
      bool paidNow = i + 1 < told.size() && told[i + 1].look == told[i].look &&
                     told[i + 1].change.kind == ShownChange::Kind::BallBought;
      EXPECT_TRUE(c.coins >= counter || paidNow) << c.coins << " after " << counter;
      counter = c.coins;
      continue;
    }
    EXPECT_EQ(b.prefs().getString(c.ball), keys::kAvailable) << c.ball;
    EXPECT_NE(c.ball, ballKey(1)) << "the starting ball is no news";
    if (c.kind != ShownChange::Kind::BallBought) continue;
    ++bought;
    EXPECT_EQ(c.price, 100) << "the first random unlock's price";
    // The counter told in the same look already shows what was left.
    ASSERT_GT(i, 0u);
    EXPECT_EQ(told[i - 1].look, told[i].look);
    EXPECT_EQ(told[i - 1].change.kind, ShownChange::Kind::Coins);
    EXPECT_EQ(told[i - 1].change.coins, told[i].storedCoins);
  }
  EXPECT_EQ(bought, 1) << "250 coins pay for one ball at 100, not the next at 500";
}

}  // namespace
}  // namespace game
