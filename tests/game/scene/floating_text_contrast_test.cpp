// Praise and points read on every theme: rendered frames of real play, one
// per colour theme, with a greeting and a points text up. Each text's fill
// is measured where it is drawn, and its outline as the darkest colour drawn
// just outside the glyphs; the WCAG ratio of the two must be at least 4.5.
// Also: they keep clear of the ball, and clear of each other.
#include <gtest/gtest.h>
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "game/ball/BallController.h"
#include "game/flow/SelectionScript.h"
#include "game/flow/UIManager.h"
#include "game/scene/colour_metrics.h"
#include "game/scene/palette.h"
#include "game/scene/play_scene.h"
#include "game/scene/screens_build.h"
#include "game/store/cameraFollow.h"
#include "runtime/loop/headless_loop.h"
#include "runtime/render/Camera.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Text.h"
#include "tests/support/game_world.h"

namespace game {
namespace {

namespace fs = std::filesystem;
using colour_metrics::contrast;
using colour_metrics::deltaE;

constexpr int kWidth = 540, kHeight = 960;

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // rows from the top
  bool load(const std::string& path) {
    int n = 0;
    unsigned char* p = stbi_load(path.c_str(), &width, &height, &n, 3);
    if (!p) return false;
    rgb.assign(p, p + size_t(width) * size_t(height) * 3);
    stbi_image_free(p);
    return true;
  }
  // The pixel at (x, y), y from the bottom (the window's convention).
  rt::Color at(int x, int y) const {
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    const uint8_t* q = &rgb[(size_t(height - 1 - y) * size_t(width) + size_t(x)) * 3];
    return {q[0] / 255.0f, q[1] / 255.0f, q[2] / 255.0f, 1};
  }
};

struct Box {
  float x0, y0, x1, y1;  // window pixels, y from the bottom
  bool overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

Box windowBox(rt::SceneObject& o) {
  auto* rect = o.getComponent<rt::RectTransform>();
  rt::Canvas* canvas = rect ? rect->canvas() : nullptr;
  if (!canvas) return {0, 0, 0, 0};
  rt::Rect r = rect->worldRect();
  rt::Vec2 a = canvas->canvasToScreen(r.min()), b = canvas->canvasToScreen(r.max());
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// The glyphs' drawn extent inside a label's box: the pixels of its fill.
struct Measure {
  int fillPixels = 0;
  float ratio = 0;
  Box glyphs{1e9f, 1e9f, -1e9f, -1e9f};
};

Measure measure(const Picture& p, const Box& box, rt::Color fill) {
  Measure m;
  std::vector<float> outline;  // luminance of the darkest pixel beside each fill pixel
  std::vector<float> fills;
  constexpr int kReach = 4;  // pixels: the outline lies within this of the glyphs
  for (int y = int(box.y0); y < int(box.y1); ++y)
    for (int x = int(box.x0); x < int(box.x1); ++x) {
      rt::Color c = p.at(x, y);
      if (deltaE(c, fill) > 8) continue;
      ++m.fillPixels;
      fills.push_back(colour_metrics::luminance(c));
      m.glyphs = {std::min(m.glyphs.x0, float(x)), std::min(m.glyphs.y0, float(y)),
                  std::max(m.glyphs.x1, float(x + 1)), std::max(m.glyphs.y1, float(y + 1))};
      float darkest = 1;
      for (int dy = -kReach; dy <= kReach; ++dy)
        for (int dx = -kReach; dx <= kReach; ++dx)
          darkest = std::min(darkest, colour_metrics::luminance(p.at(x + dx, y + dy)));
      outline.push_back(darkest);
    }
  if (fills.empty()) return m;
  auto median = [](std::vector<float>& v) {
    std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
    return v[v.size() / 2];
  };
  // The edge pixels' outline is the one that counts: the median over them
  // all (inner pixels see only other glyph pixels and would be the fill).
  std::vector<float> edge;
  for (size_t i = 0; i < fills.size(); ++i)
    if (outline[i] < fills[i] * 0.9f) edge.push_back(outline[i]);
  if (edge.empty()) return m;
  float f = median(fills), o = median(edge);
  m.ratio = (std::max(f, o) + 0.05f) / (std::min(f, o) + 0.05f);
  return m;
}

// The first live object under `parent` made from the template with `name`.
std::vector<rt::SceneObject*> popups(rt::World& w, const char* name) {
  std::vector<rt::SceneObject*> out;
  rt::SceneObject* front = w.find("frontBg");
  if (!front) return out;
  for (size_t i = 0; i < front->childCount(); ++i) {
    rt::SceneObject* c = front->child(i);
    if (c->name().rfind(name, 0) == 0 && !c->isBeingDestroyed()) out.push_back(c);
  }
  return out;
}

rt::Text* textOf(rt::SceneObject* o) {
  if (auto* t = o->getComponent<rt::Text>()) return t;
  return o->childCount() ? o->child(0)->getComponent<rt::Text>() : nullptr;
}

fs::path tempFile(const std::string& name) {
  return fs::temp_directory_path() /
         ("ringrise-" + std::to_string(::getpid()) + "-" + name + ".png");
}

TEST(FloatingTexts, ReadOnEveryThemeAndKeepClearOfTheBallAndEachOther) {
  const size_t themes = palette().themes.size();
  std::map<int, bool> seen;
  for (uint64_t seed = 1; seed < 200 && seen.size() < themes; ++seed) {
    game::test::GameWorld g;
    rt::World& w = *g.world;
    w.random().setSeed(seed);
    w.screen().width = kWidth;
    w.screen().height = kHeight;
    w.registerScene(1, "play", [](rt::World& world) {
      buildPlayScene(world);
      buildScreens(world);
    });
    w.loadSceneNow(1);
    w.frame();
    auto* ui = w.findObjectOfType<UIManager>();
    ASSERT_NE(ui, nullptr);
    if (seen.count(ui->bgInt)) continue;
    seen[ui->bgInt] = true;
    SCOPED_TRACE("theme " + std::to_string(ui->bgInt));
    SelectionScript::canStartGame = true;
    w.findObjectOfType<cameraFollow>()->startGameFromHere();
    for (int i = 0; i < 45; ++i) w.frame();
    BallController* ball = activeBall(w);
    ASSERT_NE(ball, nullptr);
    // A fast pass: its points, and a greeting.
    ball->scrInt = 9;
    ball->scoreCheck(ball->object());
    ui->showGreet("good");
    rt::CaptureOptions c;
    c.path = tempFile("texts-" + std::to_string(ui->bgInt)).string();
    c.frames = 18;  // popped to full size, not yet fading
    c.width = kWidth;
    c.height = kHeight;
    int code = rt::runCapture(w, c);
    if (code != 0 && !fs::exists(c.path)) GTEST_SKIP() << "no offscreen OpenGL ES context";
    ASSERT_EQ(code, 0);
    Picture pic;
    ASSERT_TRUE(pic.load(c.path));
    fs::remove(c.path);

    auto greets = popups(w, "GreetTxt");
    auto points = popups(w, "scoreText");
    ASSERT_EQ(greets.size(), 1u);
    ASSERT_EQ(points.size(), 1u);
    std::vector<Box> drawn;
    for (rt::SceneObject* o : {greets[0], points[0]}) {
      rt::Text* t = textOf(o);
      ASSERT_NE(t, nullptr);
      SCOPED_TRACE(t->text());
      Measure m = measure(pic, windowBox(t->object()), t->color());
      ASSERT_GT(m.fillPixels, 150) << "the text is drawn";
      EXPECT_GE(m.ratio, 4.5f);
      drawn.push_back(m.glyphs);
    }
    EXPECT_FALSE(drawn[0].overlaps(drawn[1])) << "the greeting and the points overlap";

    // The ball's rectangle on the screen, from its body's sphere.
    auto* cam = rt::Camera::main(w);
    ASSERT_NE(cam, nullptr);
    rt::Vec3 centre = ball->body()->transform().position();
    float r = 0.42f * 0.45f;
    rt::Vec3 lo = cam->worldToScreenPoint(centre - rt::Vec3{r, r, 0}, w.screen());
    rt::Vec3 hi = cam->worldToScreenPoint(centre + rt::Vec3{r, r, 0}, w.screen());
    Box ballBox{std::min(lo.x, hi.x), std::min(lo.y, hi.y), std::max(lo.x, hi.x), std::max(lo.y, hi.y)};
    for (const Box& b : drawn) EXPECT_FALSE(b.overlaps(ballBox)) << "a text on the ball";
  }
  EXPECT_EQ(seen.size(), themes) << "some theme never came up";
}

}  // namespace
}  // namespace game
