// The loading scene in front of the real play scene, wired as the app wires
// them: its bar follows the load, goes to full (never to the 0.9 a held-back
// load stands at) once everything is loaded, and the play scene takes over.
#include <gtest/gtest.h>

#include <vector>

#include "game/scene/loading_scene.h"
#include "tests/support/flow_world.h"

namespace game {
namespace {

// Reads the bar as the loading scene goes: its last value, the one on screen
// when the play scene took over.
struct LastFill : rt::Behaviour {
  rt::Ref<rt::Image> bar;
  float* last = nullptr;
  void onDestroy() override {
    if (rt::Image* b = bar.get()) *last = b->fillAmount();
  }
};

TEST(LoadingScene, ItsBarNeverStopsShortOfFullAndThePlaySceneTakesOver) {
  test::GameWorld g;
  rt::World& w = *g.world;
  w.system<rt::EventSystem>();
  w.registerScene(0, "loading", [](rt::World& world) { buildLoadingScene(world); });
  w.registerScene(1, "play", [](rt::World& world) {
    buildPlayScene(world);
    buildScreens(world);
  });
  w.loadSceneNow(0);
  auto* loader = w.findObjectOfType<SelectionScript>();
  ASSERT_NE(loader, nullptr);
  rt::Ref<rt::Image> bar = loader->loadingImg;
  ASSERT_TRUE(bar);
  float last = -1;
  auto& watch = w.createObject("watch").addComponent<LastFill>();
  watch.bar = bar;
  watch.last = &last;

  std::vector<float> fills;
  for (int i = 0; i < 120 && w.activeBuildIndex() == 0; ++i) {
    w.frame();
    if (bar) fills.push_back(bar->fillAmount());
  }
  ASSERT_EQ(w.activeBuildIndex(), 1) << "the play scene activates";
  ASSERT_FALSE(fills.empty());
  for (float v : fills) EXPECT_TRUE(v < 0.9f || v == 1.0f) << "the bar showed " << v;
  EXPECT_EQ(last, 1.0f) << "the bar was full when the play scene took over";
  EXPECT_FALSE(bar) << "the loading scene is gone";
  EXPECT_EQ(w.find("loadingCanvas"), nullptr);

  UIManager* ui = w.findObjectOfType<UIManager>();
  ASSERT_NE(ui, nullptr);
  w.frame();
  EXPECT_TRUE(test::shown(ui->homeCanvas)) << "the game opens on the home screen";
  EXPECT_EQ(g.prefs().getInt(keys::kLevel), 1);
}

}  // namespace
}  // namespace game
