// The loading scene shows the game's name and a bar for the load's progress,
// then hands over to the play scene.
#include <gtest/gtest.h>

#include "game/flow/SelectionScript.h"
#include "game/scene/loading_scene.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Text.h"
#include "tests/support/game_world.h"

namespace game {
namespace {

TEST(ScreensLoading, ShowsTheNameAndTheBarThenActivatesThePlayScene) {
  test::GameWorld g;
  rt::World& w = *g.world;
  w.registerScene(0, "loading", buildLoadingScene);
  w.registerScene(1, "play", [](rt::World& world) { world.createObject("playRoot"); });
  w.loadSceneNow(0);

  rt::SceneObject* logo = w.find("logo");
  ASSERT_NE(logo, nullptr);
  EXPECT_EQ(logo->getComponent<rt::Text>()->text(), "Ringrise");
  auto* loader = w.findObjectOfType<SelectionScript>();
  ASSERT_NE(loader, nullptr);
  ASSERT_TRUE(loader->loadingImg);
  rt::Ref<rt::Image> bar = loader->loadingImg;
  EXPECT_EQ(bar->type(), rt::Image::Type::Filled);
  EXPECT_EQ(bar->fillAmount(), 0.0f);

  EXPECT_EQ(bar->fillMethod(), rt::Image::FillMethod::Horizontal);
  EXPECT_TRUE(bar->object().isChildOf(*w.find("loadingCanvas")));

  for (int i = 0; i < 120 && w.activeBuildIndex() == 0; ++i) w.frame();
  EXPECT_EQ(w.activeBuildIndex(), 1);
  EXPECT_NE(w.find("playRoot"), nullptr);
}

}  // namespace
}  // namespace game
