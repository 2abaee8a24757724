#include "app/run.h"

#include <cstdio>
#include <memory>
#include <random>

#include "app/demo_scene.h"
#include "app/game_scenes.h"
#include "game/autoplay/autoplay_run.h"
#include "game/core/services.h"
#include "game/services/platform_adapters.h"
#include "runtime/ui/EventSystem.h"
#include "runtime/loop/headless_loop.h"
#include "runtime/loop/windowed_loop.h"
#include "runtime/scene/World.h"
#if RINGRISE_HAVE_AUDIO
#include "runtime/audio/AudioSystem.h"
#endif
#include "runtime/platform/PrefStore.h"

namespace app {

namespace {

constexpr int kDemoSceneIndex = 0;

uint64_t freshSeed() {
  std::random_device device;
  return (uint64_t(device()) << 32) ^ device();
}

std::unique_ptr<rt::PrefStore> openPrefs(const AppOptions& o, rt::Log& log, int& exitCode) {
  std::string folder = o.profileDir.empty() ? rt::defaultProfileFolder() : o.profileDir;
  if (folder.empty()) {
    log.error("no folder for the player's progress: set HOME or pass --profile DIR");
    exitCode = 2;
    return nullptr;
  }
  std::string error;
  auto store = rt::PrefStore::open(folder, log, &error);
  if (!store) {
    log.error(error);
    exitCode = 2;
  }
  return store;
}

int dumpPrefs(rt::PrefStore& store) {
  for (const rt::PrefStore::Entry& e : store.dump())
    std::printf("%s\t%s\t%s\n", e.key.c_str(), e.kind.c_str(), e.value.c_str());
  return 0;
}

rt::WindowedLoopOptions windowedOptions(const AppOptions& o, rt::World& world) {
  rt::WindowedLoopOptions w;
  w.maxFrames = o.frames.value_or(0);
  w.exitAfterFirstPresent = o.exitAfterFirstFrame;
#if RINGRISE_HAVE_AUDIO
  // The sound device opens once the first frame shows, so it never delays it.
  w.afterFirstPresent = [](rt::World& running) { running.system<rt::AudioSystem>().openDevice(); };
  // Sound stops while the game is in the background.
  w.onPauseChanged = [&world](bool paused) {
    if (auto* audio = world.findSystem<rt::AudioSystem>()) audio->setDevicePaused(paused);
  };
#else
  (void)world;
#endif
  return w;
}

// The bot plays headless; one line per level and a summary line.
int runAutoplaySession(rt::World& world, const AppOptions& o) {
  game::AutoplayOptions a;
  a.levels = o.levels;
  a.shop = o.shop;
  a.rewards = o.rewards;
  if (o.frames) a.maxFrames = *o.frames;
  game::AutoplaySummary s = game::runAutoplay(world, a, [](const game::LevelReport& r) {
    std::printf("level %d: %s, %d rings, %d%%, score %d, %.1f s\n", r.level,
                r.cleared ? "cleared" : "failed", r.rings, r.percent, r.score, r.gameSeconds);
    std::fflush(stdout);
  });
  std::printf("summary: %d levels cleared, %d deaths, %d continues, %d coins earned\n",
              s.levelsCleared, s.deaths, s.continues, s.coinsEarned);
  return s.hitFrameCap && s.levelsCleared < o.levels ? 1 : 0;
}

int runLoop(rt::World& world, const AppOptions& o) {
  if (o.autoplay) return runAutoplaySession(world, o);
  if (!o.screenshot.empty()) {
    rt::CaptureOptions c;
    c.path = o.screenshot;
    c.frames = o.frames.value_or(1);
    return rt::runCapture(world, c);
  }
  if (o.headless) {
    rt::HeadlessLoopOptions h;
    h.frames = o.frames.value_or(kDefaultHeadlessFrames);
    rt::runHeadless(world, h);
    return 0;
  }
  return rt::runWindowed(world, windowedOptions(o, world));
}

}  // namespace

int runApp(const AppOptions& o) {
  rt::World world;
  world.random().setSeed(o.seed ? *o.seed : freshSeed());

  int exitCode = 0;
  std::unique_ptr<rt::PrefStore> prefs = openPrefs(o, world.log(), exitCode);
  if (!prefs) return exitCode;
  if (o.dumpPrefs) return dumpPrefs(*prefs);
  world.provide<rt::PrefStore>(prefs.get());

  // The game's services outlive every scene: the scenes are unloaded (their
  // behaviours' last words, such as flying coins paying out, included)
  // before the services go, then the progress is saved.
  std::unique_ptr<game::PlatformServices> services;
  world.system<rt::EventSystem>();
  if (o.demo) {
    registerDemoScene(world, kDemoSceneIndex);
    world.loadSceneNow(kDemoSceneIndex);
  } else {
    game::PlatformOptions p;
    p.adsMode = o.ads;
    p.adSeconds = o.adSeconds;
    p.offline = o.offline;
    p.settingsPath = o.settings;
    services = std::make_unique<game::PlatformServices>(world, prefs.get(), p);
    world.provide<game::Platform>(&services->platform);
    registerGameScenes(world);
    world.loadSceneNow(kLoadingScene);
  }

  int code = runLoop(world, o);
  world.unloadAll();
  services.reset();
  prefs->commit();
  prefs->save();
  return code;
}

}  // namespace app
