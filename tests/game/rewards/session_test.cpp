// Thirty minutes of game time (108000 frames) of the real app with the bot
// playing, shopping and taking the free rewards, and the second hand taking
// the video offers the bot leaves: every cooldown, every video offer and
// the wheel come round, and the coins add up to the piece.
//
// The profile starts at level 26, so that the session plays levels without
// the shield offer (where a careless jump kills the ball) and reaches those
// with it (36 on). The session takes about 2.5 s here, so it stays in the
// default run. RINGRISE_SESSION_SEED=N replays it with another seed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "tests/support/app_session.h"

namespace game {
namespace {

std::string summaryLine(const test::SessionReport& r) {
  int videos = 0;
  for (const auto& [offer, count] : r.videosPaid) videos += count;
  char line[400];
  std::snprintf(line, sizeof line,
                "%lld frames in %.2f s: %d levels, %d deaths, %d continues, %d videos, %d "
                "interstitials, coins paid %lld charged %lld (%d unlocks) balance %d",
                static_cast<long long>(r.summary.frames), r.wallSeconds, r.summary.levelsCleared,
                r.summary.deaths, r.summary.continues, videos, r.interstitials,
                static_cast<long long>(r.coins.paid), static_cast<long long>(r.coins.charged),
                r.coins.purchases, r.balance);
  return line;
}

// Everything the session counted, for a failure's message.
std::string details(const test::SessionReport& r) {
  std::string out;
  auto list = [&out](const char* what, const std::map<std::string, int>& counts) {
    for (const auto& [name, n] : counts)
      out += std::string("  ") + what + " " + name + ": " + std::to_string(n) + "\n";
  };
  list("cooldown", r.cooldownUses);
  list("video", r.videosPaid);
  list("second hand", r.handPresses);
  list("screen", r.screens);
  list("analytics", r.analytics);
  return out;
}

void expectAWholeRunWithoutAnError(const test::SessionReport& r) {
  EXPECT_EQ(r.summary.frames, 108000);
  EXPECT_TRUE(r.summary.hitFrameCap);
  EXPECT_GE(r.summary.levelsCleared, 5) << "a level that never ends stalls the session";
  for (const std::string& e : r.errors) ADD_FAILURE() << "logged: " << e;
  EXPECT_EQ(r.videosNotFinished, 0) << "videos play to their end in this mode";
}

void expectEveryCooldownUsed(const test::SessionReport& r) {
  for (const char* member :
       {"interstitial", "wheel", "daily gift", "win a ball", "store video ball"}) {
    auto it = r.cooldownUses.find(member);
    EXPECT_TRUE(it != r.cooldownUses.end() && it->second >= 2)
        << member << ": used, and again on its shortened interval";
  }
  EXPECT_GE(r.summary.bot.giftsCollected, 2);
  EXPECT_GE(r.interstitials, 1) << "an interstitial once its spacing allowed";
}

void expectEveryVideoOfferPaid(const test::SessionReport& r) {
  for (const char* offer : {"win a ball", "store video ball", "store coins", "double gift",
                            "wheel spin", "double clear coins", "open chest",
                            "double chest coins", "continue", "shield"}) {
    auto it = r.videosPaid.find(offer);
    EXPECT_TRUE(it != r.videosPaid.end() && it->second >= 1) << offer;
  }
}

void expectTheWheelSpunAndPaid(const test::SessionReport& r) {
  EXPECT_GE(r.summary.bot.wheelSpins, 1);
  auto paid = r.coins.byParent.find("coinParent");  // where the wheel's coins fly from
  ASSERT_NE(paid, r.coins.byParent.end());
  EXPECT_GE(paid->second, 20 * r.summary.bot.wheelSpins) << "the smallest prize is 20";
}

void expectTheBalanceOfEveryPieceLessEveryUnlock(const test::SessionReport& r) {
  EXPECT_GE(r.coins.purchases, 1);
  EXPECT_EQ(r.coins.flying, 0) << "the shutdown pays every piece still flying";
  EXPECT_EQ(int64_t(r.balance), r.coins.paid - r.coins.charged);
  EXPECT_EQ(r.storedBalance, r.balance) << "what the profile holds after the shutdown";
}

// One event per start of play, game over and landing; the last level may be
// under way when the session ends.
void expectTheAnalyticsOfEveryAttempt(const test::SessionReport& r) {
  auto count = [&r](const char* event) {
    auto it = r.analytics.find(event);
    return it == r.analytics.end() ? 0 : it->second;
  };
  EXPECT_EQ(count("LevelFails"), r.summary.deaths);
  EXPECT_GE(count("LevelClear"), r.summary.levelsCleared);
  EXPECT_LE(count("LevelClear"), r.summary.levelsCleared + 1);
  EXPECT_GE(count("PlayGame"), r.summary.attempts);
  EXPECT_LE(count("PlayGame"), r.summary.attempts + 1);
}

TEST(AppSession, ThirtyMinutesUseEveryRewardAndTheCoinsAddUp) {
  test::SessionOptions options;
  options.startLevel = 26;
  if (const char* seed = std::getenv("RINGRISE_SESSION_SEED"))
    options.seed = std::strtoull(seed, nullptr, 10);
  test::SessionReport r = test::AppSession(options).run();
  std::printf("%s\n", summaryLine(r).c_str());
  {
    SCOPED_TRACE("the run");
    expectAWholeRunWithoutAnError(r);
  }
  {
    SCOPED_TRACE("cooldowns");
    expectEveryCooldownUsed(r);
  }
  {
    SCOPED_TRACE("video offers");
    expectEveryVideoOfferPaid(r);
  }
  {
    SCOPED_TRACE("wheel");
    expectTheWheelSpunAndPaid(r);
  }
  {
    SCOPED_TRACE("coins");
    expectTheBalanceOfEveryPieceLessEveryUnlock(r);
  }
  {
    SCOPED_TRACE("analytics");
    expectTheAnalyticsOfEveryAttempt(r);
  }
  if (::testing::Test::HasFailure()) std::printf("%s", details(r).c_str());
}

}  // namespace
}  // namespace game
