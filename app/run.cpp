#include "app/run.h"

#include <cstdio>
#include <filesystem>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "app/bot_report.h"
#include "app/bot_window.h"
#include "app/demo_scene.h"
#include "app/game_scenes.h"
#include "app/profile_files.h"
#include "app/replay.h"
#include "app/salvage_rules.h"
#include "game/autoplay/autoplay_run.h"
#include "game/core/class_wide.h"
#include "game/core/pref_keys.h"
#include "game/core/platform_services.h"
#include "runtime/loop/headless_loop.h"
#include "runtime/loop/windowed_loop.h"
#include "runtime/scene/World.h"
#include "runtime/ui/EventSystem.h"
#if RINGRISE_HAVE_AUDIO
#include "runtime/audio/AudioSystem.h"
#endif
#include "runtime/platform/LocalGameServices.h"
#include "runtime/platform/PrefStore.h"
#include "runtime/platform/SaveWatch.h"

namespace app {

namespace {

constexpr int kDemoSceneIndex = 0;

// Blocks of 128 KiB and more get their own mapping, returned to the system
// when freed. glibc's default raises that threshold to the largest block
// freed so far: once the driver frees one of its 8 MB frame buffers, blocks
// up to that size stay in the heap after they are freed, and the heap never
// shrinks back. The game keeps the threshold where it starts.
void fixAllocatorPolicy() {
#if defined(__GLIBC__)
  static const bool fixed = mallopt(M_MMAP_THRESHOLD, 128 * 1024) == 1;
  (void)fixed;
#endif
}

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
  auto store = rt::PrefStore::open(folder, log, &error, mergeSalvagedPrefs);
  if (!store) {
    log.error(error);
    exitCode = 2;
  }
  return store;
}

// An output file that is one of the profile's own would overwrite the
// player's progress or settings with a replay or a picture.
bool outputsSpareTheProfile(const AppOptions& o, const rt::PrefStore& prefs) {
  std::vector<std::string> files = profileFiles(prefs.path(), o.settings);
  for (auto [option, path] : {std::pair{"--record", &o.record}, {"--screenshot", &o.screenshot}}) {
    if (path->empty()) continue;
    for (const std::string& file : files) {
      if (!isSameFile(*path, file)) continue;
      std::fprintf(
          stderr,
          "ringrise: %s '%s' would overwrite the profile's file '%s'; choose another file\n",
          option, path->c_str(), file.c_str());
      return false;
    }
  }
  return true;
}

// An output file that cannot be written is refused before the session, not
// found out after it (a pipe or a device is refused unopened: nothing waits).
bool outputsCanBeWritten(const AppOptions& o) {
  for (auto [what, path] : {std::pair{"replay file", &o.record}, {"screenshot", &o.screenshot}}) {
    if (path->empty()) continue;
    if (std::string why = whyCannotWrite(*path); !why.empty()) {
      std::fprintf(stderr, "ringrise: cannot write the %s '%s': %s\n", what, path->c_str(),
                   why.c_str());
      return false;
    }
  }
  return true;
}

int dumpPrefs(rt::PrefStore& store) {
  for (const rt::PrefStore::Entry& e : store.dump())
    std::printf("%s\t%s\t%s\n", e.key.c_str(), e.kind.c_str(), e.value.c_str());
  return 0;
}

// Start-up measurements end after the first frame, or after the first frame
// of the play scene, which opens on the home screen.
std::function<bool(const rt::World&)> measuredFrame(const AppOptions& o) {
  if (o.exitAfterFirstFrame) return [](const rt::World&) { return true; };
  if (o.exitAtHome)
    return [](const rt::World& w) { return w.activeBuildIndex() == kPlayScene; };
  return {};
}

// `ended` runs once the window's loop has ended (see WindowedLoopOptions).
rt::WindowedLoopOptions windowedOptions(const AppOptions& o, rt::World& world,
                                        const std::function<void()>& ended) {
  rt::WindowedLoopOptions w;
  w.maxFrames = o.frames.value_or(0);
  w.ended = ended;
  if (!o.windowSize.empty()) parseWindowSize(o.windowSize, w.window.width, w.window.height);
  w.exitOncePresented = measuredFrame(o);
#if RINGRISE_HAVE_AUDIO
  // The sound device opens once the first frame shows, so it never delays
  // it; from then on the sound clips are made on a helper thread ahead of
  // their first use, so that no game frame synthesises one.
  w.afterFirstPresent = [](rt::World& running) {
    running.system<rt::AudioSystem>().openDeviceInBackground();
    running.system<rt::AudioSystem>().makeClipsAhead();
  };
  // Where no helper thread makes them, the clips are made between frames.
  w.idleStep = [](rt::World& running) {
    return running.system<rt::AudioSystem>().makeClipWhileIdle();
  };
  // Sound stops while the game is in the background.
  w.onPauseChanged = [&world](bool paused) {
    if (auto* audio = world.findSystem<rt::AudioSystem>()) audio->setDevicePaused(paused);
  };
#else
  (void)world;
#endif
  return w;
}

// The bot plays headless, or in the window through its input at the
// display's pace; it reports what the player was shown (BotReport) and ends
// with a summary line.
int runAutoplaySession(rt::World& world, const AppOptions& o, bool windowed,
                       const std::function<void()>& loopEnded) {
  game::AutoplayOptions a;
  a.levels = o.levels;
  a.shop = o.shop;
  a.rewards = o.rewards;
  a.measureMemory = o.memoryReport;
  BotReport report(world, world.service<rt::PrefStore>());
  a.afterFrame = [&report](rt::World& w) { report.afterFrame(w); };
  int windowCode = 0;
  if (windowed) {
    a.pointer = windowTouches();
    a.frameDriver = [&](const game::AutoplayFrameSteps& steps) {
      windowCode = runBotInWindow(world, windowedOptions(o, world, loopEnded), steps);
    };
  }
  a.tapSpreadMs = o.tapSpreadMs;
  game::AutoplaySummary s;
  if (o.frames == 0) {
    s.hitFrameCap = true;  // runAutoplay reads a cap of 0 as its default: play no frame
  } else {
    if (o.frames) a.maxFrames = *o.frames;
    s = game::runAutoplay(world, a, [&](const game::LevelReport& r) {
      const char* outcome =
          r.cleared ? "cleared"
          : r.stuck ? "stuck (a minute of play without a ring passed, a death or a clear)"
                    : "failed";
      char line[200];
      std::snprintf(line, sizeof line, "level %d: %s, %d rings, %d%%, score %d, %.1f s", r.level,
                    outcome, r.rings, r.percent, r.score, r.gameSeconds);
      std::string text = line;
      if (o.memoryReport) text += ", peak memory " + std::to_string(r.peakResidentKb) + " KiB";
      report.add(std::move(text));
    });
  }
  report.finish();
  if (windowCode != 0) return windowCode;
  std::printf(
      "summary: %d levels cleared, %d deaths (%.2f per level), %d continues, %d coins earned",
      s.levelsCleared, s.deaths, s.deathsPerLevel(), s.continues, s.coinsEarned);
  if (o.shop || o.rewards)
    std::printf("; %d balls bought, %d gifts collected, %d wheel spins", s.bot.ballsBought,
                s.bot.giftsCollected, s.bot.wheelSpins);
  if (const rt::PrefStore* prefs = world.service<rt::PrefStore>(); prefs && prefs->writesFailing())
    std::printf("; progress not saved");
  std::printf("\n");
  if (s.stuck) {
    std::printf("stopped on a stuck level after %d of %d levels cleared\n", s.levelsCleared,
                o.levels);
    return 1;
  }
  if (s.hitFrameCap && s.levelsCleared < o.levels) {
    std::printf("stopped by the frame limit before level %d of %d was cleared\n",
                s.levelsCleared + 1, o.levels);
    return 1;
  }
  // The player may close the window the bot plays in (a normal end).
  if (windowed && s.levelsCleared < o.levels)
    std::printf("the window was closed before level %d of %d was cleared\n", s.levelsCleared + 1,
                o.levels);
  return 0;
}

// `loopEnded` runs once a windowed loop has ended, where its caller's work
// after it may never come (the browser).
int runLoop(rt::World& world, const AppOptions& o, const std::function<void()>& loopEnded) {
  if (o.autoplay && !o.screenshot.empty()) {
    // The bot plays --frames frames, then the frame it left is captured.
    world.screen().width = 1080;
    world.screen().height = 1920;
    runAutoplaySession(world, o, false, loopEnded);
    rt::CaptureOptions c;
    c.path = o.screenshot;
    c.frames = 0;
    return rt::runCapture(world, c);
  }
  if (o.autoplay) return runAutoplaySession(world, o, !o.headless, loopEnded);
  if (!o.screenshot.empty()) {
    rt::CaptureOptions c;
    c.path = o.screenshot;
    c.frames = o.frames.value_or(1);
    return rt::runCapture(world, c);
  }
  if (o.headless) {
    rt::HeadlessLoopOptions h;
    h.frames = o.frames.value_or(kDefaultHeadlessFrames);
    h.lastFrameIf = measuredFrame(o);
    // The loop reads 0 frames as "until the game quits"; --frames 0 runs none.
    if (h.frames > 0) rt::runHeadless(world, h);
    if (h.lastFrameIf) {
      std::printf("frame done\n");
      std::fflush(stdout);
    }
    return 0;
  }
  // The window's loop reads 0 frames as "until quit"; --frames 0 runs none.
  if (o.frames == 0) return 0;
  return rt::runWindowed(world, windowedOptions(o, world, loopEnded));
}

}  // namespace

