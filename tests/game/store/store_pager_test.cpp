// The store's pager on the real screens, driven by a finger through the
// event system: the page it opens on, flicks, slow drags, the page panels
// and tabs that follow, and its two soft failures (the video page's panel
// once every video ball is owned, tabs that do not match the pages).
#include <gtest/gtest.h>

#include "tests/support/store_world.h"

namespace game {
namespace {

using test::StoreWorld;

constexpr const char* kIconWarning =
    "Different count of pages and selection icons - will not show page selection";

// A store opened with `current` as the worn ball (owned, so nothing but the
// pager decides the page).
void openWith(StoreWorld& s, const std::string& current) {
  s.prefs().setString(current, keys::kAvailable);
  s.prefs().setString(keys::kCurrentBall, current);
  s.load();
  s.openStore();
}

rt::SceneObject& panels(StoreWorld& s) { return *s.pager().pageObj; }
rt::SceneObject& tabs(StoreWorld& s) { return *s.pager().pageSelectionIcons; }

// The pager stands on `page`: its content, its panel and its tab.
void expectOnPage(StoreWorld& s, int page) {
  storeScroll& pager = s.pager();
  EXPECT_EQ(pager.currentPage, page);
  EXPECT_FALSE(pager.lerp);
  ASSERT_EQ(pager.pagePositions.size(), 4u);
  EXPECT_EQ(pager.container->anchoredPosition(), pager.pagePositions[size_t(page)]);
  EXPECT_EQ(pager.GetNearestPage(), page);
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE("page " + std::to_string(i));
    EXPECT_EQ(panels(s).child(i)->activeSelf(), int(i) == page);
    auto* icon = tabs(s).child(i)->getComponent<rt::Image>();
    EXPECT_EQ(icon->sprite(), int(i) == page ? pager.selectedPage : pager.unselectedPage);
  }
  // The page's middle tile is in view.
  auto at = screenPointOf(s.tile(page * 9 + 5));
  ASSERT_TRUE(at.has_value());
  EXPECT_NEAR(at->x, 540, 1) << "the page is centred on the screen";
}

TEST(StorePager, OpensOnThePageOfTheWornBall) {
  struct Case {
    const char* ball;
    int page;
  };
  for (Case c : {Case{"ball1", 0}, Case{"ball12", 1}, Case{"ball27", 2}, Case{"ball36", 3}}) {
    SCOPED_TRACE(c.ball);
    StoreWorld s;
    openWith(s, c.ball);
    expectOnPage(s, c.page);
    EXPECT_FALSE(s.world->log().contains(kIconWarning));
  }
}

// A flick is a drag shorter than 0.3 s: it turns one page the way the
// content moved (a leftward move shows the next page) whatever the distance,
// stops at the ends, and a drag that moved nothing counts as backwards.
TEST(StorePager, AFlickTurnsOnePageAndStopsAtTheEnds) {
  struct Case {
    const char* name;
    const char* ball;
    rt::Vec2 step;  // the finger's move per frame, ten frames
    int page;
  };
  const Case cases[] = {
      {"left, to the next page", "ball12", {-30, 0}, 2},
      {"right, to the previous page", "ball12", {30, 0}, 0},
      {"left on the last page", "ball36", {-30, 0}, 3},
      {"right on the first page", "ball1", {30, 0}, 0},
      {"a short one still turns", "ball12", {-2, 0}, 2},
      {"straight up, no sideways move", "ball27", {0, -3}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StoreWorld s;
    openWith(s, c.ball);
    s.dragPager(540, {{c.step, 10}});
    ASSERT_TRUE(s.settlePager());
    expectOnPage(s, c.page);
  }
}

// A drag of 0.3 s or more (real time: a slowed game does not make a drag
// quick) settles on the page nearest to where the content was let go,
// whichever way the finger moved last.
TEST(StorePager, ASlowDragSettlesOnTheNearestPage) {
  struct Case {
    const char* name;
    std::initializer_list<StoreWorld::Stroke> path;
    int page;
    float timeScale = 1;
  };
  const Case cases[] = {
      {"most of a page left", {{{-26, 0}, 40}}, 2},
      {"under half a page left", {{{-17, 0}, 40}}, 1},
      {"left, then back a little", {{{-26, 0}, 40}, {{10, 0}, 15}}, 2},
      {"left, then back too far", {{{-26, 0}, 40}, {{24, 0}, 15}}, 1},
      {"under half a page left, the game slowed", {{{-17, 0}, 40}}, 1, 0.2f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StoreWorld s;
    openWith(s, "ball12");
    s.world->setTimeScale(c.timeScale);
    s.dragPager(1060, c.path);
    ASSERT_TRUE(s.settlePager());
    expectOnPage(s, c.page);
  }
}

TEST(StorePager, TheStoreOpensAgainOnTheWornBallsPage) {
  StoreWorld s;
  openWith(s, "ball1");
  s.flick(-300);
  s.flick(-300);
  ASSERT_TRUE(s.settlePager());
  expectOnPage(s, 2);
  ASSERT_TRUE(s.tap(&s.camera().storeBackBtn->object()));
  s.openStore();
  expectOnPage(s, 0);
}

TEST(StorePager, TheVideoPagesPanelGoesOnceEveryVideoBallIsOwned) {
  StoreWorld s;
  for (int n = 10; n <= 18; ++n) s.prefs().setString(ballKey(n), keys::kAvailable);
  openWith(s, "ball12");
  storeScroll& pager = s.pager();
  EXPECT_EQ(pager.currentPage, 1);
  EXPECT_EQ(pager.checkBallInt, 9);
  EXPECT_FALSE(panels(s).child(1)->activeSelf());
  s.flick(-300);  // to page 2 and back, the panels following the glide
  ASSERT_TRUE(s.settlePager());
  EXPECT_TRUE(panels(s).child(2)->activeSelf());
  s.flick(300);
  s.frames(5);
  EXPECT_EQ(pager.currentPage, 1);
  EXPECT_FALSE(panels(s).child(1)->activeSelf()) << "not even mid-glide";
  ASSERT_TRUE(s.settlePager());
  EXPECT_FALSE(panels(s).child(1)->activeSelf());
}

// With three tabs for four pages the pager warns, leaves the tabs alone, and
// sets the panels at its set-up only; the pages still turn.
TEST(StorePager, TabsThatDoNotMatchThePagesAreLeftAloneWithAWarning) {
  StoreWorld s;
  s.load();
  rt::SceneObject& icons = *s.world->findObjectsOfType<storeScroll>(true).front()->pageSelectionIcons;
  s.world->destroy(*icons.child(3));
  s.frames(1);
  ASSERT_EQ(icons.childCount(), 3u);
  s.prefs().setString("ball12", keys::kAvailable);
  s.prefs().setString(keys::kCurrentBall, "ball12");
  s.openStore();

  EXPECT_TRUE(s.world->log().contains(kIconWarning));
  storeScroll& pager = s.pager();
  EXPECT_FALSE(pager.showPageSelection);
  EXPECT_EQ(pager.currentPage, 1);
  EXPECT_TRUE(panels(s).child(1)->activeSelf()) << "set once at the set-up";
  std::vector<rt::SpriteRef> before;
  for (size_t i = 0; i < 3; ++i) before.push_back(icons.child(i)->getComponent<rt::Image>()->sprite());
  EXPECT_EQ(before[0], pager.selectedPage) << "as the screen was built";

  s.flick(-300);
  ASSERT_TRUE(s.settlePager());
  EXPECT_EQ(pager.currentPage, 2);
  EXPECT_EQ(pager.container->anchoredPosition(), pager.pagePositions[2]);
  EXPECT_TRUE(panels(s).child(1)->activeSelf());
  EXPECT_FALSE(panels(s).child(2)->activeSelf());
  for (size_t i = 0; i < 3; ++i)
    EXPECT_EQ(icons.child(i)->getComponent<rt::Image>()->sprite(), before[i]) << "tab " << i;
}

}  // namespace
}  // namespace game
