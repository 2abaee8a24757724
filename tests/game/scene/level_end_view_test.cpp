// The end of a level as the player sees it, on the real play scene with its
// screens: the camera keeps the fall through the tower in view, and the
// "LEVEL COMPLETED" message, which stays until the next level, stands clear
// of the HUD and of the clear and chest screens that open beneath it.
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <vector>

#include "game/ball/StackPartController.h"
#include "runtime/physics/RigidBody.h"
#include "runtime/render/Camera.h"
#include "runtime/ui/RectTransform.h"
#include "tests/support/flow_world.h"

namespace game {
namespace {

using test::FlowWorld;
using test::shown;

// ---------------------------------------------------------------- the fall

// Where a world point is drawn, as shares of the window (z: in front of the camera).
rt::Vec3 shareOfView(rt::World& w, rt::Vec3 point) {
  rt::Camera* cam = rt::Camera::main(w);
  const rt::Screen& screen = w.screen();
  rt::Vec3 s = cam->worldToScreenPoint(point, screen);
  return {s.x / float(screen.width), s.y / float(screen.height), s.z};
}

// Inside the view, clear of its edges: the banner strip at the bottom and
// the HUD at the top take about a tenth of the height each.
::testing::AssertionResult wellInView(rt::Vec3 share) {
  if (share.z > 0 && share.x > 0.1f && share.x < 0.9f && share.y > 0.12f && share.y < 0.8f)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "drawn at (" << share.x << ", " << share.y
                                       << ") of the window, " << share.z << " in front";
}

TEST(LevelEndView, TheCameraKeepsTheBallAndTheShatteringRingsInViewThroughTheFall) {
  FlowWorld f;
  f.startPlay();
  BallController* ball = f.ball();
  ASSERT_NE(ball, nullptr);
  rt::Ref<rt::SceneObject> ballObject(&ball->object());
  // A whole level-1 tower (ten rings or more): a long fall.
  while (ball->prcntage < 100 && ball->hitCount < 60) {
    f.passTheRingAbove();
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
  }

  int fallFrames = 0, shattered = 0, outOfView = 0;
  std::string firstOut;
  std::set<const StackPartController*> seen;
  bool landed = false;
  auto check = [&](rt::Vec3 point, const std::string& what) {
    ::testing::AssertionResult in = wellInView(shareOfView(*f.world, point));
    if (in) return;
    if (outOfView++ == 0) firstOut = what + ": " + in.message();
  };
  f.afterFrame = [&] {
    if (!f.ui().isLevelClear || !ballObject || landed) return;
    auto* body = ballObject->getComponent<rt::RigidBody>();
    landed = !body || body->mass() == 0;
    ++fallFrames;
    check(ballObject->transform().position(),
          "the ball, " + std::to_string(fallFrames) + " frames into the fall");
    // A ring's quarters fly out from its centre: it is on screen as it breaks.
    for (StackPartController* ring : f.world->findObjectsOfType<StackPartController>())
      if (seen.insert(ring).second)
        check(ring->transform().position(), "shattered ring " + std::to_string(++shattered));
  };
  ASSERT_TRUE(f.runUntil([&] { return shown(f.ui().clearPop); }, 20 * 60)) << "the clear screen";
  EXPECT_TRUE(landed);
  EXPECT_GT(fallFrames, 30) << "a fall through the whole tower";
  EXPECT_GE(shattered, 5) << "the plunge shatters the passed rings";
  EXPECT_EQ(outOfView, 0) << "first: " << firstOut;
  // On the base at last: the landing is seen from the front-above, mid screen.
  EXPECT_TRUE(wellInView(shareOfView(*f.world, f.world->find("default")->transform().position())))
      << "the base platform at the landing";
}

// ------------------------------------------------------- the closing message

// The part of the window a graphic covers, in canvas units: an image its
// rectangle (turning art, the rays, by its own size: what it draws is
// round); a text one line of its font size (its box is often far larger
// than its letters).
rt::Rect inkOf(rt::SceneObject& o) {
  auto* rect = o.getComponent<rt::RectTransform>();
  std::array<rt::Vec3, 4> c = rect->worldCorners();
  rt::Vec2 centre = rect->worldRect().center();
  rt::Vec2 size{(c[2] - c[1]).length(), (c[1] - c[0]).length()};  // top edge, left edge
  if (auto* text = o.getComponent<rt::Text>()) {
    float scale = rect->rect().height > 0 ? size.y / rect->rect().height : 1;
    size.y = text->fontSize() * scale;
  }
  return {centre.x - size.x * 0.5f, centre.y - size.y * 0.5f, size.x, size.y};
}

// Every shown image and text under `root`, less full-screen backdrops and
// the flying coins (they cross everything on their way to the counter).
void collectGraphics(rt::SceneObject& root, float canvasHeight,
                     std::vector<rt::SceneObject*>& out) {
  if (!root.activeInHierarchy() || root.getComponent<coinMover>()) return;
  auto* rect = root.getComponent<rt::RectTransform>();
  bool drawn = root.getComponent<rt::Image>() ||
               (root.getComponent<rt::Text>() && !root.getComponent<rt::Text>()->text().empty());
  if (rect && drawn && rect->worldRect().height < canvasHeight * 0.9f) out.push_back(&root);
  for (size_t i = 0; i < root.childCount(); ++i) collectGraphics(*root.child(i), canvasHeight, out);
}

struct MessageLayout : ::testing::Test {
  FlowWorld f;

