// The real play scene with its screens, headless, on a temporary profile,
// for the level flow: taps go through the real input path, videos are
// answered when a test delivers them, and every class-wide value the flow
// keeps is reset between tests as a new launch would start it.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "game/autoplay/taps.h"
#include "game/ball/BallController.h"
#include "game/core/pref_keys.h"
#include "game/flow/SelectionScript.h"
#include "game/flow/UIManager.h"
#include "game/flow/coinMover.h"
#include "game/level/Rotator.h"
#include "game/rewards/AdWait.h"
#include "game/rewards/ballAdWait.h"
#include "game/rewards/DailyRewardController.h"
#include "game/scene/play_scene.h"
#include "game/scene/screens_build.h"
#include "game/store/cameraFollow.h"
#include "runtime/render/MeshRenderer.h"
#include "runtime/ui/EventSystem.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Text.h"
#include "tests/support/game_world.h"
#include "tests/support/scene_lookup.h"
#include "tests/support/tower_walls.h"

namespace game::test {

inline std::string textOf(rt::SceneObject* o) {
  auto* t = o ? o->getComponent<rt::Text>() : nullptr;
  return t ? t->text() : std::string("<no text>");
}

// A short message on screen (showFloatingText): what it says and where.
struct Popup {
  std::string message;
  std::string parent;
};

struct FlowWorld : GameWorld {
  // A home tap away from every control.
  static constexpr rt::Vec2 kEmptyHome{540, 900};
  static constexpr float kFps = 60;

  explicit FlowWorld(int level = 1, uint64_t seed = 1) {
    if (level > 0) prefs().setInt(keys::kLevel, level);
    launch(seed);
  }
  // A launch on a profile that an earlier session left: `write` fills the
  // store, which is closed and opened again from its file before the play
  // scene loads.
  explicit FlowWorld(const std::function<void(rt::PrefStore&)>& write, uint64_t seed = 1) {
    write(prefs());
    reopenStore();
    launch(seed);
  }
  // A new launch of the game on the same profile: a new World, the
  // class-wide values as a new process starts them, the play scene loaded.
  void relaunch(uint64_t seed = 1) {
    world->unloadAll();
    makeWorld();
    launch(seed);
  }

  void launch(uint64_t seed) {
    world->random().setSeed(seed);
    world->system<rt::EventSystem>();
    world->registerScene(1, "play", [](rt::World& w) {
      buildPlayScene(w);
      buildScreens(w);
    });
    world->loadSceneNow(1);
  }

  UIManager& ui() { return *world->findObjectOfType<UIManager>(); }
  cameraFollow& cam() { return *world->findObjectOfType<cameraFollow>(); }
  BallController* ball() { return world->findObjectOfType<BallController>(); }
  int coins() { return prefs().getInt(keys::kCoin); }
  bool owns(const std::string& ball) { return prefs().getString(ball) == keys::kAvailable; }

  // The control `name` under `screen`; a test failure when it is missing.
  rt::SceneObject& control(const rt::Ref<rt::SceneObject>& screen, std::string_view name) {
    rt::SceneObject* o = findUnder(screen.get(), name);
    if (!o) {
      ADD_FAILURE() << "no \"" << name << "\" under " << (screen ? screen->name() : "nothing");
      o = &world->createObject("missingControl");  // a tap on it fails, nothing crashes
    }
    return *o;
  }
  // A player's tap on a control, where it is drawn.
  void tap(rt::SceneObject& o) {
    auto at = screenPointOf(o);
    ASSERT_TRUE(at.has_value()) << o.name() << " has no place on the screen";
    tapAt(*at);
  }
  // A press on one frame and its release on the next, at a window point.
  void tapAt(rt::Vec2 at) {
    pressAt(*world, at);
    step();
    releaseAt(*world, at);
    step();
  }
  void tap(const rt::Ref<rt::SceneObject>& screen, std::string_view name) {
    tap(control(screen, name));
  }
  // A finger that goes down at `from`, moves to `to` over `steps` frames and
  // lets go there.
  void swipe(rt::Vec2 from, rt::Vec2 to, int steps = 4) {
    pressAt(*world, from);
    step();
    for (int i = 1; i <= steps; ++i) {
      world->input().pointerPosition = from + (to - from) * (float(i) / float(steps));
      step();
    }
    releaseAt(*world, to);
    step();
  }
  void tapEmptyHome() { tapAt(kEmptyHome); }
  // A tap where no control is: a jump during play.
  void jump() { tapAt({30, 300}); }
  void backKey() {
    world->input().backReleased = true;
    step();
  }

  // One game frame; `afterFrame` watches every frame the helpers run.
  std::function<void()> afterFrame;
  void step() {
    world->frame();
    if (afterFrame) afterFrame();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) step();
  }
  void seconds(float s) { frames(int(std::lround(s * kFps))); }

