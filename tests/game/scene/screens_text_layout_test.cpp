// Every screen's texts, laid out with the game's font exactly as they are
// drawn, at the three window shapes: no text overlaps another text shown with
// it, none crosses the edge of a panel or button it sits on or next to, and
// none on the home screen covers the ball standing on the platform.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/flow/SelectionScript.h"
#include "game/flow/UIManager.h"
#include "game/rewards/FortuneWheelManager.h"
#include "game/rewards/spinWait.h"
#include "game/store/cameraFollow.h"
#include "game/store/storeScroll.h"
#include "runtime/render/Camera.h"
#include "runtime/render/Font.h"
#include "runtime/render/text_layout.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/RectMask.h"
#include "runtime/ui/Text.h"
#include "tests/game/scene/screens_test_world.h"

namespace game {
namespace {

struct Box {
  float x0, y0, x1, y1;
  bool overlaps(const Box& o, float slack = 0) const {
    return x0 + slack < o.x1 && o.x0 + slack < x1 && y0 + slack < o.y1 && o.y0 + slack < y1;
  }
  bool inside(const Box& o, float slack) const {
    return x0 >= o.x0 - slack && x1 <= o.x1 + slack && y0 >= o.y0 - slack && y1 <= o.y1 + slack;
  }
};

struct Shown {
  const rt::SceneObject* object;
  std::string text;
  Box box;  // window pixels
  const rt::Canvas* canvas;
};

// Drawn: active, on an enabled canvas, not faded out by a group.
bool drawn(const rt::SceneObject& o) {
  if (!o.activeInHierarchy()) return false;
  for (const rt::SceneObject* p = &o; p; p = p->parent())
    if (auto* g = p->getComponent<rt::CanvasGroup>())
      if (g->alpha() < 0.05f) return false;
  return true;
}

Box windowBox(const rt::RectTransform& r, rt::Rect local) {
  rt::Mat4 m = r.canvasMatrix();
  rt::Vec3 a = m.transformPoint({local.x, local.y, 0});
  rt::Vec3 b = m.transformPoint({local.x + local.width, local.y + local.height, 0});
  const rt::Canvas* c = r.canvas();
  rt::Vec2 pa = c->canvasToScreen({a.x, a.y}), pb = c->canvasToScreen({b.x, b.y});
  return {std::min(pa.x, pb.x), std::min(pa.y, pb.y), std::max(pa.x, pb.x), std::max(pa.y, pb.y)};
}

// One text drawn twice: a label and its own shadow copy (the HUD's score).
bool related(const Shown& a, const Shown& b) {
  if (a.object->isChildOf(*b.object) || b.object->isChildOf(*a.object)) return true;
  float h = std::max(a.box.y1 - a.box.y0, 1.0f);
  return a.text == b.text && std::abs(a.box.x0 - b.box.x0) < 0.15f * h &&
         std::abs(a.box.y0 - b.box.y0) < 0.15f * h;
}

std::vector<Shown> shownTexts(rt::World& w, const rt::Font& font) {
  std::vector<Shown> out;
  for (rt::Text* t : w.findObjectsOfType<rt::Text>()) {
    if (t->text().empty() || !drawn(t->object()) || t->color().a < 0.05f) continue;
    auto* r = t->object().getComponent<rt::RectTransform>();
    if (!r || !r->canvas()) continue;
    rt::TextLayoutRequest rq;
    rq.text = t->text();
    rq.fontSize = t->fontSize();
    rq.minFontSize = t->minFontSize();
    rq.alignment = t->alignment();
    rq.overflow = t->overflow();
    rq.rect = r->rect();
    rt::TextLayout layout = rt::layoutText(font, rq);
    // The ink of the lines: a little inside the advance-and-line-height bounds.
    rt::Rect b = layout.bounds;
    float trimY = layout.fontSize * 0.12f;
    rt::Rect ink{b.x + layout.fontSize * 0.04f, b.y + trimY, b.width - layout.fontSize * 0.08f,
                 b.height - 2 * trimY};
    Box box = windowBox(*r, ink);
    // A mask above clips the text (the store's pager): what it hides is not drawn.
    bool hidden = false;
    for (const rt::SceneObject* p = &t->object(); p; p = p->parent())
      if (p->getComponent<rt::RectMask>())
        if (auto* mr = p->getComponent<rt::RectTransform>()) {
          Box m = windowBox(*mr, mr->rect());
          if (!box.overlaps(m)) hidden = true;
          box = {std::max(box.x0, m.x0), std::max(box.y0, m.y0), std::min(box.x1, m.x1),
                 std::min(box.y1, m.y1)};
        }
    if (hidden) continue;
    out.push_back({&t->object(), t->text(), box, r->canvas()});
  }
  return out;
}

struct Moment {
  const char* name;
  std::function<void(test::ScreensWorld&)> setUp;
};

TEST(ScreensTextLayout, NoTextOverlapsAnotherAPanelEdgeOrTheBall) {
  std::string why;
  std::unique_ptr<rt::Font> font = rt::Font::load(rt::Font::kDefaultPath, &why);
  if (!font) GTEST_SKIP() << "no font: " << why;
  const Moment moments[] = {
      {"home", [](test::ScreensWorld&) {}},
      {"settings", [](test::ScreensWorld& s) { s.cam->onSetting(); }},
      {"gift", [](test::ScreensWorld& s) { s.ui->opnGiftCanvas(); }},
      {"wheel",
       [](test::ScreensWorld& s) {
         if (auto* spin = s.world().findObjectOfType<spinWait>()) spin->claimAd();
       }},
      {"store", [](test::ScreensWorld& s) { s.cam->onStore(); }},
      {"fail", [](test::ScreensWorld& s) { s.ui->gameOver(); }},
      {"clear", [](test::ScreensWorld& s) { s.ui->clearLevel(); }},
  };
  struct Shape {
    int w, h;
  };
  for (Shape shape : {Shape{1080, 1920}, Shape{540, 960}, Shape{1920, 1080}})
    for (const Moment& m : moments) {
      SCOPED_TRACE(std::string(m.name) + " at " + std::to_string(shape.w) + "x" +
                   std::to_string(shape.h));
      test::ScreensWorld s;
      s.world().screen().width = shape.w;
      s.world().screen().height = shape.h;
      s.frames(2);
      SelectionScript::canStartGame = true;
      m.setUp(s);
      s.frames(90);
      std::vector<Shown> texts = shownTexts(s.world(), *font);
      ASSERT_FALSE(texts.empty());
      // The topmost screen shown: texts of canvases under a dimmed screen
      // are covered by it and not compared with those above.
      int top = -1000000;
      for (const Shown& t : texts)
        if (t.canvas->object().name() != "frontCanvas") top = std::max(top, t.canvas->sortOrder());
      auto visible = [&](const Shown& t) {
        return t.canvas->sortOrder() >= top || t.canvas->object().name() == "frontCanvas";
      };
      for (size_t i = 0; i < texts.size(); ++i) {
        const Shown& a = texts[i];
        if (!visible(a)) continue;
        EXPECT_TRUE(a.box.inside({0, 0, float(shape.w), float(shape.h)}, 1))
            << "\"" << a.text << "\" runs off the window";
        for (size_t j = i + 1; j < texts.size(); ++j) {
          const Shown& b = texts[j];
          if (!visible(b) || related(a, b)) continue;
          if (a.canvas != b.canvas && top > 0) continue;  // a modal screen over the HUD
          EXPECT_FALSE(a.box.overlaps(b.box, 1)) << "\"" << a.text << "\" on \"" << b.text << "\"";
        }
      }
      // The ball on the platform (the home screen's model of the worn ball).
      if (rt::SceneObject* model = s.world().find("homeBallModel");
          model && model->child(0)->activeInHierarchy() && top <= -50) {
        rt::Camera* cam = rt::Camera::main(s.world());
        ASSERT_NE(cam, nullptr);
        rt::Vec3 c = model->transform().position();
        float r = 0.42f * 0.45f;
        rt::Vec3 lo = cam->worldToScreenPoint(c - rt::Vec3{r, r, 0}, s.world().screen());
        rt::Vec3 hi = cam->worldToScreenPoint(c + rt::Vec3{r, r, 0}, s.world().screen());
        Box ball{std::min(lo.x, hi.x), std::min(lo.y, hi.y), std::max(lo.x, hi.x), std::max(lo.y, hi.y)};
        for (const Shown& t : texts) {
          if (visible(t)) {
            EXPECT_FALSE(t.box.overlaps(ball)) << "\"" << t.text << "\" on the ball";
          }
        }
      }
      // Panels and buttons: a text is inside one or clear of it.
      for (rt::Image* img : s.world().findObjectsOfType<rt::Image>()) {
        if (!drawn(img->object()) || img->drawColor().a < 0.5f || img->cornerRadius() < 20) continue;
        auto* r = img->object().getComponent<rt::RectTransform>();
        if (!r || !r->canvas() || r->canvas()->sortOrder() < top) continue;
        Box panel = windowBox(*r, r->rect());
        // Sizes in reference units (a 52-unit badge counts, a tiny dot not).
        float scale = std::min(shape.w / 1080.0f, shape.h / 1920.0f);
        if (panel.x1 - panel.x0 < 40 * scale || panel.y1 - panel.y0 < 40 * scale) continue;
        for (const Shown& t : texts) {
          if (!visible(t) || t.canvas != r->canvas()) continue;
          // A badge on a button's corner is its own little panel.
          const rt::SceneObject* holder = t.object->parent();
          while (holder && !holder->getComponent<rt::Image>()) holder = holder->parent();
          if (holder && holder != &img->object() && holder->isChildOf(img->object())) continue;
          // Clear of it means a few units off its edge, not touching it.
          const float gap = 5 * scale;
          Box near{panel.x0 - gap, panel.y0 - gap, panel.x1 + gap, panel.y1 + gap};
          if (t.box.overlaps(near) && !t.box.inside(panel, 1))
            ADD_FAILURE() << "\"" << t.text << "\" crosses the edge of " << img->object().name();
        }
      }
    }
}


// The open settings panel stands apart from what is drawn around it: the
// HUD's level badges at the top and the home screen's texts (the title),
// by a clear gap, not just clear of touching.
TEST(ScreensTextLayout, TheOpenSettingsPanelStandsApartFromTheLevelBadgesAndTheTitle) {
  std::string why;
  std::unique_ptr<rt::Font> font = rt::Font::load(rt::Font::kDefaultPath, &why);
  if (!font) GTEST_SKIP() << "no font: " << why;
  struct Shape {
    int w, h;
  };
  for (Shape shape : {Shape{1080, 1920}, Shape{540, 960}, Shape{1920, 1080}, Shape{720, 1560}}) {
    SCOPED_TRACE(std::to_string(shape.w) + "x" + std::to_string(shape.h));
    test::ScreensWorld s;
    s.world().screen().width = shape.w;
    s.world().screen().height = shape.h;
    s.frames(2);
    SelectionScript::canStartGame = true;
    s.cam->onSetting();
    s.frames(60);
    rt::SceneObject* panel = s.world().find("settingsPanel");
    ASSERT_NE(panel, nullptr);
    auto* pr = panel->getComponent<rt::RectTransform>();
    ASSERT_NE(pr, nullptr);
    const Box open = windowBox(*pr, pr->rect());
    const float gap = 24 * pr->canvas()->scaleFactor();
    const Box around{open.x0 - gap, open.y0 - gap, open.x1 + gap, open.y1 + gap};
    for (const char* badge : {"LevelBadge", "NextLevelBadge"}) {
      rt::SceneObject* b = s.world().find(badge);
      ASSERT_NE(b, nullptr) << badge;
      auto* r = b->getComponent<rt::RectTransform>();
      EXPECT_FALSE(windowBox(*r, r->rect()).overlaps(around)) << badge << " next to the panel";
    }
    for (const Shown& t : shownTexts(s.world(), *font)) {
      if (t.object->isChildOf(*panel) || t.canvas != pr->canvas()) continue;
      EXPECT_FALSE(t.box.overlaps(around)) << "\"" << t.text << "\" next to the panel";
    }
  }
}

}  // namespace
}  // namespace game
