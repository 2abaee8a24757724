// Modal screens on rendered frames, at three window shapes: nothing of what
// stands under a modal's dim shows through it. Each frame is drawn twice from
// the same scripted start, once as the game leaves it and once with the home
// screen's content and the HUD's level bar and score taken away just before
// the picture; the two must match, up to a contrast too small to read.
// The clear and fail cards carry their own level and score: the HUD's copies
// do not stand over them either.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/core/pref_keys.h"
#include "game/flow/SelectionScript.h"
#include "game/flow/UIManager.h"
#include "game/rewards/spinWait.h"
#include "game/scene/play_scene.h"
#include "game/scene/screens_build.h"
#include "game/store/cameraFollow.h"
#include "runtime/loop/headless_loop.h"
#include "runtime/platform/LocalGameServices.h"
#include "runtime/ui/EventSystem.h"
#include "tests/support/game_world.h"
#include "tests/support/window_capture.h"

namespace game {
namespace {


using test::Window;
using test::Picture;

// What the moment brings up over the home screen or play.
struct Modal {
  const char* name;
  std::function<void(game::test::GameWorld&, std::unique_ptr<rt::LocalGameServices>&)> open;
  bool platformCard;  // the HUD's coin counter goes too (no counter of its own over it)
  int frames = 45;    // frames from the opening to the picture
};

enum class Under { AsDrawn, Removed };

Picture frameOf(const Window& window, const Modal& modal, Under under) {
  Picture p;
  SelectionScript::canStartGame = false;
  std::unique_ptr<rt::LocalGameServices> services;
  {
    game::test::GameWorld g;
    rt::World& w = *g.world;
    w.log().setEchoToStderr(false);
    w.random().setSeed(11);
    w.screen().width = window.width;
    w.screen().height = window.height;
    w.system<rt::EventSystem>();
    g.prefs().setInt(keys::kLevel, 7);
    g.prefs().setInt(keys::kCoin, 640);
    g.prefs().setString(keys::kFirstPlay, keys::kFirstPlayDone);
    w.registerScene(1, "play", [](rt::World& world) {
      buildPlayScene(world);
      buildScreens(world);
    });
    w.loadSceneNow(1);
    w.frame();
    SelectionScript::canStartGame = true;
    UIManager::currentScore = 0;
    modal.open(g, services);
    for (int i = 0; i < modal.frames; ++i) w.frame();
    if (under == Under::Removed) {
      auto* ui = w.findObjectOfType<UIManager>();
      if (rt::SceneObject* home = ui ? ui->homeCanvas.get() : nullptr)
        for (size_t i = 0; i < home->childCount(); ++i) home->child(i)->setActive(false);
      std::vector<const char*> hud{"LevelBar", "Score"};
      if (modal.platformCard) hud.push_back("coinDisplay");
      if (rt::SceneObject* front = w.find("frontCanvas"))
        for (const char* name : hud)
          if (rt::SceneObject* o = front->findChild(name)) o->setActive(false);
    }
    p = test::captureWindow(w, window, "cover");
    // The services go first: they take their screens out of the World.
    services.reset();
    g.world.reset();
  }
  return p;
}

const Modal kModals[] = {
    {"gift",
     [](game::test::GameWorld& g, auto&) { g.world->findObjectOfType<UIManager>()->opnGiftCanvas(); },
     false},
    {"wheel",
     [](game::test::GameWorld& g, auto&) {
       if (auto* spin = g.world->findObjectOfType<spinWait>()) spin->claimAd();
     },
     false},
    {"leaderboards",
     [](game::test::GameWorld& g, std::unique_ptr<rt::LocalGameServices>& s) {
       s = std::make_unique<rt::LocalGameServices>(*g.world, "");
       s->reportScore("leaderboard_score", 412);
       s->showLeaderboard();
     },
     true},
    {"achievements",
     [](game::test::GameWorld& g, std::unique_ptr<rt::LocalGameServices>& s) {
       s = std::make_unique<rt::LocalGameServices>(*g.world, "");
       s->showAchievements();
     },
     true},
    {"clear",
     [](game::test::GameWorld& g, auto&) {
       g.world->findObjectOfType<cameraFollow>()->startGameFromHere();
       for (int i = 0; i < 45; ++i) g.world->frame();
       UIManager::currentScore = 128;
       g.world->findObjectOfType<UIManager>()->clearLevel();
     },
     false},
    {"fail",
     [](game::test::GameWorld& g, auto&) {
       g.world->findObjectOfType<cameraFollow>()->startGameFromHere();
       for (int i = 0; i < 45; ++i) g.world->frame();
       g.world->findObjectOfType<UIManager>()->gameOver();
     },
     false, 80},
};

class OverlayCoverPixels : public testing::TestWithParam<Window> {};

TEST_P(OverlayCoverPixels, NothingUnderAModalShowsThroughIt) {
  const Window window = GetParam();
  for (const Modal& modal : kModals) {
    SCOPED_TRACE(modal.name);
    Picture drawn = frameOf(window, modal, Under::AsDrawn);
    if (!drawn.ok) GTEST_SKIP() << "no offscreen OpenGL ES context";
    Picture bare = frameOf(window, modal, Under::Removed);
    ASSERT_TRUE(bare.ok);
    // A ghost of the title or of a button under the dim differs from the
    // bare frame by a dozen levels or more over tens of thousands of pixels.
    // Up to 3 levels is the rasteriser's noise, and a dozen single pixels on
    // the edges of the modal's own letters come from the glyph atlas, packed
    // differently when the covered texts were never drawn: a player reads
    // neither.
    size_t ghost = 0;
    int worst = 0;
    for (size_t i = 0; i < drawn.rgb.size(); i += 3) {
      int d = 0;
      for (size_t k = 0; k < 3; ++k)
        d = std::max(d, std::abs(int(drawn.rgb[i + k]) - int(bare.rgb[i + k])));
      worst = std::max(worst, d);
      ghost += d > 3;
    }
    const size_t pixels = drawn.rgb.size() / 3;
    EXPECT_LE(ghost, pixels / 2000) << "pixels of the covered screen show through (the largest "
                                    << "difference " << worst << " of 255)";
  }
}

INSTANTIATE_TEST_SUITE_P(Windows, OverlayCoverPixels,
                         testing::ValuesIn(test::kWindows),
                         [](const testing::TestParamInfo<Window>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
}  // namespace game
