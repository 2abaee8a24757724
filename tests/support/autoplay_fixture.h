// The real play scene with its screens, headless, on a temporary profile,
// with the bot at the controls. The fake video network answers each request
// a little later (as a real one answers on a later frame), with the outcome
// the test picks.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "game/autoplay/autoplay_run.h"
#include "game/ball/BallController.h"
#include "game/ball/spikeRotate.h"
#include "game/core/pref_keys.h"
#include "game/flow/UIManager.h"
#include "game/scene/play_scene.h"
#include "game/scene/screens_build.h"
#include "runtime/ui/EventSystem.h"
#include "tests/support/game_world.h"

namespace game::test {

// Registers the play scene with its screens as scene 1.
inline void registerPlayWithScreens(rt::World& world) {
  world.system<rt::EventSystem>();
  world.registerScene(1, "play", [](rt::World& w) {
    buildPlayScene(w);
    buildScreens(w);
  });
}

// Breaks the ball at once the way a spike does: a spike hazard's touching
// part put right where the ball is (its aura, if any, put out first, or the
// spike would only take the aura). The spike goes half a game second later,
// so that a ball continued in place does not meet it again.
inline void breakTheBall(rt::World& world, BallController& ball) {
  if (ball.auraOn()) ball.aura()->setActive(false);
  rt::Vec3 at = ball.transform().position();
  rt::SceneObject* spike = world.instantiate("spikeParent", at);
  if (!spike) return;
  world.destroy(*spike, 0.5f);
  for (spikeRotate* part : world.findObjectsOfType<spikeRotate>())
    if (!part->isParent && part->object().isChildOf(*spike)) {
      part->object().transform().setPosition(at);
      return;
    }
}

// A fresh launch of the game: the class-wide values of its behaviours start
// afresh too, so that a run does not depend on the runs before it.
struct BotWorld : GameWorld {
  // The level is stored before the scene loads (0: a fresh profile).
  explicit BotWorld(int level = 0, uint64_t seed = 1) {
    if (level > 0) prefs().setInt(keys::kLevel, level);
    world->random().setSeed(seed);
    registerPlayWithScreens(*world);
    world->loadSceneNow(1);
  }

  // The outcome the fake video network gives, this many frames after a request.
  ShowResult videoResult = ShowResult::Finished;
  int videoDelayFrames = 30;
  // Runs after every frame of run(), after the video answers.
  std::function<void(BotWorld&)> onFrame;

  AutoplayOptions options(int levels) {
    AutoplayOptions o;
    o.levels = levels;
    o.afterFrame = [this](rt::World&) {
      answerVideos();
      if (onFrame) onFrame(*this);
    };
    return o;
  }
  AutoplaySummary run(AutoplayOptions o, std::vector<LevelReport>* reports = nullptr) {
    return runAutoplay(*world, o, [reports](const LevelReport& r) {
      if (reports) reports->push_back(r);
    });
  }
  AutoplaySummary run(int levels, std::vector<LevelReport>* reports = nullptr) {
    return run(options(levels), reports);
  }

  UIManager* ui() { return world->findObjectOfType<UIManager>(); }
  BallController* ball() {
    UIManager* u = ui();
    return u ? activeBall(*world) : nullptr;
  }
  // Breaks the ball once, the first time it has passed `rings` rings.
  void breakAfter(int rings) {
    onFrame = [rings, done = false](BotWorld& b) mutable {
      BallController* ball = b.ball();
      if (done || !ball || ball->isOver || ball->hitCount < rings) return;
      breakTheBall(*b.world, *ball);
      done = true;
    };
  }

 private:
  int waited_ = 0;
  void answerVideos() {
    if (videoAds.pending.empty()) {
      waited_ = 0;
      return;
    }
    if (++waited_ >= videoDelayFrames) {
      waited_ = 0;
      videoAds.deliver(videoResult);
    }
  }
};

}  // namespace game::test
