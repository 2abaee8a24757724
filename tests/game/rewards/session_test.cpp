#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "app_session.h"

namespace game {
namespace {

void print(const test::SessionReport& r) {
  std::printf("wall %.2f s, frames %lld, game %.0f s, levels %d, deaths %d, continues %d, restarts %d\n",
              r.wallSeconds, (long long)r.summary.frames, r.summary.gameSeconds, r.summary.levelsCleared,
              r.summary.deaths, r.summary.continues, r.summary.restarts);
  std::printf("coins: paid %lld flying %lld pieces %lld charged %lld purchases %d balance %d earned %d\n",
              (long long)r.coins.paid, (long long)r.coins.flying, (long long)r.coins.pieces,
              (long long)r.coins.charged, r.coins.purchases, r.balance, r.summary.coinsEarned);
  for (auto& [k, v] : r.cooldownUses) std::printf("  cooldown %s: %d\n", k.c_str(), v);
  for (auto& [k, v] : r.videosPaid) std::printf("  video %s: %d\n", k.c_str(), v);
  for (auto& [k, v] : r.handPresses) std::printf("  hand %s: %d\n", k.c_str(), v);
  std::printf("  not finished %d, interstitials %d, bot gifts %d spins %d balls %d videos %d\n",
              r.videosNotFinished, r.interstitials, r.summary.bot.giftsCollected, r.summary.bot.wheelSpins,
              r.summary.bot.ballsBought, r.summary.bot.videosAsked);
  for (auto& [k, v] : r.screens) std::printf("  screen %s: %d\n", k.c_str(), v);
  for (auto& e : r.errors) std::printf("  error: %s\n", e.c_str());
}

TEST(AppSession, Measure) {
  test::SessionOptions o;
  o.frames = 60 * 60 * (std::getenv("MIN") ? std::atoi(std::getenv("MIN")) : 30);
  if (const char* l = std::getenv("LVL")) o.startLevel = std::atoi(l);
  if (const char* l = std::getenv("SEED")) o.seed = std::atoi(l);
  test::AppSession s(o);
  test::SessionReport r = s.run();
  print(r);
}

}  // namespace
}  // namespace game