  rt::SceneObject* message() {
    rt::SceneObject* found = nullptr;
    for (rt::Text* t : f.world->findObjectsOfType<rt::Text>())
      if (t->text() == "LEVEL COMPLETED") found = &t->object();
    return found;
  }
  // The message, its ink, stands at least `gap` units clear of every
  // graphic under `root` (the message and its own popup excepted).
  void expectClearOf(rt::SceneObject* root, const char* where, float gap = 20) {
    rt::SceneObject* text = message();
    ASSERT_NE(text, nullptr) << "the message is still shown";
    ASSERT_NE(root, nullptr);
    rt::Rect ink = inkOf(*text);
    ink = {ink.x - gap, ink.y - gap, ink.width + 2 * gap, ink.height + 2 * gap};
    std::vector<rt::SceneObject*> graphics;
    collectGraphics(*root, float(f.world->screen().height), graphics);
    EXPECT_GT(graphics.size(), 3u) << where;
    for (rt::SceneObject* g : graphics) {
      if (g == text || g == text->parent()) continue;
      rt::Rect overlap = ink.intersect(inkOf(*g));
      EXPECT_TRUE(overlap.width == 0 || overlap.height == 0)
          << "\"LEVEL COMPLETED\" touches " << where << "'s \"" << g->name() << "\" ("
          << overlap.height << " units high)";
    }
  }
};

TEST_F(MessageLayout, StandsClearOfTheHudAndOfTheClearAndChestScreens) {
  f.prefs().setFloat(keys::kChestFill, 80);  // this clear fills the chest
  f.playToTheClearScreen();
  ASSERT_FALSE(HasFatalFailure());
  UIManager& ui = f.ui();
  // The screen has slid in, the message has popped up and the chest counter has run.
  ASSERT_TRUE(f.runUntil([&] { return ui.chestObj->fillAmount() == 1.0f; }, 10 * 60));
  f.seconds(1);
  expectClearOf(ui.frontCanvas.get(), "the HUD");
  expectClearOf(ui.clearPop.get(), "the clear screen");

  f.tap(ui.clearPop, "continue");
  ASSERT_TRUE(f.runUntil([&] { return shown(ui.chestRewardPop); }, 60)) << "the chest screen";
  f.seconds(1);
  expectClearOf(ui.chestRewardPop.get(), "the chest screen");
}

}  // namespace
}  // namespace game
