#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include "autoplay_fixture.h"
#include "game/ball/BallController.h"
#include "game/flow/UIManager.h"
#include "game/level/Rotator.h"
#include "runtime/physics/MeshCollider.h"
#include "runtime/physics/PhysicsSystem.h"
#include <algorithm>
#include "runtime/physics/RigidBody.h"
#include "runtime/physics/SphereCollider.h"

namespace game {
namespace {

TEST(Autoplay, ClearsTheFirstLevel) {
  for (uint64_t seed : {1u, 2u, 3u}) {
    test::BotWorld b(0, seed);
    std::vector<LevelReport> reports;
    auto t0 = std::chrono::steady_clock::now();
    AutoplaySummary s = b.run(1, &reports, 3 * AutoplayOptions::kFramesPerLevel);
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    std::printf("seed %llu cleared %d deaths %d frames %lld %.0f ms jumps %d taps %d cap %d\n",
                (unsigned long long)seed, s.levelsCleared, s.deaths, (long long)s.frames, ms,
                s.bot.jumps, s.bot.controlTaps, s.hitFrameCap);
    for (auto& r : reports)
      std::printf("  level %d cleared %d rings %d %d%% score %d %.1fs frames %lld deaths %d\n", r.level,
                  r.cleared, r.rings, r.percent, r.score, r.gameSeconds, (long long)r.frames, r.deaths);
    EXPECT_EQ(s.levelsCleared, 1);
  }
}

}  // namespace
}  // namespace game

namespace game {
namespace {
TEST(AutoplayExplore, Levels) {
  for (int level : {10, 40, 120, 400}) {
    int clears = 0, deaths = 0, attempts = 0; long long frames = 0; double ms = 0;
    for (uint64_t seed = 1; seed <= 10; ++seed) {
      test::BotWorld b(level, seed);
      std::vector<LevelReport> reports;
      auto t0 = std::chrono::steady_clock::now();
      AutoplaySummary s = b.run(1, &reports, 3 * AutoplayOptions::kFramesPerLevel);
      ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      clears += s.levelsCleared; deaths += s.deaths; attempts += s.attempts; frames += s.frames;
      if (s.deaths || !s.levelsCleared) {
        std::printf("level %d seed %llu cleared %d deaths %d continues %d frames %lld cap %d view %s\n", level,
                    (unsigned long long)seed, s.levelsCleared, s.deaths, s.continues, (long long)s.frames, s.hitFrameCap, "");
        for (auto& r : reports) std::printf("   att cleared %d %d%% deaths %d cont %d\n", r.cleared, r.percent, r.deaths, r.continues);
      }
    }
    std::printf("LEVEL %d clears %d/10 deaths %d attempts %d frames/level %.0f ms/level %.1f\n", level, clears, deaths,
                attempts, double(frames) / 10, ms / 10);
  }
}
}  // namespace
}  // namespace game

