// The real play scene with its screens, headless, on a temporary profile,
// with the bot at the controls: the fake video network answers every request
// after a short wait, as the real one answers on a later frame.
#pragma once

#include <cstdint>
#include <vector>

#include "game/autoplay/autoplay_run.h"
#include "game/core/pref_keys.h"
#include "game/scene/play_scene.h"
#include "game/scene/screens_build.h"
#include "runtime/ui/EventSystem.h"
#include "tests/game/support/game_world.h"

namespace game::test {

struct BotWorld : GameWorld {
  // The level is stored before the scene loads (0: a fresh profile).
  explicit BotWorld(int level, uint64_t seed) {
    if (level > 0) prefs().setInt(keys::kLevel, level);
    world->random().setSeed(seed);
    world->system<rt::EventSystem>();
    world->registerScene(1, "play", [](rt::World& w) {
      buildPlayScene(w);
      buildScreens(w);
    });
    world->loadSceneNow(1);
  }

  // Answers the oldest open video request this many frames after it came.
  int videoDelayFrames = 30;
  ShowResult videoResult = ShowResult::Finished;

  AutoplayOptions options(int levels) {
    AutoplayOptions o;
    o.levels = levels;
    o.afterFrame = [this](rt::World&) { answerVideos(); };
    return o;
  }
  AutoplaySummary run(int levels, std::vector<LevelReport>* reports = nullptr,
                      int64_t maxFrames = 0) {
    AutoplayOptions o = options(levels);
    o.maxFrames = maxFrames;
    return runAutoplay(*world, o, [reports](const LevelReport& r) {
      if (reports) reports->push_back(r);
    });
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
