// The jump forecast against the real physics: in the real play scene the
// test taps at moments the forecast has judged, and checks what the ball
// then does. Margins are zero where the forecast's own edges are tested.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <optional>
#include <vector>

#include "game/autoplay/jump_forecast.h"
#include "game/ball/spikeRotate.h"
#include "runtime/physics/RigidBody.h"
#include "tests/support/play_fixture.h"

namespace game {
namespace {

constexpr ForecastMargins kNoMargins{0, 0, 0, 0};

BallController& startPlaying(test::PlayWorld& p) {
  p.frames(1);
  p.camera().startGameFromHere();
  p.frames(40);
  p.camera().enableLevel();  // past the shield offer, which this scene has no screen for
  p.frames(5);
  return *p.ball();
}

rt::MeshCollider* platformOf(rt::SceneObject& ring) {
  for (size_t k = 0; k < ring.childCount(); ++k)
    if (ring.child(k)->compareTag("inner"))
      return ring.child(k)->getComponent<rt::MeshCollider>();
  return nullptr;
}

// The lowest ring above the ball whose platform is still a trigger.
rt::SceneObject* ringAboveBall(test::PlayWorld& p, BallController& ball) {
  rt::SceneObject* best = nullptr;
  float y = ball.transform().position().y;
  for (rt::SceneObject* ring : p.rings()) {
    rt::MeshCollider* c = platformOf(*ring);
    float ry = ring->transform().position().y;
    bool lower = !best || ry < best->transform().position().y;
    if (c && c->isTrigger() && ry > y && lower) best = ring;
  }
  return best;
}

// Runs frames until a forecast for the coming frame satisfies `want`; the
// frame's forecast is returned, nothing when none did within `limit`.
std::optional<JumpForecast> waitFor(test::PlayWorld& p, BallController& ball,
                                    const ForecastMargins& margins,
                                    const std::function<bool(const JumpForecast&)>& want,
                                    int limit = 240) {
  for (int i = 0; i < limit; ++i) {
    JumpForecast f = forecastJump(*p.world, ball, margins);
    if (f.exact && want(f)) return f;
    p.world->frame();
  }
  return std::nullopt;
}

struct Outcome {
  bool died = false;
  bool kicked = false;         // the ball rose faster than a jump: a bounce came on top
  bool targetCounted = false;  // the ring above counted the pass
  int passes = 0;
};

// Taps for the coming frame and follows the jump until the ball has died or
// come to rest again.
Outcome jump(test::PlayWorld& p, BallController& ball) {
  rt::SceneObject* target = ringAboveBall(p, ball);
  rt::MeshCollider* platform = target ? platformOf(*target) : nullptr;
  int before = ball.hitCount;
  Outcome o;
  p.jump();
  for (int i = 0; i < 3; ++i) {
    o.kicked = o.kicked || ball.rigidBody()->velocity().y > BallController::kJumpSpeed + 0.1f;
    p.world->frame();
  }
  p.runUntil([&] { return ball.isOver; }, 70);
  o.died = ball.isOver;
  o.targetCounted = platform && !platform->isTrigger();
  o.passes = ball.hitCount - before;
  return o;
}

TEST(Forecast, ASafeJumpPassesExactlyTheRingAbove) {
  int jumps = 0;
  for (int level : {40, 120}) {
    for (uint64_t seed : {1u, 2u, 3u}) {
      test::PlayWorld p(level, seed);
      BallController& ball = startPlaying(p);
      for (int k = 0; k < 12; ++k) {
        auto f = waitFor(p, ball, {}, [](const JumpForecast& g) { return g.safe; });
        ASSERT_TRUE(f) << "level " << level << " seed " << seed << ": no safe moment in 4 s";
        Outcome o = jump(p, ball);
        ASSERT_FALSE(o.died) << "level " << level << " seed " << seed << " jump " << k;
        EXPECT_TRUE(o.targetCounted) << "level " << level << " seed " << seed << " jump " << k;
        EXPECT_EQ(o.passes, 1) << "level " << level << " seed " << seed << " jump " << k;
        ++jumps;
      }
    }
  }
  EXPECT_EQ(jumps, 72);
}

TEST(Forecast, WallClearanceSeparatesTheJumpsThatDieFromThoseThatPass) {
  int intoWall = 0, clear = 0;
  for (uint64_t seed = 1; seed <= 40; ++seed) {
    test::PlayWorld p(seed % 2 ? 120 : 400, seed);
    BallController& ball = startPlaying(p);
    rt::Random r;
    r.setSeed(seed);
    for (int k = 0; k < 12 && !ball.isOver; ++k) {
      p.frames(r.intRange(0, 40));
      auto f = waitFor(p, ball, kNoMargins, [](const JumpForecast& g) {
        return g.passCounts && g.spikeClearance > 0.1f;
      });
      if (!f) break;
      if (ball.auraOn()) ball.aura()->setActive(false);  // an aura breaks through walls
      Outcome o = jump(p, ball);
      // Between the two lies a narrow band where the probe only grazes a
      // wall's face: the forecast counts that as a hit, the physics may not.
      if (f->wallClearanceDegrees < -8) {
        ++intoWall;
        EXPECT_TRUE(o.died) << "seed " << seed << ": clearance " << f->wallClearanceDegrees;
      } else if (f->wallClearanceDegrees > 0.5f) {
        ++clear;
        EXPECT_FALSE(o.died) << "seed " << seed << ": clearance " << f->wallClearanceDegrees;
      }
      if (!o.died) p.frames(20);
    }
  }
  EXPECT_GE(intoWall, 10);
  EXPECT_GE(clear, 10);
}

// Hangs a spike hazard under every ring that has none yet, as the tower
// does under its spiked rings.
void hangSpikes(test::PlayWorld& p, std::vector<rt::Ref<rt::SceneObject>>& spiked) {
  for (rt::SceneObject* ring : p.rings()) {
    bool has = false;
    for (auto& r : spiked) has = has || r.get() == ring;
    if (has) continue;
    rt::SceneObject* spike = p.world->instantiate("spikeParent", ring->transform().position());
    if (auto* turn = spike ? spike->getComponent<spikeRotate>() : nullptr) turn->nearByObj = ring;
    spiked.emplace_back(ring);
  }
}

TEST(Forecast, SpikeClearanceSeparatesTheJumpsThatDieFromThoseThatPass) {
  int deaths = 0, nearMisses = 0;
  for (uint64_t seed = 1; seed <= 12; ++seed) {
    test::PlayWorld p(1, seed);
    p.ui().circleCount = 30;
    BallController& ball = startPlaying(p);
    std::vector<rt::Ref<rt::SceneObject>> spiked;
    rt::Random r;
    r.setSeed(seed);
    for (int k = 0; k < 20 && !ball.isOver; ++k) {
      p.openEveryRing();
      hangSpikes(p, spiked);
      p.frames(r.intRange(0, 30));
      auto f = waitFor(p, ball, kNoMargins, [](const JumpForecast& g) { return g.passCounts; });
      if (!f) break;
      if (ball.auraOn()) ball.aura()->setActive(false);  // an aura would take the spike's hit
      Outcome o = jump(p, ball);
      if (o.died) {
        ++deaths;
        EXPECT_LT(f->spikeClearance, 0.0f) << "seed " << seed << " jump " << k;
      } else {
        EXPECT_EQ(o.passes, 1) << "seed " << seed << " jump " << k;
        if (f->spikeClearance < 0.2f) ++nearMisses;
        p.frames(20);
      }
    }
  }
  EXPECT_GE(deaths, 5);
  EXPECT_GE(nearMisses, 5);
}

// The forecast follows the probe through the platform's trigger; whatever
// it makes of the pass, the ring the jump rises through counts, once.
TEST(Forecast, EveryJumpThroughCountsItsRingWhateverThePassVerdict) {
  int counted = 0;
  for (uint64_t seed = 1; seed <= 12; ++seed) {
    test::PlayWorld p(1, seed);
    p.ui().circleCount = 40;
    BallController& ball = startPlaying(p);
    rt::Random r;
    r.setSeed(seed);
    for (int k = 0; k < 25; ++k) {
      p.openEveryRing();
      p.frames(r.intRange(0, 50));
      p.openEveryRing();
      auto f = waitFor(p, ball, kNoMargins, [](const JumpForecast&) { return true; });
      if (!f || !ringAboveBall(p, ball)) break;
      Outcome o = jump(p, ball);
      ASSERT_FALSE(o.died);
      EXPECT_FALSE(o.kicked) << "seed " << seed << " jump " << k << ": the start was not exact";
      EXPECT_TRUE(o.targetCounted)
          << "seed " << seed << " jump " << k << ": verdict " << int(f->pass);
      EXPECT_EQ(o.passes, 1) << "seed " << seed << " jump " << k;
      counted += o.targetCounted;
      if (!o.targetCounted) break;  // a ring left behind: the tower is off its plan
      p.frames(20);
    }
  }
  EXPECT_GE(counted, 200);
}

// The forecast keeps each ring's wall arcs between forecasts; a wall piece
// put out, back or turned after its ring was forecast must still be seen.
TEST(Forecast, SeesWallPiecesChangeAfterTheirRingWasForecast) {
  test::PlayWorld p(120, 4);
  BallController& ball = startPlaying(p);
  auto f = waitFor(p, ball, kNoMargins, [](const JumpForecast& g) {
    return g.ringAbove && g.wallClearanceDegrees < -8;
  });
  ASSERT_TRUE(f) << "no moment when the jump would run into a wall";
  rt::SceneObject* ring = ringAboveBall(p, ball);
  ASSERT_TRUE(ring);
  std::vector<rt::SceneObject*> walls;
  for (size_t k = 0; k < ring->childCount(); ++k)
    if (ring->child(k)->compareTag("outer") && ring->child(k)->activeSelf())
      walls.push_back(ring->child(k));
  ASSERT_FALSE(walls.empty());
  auto clearance = [&] { return forecastJump(*p.world, ball, kNoMargins).wallClearanceDegrees; };

  for (rt::SceneObject* w : walls) w->setActive(false);
  EXPECT_EQ(clearance(), std::numeric_limits<float>::infinity()) << "walls put out";
  for (rt::SceneObject* w : walls) w->setActive(true);
  EXPECT_EQ(clearance(), f->wallClearanceDegrees) << "walls put back";
  // Turned half a turn, the walls stand where the gaps were.
  for (rt::SceneObject* w : walls)
    w->transform().setLocalRotation(w->transform().localRotation() *
                                    rt::Quat::angleAxis(180, {0, 1, 0}));
  EXPECT_NE(clearance(), f->wallClearanceDegrees) << "walls turned";
}

TEST(Forecast, LooksWithoutChangingAnything) {
  // Two worlds from the same seed get the same taps; one is forecast at
  // every frame. They must not drift apart.
  test::PlayWorld a(120, 9), b(120, 9);
  BallController& ballA = startPlaying(a);
  BallController& ballB = startPlaying(b);
  for (int frame = 0; frame < 900; ++frame) {
    (void)forecastJump(*b.world, ballB);
    if (frame % 97 == 0) {
      a.jump();
      b.jump();
    } else {
      a.world->frame();
      b.world->frame();
    }
  }
  EXPECT_EQ(ballA.transform().position(), ballB.transform().position());
  EXPECT_EQ(ballA.rigidBody()->velocity(), ballB.rigidBody()->velocity());
  EXPECT_EQ(ballA.hitCount, ballB.hitCount);
  auto ringsA = a.rings(), ringsB = b.rings();
  ASSERT_EQ(ringsA.size(), ringsB.size());
  for (size_t i = 0; i < ringsA.size(); ++i)
    EXPECT_EQ(ringsA[i]->transform().rotation(), ringsB[i]->transform().rotation());
  EXPECT_EQ(a.world->random().nextU32(), b.world->random().nextU32());
}

}  // namespace
}  // namespace game
