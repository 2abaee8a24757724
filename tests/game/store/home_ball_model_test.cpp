// The home screen's model of the worn ball: on the base platform before play,
// in the skin the player last chose in the store (on the frame of the tap),
// gone once a playing ball is active; the playing balls stay inactive until
// play starts.
#include <gtest/gtest.h>

#include "game/ball/BallController.h"
#include "game/scene/HomeBallModel.h"
#include "game/scene/play_layout.h"
#include "game/scene/skins.h"
#include "runtime/render/MeshRenderer.h"
#include "tests/support/store_world.h"

namespace game {
namespace {

using test::StoreWorld;

rt::SceneObject& model(StoreWorld& s) { return *s.world->find("homeBallModel")->child(0); }
rt::MaterialPtr modelMaterial(StoreWorld& s) {
  return model(s).getComponent<rt::MeshRenderer>()->material;
}
int activeBalls(StoreWorld& s) { return int(s.world->findObjectsOfType<BallController>().size()); }

TEST(HomeBallModel, ShowsTheWornBallAndTakesANewSkinOnTheTapThatSelectsIt) {
  StoreWorld s;
  for (const char* b : {"ball3", "ball7"}) s.prefs().setString(b, keys::kAvailable);
  s.prefs().setString(keys::kCurrentBall, "ball3");
  s.load();
  ASSERT_NE(s.world->find("homeBallModel"), nullptr);
  EXPECT_TRUE(model(s).activeInHierarchy());
  EXPECT_EQ(modelMaterial(s), skinMaterial(3));
  rt::Vec3 at = model(s).transform().position();
  EXPECT_NEAR(at.y, kBallStartY, 1e-4) << "it stands on the base platform";
  EXPECT_EQ(activeBalls(s), 0) << "a display model, not a playing ball";

  s.openStore();
  ASSERT_TRUE(s.tapTile(7));
  ASSERT_EQ(s.prefs().getString(keys::kCurrentBall), "ball7");
  s.frames(1);
  EXPECT_EQ(modelMaterial(s), skinMaterial(7));
  EXPECT_EQ(activeBalls(s), 0);
}

TEST(HomeBallModel, LeavesWhenPlayStarts) {
  StoreWorld s;
  s.load();
  s.camera().startGameFromHere();
  s.frames(45);
  EXPECT_EQ(activeBalls(s), 1);
  EXPECT_FALSE(model(s).activeInHierarchy()) << "one ball on screen: the one that plays";
}

}  // namespace
}  // namespace game