namespace game {
namespace {
struct EventLog : rt::Behaviour {
  void onTriggerEnter(rt::Collider& o) override { std::printf("      ENTER %s %.2f\n", o.object().name().c_str(), o.object().transform().position().y); }
  void onTriggerExit(rt::Collider& o) override { std::printf("      EXIT %s %.2f ball %.4f\n", o.object().name().c_str(), o.object().transform().position().y, object().transform().position().y); }
  void onCollisionEnter(rt::Collider& o) override { std::printf("      HIT %s %.2f\n", o.object().name().c_str(), o.object().transform().position().y); }
};
TEST(AutoplayExplore, Stuck) {
  test::BotWorld b(120, 1);
  Autoplay bot;
  BotView last = BotView::Idle;
  int watch = 0;
  for (int f = 0; f < 20000; ++f) {
    int jumpsBefore = bot.counts().jumps;
    bot.beforeFrame(*b.world);
    if (bot.counts().jumps != jumpsBefore && b.prefs().getInt(keys::kLevel) == 122) {
      UIManager* ui = b.world->findObjectOfType<UIManager>();
      BallController* ball = ui->activeBall();
      if (ball->hitCount == 25) {
        const JumpForecast& fc = bot.lastForecast();
        std::printf("TAP f %d exact %d safe %d pass %d wall %.2f clear %d acc %.4f\n", f, fc.exact, fc.safe, fc.passCounts, fc.wallClearanceDegrees, fc.framesToClear, b.world->time().fixedAccumulator);
        watch = 30;
        ball->object().addComponent<EventLog>();
      }
    }
    b.world->frame();
    if (watch > 0) {
      --watch;
      UIManager* ui = b.world->findObjectOfType<UIManager>();
      BallController* ball = ui->activeBall();
      rt::Vec3 c = ball->transform().localToWorld().transformPoint(ball->sphere()->center());
      if (watch == 21 || watch == 22) {
        rt::SceneObject* lv = b.world->find("Level");
        for (size_t i = 0; i < lv->childCount(); ++i) {
          rt::SceneObject* ring = lv->child(i);
          if (std::fabs(ring->transform().position().y - 41.8f) > 0.05f) continue;
          for (size_t k = 0; k < ring->childCount(); ++k) {
            rt::SceneObject* part = ring->child(k);
            auto* mc = part->getComponent<rt::MeshCollider>();
            std::printf("      part %s tag %s active %d mc %d trig %d convex %d ignore %d enabled %d\n", part->name().c_str(), part->tag().c_str(), part->activeInHierarchy(), mc != nullptr,
                        mc ? mc->isTrigger() : -1, mc ? mc->convex() : -1, mc ? b.world->system<rt::PhysicsSystem>().isIgnoringCollision(*ball->sphere(), *mc) : -1, mc ? mc->enabled() : -1);
          }
        }
      }
      std::printf("   f %d steps %lld y %.4f probe %.4f r %.3f v %.3f hit %d\n", f, (long long)b.world->time().physicsStepCount, ball->transform().position().y, c.y, ball->sphere()->effectiveRadius(), ball->rigidBody()->velocity().y, ball->hitCount);
    }
    if (!b.videoAds.pending.empty()) b.videoAds.deliver(ShowResult::Finished);
    if (bot.view() != last || f % 2000 == 0) {
      UIManager* ui = b.world->findObjectOfType<UIManager>();
      BallController* ball = ui ? ui->activeBall() : nullptr;
      const JumpForecast& fc = bot.lastForecast();
      std::printf("f %d view %s hit %d y %.2f exact %d safe %d wall %.2f spike %.3f ring %d\n", f,
                  std::string(botViewName(bot.view())).c_str(), ball ? ball->hitCount : -1,
                  ball ? ball->transform().position().y : 0.f, fc.exact, fc.safe, fc.wallClearanceDegrees,
                  fc.spikeClearance, fc.ringAbove);
      last = bot.view();
    }
    {
      static int lastHit = -1;
      UIManager* ui = b.world->findObjectOfType<UIManager>();
      BallController* ball = ui ? ui->activeBall() : nullptr;
      if (b.prefs().getInt(keys::kLevel) == 122 && ball && ball->hitCount != lastHit) {
        lastHit = ball->hitCount;
        std::printf("f %d hit %d y %.2f aura %d ts %.2f over %d rings:", f, ball->hitCount, ball->transform().position().y, ball->auraOn(), b.world->time().timeScale, ball->isOver);
        rt::SceneObject* lv = b.world->find("Level");
        for (size_t i = 0; i < lv->childCount(); ++i) if (lv->child(i)->transform().position().y > ball->transform().position().y - 4) std::printf(" %.1f", lv->child(i)->transform().position().y);
        std::printf("\n");
      }
    }
    if (f == 19000) {
      UIManager* ui = b.world->findObjectOfType<UIManager>();
      BallController* ball = ui->activeBall();
      rt::Vec3 bp = ball->transform().position();
      std::printf("ball (%.3f %.3f %.3f) v %.3f r %.3f\n", bp.x, bp.y, bp.z, ball->rigidBody()->velocity().y, ball->sphere()->radius());
      rt::SceneObject* level = b.world->find("Level");
      for (size_t i = 0; i < level->childCount(); ++i) {
        rt::SceneObject* ring = level->child(i);
        auto* rot = ring->getComponent<Rotator>();
        float y = ring->transform().position().y;
        if (y < bp.y - 3 || y > bp.y + 4) continue;
        std::printf("ring %s y %.2f speed %.2f abc %d yaw %.2f\n", ring->name().c_str(), y, rot->rotateSpeed, rot->abc,
                    ring->transform().localEulerAngles().y);
        for (auto& a : wallArcsOf(*ring)) std::printf("   arc %.1f..%.1f r %.2f..%.2f y %.2f..%.2f\n", a.fromDegrees, a.toDegrees, a.innerRadius, a.outerRadius, a.bottom, a.top);
      }
      for (int k = 0; k < 40; ++k) {
        JumpForecast fc = forecastJump(*b.world, *ball);
        std::printf(" k %d exact %d safe %d wall %.2f clearFrames %d acc %.4f\n", k, fc.exact, fc.safe, fc.wallClearanceDegrees, fc.framesToClear, b.world->time().fixedAccumulator);
        b.world->frame();
      }
    }
  }
}
}  // namespace
}  // namespace game

