// The store's pager on rendered frames, with a finger holding it at several
// points of a drag from the video page towards the next one, at three window
// shapes: nothing of the pages is drawn outside their card, and every ball
// that the drag has brought inside the card is drawn there. Where a ball
// should be follows from the pages' layout alone: pages stand one and a half
// widths of the card's inside apart and move with the finger.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/autoplay/taps.h"
#include "game/core/pref_keys.h"
#include "game/flow/SelectionScript.h"
#include "game/scene/play_scene.h"
#include "game/scene/screens_build.h"
#include "game/store/cameraFollow.h"
#include "game/store/storeScroll.h"
#include "runtime/loop/headless_loop.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/EventSystem.h"
#include "runtime/ui/RectTransform.h"
#include "tests/support/game_world.h"
#include "tests/support/window_capture.h"

namespace game {
namespace {


using test::Window;

struct Frame {
  std::vector<uint8_t> rgb;  // rows from the top
  int width = 0, height = 0;
  int left = 0, right = 0, bottom = 0, top = 0;  // the card, window pixels (y from the bottom)
  float scale = 1;                               // window pixels per canvas unit
  float spacing = 0;                             // 1.5 widths of the card's inside, canvas units
  float dragged = 0;                             // how far the finger moved left, canvas units
  rt::Vec2 viewCentre;                           // the card's inside, canvas units
  std::vector<rt::Vec2> balls;  // the current page's balls from the view's centre, canvas units
  bool ok = false;

