#include "app/run.h"

#include <cstdio>
#include <memory>
#include <random>

#include "app/demo_scene.h"
#include "runtime/loop/headless_loop.h"
#include "runtime/loop/windowed_loop.h"
#include "runtime/scene/World.h"
#if RINGRISE_HAVE_AUDIO
#include "runtime/audio/AudioSystem.h"
#endif
#if RINGRISE_HAVE_PLATFORM
#include "runtime/platform/PrefStore.h"
#endif

namespace app {

namespace {

constexpr int kDemoSceneIndex = 0;

uint64_t freshSeed() {
  std::random_device device;
  return (uint64_t(device()) << 32) ^ device();
}

#if RINGRISE_HAVE_PLATFORM
std::unique_ptr<rt::PrefStore> openPrefs(const AppOptions& o, rt::Log& log, int& exitCode) {
  std::string folder = o.profileDir.empty() ? rt::defaultProfileFolder() : o.profileDir;
  if (folder.empty()) {
    log.error("no folder for the player's progress: set HOME or pass --profile DIR");
    exitCode = 1;
    return nullptr;
  }
  std::string error;
  auto store = rt::PrefStore::open(folder, log, &error);
  if (!store) {
    log.error(error);
    exitCode = 1;
  }
  return store;
}

int dumpPrefs(rt::PrefStore& store) {
  for (const rt::PrefStore::Entry& e : store.dump())
    std::printf("%s\t%s\t%s\n", e.key.c_str(), e.kind.c_str(), e.value.c_str());
  return 0;
}
#endif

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

}  // namespace

int runApp(const AppOptions& o) {
  rt::World world;
  world.random().setSeed(o.seed ? *o.seed : freshSeed());

#if RINGRISE_HAVE_PLATFORM
  int exitCode = 0;
  std::unique_ptr<rt::PrefStore> prefs = openPrefs(o, world.log(), exitCode);
  if (!prefs) return exitCode;
  if (o.dumpPrefs) return dumpPrefs(*prefs);
  world.provide<rt::PrefStore>(prefs.get());
#else
  if (o.dumpPrefs || !o.profileDir.empty()) {
    world.log().error("this build has no preference store");
    return 1;
  }
#endif

  registerDemoScene(world, kDemoSceneIndex);
  world.loadSceneNow(kDemoSceneIndex);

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

}  // namespace app