namespace game {
namespace {
TEST(AutoplayExplore, Gap) {
  test::BotWorld b(123, 1);
  // replay the run up to the 4th level quickly: levels 120..122 as before
  b.prefs().setInt(keys::kLevel, 120);
  b.world->loadSceneNow(1);
  Autoplay bot;
  int lastHit = -1, lastLevel = 0;
  for (int f = 0; f < 14000; ++f) {
    bot.beforeFrame(*b.world);
    b.world->frame();
    if (!b.videoAds.pending.empty()) b.videoAds.deliver(ShowResult::Finished);
    UIManager* ui = b.world->findObjectOfType<UIManager>();
    BallController* ball = ui ? ui->activeBall() : nullptr;
    int level = b.prefs().getInt(keys::kLevel);
    if (level != lastLevel) { lastLevel = level; lastHit = -1; std::printf("LEVEL %d\n", level); }
    if (level != 123 || !ball || ball->hitCount == lastHit) continue;
    lastHit = ball->hitCount;
    std::printf("f %d hit %d y %.2f aura %d scale %.2f rings:", f, ball->hitCount, ball->transform().position().y, ball->auraOn(), b.world->time().timeScale);
    rt::SceneObject* lv = b.world->find("Level");
    for (size_t i = 0; i < lv->childCount(); ++i) std::printf(" %.1f", lv->child(i)->transform().position().y);
    std::printf("\n");
  }
}
}  // namespace
}  // namespace game

