// The real play scene with its screens (buildPlayScene and buildScreens, as
// the app registers them) on the recording fakes of GameWorld, headless, for
// the ball store: the profile is prepared before load(), the store is opened
// with the home screen's own "store" button, taps and drags go through the
// real input path, and the mixer records every clip start so the roll's
// ticks can be timed. The class-wide values the scene keeps across loads are
// put back before and after each use.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "game/autoplay/taps.h"
#include "game/core/ball_keys.h"
#include "game/core/pref_keys.h"
#include "game/flow/SelectionScript.h"
#include "game/flow/UIManager.h"
#include "game/rewards/AdWait.h"
#include "game/rewards/reward_flags.h"
#include "game/scene/play_scene.h"
#include "game/scene/screens_build.h"
#include "game/services/demoads.h"
#include "game/store/StoreManager.h"
#include "game/store/cameraFollow.h"
#include "game/store/storeScroll.h"
#include "runtime/audio/AudioSystem.h"
#include "runtime/ui/EventSystem.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Text.h"
#include "tests/support/scene_lookup.h"
#include "tests/support/tapping_world.h"

namespace game::test {

struct StoreWorld : TappingWorld {
  static constexpr float kFrame = 1.0f / 60.0f;

  explicit StoreWorld(uint64_t seed = 1) {
    world->random().setSeed(seed);
    world->system<rt::EventSystem>();
    mixer().setRecordStarts(true);
    registerScene();
  }
  // A relaunch on the same profile: a new World, the scene registered again.
  void relaunch(uint64_t seed = 1) {
    makeWorld();
    world->random().setSeed(seed);
    world->system<rt::EventSystem>();
    mixer().setRecordStarts(true);
    registerScene();
  }

  // Loads the play scene at `level` and lets the home screen take taps at
  // once (the scene allows them after 1.5 s; the tests need not wait).
  void load(int level = 1) {
    prefs().setInt(keys::kLevel, level);
    world->loadSceneNow(1);
    frames(2);
    SelectionScript::canStartGame = true;
  }
  // Taps the home screen's store button and waits until the store stands:
  // the tiles' first frame, the pager's set-up and the panel's slide-in.
  void openStore() {
    ASSERT_TRUE(tap("store"));
    ASSERT_TRUE(shown(ui().storeCanvas.get())) << "the store button opened no store";
    frames(25);
  }

  UIManager& ui() { return *world->findObjectOfType<UIManager>(); }
  cameraFollow& camera() { return *world->findObjectOfType<cameraFollow>(); }
  storeScroll& pager() { return *world->findObjectsOfType<storeScroll>(true).front(); }
  rt::Mixer& mixer() { return world->system<rt::AudioSystem>().mixer(); }
  rt::SceneObject* store() { return ui().storeCanvas.get(); }
  rt::SceneObject& tile(int number) {
    rt::SceneObject* t = findUnder(store(), ballKey(number));
    EXPECT_NE(t, nullptr) << "no tile " << ballKey(number);
    return *t;
  }
  StoreManager& item(int number) { return *tile(number).getComponent<StoreManager>(); }
  bool tileShows(int number, size_t child) { return tile(number).child(child)->activeSelf(); }

  bool tapTile(int number) { return tap(&tile(number)); }
  void pressBack() {
    world->input().backReleased = true;
    frames(1);
  }

  // One stretch of a finger's path: `frames` frames moving `step` window
  // pixels each.
  struct Stroke {
    rt::Vec2 step;
    int frames;
  };
  // A finger on the pager: down at `fromX` (window pixels; the pager's middle
  // height), along the strokes, lifted on the frame after the last move.
  void dragPager(float fromX, std::initializer_list<Stroke> strokes) {
    auto middle = screenPointOf(pager().object());
    ASSERT_TRUE(middle.has_value());
    rt::Vec2 p{fromX, middle->y};
    pressAt(*world, p);
    frames(1);
    for (const Stroke& s : strokes)
      for (int i = 0; i < s.frames; ++i) {
        p += s.step;
        world->input().pointerPosition = p;
        frames(1);
      }
    releaseAt(*world, p);
    frames(1);
  }
  // A quick flick (a sixth of a second) from the middle that moves the
  // content by `dx` window pixels.
  void flick(float dx) { dragPager(540, {{{dx / 10, 0}, 10}}); }
  // Runs until the pager's glide is over (the glide runs on game time).
  bool settlePager() {
    return runUntil([&] { return !pager().lerp; }, 600);
  }

  // The messages (FloatingText popups) shown now directly under the object
  // `parent` of the store screen.
  std::vector<rt::SceneObject*> popupsUnder(std::string_view parent) {
    std::vector<rt::SceneObject*> out;
    rt::SceneObject* p = findUnder(store(), parent);
    if (!p) return out;
    for (size_t i = 0; i < p->childCount(); ++i) {
      rt::SceneObject* c = p->child(i);
      if (c->name().rfind("textParent", 0) == 0 && !c->isBeingDestroyed()) out.push_back(c);
    }
    return out;
  }
  static std::string textOf(rt::SceneObject* popup) {
    rt::SceneObject* label = popup ? popup->child(0) : nullptr;
    auto* t = label ? label->getComponent<rt::Text>() : nullptr;
    return t ? t->text() : "<no text>";
  }
  std::vector<std::string> messagesUnder(std::string_view parent) {
    std::vector<std::string> out;
    for (rt::SceneObject* p : popupsUnder(parent)) out.push_back(textOf(p));
    return out;
  }
  // Mixer seconds of every start of `clip` so far.
  std::vector<double> startsOf(std::string_view clip) {
    std::vector<double> out;
    for (const rt::VoiceStart& s : mixer().starts())
      if (s.clip == clip) out.push_back(s.time);
    return out;
  }


 private:
  void registerScene() {
    world->registerScene(1, "play", [](rt::World& w) {
      buildPlayScene(w);
      buildScreens(w);
    });
  }
};

}  // namespace game::test