int runApp(const AppOptions& given) {
  fixAllocatorPolicy();
  // A launch starts every class-wide value afresh, also when one process runs
  // the game more than once (the heap benchmark).
  game::ClassWide::resetAll();
  AppOptions o = given;
  // A replay brings its own seed and game options, and runs headless.
  std::unique_ptr<ReplayPlayer> player;
  if (!o.replay.empty()) {
    std::string error;
    player = ReplayPlayer::load(o.replay, &error);
    if (!player) {
      std::fprintf(stderr, "ringrise: the replay %s\n", error.c_str());
      return 2;
    }
    o.session = player->header();
    o.headless = true;
    o.autoplay = false;
    o.screenshot.clear();
    o.frames = player->frames();
  }
  rt::World world;
  SessionSettings& session = o.session;
  if (!session.seed) session.seed = freshSeed();
  world.random().setSeed(*session.seed);

  int exitCode = 0;
  std::unique_ptr<rt::PrefStore> prefs = openPrefs(o, world.log(), exitCode);
  if (!prefs) return exitCode;
  if (!outputsSpareTheProfile(o, *prefs) || !outputsCanBeWritten(o)) return 2;
  // Only ever into a profile named on the command line (options.cpp checks).
  if (o.startLevel) prefs->setInt(game::keys::kLevel, *o.startLevel);
  if (o.dumpPrefs) return dumpPrefs(*prefs);
  // A services database of a newer game is refused before anything is made.
  if (!o.demo) {
    std::string refusal = rt::LocalGameServices::refusalOf(servicesPath(prefs->path()));
    if (!refusal.empty()) {
      world.log().error(refusal);
      return 2;
    }
  }
  world.provide<rt::PrefStore>(prefs.get());
  // Every frame's writes reach the database at its end, so a killed game keeps
  // everything the player was shown up to its last frame. Progress that cannot be
  // written is shown on screen; a run nobody watches stops after a second of it.
  const bool unattended = o.headless || o.autoplay || !o.screenshot.empty();
  rt::SaveWatch saveWatch(
      world, *prefs, {.showNotice = !o.headless, .giveUpAfterSeconds = unattended ? 1.0 : 0.0});
  world.setFrameCommit([&] {
    prefs->commit();
    saveWatch.afterCommit();
  });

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
    p.adsMode = session.ads;
    p.adSeconds = session.adSeconds;
    p.offline = session.offline;
    p.settingsPath = o.settings;
    services = std::make_unique<game::PlatformServices>(world, prefs.get(), p);
    world.provide<game::Platform>(&services->platform);
  }

  // A recorded or replayed session runs on a clock that moves with its frames.
  std::unique_ptr<FrameClock> frameClock;
  std::unique_ptr<ReplayRecorder> recorder;
  if (services && (player || !o.record.empty())) {
    // A recording takes the machine's clock, network and screen as they are
    // now; its replay brought the recorded ones.
    if (!player) {
      session.offline = session.offline || !services->network.isReachable();
      session.clockUtcTicks = services->clock.utcNowTicks();
      session.clockOffsetTicks = services->clock.utcOffsetTicks(session.clockUtcTicks);
      session.screenWidth = world.screen().width;
      session.screenHeight = world.screen().height;
      std::string error;
      recorder = ReplayRecorder::create(o.record, session, &error);
      if (!recorder) {
        std::fprintf(stderr, "ringrise: %s\n", error.c_str());
        return 2;
      }
    }
    frameClock =
        std::make_unique<FrameClock>(world, session.clockUtcTicks, session.clockOffsetTicks);
    services->platform.clock = frameClock.get();
    services->network.setOverride(!session.offline);
    world.screen().width = session.screenWidth;
    world.screen().height = session.screenHeight;
    if (player)
      world.setFrameStartHook([&](rt::World& w) { player->onFrame(w); });
    else
      world.setFrameStartHook([&](rt::World& w) { recorder->onFrame(w); });
  }
  if (services) {
    registerGameScenes(world);
    world.loadSceneNow(kLoadingScene);
    // A game in a window vibrates through the controllers that can rumble;
    // headless runs and captures leave the devices alone.
    if (!o.headless && o.screenshot.empty()) services->rumble.openDevices();
  }

  // The recording ends with the loop: in the browser, where the loop never
  // returns here, when the bot is done or the game quits.
  bool recordingFailed = false;
  auto finishRecording = [&] {
    if (!recorder) return;
    world.setFrameStartHook({});
    std::string error;
    if (!recorder->finish(&error)) {
      std::fprintf(stderr, "ringrise: %s\n", error.c_str());
      recordingFailed = true;
    }
    recorder.reset();
  };
  int code = runLoop(world, o, finishRecording);
  finishRecording();
  world.setFrameStartHook({});
  world.setFrameCommit({});
  if (recordingFailed) code = 2;
  world.unloadAll();
  services.reset();
  prefs->commit();
  prefs->save();
  if (prefs->writesFailing() || saveWatch.gaveUp()) {
    const std::string& reason =
        prefs->writesFailing() ? prefs->writeFailure() : saveWatch.lastFailure();
    std::fprintf(stderr, "ringrise: progress cannot be saved in '%s': %s\n",
                 std::filesystem::path(prefs->path()).parent_path().c_str(), reason.c_str());
    code = 3;
  }
  return code;
}

}  // namespace app