namespace game {
namespace {
TEST(AutoplayExplore, SkippedRings) {
  for (int level : {40, 120}) for (uint64_t seed = 1; seed <= 6; ++seed) {
    test::BotWorld b(level, seed);
    Autoplay bot;
    int skipped = 0; bool wasAura = false, wasSlow = false;
    int startLevel = level;
    std::vector<const rt::SceneObject*> seen;
    for (int f = 0; f < 12000 && b.prefs().getInt(keys::kLevel) == startLevel; ++f) {
      bot.beforeFrame(*b.world);
      b.world->frame();
      if (!b.videoAds.pending.empty()) b.videoAds.deliver(ShowResult::Finished);
      UIManager* ui = b.world->findObjectOfType<UIManager>();
      BallController* ball = ui ? ui->activeBall() : nullptr;
      if (!ball || ui->isLevelClear) continue;
      wasAura = wasAura || ball->auraOn();
      wasSlow = wasSlow || b.world->time().timeScale < 1;
      rt::SceneObject* lv = b.world->find("Level");
      for (size_t i = 0; i < lv->childCount(); ++i) {
        rt::SceneObject* ring = lv->child(i);
        rt::MeshCollider* c = nullptr;
        for (size_t k = 0; k < ring->childCount(); ++k)
          if (ring->child(k)->compareTag("inner")) c = ring->child(k)->getComponent<rt::MeshCollider>();
        if (c && c->isTrigger() && ring->transform().position().y < ball->transform().position().y - 0.3f &&
            ball->sphere()->radius() == BallController::kRestRadius && std::fabs(ball->rigidBody()->velocity().y) < 2 &&
            std::find(seen.begin(), seen.end(), ring) == seen.end()) {
          seen.push_back(ring);
          ++skipped;
          std::printf("level %d seed %llu f %d skipped ring at %.1f (ball %.2f) aura %d slow %d\n", level, (unsigned long long)seed, f,
                      ring->transform().position().y, ball->transform().position().y, ball->auraOn(), b.world->time().timeScale < 1);
        }
      }
      wasAura = ball->auraOn(); wasSlow = b.world->time().timeScale < 1;
    }
  }
}
}  // namespace
}  // namespace game

namespace game {
namespace {
TEST(AutoplayExplore, Campaign) {
  test::BotWorld b(0, 5);
  AutoplayOptions o = b.options(30);
  o.shop = true;
  o.rewards = true;
  std::vector<LevelReport> reports;
  auto t0 = std::chrono::steady_clock::now();
  AutoplaySummary s = runAutoplay(*b.world, o, [&](const LevelReport& r) { reports.push_back(r); });
  double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  for (auto& r : reports)
    std::printf("  level %d cleared %d rings %d %d%% score %d %.1fs frames %lld deaths %d\n", r.level, r.cleared, r.rings,
                r.percent, r.score, r.gameSeconds, (long long)r.frames, r.deaths);
  std::printf("cleared %d deaths %d cont %d restarts %d coins %d frames %lld cap %d %.0f ms\n", s.levelsCleared, s.deaths,
              s.continues, s.restarts, s.coinsEarned, (long long)s.frames, s.hitFrameCap, ms);
  std::printf("bot jumps %d taps %d ads %d videos %d cont %d restarts %d bought %d gifts %d spins %d\n", s.bot.jumps,
              s.bot.controlTaps, s.bot.adsClosed, s.bot.videosAsked, s.bot.continuesAsked, s.bot.restartsTapped,
              s.bot.ballsBought, s.bot.giftsCollected, s.bot.wheelSpins);
  std::printf("coins now %d current %s chests %d\n", b.prefs().getInt(keys::kCoin), b.prefs().getString(keys::kCurrentBall).c_str(),
              b.prefs().getInt(keys::kChestReward));
}
}  // namespace
}  // namespace game

namespace game {
namespace {
TEST(AutoplayExplore, ChestTrace) {
  test::BotWorld b(5, 5);
  b.prefs().setFloat(keys::kChestFill, 80);
  Autoplay bot;
  BotView last = BotView::Idle;
  int waited = 0;
  for (int f = 0; f < 9000 && b.prefs().getInt(keys::kLevel) == 5; ++f) {
    bot.beforeFrame(*b.world);
    b.world->frame();
    if (!b.videoAds.pending.empty() && ++waited >= 30) { waited = 0; b.videoAds.deliver(ShowResult::Finished); }
    if (bot.view() != last) {
      std::printf("f %d view %s taps %d videos %d coins %d\n", f, std::string(botViewName(bot.view())).c_str(), bot.counts().controlTaps, bot.counts().videosAsked, b.prefs().getInt(keys::kCoin));
      last = bot.view();
    }
  }
}
}  // namespace
}  // namespace game
