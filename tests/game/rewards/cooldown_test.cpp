#include <gtest/gtest.h>

#include "game/core/date_binary.h"
#include "game/rewards/AdTimeSpan.h"
#include "game/rewards/Cooldown.h"
#include "game/rewards/spinWait.h"
#include "tests/support/game_world.h"

namespace game {
namespace {

constexpr int64_t kSecond = 10'000'000;

struct CooldownTest : ::testing::Test {
  test::GameWorld g;
  Cooldown cd{"SPIN_NEXT_DAILY_REWARD_TIME"};
  // Uses the local time at the moment of the call, so a test about time zones must set the first
  // offset before calling this.
  void storeIn(int64_t secondsFromNow) {
    cd.storeNextRewardTime(*g.world, g.clock.localNowTicks() + secondsFromNow * kSecond);
  }
};

struct ReadyCase {
  const char* name;
  const char* stored;        // the stored text, or nullptr for none
  int64_t secondsFromNow;    // used when stored is "@"
  bool ready;
};

TEST(CooldownStates, ReadyWhenAbsentEmptyPastOrNowWaitingInTheFuture) {
  for (ReadyCase c : {ReadyCase{"absent", nullptr, 0, true}, ReadyCase{"empty", "", 0, true},
                      ReadyCase{"past", "@", -5, true}, ReadyCase{"exactly now", "@", 0, true},
                      ReadyCase{"one second ahead", "@", 1, false},
                      ReadyCase{"not a number", "tomorrow", 0, true}}) {
    // A new world for each case keeps one case's stored text out of the next; the absent case
    // needs a key that was never written.
    test::GameWorld g;
    Cooldown cd("SPIN_NEXT_DAILY_REWARD_TIME");
    if (c.stored && std::string(c.stored) == "@")
      cd.storeNextRewardTime(*g.world, g.clock.localNowTicks() + c.secondsFromNow * kSecond);
    else if (c.stored)
      g.prefs().setString(cd.key(), c.stored);
    EXPECT_EQ(cd.canRewardNow(*g.world), c.ready) << c.name;
  }
}

TEST_F(CooldownTest, ResetWaitsTheIntervalAndSavesAStoredLocalTime) {
  cd.resetNextReward(*g.world);
  EXPECT_FALSE(cd.canRewardNow(*g.world));
  std::string text = g.prefs().getString(cd.key());
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text[0], '-') << "local times have the top bit set";
  g.clock.advanceSeconds(6 * 3600 - 1);
  EXPECT_FALSE(cd.canRewardNow(*g.world));
  g.clock.advanceSeconds(1);
  EXPECT_TRUE(cd.canRewardNow(*g.world));
}

TEST_F(CooldownTest, SameInstantAfterATimeZoneChange) {
  g.clock.setOffsetHours(1);
  storeIn(600);
  // The local reading drops by eight hours here. Comparing plain local readings would give 29,400
  // s; the stored value must stand for an instant, which is still 600 s away.
  g.clock.setOffsetHours(-7);
  EXPECT_EQ(cd.timeUntilReward(*g.world), 600 * kSecond);
}

TEST_F(CooldownTest, ClockMovedBackLengthensAndForwardShortensTheWait) {
  storeIn(3600);
  g.clock.advanceSeconds(-3600);
  EXPECT_EQ(cd.timeUntilReward(*g.world), 7200 * kSecond);
  g.clock.advanceSeconds(3 * 3600);
  EXPECT_TRUE(cd.canRewardNow(*g.world));
}

TEST_F(CooldownTest, GarbageIsRewrittenAtTheNextResetAndLoggedOnce) {
  g.prefs().setString(cd.key(), "12:00 tomorrow");
  EXPECT_TRUE(cd.canRewardNow(*g.world));
  EXPECT_TRUE(cd.canRewardNow(*g.world));
  EXPECT_LE(g.world->log().count("12:00 tomorrow"), 1u);
  cd.resetNextReward(*g.world);
  EXPECT_TRUE(parseBinary(g.prefs().getString(cd.key())).has_value());
}

struct FormatCase {
  int64_t seconds;
  bool withHours;
  const char* text;
};

TEST(CountdownFormat, MinutesSecondsAndFullForms) {
  for (FormatCase c : {FormatCase{5 * 3600 + 59 * 60 + 59, false, "59:59"},
                       FormatCase{5 * 3600 + 59 * 60 + 59, true, "05:59:59"},
                       FormatCase{65, false, "01:05"}, FormatCase{0, true, "00:00:00"},
                       FormatCase{25 * 3600 + 61, true, "01:01:01"},  // whole days are dropped
                       FormatCase{-5, false, "00:-05"}}) {
    EXPECT_EQ(formatCountdown(c.seconds * kSecond, c.withHours), c.text) << c.seconds;
  }
}

TEST(CooldownMembers, SecondInstanceRemovesItselfAndReadyLabelShows) {
  test::GameWorld g;
  auto& first = g.world->createObject("wheelButton").addComponent<spinWait>();
  for (int i = 0; i < 3; ++i) g.world->createObject("c", &first.object());
  auto& label = g.world->createObject("label", &first.object()).addComponent<rt::Text>();
  first.timeDisplayText = &label;
  first.object().child(2)->setActive(false);
  rt::SceneObject& second = g.world->createObject("copy");
  second.addComponent<spinWait>();
  rt::Ref<rt::SceneObject> secondRef(&second);
  g.frames(1);
  EXPECT_FALSE(secondRef);
  EXPECT_EQ(spinWait::Instance.get(), &first);
  EXPECT_EQ(label.text(), "Claim") << "a fresh profile is ready at once";
  EXPECT_TRUE(first.object().child(2)->activeSelf());
  first.ResetNextReward();
  g.clock.advanceSeconds(1);
  g.frames(1);
  EXPECT_EQ(label.text(), "59:59") << "6 hours less a moment, hours not shown";
  EXPECT_FALSE(first.object().child(2)->activeSelf());
}

}  // namespace
}  // namespace game
