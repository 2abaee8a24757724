#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include "game/autoplay/jump_forecast.h"
#include "tests/game/play/play_fixture.h"
#include "runtime/physics/SphereCollider.h"

namespace game {
namespace {

TEST(Explore, Calibrate) {
  int deaths = 0, passes = 0, other = 0;
  float maxDeathClear = -1e9f, minPassClear = 1e9f;
  float maxDeathSpike = -1e9f;
  for (uint64_t seed = 1; seed <= 400; ++seed) {
    test::PlayWorld p(seed % 2 ? 40 : 120, seed);
    p.frames(1);
    p.camera().startGameFromHere();
    p.frames(40);
    p.camera().enableLevel();
    p.frames(10);
    BallController& ball = *p.ball();
    rt::Random r; r.setSeed(seed * 7 + 1);
    int wait = r.intRange(0, 150);
    p.frames(wait);
    JumpForecast f;
    int guard = 0;
    ForecastMargins none{0, 0, 0};
    while (!(f = forecastJump(*p.world, ball, none)).exact && guard++ < 10) p.world->frame();
    if (!f.exact) { ++other; continue; }
    int before = ball.hitCount;
    p.jump();
    bool ok = p.runUntil([&] { return ball.hitCount > before || ball.isOver; }, 120);
    if (!ok) { ++other; continue; }
    if (ball.isOver) {
      ++deaths;
      maxDeathClear = std::fmax(maxDeathClear, f.wallClearanceDegrees);
      maxDeathSpike = std::fmax(maxDeathSpike, f.spikeClearance);
      if (f.wallClearanceDegrees > -1) std::printf("death seed %llu clear %.2f spike %.3f\n", (unsigned long long)seed, f.wallClearanceDegrees, f.spikeClearance);
    } else {
      ++passes;
      minPassClear = std::fmin(minPassClear, f.wallClearanceDegrees);
      if (f.wallClearanceDegrees < 1) std::printf("pass seed %llu clear %.2f\n", (unsigned long long)seed, f.wallClearanceDegrees);
    }
  }
  std::printf("deaths %d passes %d other %d maxDeathClear %.3f minPassClear %.3f maxDeathSpike %.3f\n", deaths, passes, other,
              maxDeathClear, minPassClear, maxDeathSpike);
}

}  // namespace
}  // namespace game
