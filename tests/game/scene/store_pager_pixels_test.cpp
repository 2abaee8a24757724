// The store's pager draws its pages only inside their card: rendered frames
// with a finger holding the pager at several points of a drag between two
// pages, compared outside the card with the pager at rest.
#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/autoplay/taps.h"
#include "game/ball/cameraFollow.h"
#include "game/core/pref_keys.h"
#include "game/flow/SelectionScript.h"
#include "game/scene/play_scene.h"
#include "game/scene/screens_build.h"
#include "game/store/storeScroll.h"
#include "runtime/loop/headless_loop.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/EventSystem.h"
#include "runtime/ui/RectTransform.h"
#include "tests/game/support/game_world.h"

namespace game {
namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 540, kHeight = 960;

struct Frame {
  std::vector<uint8_t> rgb;  // rows from the top
  int left = 0, right = 0, bottom = 0, top = 0;  // the card, window pixels (y from the bottom)
  bool ok = false;
};

// The store on the video page with a finger dragged `share` of a screen
// width to the left and held there (0: no finger).
Frame storeFrame(float share) {
  Frame f;
  SelectionScript::canStartGame = false;
  game::test::GameWorld g;
  rt::World& w = *g.world;
  w.log().setEchoToStderr(false);
  w.random().setSeed(3);
  w.screen().width = kWidth;
  w.screen().height = kHeight;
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
  if (!pager || !card) return f;
  auto middle = screenPointOf(pager->object());
  if (!middle) return f;
  if (share > 0) {
    rt::Vec2 p{kWidth * 0.9f, middle->y};
    pressAt(w, p);
    w.frame();
    const int steps = 12;
    for (int i = 0; i < steps; ++i) {
      p.x -= share * kWidth / steps;
      w.input().pointerPosition = p;
      w.frame();
    }
  }
  auto* rect = card->getComponent<rt::RectTransform>();
  rt::Rect r = rect->worldRect();
  rt::Vec2 a = rect->canvas()->canvasToScreen(r.min()), b = rect->canvas()->canvasToScreen(r.max());
  f.left = int(a.x), f.right = int(b.x), f.bottom = int(a.y), f.top = int(b.y);
  rt::CaptureOptions c;
  c.path = (fs::temp_directory_path() /
            ("ringrise-" + std::to_string(getpid()) + "-pager.png")).string();
  c.frames = 0;
  c.width = kWidth;
  c.height = kHeight;
  if (rt::runCapture(w, c) != 0) return f;
  int pw = 0, ph = 0, n = 0;
  unsigned char* px = stbi_load(c.path.c_str(), &pw, &ph, &n, 3);
  fs::remove(c.path);
  if (!px) return f;
  f.rgb.assign(px, px + size_t(pw) * size_t(ph) * 3);
  stbi_image_free(px);
  f.ok = pw == kWidth && ph == kHeight;
  return f;
}

TEST(StorePagerPixels, PagesAreDrawnOnlyInsideTheirCardAtEveryDragPosition) {
  Frame rest = storeFrame(0);
  if (!rest.ok) GTEST_SKIP() << "no offscreen OpenGL ES context";
  ASSERT_GT(rest.right - rest.left, kWidth / 2);
  for (float share : {0.1f, 0.25f, 0.4f, 0.55f, 0.7f, 0.85f}) {
    SCOPED_TRACE(share);
    Frame held = storeFrame(share);
    ASSERT_TRUE(held.ok);
    // The card's band, outside the card (two pixels off its anti-aliased edge).
    size_t differ = 0, looked = 0;
    for (int y = held.bottom; y < held.top; ++y)
      for (int x = 0; x < kWidth; ++x) {
        if (x >= held.left - 2 && x < held.right + 2) continue;
        size_t i = (size_t(kHeight - 1 - y) * kWidth + size_t(x)) * 3;
        ++looked;
        for (int k = 0; k < 3; ++k)
          if (std::abs(int(held.rgb[i + k]) - int(rest.rgb[i + k])) > 16) {
            ++differ;
            break;
          }
      }
    ASSERT_GT(looked, 1000u);
    EXPECT_EQ(differ, 0u) << "pager pixels outside the card";
    // And the drag moved the pages inside it.
    size_t moved = 0;
    for (int y = held.bottom + 20; y < held.top - 20; y += 3)
      for (int x = held.left + 20; x < held.right - 20; x += 3) {
        size_t i = (size_t(kHeight - 1 - y) * kWidth + size_t(x)) * 3;
        moved += std::abs(int(held.rgb[i]) - int(rest.rgb[i])) > 16;
      }
    EXPECT_GT(moved, 500u) << "the pages did not follow the finger";
  }
}

}  // namespace
}  // namespace game
