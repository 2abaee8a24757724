#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include "game/autoplay/jump_forecast.h"
#include "tests/game/play/play_fixture.h"
#include "runtime/physics/SphereCollider.h"

namespace game {
namespace {

rt::MeshCollider* platformOf(rt::SceneObject* ring) {
  for (size_t k = 0; k < ring->childCount(); ++k)
    if (ring->child(k)->compareTag("inner")) return ring->child(k)->getComponent<rt::MeshCollider>();
  return nullptr;
}

TEST(Explore, PassModel) {
  int agree = 0, falseSafe = 0, falseUnsafe = 0, total = 0;
  for (uint64_t seed = 1; seed <= 300; ++seed) {
    test::PlayWorld p(1, seed);
    p.frames(1);
    p.camera().startGameFromHere();
    p.frames(40);
    BallController& ball = *p.ball();
    p.openEveryRing();
    rt::Random r; r.setSeed(seed * 7 + 1);
    int passesWanted = r.intRange(0, 4);
    for (int k = 0; k < passesWanted; ++k) {
      int before = ball.hitCount;
      p.jump();
      p.runUntil([&] { return ball.hitCount > before; }, 120);
      p.frames(40);
      p.openEveryRing();
    }
    p.frames(r.intRange(0, 60));
    JumpForecast f;
    int guard = 0;
    ForecastMargins none{0, 0, 0, 0};
    while (!(f = forecastJump(*p.world, ball, none)).exact && guard++ < 10) p.world->frame();
    if (!f.exact) continue;
    // the ring above
    rt::SceneObject* target = nullptr;
    for (rt::SceneObject* ring : p.rings()) {
      auto* c = platformOf(ring);
      if (c && c->isTrigger() && ring->transform().position().y > ball.transform().position().y &&
          (!target || ring->transform().position().y < target->transform().position().y)) target = ring;
    }
    if (!target) continue;
    rt::MeshCollider* plat = platformOf(target);
    p.jump();
    p.frames(60);
    bool counted = !plat->isTrigger();
    ++total;
    if (counted == f.passCounts) ++agree;
    else if (f.passCounts) { ++falseSafe; std::printf("seed %llu predicted counts, missed\n", (unsigned long long)seed); }
    else ++falseUnsafe;
  }
  std::printf("total %d agree %d falseSafe %d falseUnsafe %d\n", total, agree, falseSafe, falseUnsafe);
}

}  // namespace
}  // namespace game