  template <class Pred>
  bool runUntil(Pred done, int limit) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      step();
    }
    return done();
  }

  // Play from the home screen by a tap on its empty middle, past the start
  // guard and the home screen's exit.
  void startPlay() {
    SelectionScript::canStartGame = true;
    frames(1);
    tapEmptyHome();
    ASSERT_TRUE(cam().target) << "the tap started play";
    seconds(0.6f);
  }

  // The five rings built at the start are the whole tower: a level cleared
  // in five taps.
  void shortTower() { ui().circleCount = 5; }

  // One tap, one ring passed (the rings are open); then `settle` frames.
  // Passes less than a second apart earn the aura.
  void passOneRing(int settle = 3) {
    BallController* b = ball();
    ASSERT_NE(b, nullptr);
    int before = b->hitCount;
    jump();
    ASSERT_TRUE(runUntil([&] { return b->hitCount == before + 1; }, 120))
        << "the jump from y " << b->transform().position().y << " passed no ring (pass "
        << before + 1 << ")";
    frames(settle);
  }
  // Climbs the whole (short, open) tower: progress reaches 100.
  void climbToTheTop() {
    openEveryRing();
    BallController* b = ball();
    ASSERT_NE(b, nullptr);
    while (b->prcntage < 100 && b->hitCount < 60) {
      passOneRing();
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
  // From a started short tower to the clear screen.
  void clearToTheScreen() {
    climbToTheTop();
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(runUntil([&] { return shown(ui().clearPop); }, 12 * 60)) << "the clear screen";
  }
  // On a level with more than two spikes: no shield, on with the level.
  void declineTheShield() {
    if (!shown(ui().shieldCanvas)) return;
    tap(ui().shieldCanvas, "noThanks");
    frames(2);
  }
  // A short level from the home screen to its clear screen.
  void playToTheClearScreen() {
    shortTower();
    startPlay();
    if (::testing::Test::HasFatalFailure()) return;
    declineTheShield();
    clearToTheScreen();
  }

  // The lowest ring above the ball.
  rt::SceneObject* ringAbove() {
    BallController* b = ball();
    if (!b) return nullptr;
    rt::SceneObject* ring = nullptr;
    float y = b->transform().position().y;
    for (rt::SceneObject* r : rings()) {
      float ry = r->transform().position().y;
      if (ry > y && (!ring || ry < ring->transform().position().y)) ring = r;
    }
    return ring;
  }
  // Opens the ring above the ball only and passes it, slowly enough not to
  // earn the aura: the rings further up keep their walls.
  void passTheRingAbove() {
    rt::SceneObject* ring = ringAbove();
    ASSERT_NE(ring, nullptr);
    for (size_t i = 0; i < ring->childCount(); ++i)
      if (ring->child(i)->compareTag("outer")) world->destroy(*ring->child(i));
    step();
    passOneRing(kCalmPace);
  }
  static constexpr int kCalmPace = 65;

  // Turns the ring above the ball so that a wall stands over it, and stops it.
  void putAWallOverTheBall() {
    rt::SceneObject* ring = ringAbove();
    ASSERT_NE(ring, nullptr);
    ASSERT_TRUE(test::putAWallOverTheBall(*ring)) << "the ring has a wall";
  }
  // A jump into a wall: the ball dies.
  void dieOnAWall() {
    putAWallOverTheBall();
    if (::testing::Test::HasFatalFailure()) return;
    BallController* b = ball();
    ASSERT_FALSE(b->auraOn()) << "an aura breaks through walls";
    jump();
    ASSERT_TRUE(runUntil([&] { return b->isOver; }, 90)) << "the ball hit the wall";
  }

  // The short messages on screen now.
  std::vector<Popup> popups() {
    std::vector<Popup> out;
    for (rt::Text* t : world->findObjectsOfType<rt::Text>(true)) {
      rt::SceneObject* root = t->object().parent();
      if (!root || root->name().rfind("textParent", 0) != 0 || !root->activeInHierarchy()) continue;
      rt::SceneObject* parent = root->parent();
      out.push_back({t->text(), parent ? parent->name() : std::string()});
    }
    return out;
  }
  int popupCount(std::string_view message) {
    int n = 0;
    for (const Popup& p : popups()) n += p.message == message;
    return n;
  }
  // Coins created and not yet landed, with their values.
  int coinsInFlight() {
    int sum = 0;
    for (coinMover* c : world->findObjectsOfType<coinMover>(true)) sum += c->increaseValues;
    return sum;
  }
  int coinPieces() { return int(world->findObjectsOfType<coinMover>(true).size()); }
  int countEvents(std::string_view name) {
    int n = 0;
    for (const std::string& e : analytics.events) n += e == name;
    return n;
  }
};

}  // namespace game::test
