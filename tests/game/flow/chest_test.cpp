// The chest of the clear screen: a fifth of it per clear, opened by video on
// the fifth, its prizes, and what declining it costs.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/flow_world.h"

namespace game {
namespace {

using test::FlowWorld;
using test::shown;

// Waits until the clear screen's chest has filled up to the stored share.
bool chestFilled(FlowWorld& f) {
  // The stored share runs from 0 to 100 and the image's fill from 0 to 1, so 60 becomes 0.6. The
  // target is read once, before waiting, so the share must already be stored. The exact comparison
  // relies on the animation ending on the target itself; if it does not, the wait runs out and
  // this returns false.
  float target = std::min(1.0f, f.prefs().getFloat(keys::kChestFill) / 100.0f);
  return f.runUntil([&] { return f.ui().chestObj->fillAmount() == target; }, 400);
}

// From the clear screen on: the continue, and the next level once it loaded.
void continueToTheNextLevel(FlowWorld& f, rt::Ref<rt::SceneObject> screen, const char* button) {
  // Counted before the tap, so that a load is noticed however soon it comes. A failed ASSERT
  // leaves just this helper, which is why callers check HasFatalFailure afterwards.
  int loads = f.world->sceneLoadCount();
  f.tap(screen, button);
  ASSERT_TRUE(f.runUntil([&] { return f.world->sceneLoadCount() != loads; }, 60))
      << "\"" << button << "\" leads to the next level";
  f.step();
}

// All five clears run in one world, so the chest's share and the level carry over from one to the
// next: 20, 40, 60, 80, then 100.
TEST(Chest, FillsAFifthPerClearAndOpensOnTheFifth) {
  FlowWorld f;
  for (int clear = 1; clear <= 5; ++clear) {
    SCOPED_TRACE(clear);
    f.playToTheClearScreen();
    ASSERT_FALSE(HasFatalFailure());
    // Fetched anew on each pass, because the continue at the end of a pass loads a scene.
    UIManager& ui = f.ui();
    EXPECT_FLOAT_EQ(f.prefs().getFloat(keys::kChestFill), 20.0f * float(clear))
        << "stored with the screen";
    ASSERT_TRUE(chestFilled(f));
    EXPECT_EQ(ui.chstFillTxt->text(), std::to_string(20 * clear) + "%");
    if (clear < 5) {
      continueToTheNextLevel(f, ui.clearPop, "continue");
      ASSERT_FALSE(HasFatalFailure());
      EXPECT_EQ(f.prefs().getInt(keys::kLevel), clear + 1);
      continue;
    }
    // With the chest at 100 the same button opens the chest screen instead of loading a level, so
    // the level number must not move yet.
    f.tap(ui.clearPop, "continue");
    f.frames(20);
    EXPECT_TRUE(shown(ui.chestRewardPop)) << "the full chest";
    EXPECT_FALSE(shown(ui.clearPop));
    EXPECT_FALSE(shown(ui.fadeIn));
    // The share drops from 100 to 0 when the chest screen appears, before the player has chosen to
    // open or decline.
    EXPECT_FLOAT_EQ(f.prefs().getFloat(keys::kChestFill), 0);
    EXPECT_EQ(f.prefs().getInt(keys::kLevel), 5) << "still on the level just cleared";
    EXPECT_EQ(test::textOf(ui.chestRewardPop->child(5)->child(0)), std::to_string(f.coins()));
  }
}

enum class Prize { Coins, Ball };

struct OpeningCase {
  const char* name;
  int openedBefore;       // the stored "chstReward"
  bool chestBallsOwned;   // every chest ball (28..36) already won
  Prize prize;
  // Whether this opening also gives ball24, which comes on top of the main prize.
  bool ball24;
};

void PrintTo(const OpeningCase& c, std::ostream* os) { *os << c.name; }

// A clear that fills the chest, up to the chest screen.
void reachTheFullChest(FlowWorld& f) {
  // 80 stored plus the 20 of one clear makes 100, so a single clear is enough.
  f.prefs().setFloat(keys::kChestFill, 80);
  f.playToTheClearScreen();
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  ASSERT_TRUE(chestFilled(f));
  f.tap(f.ui().clearPop, "continue");
  f.frames(2);
  ASSERT_TRUE(shown(f.ui().chestRewardPop));
}

class ChestOpening : public ::testing::TestWithParam<OpeningCase> {};

// The count stored before the opening picks the prize: 2, 5 and 8 (the third, sixth and ninth
// opening) give a chest ball, the other counts listed give 50 coins. Count 2 with balls 28 to 36
// all owned falls back to coins.
TEST_P(ChestOpening, PaysCoinsOrAChestBall) {
  const OpeningCase& c = GetParam();
  FlowWorld f;
  f.prefs().setInt(keys::kChestReward, c.openedBefore);
  if (c.chestBallsOwned)
    for (int n = 28; n <= 36; ++n) f.prefs().setString("ball" + std::to_string(n), "isAvailable");
  reachTheFullChest(f);
  ASSERT_FALSE(HasFatalFailure());
  // Having no pieces is also true before the burst, so the pending coinCollect must be gone as
  // well. Otherwise the clear's 50 coins could land later and spoil the sums below.
  ASSERT_TRUE(f.runUntil([&] { return f.coinPieces() == 0 && !f.ui().isInvoking(&UIManager::coinCollect); }, 600));
  const int afterClear = f.coins();
  EXPECT_EQ(afterClear, 50);

  UIManager& ui = f.ui();
  f.tap(ui.chestRewardPop, "open");
  ASSERT_EQ(f.videoAds.shows, 1);
  EXPECT_EQ(f.prefs().getInt(keys::kChestReward), c.openedBefore) << "nothing before the video";
  ASSERT_TRUE(f.videoAds.deliver(ShowResult::Finished));
  EXPECT_EQ(f.prefs().getInt(keys::kChestReward), c.openedBefore + 1);
  EXPECT_EQ(f.owns("ball24"), c.ball24);
  EXPECT_FALSE(shown(ui.frontCanvas)) << "the prize screen brings its own counter";

  if (c.prize == Prize::Coins) {
    EXPECT_TRUE(shown(ui.coinRewardPop));
    EXPECT_FALSE(shown(ui.skinRewardPop));
    EXPECT_TRUE(f.control(ui.coinRewardPop, "double").activeSelf());
    EXPECT_FALSE(f.control(ui.coinRewardPop, "continue").activeSelf());
    ASSERT_TRUE(f.runUntil([&] { return f.coinPieces() > 0; }, 90)) << "the coins burst out";
    // The coins are worth 50 while still in the air; the balance follows once they land.
    EXPECT_EQ(f.coinsInFlight(), 50);
    ASSERT_TRUE(f.runUntil([&] { return f.coinPieces() == 0; }, 180)) << "they land in moments";
    EXPECT_EQ(f.coins(), afterClear + 50);
    continueToTheNextLevel(f, ui.coinRewardPop, "noThanks");
    ASSERT_FALSE(HasFatalFailure());
    // Checked again after the load: moving on must not pay the landed coins a second time.
    EXPECT_EQ(f.coins(), afterClear + 50);
  } else {
    EXPECT_TRUE(shown(ui.skinRewardPop));
    EXPECT_FALSE(shown(ui.coinRewardPop));
    rt::SceneObject* won = ui.displayBall.get();
    ASSERT_NE(won, nullptr);
    EXPECT_TRUE(won->activeSelf()) << "the won ball shows";
    int shownBalls = 0;
    // A bool adds 0 or 1, so this counts the active balls; exactly one may show.
    for (size_t i = 0; i < ui.chestBallParent->childCount(); ++i)
      shownBalls += ui.chestBallParent->child(i)->activeSelf();
    EXPECT_EQ(shownBalls, 1);
    const std::string name = won->name();
    EXPECT_TRUE(f.owns(name));
    // Skips the four letters of "ball": "ball31" gives 31.
    int n = std::stoi(name.substr(4));
    EXPECT_GE(n, 28);
    EXPECT_LE(n, 36);
    // Coin prizes burst within 90 frames, 1.5 s, so after two seconds an unwanted burst would have
    // begun.
    f.seconds(2);
    EXPECT_EQ(f.coinPieces(), 0) << "a ball, and no coins";
    continueToTheNextLevel(f, ui.skinRewardPop, "equip");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(f.prefs().getString(keys::kCurrentBall), name);
    EXPECT_EQ(f.coins(), afterClear);
    // The camera's target is checked once play has started, to prove that the equipped ball is the
    // one in use and not merely stored.
    f.startPlay();
    ASSERT_TRUE(f.cam().target);
    EXPECT_EQ(f.cam().target->name(), name) << "the next level is played with it";
  }
  EXPECT_EQ(f.prefs().getInt(keys::kLevel), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Openings, ChestOpening,
    ::testing::Values(OpeningCase{"First", 0, false, Prize::Coins, false},
                      OpeningCase{"Second", 1, false, Prize::Coins, false},
                      OpeningCase{"Third", 2, false, Prize::Ball, false},
                      OpeningCase{"ThirdWithEveryChestBallWon", 2, true, Prize::Coins, false},
                      OpeningCase{"Fourth", 3, false, Prize::Coins, false},
                      OpeningCase{"Fifth", 4, false, Prize::Coins, true},
                      OpeningCase{"Sixth", 5, false, Prize::Ball, false},
                      OpeningCase{"Ninth", 8, false, Prize::Ball, false}),
    [](const auto& row) { return std::string(row.param.name); });

// Run once with the coins landed and once going on at once; both must end at the same 200, so
// coins still pending or in the air have to be paid on leaving.
TEST(Chest, ADoubledCoinPrizePaysOneHundredMoreHoweverSoonThePlayerGoesOn) {
  for (bool waitForTheCoins : {true, false}) {
    SCOPED_TRACE(waitForTheCoins ? "after the coins land" : "at once");
    FlowWorld f;
    reachTheFullChest(f);
    ASSERT_FALSE(HasFatalFailure());
    UIManager& ui = f.ui();
    f.tap(ui.chestRewardPop, "open");
    ASSERT_TRUE(f.videoAds.deliver(ShowResult::Finished));
    f.step();
    f.tap(ui.coinRewardPop, "double");
    // The first video opened the chest, the second doubles its coins.
    ASSERT_EQ(f.videoAds.shows, 2);
    ASSERT_TRUE(f.videoAds.deliver(ShowResult::Finished));
    rt::SceneObject& got = f.control(ui.coinRewardPop, "GotCoins");
    EXPECT_EQ(test::textOf(got.child(0)), "+100");
    EXPECT_EQ(test::textOf(got.child(1)), "+100");
    EXPECT_FALSE(f.control(ui.coinRewardPop, "double").activeSelf());
    EXPECT_FALSE(f.control(ui.coinRewardPop, "noThanks").activeSelf());
    EXPECT_TRUE(f.control(ui.coinRewardPop, "continue").activeSelf());
    if (waitForTheCoins) {
      // The prize and its double burst separately. Between the two no piece may be in the air, so
      // both pending calls must be over too before the balance is read.
      ASSERT_TRUE(f.runUntil([&] {
        return f.coinPieces() == 0 && !ui.isInvoking(&UIManager::coinChestDoubleCollect) &&
               !ui.isInvoking(&UIManager::chestCoinCollect);
      }, 900));
      EXPECT_EQ(f.coins(), 50 + 50 + 100);
    }
    continueToTheNextLevel(f, ui.coinRewardPop, "continue");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(f.coins(), 50 + 50 + 100) << "the clear, the chest and its double";
  }
}

TEST(Chest, DecliningLosesTheChest) {
  FlowWorld f;
  // With 2 openings stored, opening this chest would give a ball. Declining must leave the count
  // at 2, so that the ball is still next in turn.
  f.prefs().setInt(keys::kChestReward, 2);
  reachTheFullChest(f);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_FLOAT_EQ(f.prefs().getFloat(keys::kChestFill), 0) << "emptied as it shows";
  continueToTheNextLevel(f, f.ui().chestRewardPop, "noThanks");
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(f.videoAds.shows, 0);
  EXPECT_EQ(f.prefs().getInt(keys::kChestReward), 2);
  EXPECT_EQ(f.coins(), 50) << "only the clear's coins";
  for (int n = 28; n <= 36; ++n) EXPECT_FALSE(f.owns("ball" + std::to_string(n)));
  EXPECT_EQ(f.prefs().getInt(keys::kLevel), 2);

  f.playToTheClearScreen();
  ASSERT_FALSE(HasFatalFailure());
  // 20 comes from an empty chest plus one clear; a share left over from the declined one would
  // show here as more.
  EXPECT_FLOAT_EQ(f.prefs().getFloat(keys::kChestFill), 20) << "the next chest starts empty";
}

TEST(Chest, ASkippedOrFailedVideoOpensNothing) {
  for (ShowResult result : {ShowResult::Skipped, ShowResult::Failed}) {
    FlowWorld f;
    reachTheFullChest(f);
    ASSERT_FALSE(HasFatalFailure());
    UIManager& ui = f.ui();
    f.tap(ui.chestRewardPop, "open");
    ASSERT_TRUE(f.videoAds.deliver(result));
    // Leaves time for a prize screen that would open with a delay.
    f.seconds(1.5f);
    EXPECT_TRUE(shown(ui.chestRewardPop)) << "the chest still waits";
    EXPECT_FALSE(shown(ui.coinRewardPop));
    EXPECT_FALSE(shown(ui.skinRewardPop));
    EXPECT_EQ(f.prefs().getInt(keys::kChestReward), 0);
    // The flag is static and not tied to one scene, so a refused video must leave it false.
    EXPECT_FALSE(UIManager::openChestRewarddBool);
  }
}

}  // namespace
}  // namespace game
