/*
 * Drives a ScrollView with a simulated finger and checks the content's position, the glide after
 * release and the drag events sent to other components on the same object. The fixture builds a
 * viewport with a wide content strip, and the tests press, move and release at window points
 * around its centre, running frames where motion has to play out. DragLog records the events in
 * the order they arrive.
 */
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "runtime/ui/DragListener.h"
#include "runtime/ui/RectMask.h"
#include "runtime/ui/ScrollView.h"
#include "ui_fixture.h"

namespace rt::test {
namespace {

using ::testing::ElementsAre;

struct DragLog : Behaviour, DragListener {
  std::vector<std::string> events;
  void onBeginDrag() override { events.push_back("begin"); }
  void onDrag() override { events.push_back("drag"); }
  void onEndDrag() override { events.push_back("end"); }
};

// A 600 x 400 viewport in the middle of the screen with a 1800-unit-wide
// strip of content, its left edge on the viewport's left edge.
struct ScrollTest : UiFixture {
  ScrollView* scroll = nullptr;
  RectTransform* content = nullptr;
  DragLog* log = nullptr;
  const Vec2 centre{540, 960};

  void SetUp() override {
    // The base set-up has to run first, since the widgets below are created in the world and
    // canvas it prepares.
    UiFixture::SetUp();
    RectTransform& view = widget("view", centre, {600, 400});
    view.object().addComponent<Image>();  // catches the finger between items
    view.object().addComponent<RectMask>();
    content = &RectTransform::create(world, "content", &view.object());
    // Anchor and pivot both sit at the left edge, so the anchored x is the offset between the two
    // left edges: 0 at the start and 600 - 1800 = -1200 with the far end in view.
    content->setAnchors({0, 0.5f}, {0, 0.5f});
    content->setPivot({0, 0.5f});
    content->setSizeDelta({1800, 400});
    content->setAnchoredPosition({0, 0});
    scroll = &view.object().addComponent<ScrollView>();
    scroll->setContent(content);
    log = &view.object().addComponent<DragLog>();
    world.frame();
  }
  float x() const { return content->anchoredPosition().x; }
};

TEST_F(ScrollTest, DragReportsBeginMovesAndEndAndMovesTheContent) {
  press(centre);
  moveTo(centre - Vec2{5, 0});  // inside the threshold: still a press
  EXPECT_TRUE(log->events.empty());
  EXPECT_FLOAT_EQ(x(), 0);
  // The move that crosses the threshold counts in full: the content goes to -100, not to -100 less
  // the threshold, and the one move sends both begin and drag.
  moveTo(centre - Vec2{100, 0});
  EXPECT_TRUE(scroll->isDragging());
  EXPECT_NEAR(x(), -100, 1e-3f) << "the content stays under the finger";
  moveTo(centre - Vec2{250, 0});
  EXPECT_NEAR(x(), -250, 1e-3f);
  moveTo(centre - Vec2{250, 60});  // vertical movement is ignored
  EXPECT_NEAR(content->anchoredPosition().y, 0, 1e-3f);
  release(centre - Vec2{250, 60});
  EXPECT_FALSE(scroll->isDragging());
  // Three drags for the three moves past the threshold: the vertical one is still reported
  // although the content does not follow it, and the release adds no drag of its own.
  EXPECT_THAT(log->events, ElementsAre("begin", "drag", "drag", "drag", "end"));
}

TEST_F(ScrollTest, ADragDoesNotClickTheButtonItStartedOn) {
  int clicks = 0;
  Button& item = button("item", centre, {200, 200}, &clicks, &content->object());
  press(centre);
  EXPECT_TRUE(item.pressed());
  moveTo(centre - Vec2{150, 0});
  EXPECT_FALSE(item.pressed());
  // Once the press has become a drag, returning to the button must not turn it back into a click.
  moveTo(centre);  // back over the button: still a drag
  release(centre);
  EXPECT_EQ(clicks, 0);
  // A tap with a little jitter is still a tap.
  press(centre);
  // An offset of (4, 3) is 5 units long, the same distance the first drag test treats as still a
  // press.
  moveTo(centre + Vec2{4, 3});
  release(centre + Vec2{4, 3});
  EXPECT_EQ(clicks, 1);
}

TEST_F(ScrollTest, InertiaGlidesAfterTheFingerLiftsAndStops) {
  // Starts half way, at -1200 * 0.5 = -600, so the glide has room and does not run into an end.
  scroll->setNormalizedPosition({0.5f, 0});
  EXPECT_NEAR(x(), -600, 1e-2f);
  world.frame();
  press(centre);
  // Several small moves instead of one jump give the view a steady motion from which to take its
  // release speed.
  for (int i = 1; i <= 4; ++i) moveTo(centre - Vec2{30.0f * float(i), 0});
  release(centre - Vec2{120, 0});
  float atRelease = x();
  EXPECT_LT(scroll->velocity().x, -100) << "a flick leaves the content moving";
  world.frame();
  float after1 = x();
  EXPECT_LT(after1, atRelease);
  float speed1 = scroll->velocity().x;
  frames(10);
  EXPECT_LT(x(), after1);
  // The velocity is negative while gliding left, so a greater value means a slower glide.
  EXPECT_GT(scroll->velocity().x, speed1) << "and slowing down";
  frames(600);
  // An exact zero is required, so the decay has to be cut off at some point; merely shrinking the
  // speed would leave a small remainder.
  EXPECT_EQ(scroll->velocity().x, 0.0f);
  float rest = x();
  frames(3);
  EXPECT_EQ(x(), rest) << "stopped";
  EXPECT_GT(rest, -1200) << "within the content";
}

TEST_F(ScrollTest, PulledPastAnEndItStretchesLessAndSpringsBack) {
  press(centre);
  moveTo(centre + Vec2{200, 0});
  EXPECT_GT(x(), 0);
  // The content is already at its left end, so the pull of 200 goes wholly past it and must move
  // the content by less than the finger.
  EXPECT_LT(x(), 200) << "rubber-banded";
  release(centre + Vec2{200, 0});
  frames(60);
  EXPECT_NEAR(x(), 0, 0.5f);
}

TEST_F(ScrollTest, ClampedContentStopsAtItsEnds) {
  scroll->setMovement(ScrollView::Movement::Clamped);
  press(centre);
  moveTo(centre + Vec2{200, 0});
  EXPECT_NEAR(x(), 0, 1e-3f);
  release(centre + Vec2{200, 0});
}

TEST_F(ScrollTest, NormalizedPositionRunsFromEndToEnd) {
  scroll->setNormalizedPosition({1, 0});
  EXPECT_NEAR(x(), -1200, 1e-2f);
  EXPECT_NEAR(scroll->normalizedPosition().x, 1, 1e-4f);
  // The content is moved directly, not through the view, so the normalized value must be worked
  // out from its present position: -300 / -1200 = 0.25.
  content->setAnchoredPosition({-300, 0});
  EXPECT_NEAR(scroll->normalizedPosition().x, 0.25f, 1e-4f);
}

TEST_F(ScrollTest, APagerCanTakeOverWhenTheDragEnds) {
  // The game's pager snaps to a page and stops the glide on release.
  struct Pager : Behaviour, DragListener {
    ScrollView* scroll = nullptr;
    void onEndDrag() override {
      // Stopping the glide is as important as setting the position: a release speed left in place
      // would carry the content off -600 during the 30 frames below.
      scroll->stopMovement();
      scroll->content()->setAnchoredPosition({-600, 0});
    }
  };
  auto& pager = scroll->object().addComponent<Pager>();
  pager.scroll = scroll;
  press(centre);
  for (int i = 1; i <= 4; ++i) moveTo(centre - Vec2{60.0f * float(i), 0});
  release(centre - Vec2{240, 0});
  frames(30);
  EXPECT_NEAR(x(), -600, 1e-3f);
  EXPECT_EQ(scroll->velocity().x, 0.0f);
}

TEST_F(ScrollTest, DisabledListenersHearNothing) {
  // Only the log is switched off; the ScrollView on the same object stays enabled and must keep
  // following the finger.
  log->setEnabled(false);
  press(centre);
  moveTo(centre - Vec2{100, 0});
  EXPECT_NEAR(x(), -100, 1e-3f) << "the scroll view itself still scrolls";
  release(centre - Vec2{100, 0});
  EXPECT_TRUE(log->events.empty());
}

}  // namespace
}  // namespace rt::test
