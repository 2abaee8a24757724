// Profiles that an earlier session (or a damaged file, or a clock set back)
// left with values at the ends of their ranges, or with values this game never
// writes. Each profile is written through the store into prefs.db, the store
// is opened again from the file, and the real play scene is played on it:
// what the player sees and keeps must stay playable and never go back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "game/core/ball_keys.h"
#include "game/core/date_binary.h"
#include "game/rewards/AdTimeSpan.h"
#include "game/rewards/AdWait.h"
#include "game/rewards/ballAdWait.h"
#include "game/rewards/DailyRewardController.h"
#include "game/rewards/spinWait.h"
#include "tests/support/flow_world.h"

namespace game {
namespace {

using test::FlowWorld;
using test::shown;

constexpr int kTop = std::numeric_limits<int>::max();
const std::string kTopText = std::to_string(kTop);

struct Stored {
  std::string_view key;
  int value;
};

// Waits for the clear screen's chest count and its coins to come to rest.
void waitForTheClearScreen(FlowWorld& f) {
  UIManager& ui = f.ui();
  ASSERT_TRUE(f.runUntil([&] {
    return f.coinPieces() == 0 && !ui.isInvoking(&UIManager::coinCollect) &&
           !ui.isInvoking(&UIManager::countFill);
  }, 20 * 60)) << "the clear screen comes to rest";
}

// From the clear screen's continue to the next level's home screen.
void continueToTheNextLevel(FlowWorld& f) {
  int loads = f.world->sceneLoadCount();
  f.tap(f.ui().clearPop, "continue");
  ASSERT_TRUE(f.runUntil([&] { return f.world->sceneLoadCount() != loads; }, 60))
      << "the continue leads to the next level";
  f.step();
}

// The next launch of the game, on the profile as its file holds it.
void relaunchFromTheFile(FlowWorld& f) {
  f.world->unloadAll();
  f.reopenStore();
  f.makeWorld();
  f.launch(1);
}

// A short level played to its clear, and on to the next level.
void clearALevel(FlowWorld& f) {
  ASSERT_NO_FATAL_FAILURE(f.playToTheClearScreen());
  ASSERT_NO_FATAL_FAILURE(waitForTheClearScreen(f));
  ASSERT_NO_FATAL_FAILURE(continueToTheNextLevel(f));
}

// ---------------------------------------------------------------- counters

enum class Session {
  ClearALevel,          // and on to the next one
  DieAndRestart,        // dies on the first ring, restarts from the fail screen
  BuyABall,             // one random unlock in the store, for coins
  OpenTheChestByVideo,  // the clear fills the chest; a video opens it
  WinABallView,         // the home screen's "Win a Ball" video, one view rolled
  SignInThenClear,      // the leaderboards answer, then a level is cleared
};

struct CounterCase {
  const char* name;
  std::vector<Stored> profile;
  Session session;
  std::vector<Stored> after;  // stored once the session is over
  // The home screen's level labels at launch (current, next).
  const char* levelShown = nullptr;
  const char* nextShown = nullptr;
  int64_t boardLevel = -1;  // the player's leaderboard values, -1 for none
  int64_t boardScore = -1;
};

void playTheSession(FlowWorld& f, const CounterCase& c) {
  switch (c.session) {
    case Session::ClearALevel:
      clearALevel(f);
      return;
    case Session::SignInThenClear:
      f.gameServices.signIn();
      f.step();
      clearALevel(f);
      return;
    case Session::DieAndRestart: {
      f.ui().circleCount = 10;
      ASSERT_NO_FATAL_FAILURE(f.startPlay());
      f.declineTheShield();
      ASSERT_NO_FATAL_FAILURE(f.dieOnAWall());
      ASSERT_TRUE(f.runUntil([&] { return shown(f.ui().ovrCanvas); }, 120)) << "the fail screen";
      int loads = f.world->sceneLoadCount();
      f.tap(f.ui().ovrCanvas, "restart");
      ASSERT_TRUE(f.runUntil([&] { return f.world->sceneLoadCount() != loads; }, 60));
      f.step();
      return;
    }
    case Session::BuyABall: {
      f.frames(100);  // the home screen takes taps
      rt::SceneObject* store = f.world->find("store");
      ASSERT_NE(store, nullptr);
      f.tap(*store);
      f.frames(25);
      f.tap(f.cam().buyBtn->object());
      ASSERT_TRUE(f.runUntil([&] { return f.cam().storeBackBtn->color().a == 1.0f; }, 6 * 60))
          << "the roll ends";
      int owned = 0;
      for (int n = 2; n <= 9; ++n) owned += f.owns(ballKey(n));
      EXPECT_EQ(owned, 1) << "one coin ball won";
      EXPECT_EQ(f.cam().requiredCoin->text(), std::to_string(f.prefs().getInt(keys::kRequiredCoin)))
          << "the next price";
      return;
    }
    case Session::OpenTheChestByVideo: {
      f.prefs().setFloat(keys::kChestFill, 80);  // this clear fills it
      ASSERT_NO_FATAL_FAILURE(f.playToTheClearScreen());
      ASSERT_NO_FATAL_FAILURE(waitForTheClearScreen(f));
      f.tap(f.ui().clearPop, "continue");
      f.frames(2);
      ASSERT_TRUE(shown(f.ui().chestRewardPop)) << "the full chest";
      f.tap(f.ui().chestRewardPop, "open");
      ASSERT_TRUE(f.videoAds.deliver(ShowResult::Finished));
      f.frames(2);
      return;
    }
    case Session::WinABallView: {
      f.frames(100);
      ballAdWait* offer = f.world->findObjectOfType<ballAdWait>();
      ASSERT_NE(offer, nullptr);
      ASSERT_EQ(offer->timeDisplayText->text(), ballAdWait::kReadyText);
      f.tap(offer->object());
      ASSERT_TRUE(f.videoAds.deliver(ShowResult::Finished));
      f.frames(2);
      ASSERT_TRUE(f.runUntil([&] { return f.cam().storeBackBtn->color().a == 1.0f; }, 6 * 60))
          << "the roll ends";
      return;
    }
  }
}

void PrintTo(const CounterCase& c, std::ostream* os) { *os << c.name; }

class StoredCounters : public ::testing::TestWithParam<CounterCase> {};

TEST_P(StoredCounters, StayAtTheTopAndNeverWrap) {
  const CounterCase& c = GetParam();
  FlowWorld f([&](rt::PrefStore& p) {
    for (const Stored& s : c.profile) p.setInt(s.key, s.value);
  });
  if (c.boardLevel >= 0) f.gameServices.playerScores["leaderboard_levels"] = c.boardLevel;
  if (c.boardScore >= 0) f.gameServices.playerScores["leaderboard_score"] = c.boardScore;
  f.step();
  if (c.levelShown) {
    EXPECT_EQ(f.cam().crntLvl->text(), c.levelShown);
    EXPECT_EQ(f.cam().nxtLvl->text(), c.nextShown);
    EXPECT_EQ(f.ui().lvlTxt->text(), c.levelShown);
    EXPECT_EQ(f.ui().nxtLvlTxt->text(), c.nextShown);
  }

  ASSERT_NO_FATAL_FAILURE(playTheSession(f, c));

  for (const Stored& s : c.after) EXPECT_EQ(f.prefs().getInt(s.key), s.value) << s.key;
  EXPECT_GE(UIManager::currentScore, 0) << "the run's score";
  for (const auto& [board, score] : f.gameServices.reports)
    EXPECT_GE(score, 0) << board << " was sent a wrapped value";
  f.step();
  EXPECT_EQ(f.ui().coinText->text(), std::to_string(f.prefs().getInt(keys::kCoin)))
      << "the coin counter";
  // The next session finds the same in the file.
  f.world->unloadAll();
  f.reopenStore();
  for (const Stored& s : c.after) EXPECT_EQ(f.prefs().getInt(s.key), s.value) << s.key << ", saved";
}

std::vector<Stored> videoViewsAt(int value) {
  std::vector<Stored> out;
  static const std::vector<std::string> keys = [] {
    std::vector<std::string> k;
    for (int n = 10; n <= 18; ++n) k.push_back(adCountKey(ballKey(n)));
    return k;
  }();
  for (const std::string& k : keys) out.push_back({k, value});
  return out;
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, StoredCounters,
    ::testing::Values(
        // An ordinary profile, to show what the others are measured against.
        CounterCase{.name = "OrdinaryLevel",
                    .profile = {{keys::kLevel, 41}},
                    .session = Session::ClearALevel,
                    .after = {{keys::kLevel, 42}},
                    .levelShown = "41",
                    .nextShown = "42"},
        CounterCase{.name = "LevelOneBelowTheTop",
                    .profile = {{keys::kLevel, kTop - 1}},
                    .session = Session::ClearALevel,
                    .after = {{keys::kLevel, kTop}},
                    .levelShown = "2147483646",
                    .nextShown = "2147483647"},
        // Points are the level times the pace's tier: they, the run's score
        // and the best score stop at the top too.
        CounterCase{.name = "LevelAtTheTop",
                    .profile = {{keys::kLevel, kTop}},
                    .session = Session::ClearALevel,
                    .after = {{keys::kLevel, kTop}, {keys::kHighScore, kTop}},
                    .levelShown = "2147483647",
                    .nextShown = "2147483647"},
        CounterCase{.name = "CoinsNearTheTop",
                    .profile = {{keys::kCoin, kTop - 20}},
                    .session = Session::ClearALevel,
                    .after = {{keys::kCoin, kTop}, {keys::kLevel, 2}}},
        CounterCase{.name = "ClearsInARowAtTheTop",
                    .profile = {{keys::kClearsInARow, kTop}},
                    .session = Session::ClearALevel,
                    .after = {{keys::kClearsInARow, kTop}}},
        CounterCase{.name = "RestartsAtTheTop",
                    .profile = {{keys::kLevel, 3}, {keys::kRestarts, kTop},
                                {keys::kClearsInARow, kTop}},
                    .session = Session::DieAndRestart,
                    .after = {{keys::kRestarts, kTop}, {keys::kClearsInARow, 0}, {keys::kLevel, 3}}},
        CounterCase{.name = "PriceNearTheTop",
                    .profile = {{keys::kCoin, kTop}, {keys::kRequiredCoin, kTop - 100}},
                    .session = Session::BuyABall,
                    .after = {{keys::kCoin, 100}, {keys::kRequiredCoin, kTop}}},
        CounterCase{.name = "PriceAtTheTop",
                    .profile = {{keys::kCoin, kTop}, {keys::kRequiredCoin, kTop}},
                    .session = Session::BuyABall,
                    .after = {{keys::kCoin, 0}, {keys::kRequiredCoin, kTop}}},
        CounterCase{.name = "ChestsOpenedAtTheTop",
                    .profile = {{keys::kChestReward, kTop}},
                    .session = Session::OpenTheChestByVideo,
                    .after = {{keys::kChestReward, kTop}}},
        CounterCase{.name = "VideoViewsAtTheTop",
                    .profile = videoViewsAt(kTop),
                    .session = Session::WinABallView,
                    .after = videoViewsAt(kTop)},
        CounterCase{.name = "LeaderboardsAtTheTop",
                    .profile = {{keys::kLevel, 5}},
                    .session = Session::SignInThenClear,
                    .after = {{keys::kLevel, kTop}, {keys::kHighScore, kTop}},
                    .boardLevel = kTop,
                    .boardScore = kTop},
        // A board value no int holds is not this game's: the local values stay.
        CounterCase{.name = "LeaderboardsBeyondAnInt",
                    .profile = {{keys::kLevel, 5}, {keys::kHighScore, 70}},
                    .session = Session::SignInThenClear,
                    .after = {{keys::kLevel, 6}},
                    .boardLevel = int64_t(1) << 40,
                    .boardScore = int64_t(1) << 40}),
    [](const auto& row) { return std::string(row.param.name); });

// ---------------------------------------------------------------- chest fill

struct ChestCase {
  const char* name;
  float stored;
  const char* shownAtRest;  // the chest label once the count-up ends
  float after;              // stored with the clear screen
  bool opens;               // the continue opens the chest
  int warnings;
};

void PrintTo(const ChestCase& c, std::ostream* os) { *os << c.name; }

class StoredChestFill : public ::testing::TestWithParam<ChestCase> {};

TEST_P(StoredChestFill, TheClearScreenCountsUpToItsEndAndLeadsOn) {
  const ChestCase& c = GetParam();
  FlowWorld f([&](rt::PrefStore& p) { p.setFloat(keys::kChestFill, c.stored); });
  ASSERT_NO_FATAL_FAILURE(f.playToTheClearScreen());
  ASSERT_NO_FATAL_FAILURE(waitForTheClearScreen(f));
  UIManager& ui = f.ui();
  EXPECT_EQ(ui.chstFillTxt->text(), c.shownAtRest);
  EXPECT_FLOAT_EQ(f.prefs().getFloat(keys::kChestFill), c.after);
  EXPECT_EQ(f.world->log().count("\"chestFill\""), size_t(c.warnings));
  if (c.opens) {
    f.tap(ui.clearPop, "continue");
    f.frames(2);
    EXPECT_TRUE(shown(ui.chestRewardPop)) << "the full chest";
    EXPECT_FLOAT_EQ(f.prefs().getFloat(keys::kChestFill), 0);
  } else {
    ASSERT_NO_FATAL_FAILURE(continueToTheNextLevel(f));
    EXPECT_EQ(f.prefs().getInt(keys::kLevel), 2);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, StoredChestFill,
    ::testing::Values(
        ChestCase{"Ordinary", 40, "60%", 60, false, 0},
        ChestCase{"Infinity", std::numeric_limits<float>::infinity(), "20%", 20, false, 1},
        ChestCase{"MinusInfinity", -std::numeric_limits<float>::infinity(), "20%", 20, false, 1},
        ChestCase{"NotANumber", std::numeric_limits<float>::quiet_NaN(), "20%", 20, false, 1},
        // Far beyond either end, the count-up's steps would be lost in the
        // float's precision: a chest is never fuller than full nor emptier
        // than empty.
        ChestCase{"Huge", 1e30f, "100%", 120, true, 0},
        ChestCase{"HugelyNegative", -1e30f, "20%", 20, false, 0},
        ChestCase{"Largest", std::numeric_limits<float>::max(), "100%", 120, true, 0},
        // A chest left full by a session killed before it was opened.
        ChestCase{"LeftFull", 120, "100%", 120, true, 0}),
    [](const auto& row) { return std::string(row.param.name); });

// ---------------------------------------------------------------- current ball

struct BallCase {
  const char* name;
  const char* stored;
  const char* plays;  // the ball on the tower
  int warnings;
};

void PrintTo(const BallCase& c, std::ostream* os) { *os << c.name; }

class StoredCurrentBall : public ::testing::TestWithParam<BallCase> {};

TEST_P(StoredCurrentBall, TheTowerHasABallThatPlays) {
  const BallCase& c = GetParam();
  FlowWorld f([&](rt::PrefStore& p) {
    p.setString(keys::kCurrentBall, c.stored);
    p.setString("ball7", keys::kAvailable);
  });
  f.frames(3);  // the store's tiles read the selection on their first frame
  f.shortTower();
  ASSERT_NO_FATAL_FAILURE(f.startPlay());
  rt::SceneObject* ball = f.cam().target.get();
  ASSERT_NE(ball, nullptr) << "a ball to play";
  EXPECT_EQ(ball->name(), c.plays);
  EXPECT_TRUE(ball->activeInHierarchy());
  ASSERT_NO_FATAL_FAILURE(f.openEveryRing());
  ASSERT_NO_FATAL_FAILURE(f.passOneRing());
  EXPECT_EQ(f.ball()->hitCount, 1) << "the level can be played";
  EXPECT_EQ(f.prefs().getString(keys::kCurrentBall), c.plays);
  EXPECT_EQ(f.world->log().count("\"currentBall\""), size_t(c.warnings));

  // The next session selects the same ball, with nothing more to say.
  relaunchFromTheFile(f);
  f.frames(3);
  EXPECT_EQ(f.prefs().getString(keys::kCurrentBall), c.plays);
  EXPECT_EQ(f.world->log().count("\"currentBall\""), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, StoredCurrentBall,
    ::testing::Values(BallCase{"Ordinary", "ball7", "ball7", 0},
                      BallCase{"Absent", "", "ball1", 0},
                      BallCase{"BeyondTheLastSkin", "ball37", "ball1", 1},
                      BallCase{"SkinZero", "ball0", "ball1", 1},
                      BallCase{"LeadingZero", "ball07", "ball1", 1},
                      BallCase{"Negative", "ball-3", "ball1", 1},
                      BallCase{"OtherCase", "Ball7", "ball1", 1},
                      BallCase{"NoNumber", "ballx", "ball1", 1},
                      BallCase{"Garbage", "\x01\x7f not a ball", "ball1", 1}),
    [](const auto& row) { return std::string(row.param.name); });

// ---------------------------------------------------------------- cooldowns

// One of the five cooldowns as the player meets it on the play scene.
struct Member {
  const char* name;
  std::string_view key;
  int64_t intervalSeconds;  // the scene's interval
  // The time left, read by the scene's own member.
  int64_t (*timeLeft)(rt::World&);
  // Whether the member's display shows the reward ready (nullptr: none, or
  // not on the home screen).
  bool (*showsReady)(rt::World&);
};

void PrintTo(const Member& m, std::ostream* os) { *os << m.name; }

// The scene's one member of a kind.
template <class T>
T& only(rt::World& w) {
  auto all = w.findObjectsOfType<T>(true);
  if (all.size() != 1) throw std::runtime_error("the scene does not hold exactly one such member");
  return *all.front();
}

const Member kMembers[] = {
    {"DailyGift", keys::kDailyGiftTime, 6 * 3600,
     [](rt::World& w) { return only<DailyRewardController>(w).TimeUntilReward(); },
     [](rt::World& w) { return only<DailyRewardController>(w).giftBtn->child(1)->activeSelf(); }},
    {"Wheel", keys::kSpinTime, 6 * 3600,
     [](rt::World& w) { return only<spinWait>(w).TimeUntilReward(); },
     [](rt::World& w) { return only<spinWait>(w).timeDisplayText->text() == spinWait::kReadyText; }},
    {"WinABall", keys::kHomeBallAdTime, 6 * 3600,
     [](rt::World& w) { return only<ballAdWait>(w).TimeUntilReward(); },
     [](rt::World& w) {
       return only<ballAdWait>(w).timeDisplayText->text() == ballAdWait::kReadyText;
     }},
    {"StoreVideoBall", keys::kStoreBallAdTime, 6 * 3600,
     [](rt::World& w) { return only<AdWait>(w).TimeUntilReward(); }, nullptr},
    {"Interstitial", keys::kInterstitialTime, 65,
     [](rt::World& w) { return only<AdTimeSpan>(w).TimeUntilReward(); }, nullptr},
};

// Where the stored time stands, from the session's now.
enum class Ahead { TenYears, ClockSetBackThreeDays, IntervalAndASecond, ExactlyTheInterval,
                   ASecond, ASecondAgo };
constexpr Ahead kAheads[] = {Ahead::TenYears,           Ahead::ClockSetBackThreeDays,
                             Ahead::IntervalAndASecond, Ahead::ExactlyTheInterval,
                             Ahead::ASecond,            Ahead::ASecondAgo};

const char* nameOf(Ahead a);
void PrintTo(Ahead a, std::ostream* os) { *os << nameOf(a); }

const char* nameOf(Ahead a) {
  switch (a) {
    case Ahead::TenYears: return "TenYears";
    case Ahead::ClockSetBackThreeDays: return "ClockSetBackThreeDays";
    case Ahead::IntervalAndASecond: return "IntervalAndASecond";
    case Ahead::ExactlyTheInterval: return "ExactlyTheInterval";
    case Ahead::ASecond: return "ASecond";
    case Ahead::ASecondAgo: return "ASecondAgo";
  }
  return "?";
}

int64_t secondsAhead(Ahead a, int64_t interval) {
  switch (a) {
    case Ahead::TenYears: return 3653 * 86'400;
    case Ahead::ClockSetBackThreeDays: return 3 * 86'400 + interval;  // a reward just given
    case Ahead::IntervalAndASecond: return interval + 1;
    case Ahead::ExactlyTheInterval: return interval;
    case Ahead::ASecond: return 1;
    case Ahead::ASecondAgo: return -1;
  }
  return 0;
}

class StoredCooldowns : public ::testing::TestWithParam<std::tuple<Member, Ahead>> {};

TEST_P(StoredCooldowns, WaitAtMostOneIntervalAndNeverLess) {
  const auto& [m, ahead] = GetParam();
  const int64_t stored = secondsAhead(ahead, m.intervalSeconds);
  const bool rewritten = stored > m.intervalSeconds;
  const int64_t waits = rewritten ? m.intervalSeconds : stored;  // ready at 0 or less
  const std::string warning = std::string(m.key) + "\" ends";
  test::FakeClock clock;  // the session's clock stands at the same now
  FlowWorld f([&](rt::PrefStore& p) {
    int64_t at = clock.localNowTicks() + stored * kTicksPerSecond;
    p.setString(m.key, formatBinary(encodeLocalDateTime(at, clock)));
  });
  f.frames(2);  // the home screen's members read their time every frame
  EXPECT_EQ(m.timeLeft(*f.world), waits * kTicksPerSecond);
  EXPECT_EQ(f.world->log().count(warning), rewritten ? 1u : 0u);
  if (m.showsReady) {
    f.step();
    EXPECT_EQ(m.showsReady(*f.world), waits <= 0);
  }
  const std::string text = f.prefs().getString(m.key);
  auto binary = parseBinary(text);
  ASSERT_TRUE(binary.has_value()) << text;
  EXPECT_EQ(decodeToLocalTicks(*binary, f.clock), f.clock.localNowTicks() + waits * kTicksPerSecond)
      << "rewritten to one interval from now, or left as it was";

  // The rewrite was saved: the next session, from the file, counts down from
  // there with nothing more to say, and the reward comes neither a second
  // early nor a second late.
  relaunchFromTheFile(f);
  f.frames(2);
  EXPECT_EQ(f.prefs().getString(m.key), text);
  EXPECT_EQ(f.world->log().count(warning), 0u);
  if (waits <= 0) return;
  f.clock.advanceSeconds(waits - 1);
  f.frames(2);
  EXPECT_EQ(m.timeLeft(*f.world), kTicksPerSecond) << "a second to go";
  if (m.showsReady) {
    EXPECT_FALSE(m.showsReady(*f.world));
  }
  f.clock.advanceSeconds(1);
  f.frames(2);
  EXPECT_EQ(m.timeLeft(*f.world), 0);
  if (m.showsReady) {
    EXPECT_TRUE(m.showsReady(*f.world)) << "ready on the dot";
  }
}

INSTANTIATE_TEST_SUITE_P(Profiles, StoredCooldowns,
                         ::testing::Combine(::testing::ValuesIn(kMembers),
                                            ::testing::ValuesIn(kAheads)),
                         [](const auto& row) {
                           return std::string(std::get<0>(row.param).name) +
                                  nameOf(std::get<1>(row.param));
                         });

}  // namespace
}  // namespace game
