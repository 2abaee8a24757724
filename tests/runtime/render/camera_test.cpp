#include "runtime/render/Camera.h"

#include <gtest/gtest.h>

#include "runtime/scene/World.h"

namespace rt {
namespace {

TEST(MainCamera, PrefersTheTaggedCameraThenTheFirstActiveOne) {
  World w;
  EXPECT_EQ(Camera::main(w), nullptr);
  Camera& first = w.createObject("a").addComponent<Camera>();
  Camera& tagged = w.createObject("b").addComponent<Camera>();
  EXPECT_EQ(Camera::main(w), &first);
  tagged.object().setTag("MainCamera");
  EXPECT_EQ(Camera::main(w), &tagged);
  tagged.setEnabled(false);
  EXPECT_EQ(Camera::main(w), &first);
  tagged.setEnabled(true);
  tagged.object().setActive(false);
  EXPECT_EQ(Camera::main(w), &first);
  first.object().setActive(false);
  EXPECT_EQ(Camera::main(w), nullptr);
}

TEST(CameraProjection, WorldPointsLandWhereTheCameraSeesThem) {
  World w;
  Camera& cam = w.createObject("cam").addComponent<Camera>();
  cam.transform().setPosition({0, 2, -10});
  Screen screen{1080, 1920, false};

  Vec3 ahead = cam.worldToScreenPoint({0, 2, 0}, screen);
  EXPECT_NEAR(ahead.x, 540, 1e-3);
  EXPECT_NEAR(ahead.y, 960, 1e-3);
  EXPECT_NEAR(ahead.z, 10, 1e-4);

  // x is right and y is up on screen as in the world.
  Vec3 rightUp = cam.worldToScreenPoint({1, 3, 0}, screen);
  EXPECT_GT(rightUp.x, 540);
  EXPECT_GT(rightUp.y, 960);
  // The top edge of the view at that distance: tan(30 degrees) * 10 above.
  Vec3 top = cam.worldToScreenPoint({0, 2 + 10 * std::tan(30 * kDegToRad), 0}, screen);
  EXPECT_NEAR(top.y, 1920, 0.05);
  EXPECT_LT(cam.worldToScreenPoint({0, 2, -20}, screen).z, 0);  // behind

  // Turning the camera 90 degrees about y makes +x straight ahead.
  cam.transform().setEulerAngles({0, 90, 0});
  Vec3 side = cam.worldToScreenPoint({5, 2, -10}, screen);
  EXPECT_NEAR(side.x, 540, 1e-2);
  EXPECT_NEAR(side.z, 5, 1e-4);
}

}  // namespace
}  // namespace rt
