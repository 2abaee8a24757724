// The reference layout in windows of other shapes: the screens' content stays
// centred, and the home screen's side buttons keep their place beside it.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/game/scene/screens_test_world.h"

namespace game {
namespace {

using rt::SceneObject;
using test::findUnder;

struct Shape {
  int width, height;
};

// Where the home title and the store button are drawn, with the window's
// scale of the reference layout.
struct HomeLayout {
  rt::Vec2 title, store;
  float scale;
};

HomeLayout homeIn(Shape shape) {
  test::ScreensWorld s;
  s.world().screen().width = shape.width;
  s.world().screen().height = shape.height;
  s.frames(2);
  SceneObject* home = s.ui->homeCanvas.get();
  SceneObject* title = findUnder(home, "title");
  SceneObject* store = findUnder(home, "store");
  EXPECT_TRUE(title && store);
  if (!title || !store) return {};
  float scale = std::min(shape.width / 1080.0f, shape.height / 1920.0f);
  return {s.windowCentre(*title), s.windowCentre(*store), scale};
}

TEST(ScreensLayout, HomeStaysCentredInWideAndTallWindows) {
  const HomeLayout reference = homeIn({1080, 1920});
  for (Shape shape : {Shape{1920, 1080}, Shape{600, 1600}, Shape{1000, 1000}}) {
    SCOPED_TRACE(testing::Message() << shape.width << "x" << shape.height);
    HomeLayout l = homeIn(shape);
    // The title sits on the window's middle line, as high above the middle
    // (in reference units) as on the reference screen.
    EXPECT_NEAR(l.title.x, shape.width * 0.5f, 2);
    EXPECT_NEAR((l.title.y - shape.height * 0.5f) / l.scale, reference.title.y - 960, 2);
    // The side button keeps its height beside the title.
    EXPECT_NEAR((l.store.y - l.title.y) / l.scale, reference.store.y - reference.title.y, 2);
  }
}

}  // namespace
}  // namespace game
