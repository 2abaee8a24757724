/*
 * Plays seeded towers in the real physics and compares each jump with what the forecast said just
 * before it. One test tallies whether the ring above counted the pass, the other how spike
 * clearance relates to the ball's death. Both only print their figures and hold no expectations,
 * so a poor match shows in the output and not as a failed test.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include "game/autoplay/jump_forecast.h"
#include "tests/game/play/play_fixture.h"
#include "runtime/physics/SphereCollider.h"
#include "game/level/spikeRotate.h"
#include "runtime/physics/RigidBody.h"
#include <cstdlib>

namespace game {
namespace {

// Stops at the first child tagged "inner"; null when no child has the tag or that child has no
// mesh collider.
rt::MeshCollider* platformOf(rt::SceneObject* ring) {
  for (size_t k = 0; k < ring->childCount(); ++k)
    if (ring->child(k)->compareTag("inner")) return ring->child(k)->getComponent<rt::MeshCollider>();
  return nullptr;
}

// Put on the ball in debug runs only, to show which triggers it enters and leaves during a jump.
struct EventLog : rt::Behaviour {
  void onTriggerEnter(rt::Collider& o) override { std::printf("      ENTER %s %.2f\n", o.object().name().c_str(), o.object().transform().position().y); }
  void onTriggerExit(rt::Collider& o) override { std::printf("      EXIT %s %.2f ball %.4f\n", o.object().name().c_str(), o.object().transform().position().y, object().transform().position().y); }
};
TEST(Explore, PassModel) {
  int agree = 0, falseSafe = 0, falseUnsafe = 0, total = 0, misses = 0;
  int verdicts[5] = {};
  for (uint64_t seed = 1; seed <= 100; ++seed) {
    test::PlayWorld p(1, seed);
    p.ui().circleCount = 40;
    p.frames(1);
    p.camera().startGameFromHere();
    p.frames(40);
    BallController& ball = *p.ball();
    p.openEveryRing();
    // The waits come from a generator of their own, seeded per tower (seed 3 gives 22), so drawing
    // them takes nothing from the world's random sequence.
    rt::Random r; r.setSeed(seed * 7 + 1);
    for (int k = 0; k < 25; ++k) {
      p.frames(r.intRange(0, 50));
      p.openEveryRing();
      JumpForecast f;
      int guard = 0;
      ForecastMargins none{0, 0, 0, 0};
      while (!(f = forecastJump(*p.world, ball, none)).exact && guard++ < 20) p.world->frame();
      // Up to 20 frames have gone by without an exact forecast; this round is given up without a
      // jump.
      if (!f.exact) continue;
      rt::SceneObject* target = nullptr;
      for (rt::SceneObject* ring : p.rings()) {
        auto* c = platformOf(ring);
        // A platform that is still a trigger has not counted its pass yet; the lowest such ring
        // above the ball is the one the jump should pass.
        if (c && c->isTrigger() && ring->transform().position().y > ball.transform().position().y &&
            (!target || ring->transform().position().y < target->transform().position().y)) target = ring;
      }
      if (!target) break;
      rt::MeshCollider* plat = platformOf(target);
      bool dbg = seed == 19 && std::getenv("DBG");
      if (dbg) { std::printf("JUMP k %d target %.2f acc %.4f\n", k, target->transform().position().y, p.world->time().fixedAccumulator); if (!ball.object().getComponent<EventLog>()) ball.object().addComponent<EventLog>(); }
      p.jump();
      for (int q = 0; q < 60; ++q) {
        p.world->frame();
        if (dbg && q < 14) {
          rt::Vec3 c = ball.transform().localToWorld().transformPoint(ball.sphere()->center());
          std::printf("   steps %lld y %.4f probe %.4f r %.4f v %.3f\n", (long long)p.world->time().physicsStepCount, ball.transform().position().y, c.y, ball.sphere()->effectiveRadius(), ball.rigidBody()->velocity().y);
        }
      }
      // Read only after the 60 frames of the jump: the platform stops being a trigger once its
      // pass has counted.
      bool counted = !plat->isTrigger();
      // The pass value is used as an index, so it must stay within 0 to 4.
      ++total; ++verdicts[int(f.pass)];
      if (!counted) ++misses;
      // Agreement, falseSafe (a pass was promised but missed) and falseUnsafe (it counted against
      // the forecast) add up to the total.
      if (counted == f.passCounts) ++agree;
      else if (f.passCounts) { ++falseSafe; std::printf("seed %llu predicted counts, missed\n", (unsigned long long)seed); }
      else ++falseUnsafe;
      if (!counted) break;  // the tower is broken now
    }
  }
  std::printf("total %d misses %d agree %d falseSafe %d falseUnsafe %d verdicts %d %d %d %d %d\n", total, misses, agree, falseSafe,
              falseUnsafe, verdicts[0], verdicts[1], verdicts[2], verdicts[3], verdicts[4]);
}

}  // namespace
}  // namespace game

namespace game {
namespace {
TEST(Explore, SpikeModel) {
  int deaths = 0, lives = 0;
  // Both start far outside real clearances so that the first result replaces them. Clearance
  // separates the outcomes cleanly when the largest at a death stays below the smallest survived.
  float maxDeath = -1e9f, minLive = 1e9f;
  int near = 0;
  for (uint64_t seed = 1; seed <= 150; ++seed) {
    test::PlayWorld p(120, seed);
    p.frames(1);
    p.camera().startGameFromHere();
    p.frames(40);
    p.camera().enableLevel();
    p.frames(5);
    BallController& ball = *p.ball();
    p.openEveryRing();
    rt::Random r; r.setSeed(seed * 13 + 5);
    for (int k = 0; k < 40 && !ball.isOver; ++k) {
      p.frames(r.intRange(0, 30));
      p.openEveryRing();
      JumpForecast f;
      int guard = 0;
      ForecastMargins none{0, 0, 0, 0};
      while (!(f = forecastJump(*p.world, ball, none)).exact && guard++ < 20) p.world->frame();
      if (!f.exact || !f.passCounts) continue;
      int before = ball.hitCount;
      p.jump();
      // Ends at the pass or the death, after 90 frames at most; the 30 frames that follow still
      // catch a death that comes after the pass.
      p.runUntil([&] { return ball.hitCount > before || ball.isOver; }, 90);
      p.frames(30);
      if (f.spikeClearance < 1) ++near;
      if (ball.isOver) {
        auto parts = p.world->findObjectsOfType<spikeRotate>(true);
        int ps = 0; for (auto* sp : parts) if (!sp->isParent) { ++ps; auto* sc = sp->object().getComponent<rt::SphereCollider>(); std::printf("   part active %d trig %d en %d y %.2f\n", sp->object().activeInHierarchy(), sc ? sc->isTrigger() : -1, sc ? sc->enabled() : -1, sp->object().transform().position().y); }
        std::printf("  spike parts %d ball %.2f\n", ps, ball.transform().position().y);
      }
      // Any death lands here, one at a wall too, so the wall clearance is printed beside the
      // spike's to tell them apart.
      if (ball.isOver) { ++deaths; maxDeath = std::fmax(maxDeath, f.spikeClearance); std::printf("death spike %.3f wall %.2f\n", f.spikeClearance, f.wallClearanceDegrees); }
      else { ++lives; minLive = std::fmin(minLive, f.spikeClearance); }
    }
  }
  std::printf("deaths %d lives %d near %d maxDeathClear %.3f minLiveClear %.3f\n", deaths, lives, near, maxDeath, minLive);
}
}  // namespace
}  // namespace game
