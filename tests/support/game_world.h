// A World for game tests: a preference store in a temporary profile folder,
// a hand-set clock and recording fakes of every platform service. Every World
// it makes is a fresh launch: the class-wide values start as a new process
// starts them, and are put back once the last World is gone, so no test sees
// another's flags.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/core/class_wide.h"
#include "game/core/services.h"
#include "game/scene/play_wiring.h"
#include "runtime/platform/PrefStore.h"
#include "runtime/scene/World.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_services.h"
#include "tests/support/temp_folder.h"

namespace game::test {

struct GameWorld {
  ::test::TempFolder folder;
  rt::Log storeLog;
  std::unique_ptr<rt::PrefStore> store;
  FakeClock clock;
  FakeReachability reachability;
  FakeVibrator vibrator;
  FakeAnalytics analytics;
  FakeSharer sharer;
  FakeGameServices gameServices;
  FakePrimaryAds ads;
  FakeVideoAds videoAds;
  GameSettings settings;
  Platform platform;
  std::unique_ptr<rt::World> world;

  GameWorld() {
    storeLog.setEchoToStderr(false);
    std::string error;
    store = rt::PrefStore::open(folder.path(), storeLog, &error);
    settings.storeHost = "play.example.com";
    settings.applicationId = "com.ringrise.game";
    platform = {.prefs = store.get(), .clock = &clock, .vibrator = &vibrator,
                .reachability = &reachability, .analytics = &analytics,
                .gameServices = &gameServices, .sharer = &sharer, .ads = &ads,
                .videoAds = &videoAds, .settings = &settings};
    makeWorld();
  }
  ~GameWorld() {
    world.reset();  // the scene's last words while the store and the fakes live
    ClassWide::resetAll();
  }
  GameWorld(const GameWorld&) = delete;
  GameWorld& operator=(const GameWorld&) = delete;
  // A new World on the same profile (a relaunch of the game).
  void makeWorld() {
    world.reset();
    ClassWide::resetAll();
    world = std::make_unique<rt::World>();
    world->provide<Platform>(&platform);
    wirePlayEvents(*world);
    world->log().setEchoToStderr(false);
    world->log().setCapture(true);
  }
  rt::PrefStore& prefs() { return *store; }
  // Closes the store (its writes reach prefs.db) and opens the profile again
  // from the file, as the next session of the game finds it. Only between
  // scenes: the World keeps no reference to the store itself.
  void reopenStore() {
    store.reset();
    std::string error;
    store = rt::PrefStore::open(folder.path(), storeLog, &error);
    if (!store) throw std::runtime_error("the profile did not open again: " + error);
    platform.prefs = store.get();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) world->frame();
  }
  // Runs frames until `done` holds or `limit` frames passed; true if it held.
  template <class Pred>
  bool runUntil(Pred done, int limit) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      world->frame();
    }
    return done();
  }

  // ---- the play scene's tower ----
  // Rings of the tower, bottom first.
  std::vector<rt::SceneObject*> rings() {
    std::vector<rt::SceneObject*> out;
    if (rt::SceneObject* level = world->find("Level"))
      for (size_t i = 0; i < level->childCount(); ++i) out.push_back(level->child(i));
    return out;
  }
  // Removes every wall of every ring, so that any jump passes.
  void openEveryRing() {
    for (rt::SceneObject* ring : rings())
      for (size_t i = 0; i < ring->childCount(); ++i)
        if (ring->child(i)->compareTag("outer")) world->destroy(*ring->child(i));
    frames(1);
  }
};

}  // namespace game::test