  // True when window pixel (x, y), y from the bottom, differs from `other`'s
  // by more than 16 in a channel.
  bool differs(const Frame& other, int x, int y) const {
    size_t i = (size_t(height - 1 - y) * size_t(width) + size_t(x)) * 3;
    for (int k = 0; k < 3; ++k)
      if (std::abs(int(rgb[i + k]) - int(other.rgb[i + k])) > 16) return true;
    return false;
  }
};

enum class Pages { Shown, Hidden };

// The store on the video page with a finger dragged `share` of the page
// spacing to the left and held there (0: no finger). Hidden pages give the
// empty card.
Frame storeFrame(const Window& window, float share, Pages pages = Pages::Shown) {
  Frame f;
  SelectionScript::canStartGame = false;
  game::test::GameWorld g;
  rt::World& w = *g.world;
  w.log().setEchoToStderr(false);
  w.random().setSeed(3);
  w.screen().width = window.width;
  w.screen().height = window.height;
  w.system<rt::EventSystem>();
  g.prefs().setString("ball12", keys::kAvailable);
  g.prefs().setString(keys::kCurrentBall, "ball12");
  w.registerScene(1, "play", [](rt::World& world) {
    buildPlayScene(world);
    buildScreens(world);
  });
  w.loadSceneNow(1);
  w.frame();
  SelectionScript::canStartGame = true;
  w.findObjectOfType<cameraFollow>()->onStore();
  for (int i = 0; i < 40; ++i) w.frame();
  storeScroll* pager = w.findObjectOfType<storeScroll>();
  rt::SceneObject* card = w.find("store_");
  if (!pager || !card || !pager->container || pager->currentPage != 1) return f;
  auto* rect = card->getComponent<rt::RectTransform>();
  rt::RectTransform* view = pager->container->parentRect();
  if (!rect || !view) return f;
  f.scale = rect->canvas()->scaleFactor();
  f.spacing = 1.5f * view->rect().width;
  f.viewCentre = view->worldRect().center();
  rt::SceneObject* page = pager->container->object().child(1);
  for (size_t t = 0; t < page->childCount(); ++t) {
    rt::SceneObject* tile = page->child(t);
    rt::Vec3 ball = tile->child(3)->transform().localPosition();
    f.balls.push_back(tile->getComponent<rt::RectTransform>()->worldRect().center() +
                      rt::Vec2{ball.x, ball.y} - f.viewCentre);
  }
  if (pages == Pages::Hidden) pager->container->object().setActive(false);
  auto middle = screenPointOf(pager->object());
  if (!middle) return f;
  if (share > 0) {
    // From near the right end of the area a drag may start in.
    auto* area = pager->object().getComponent<rt::RectTransform>();
    rt::Vec2 p{middle->x + 0.45f * area->rect().width * f.scale, middle->y};
    pressAt(w, p);
    w.frame();
    const int steps = 12;
    for (int i = 0; i < steps; ++i) {
      p.x -= share * f.spacing * f.scale / steps;
      w.input().pointerPosition = p;
      w.frame();
    }
    f.dragged = share * f.spacing;
  }
  rt::Rect r = rect->worldRect();
  rt::Vec2 a = rect->canvas()->canvasToScreen(r.min()), b = rect->canvas()->canvasToScreen(r.max());
  f.left = int(a.x), f.right = int(b.x), f.bottom = int(a.y), f.top = int(b.y);
  test::Picture pic = test::captureWindow(w, window, "pager");
  if (!pic.ok) return f;
  f.rgb = std::move(pic.rgb);
  f.width = pic.width;
  f.height = pic.height;
  f.ok = true;
  return f;
}

class StorePagerPixels : public testing::TestWithParam<Window> {};

TEST_P(StorePagerPixels, PagesAreDrawnOnlyInsideTheirCardAtEveryDragPosition) {
  const Window window = GetParam();
  Frame rest = storeFrame(window, 0);
  if (!rest.ok) GTEST_SKIP() << "no offscreen OpenGL ES context";
  Frame empty = storeFrame(window, 0, Pages::Hidden);
  ASSERT_TRUE(empty.ok);
  ASSERT_GT(rest.right - rest.left, 300);
  ASSERT_EQ(rest.balls.size(), 9u);
  // The card's inside in canvas units, and a ball's patch (its middle third).
  const float halfCard = 0.5f * float(rest.right - rest.left) / rest.scale;
  const float patch = 25;
  for (float share : {0.15f, 0.35f, 0.5f, 0.65f}) {
    SCOPED_TRACE("share of the page spacing " + std::to_string(share));
    Frame held = storeFrame(window, share);
    ASSERT_TRUE(held.ok);

    // The card's band, outside the card (two pixels off its anti-aliased edge).
    size_t differ = 0, looked = 0;
    for (int y = held.bottom; y < held.top; ++y)
      for (int x = 0; x < held.width; ++x) {
        if (x >= held.left - 2 && x < held.right + 2) continue;
        ++looked;
        differ += held.differs(rest, x, y);
      }
    EXPECT_EQ(differ, 0u) << "pager pixels outside the card (of " << looked << ")";

    // Each ball of the outgoing page (1) and the incoming one (2) whose
    // middle the drag has brought inside the card is drawn there.
    int checked = 0;
    for (int page : {1, 2})
      for (size_t b = 0; b < rest.balls.size(); ++b) {
        rt::Vec2 at = rest.balls[b] + rt::Vec2{float(page - 1) * rest.spacing - held.dragged, 0};
        if (std::fabs(at.x) + patch > halfCard - 10) continue;
        rt::Vec2 c = (rest.viewCentre + at) * rest.scale;
        const int r = int(patch * rest.scale);
        size_t drawn = 0, area = 0;
        for (int y = int(c.y) - r; y <= int(c.y) + r; ++y)
          for (int x = int(c.x) - r; x <= int(c.x) + r; ++x) {
            ++area;
            drawn += held.differs(empty, x, y);
          }
        ++checked;
        EXPECT_GT(drawn, area / 2) << "page " << page << ", ball " << b + 1
                                   << " not drawn where the drag has brought it, "
                                   << at.x << " units from the card's middle";
      }
    EXPECT_GT(checked, 0) << "no ball inside the card";

    // Half-way between the two pages the card shows through: the pages keep
    // their spacing while dragged.
    const float gap = 0.5f * rest.spacing - held.dragged;
    if (std::fabs(gap) + patch < halfCard - 10) {
      rt::Vec2 c = (rest.viewCentre + rt::Vec2{gap, 0}) * rest.scale;
      const int r = int(patch * rest.scale);
      size_t drawn = 0;
      for (int y = int(c.y) - r; y <= int(c.y) + r; ++y)
        for (int x = int(c.x) - r; x <= int(c.x) + r; ++x) drawn += held.differs(empty, x, y);
      EXPECT_EQ(drawn, 0u) << "a page drawn between the pages, " << gap << " units from the card's middle";
    }

    // And the drag moved the pages inside the card.
    size_t moved = 0;
    for (int y = held.bottom + 20; y < held.top - 20; y += 3)
      for (int x = held.left + 20; x < held.right - 20; x += 3) moved += held.differs(rest, x, y);
    EXPECT_GT(moved, 500u) << "the pages did not follow the finger";
  }
}

INSTANTIATE_TEST_SUITE_P(Windows, StorePagerPixels,
                         testing::ValuesIn(test::kWindows),
                         [](const testing::TestParamInfo<Window>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace game
