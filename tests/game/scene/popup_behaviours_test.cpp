// The content's own small behaviours: popup motion, spike blades following
// the spike's colour, the theme behind the scene.
#include <gtest/gtest.h>

#include "game/ball/spikeRotate.h"
#include "game/scene/palette.h"
#include "game/scene/play_templates.h"
#include "game/scene/RiseAndFade.h"
#include "game/scene/ThemeBackdrop.h"
#include "runtime/render/Camera.h"
#include "runtime/render/MeshRenderer.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/RectTransform.h"
#include "tests/support/game_world.h"

namespace game {
namespace {

// Every test gets its own GameWorld, with the play templates registered before the body runs,
// because the tests create their objects by template name.
class Popups : public ::testing::Test {
 protected:
  test::GameWorld game;
  rt::World& w() { return *game.world; }
  void SetUp() override { registerPlayTemplates(w()); }
};

// An object without a CanvasGroup counts as fully opaque. A result of 0 therefore has to come from
// a real group, while 1 may also mean there is none.
float alphaOf(rt::SceneObject& o) {
  auto* g = o.getComponent<rt::CanvasGroup>();
  return g ? g->alpha() : 1.0f;
}

TEST_F(Popups, PointsRiseFromWhereTheyWerePutAndFadeOut) {
  rt::SceneObject* label = w().instantiate("scoreText");
  ASSERT_NE(label, nullptr);
  // The position is set after instantiate, so the rise has to start from here. One frame later the
  // label may be at most 20 units from 500.
  label->transform().setLocalPosition({300, 500, 0});  // the game places it first
  game.frames(1);
  EXPECT_NEAR(label->transform().localPosition().y, 500, 20);
  game.frames(30);
  float midway = label->transform().localPosition().y;
  EXPECT_GT(midway, 540);
  EXPECT_EQ(label->transform().localPosition().x, 300);
  // After 31 frames the label has risen over 40 units but is still more than half visible; by
  // frame 91 its alpha must be exactly 0.
  EXPECT_GT(alphaOf(*label), 0.5f);
  game.frames(60);
  EXPECT_GT(label->transform().localPosition().y, midway);
  EXPECT_EQ(alphaOf(*label), 0.0f);
  EXPECT_EQ(label->transform().localScale(), (rt::Vec3{1, 1, 1}));
}

// One message of a kind at a time: a newer greeting or points text pushes
// the older ones of its kind up out of its way; other kinds stay put, and each
// keeps its own lifetime.
TEST_F(Popups, ANewerLabelOfAKindPushesTheOlderOnesUp) {
  struct Case {
    const char* older;
    const char* newer;
    bool pushed;
  };
  // GreetTxt and GreetTxts are separate templates but count as one kind, so they push each other.
  // The last pair mixes kinds and must not.
  for (Case c : {Case{"scoreText", "scoreText", true}, Case{"GreetTxt", "GreetTxts", true},
                 Case{"GreetTxt", "scoreText", false}}) {
    SCOPED_TRACE(std::string(c.older) + " then " + c.newer);
    rt::SceneObject& parent = w().createObject("front");
    rt::SceneObject* a = w().instantiate(c.older);
    rt::SceneObject* b = w().instantiate(c.newer);
    ASSERT_TRUE(a && b);
    a->setParent(&parent, false);
    b->setParent(&parent, false);
    a->transform().setLocalPosition({0, 500, 0});
    // The newer label stays inactive while the older one rises alone for 10 frames, so that
    // `alone` is a height no push has touched.
    b->setActive(false);
    game.frames(10);
    float alone = a->transform().localPosition().y;
    b->transform().setLocalPosition({0, 500, 0});
    b->setActive(true);
    game.frames(20);
    // Without the push it would have risen only a little more in 20 frames.
    float moved = a->transform().localPosition().y - alone;
    auto* motion = a->getComponent<RiseAndFade>();
    ASSERT_NE(motion, nullptr);
    if (c.pushed) {
      // The expected push is read from the component's own makeWay, so retuning that distance does
      // not break the test.
      EXPECT_GT(moved, motion->makeWay * 0.9f);
      EXPECT_GT(a->transform().localPosition().y - b->transform().localPosition().y,
                motion->makeWay * 0.8f)
          << "the older one stays above the newer";
    } else {
      EXPECT_LT(moved, 60);
    }
    // Both labels hang under this parent, so destroying it and running a frame keeps them out of
    // the next case.
    w().destroy(parent);
    game.frames(1);
  }
}

TEST_F(Popups, AMessageKeepsTheScaleItWasGivenAndStaysVisible) {
  rt::SceneObject* msg = w().instantiate("textParent");
  ASSERT_NE(msg, nullptr);
  // The pop-in has to end at this scale and not at 1: smaller after two frames, back to 0.85
  // later.
  msg->transform().setLocalScale({0.85f, 0.85f, 0.85f});
  game.frames(2);
  EXPECT_LT(msg->transform().localScale().x, 0.85f);  // popping in
  game.frames(400);
  EXPECT_NEAR(msg->transform().localScale().x, 0.85f, 1e-4f);
  EXPECT_EQ(alphaOf(*msg), 1.0f);
}

TEST_F(Popups, SpikeBladesTakeTheColourTheGameGivesTheSpike) {
  rt::SceneObject* spike = w().instantiate("spikeParent");
  ASSERT_NE(spike, nullptr);
  // Only child 0 is coloured here; the loop below starts at 1 and expects the other renderers to
  // have taken over the same material within a frame.
  spike->child(0)->getComponent<rt::MeshRenderer>()->material = palette().yellowSpike;
  game.frames(1);
  int blades = 0;
  for (size_t i = 1; i < spike->childCount(); ++i)
    if (auto* r = spike->child(i)->getComponent<rt::MeshRenderer>()) {
      ++blades;
      EXPECT_EQ(r->material, palette().yellowSpike);
    }
  // Without this count the test would pass even if no blade had a MeshRenderer.
  EXPECT_GT(blades, 0);
}

TEST_F(Popups, TheCameraShowsTheThemeOfTheBackgroundImage) {
  auto& cam = w().createObject("cam").addComponent<rt::Camera>();
  auto& bg = rt::RectTransform::create(w(), "BackGround", nullptr);
  auto& image = bg.object().addComponent<rt::Image>();
  auto& backdrop = w().createObject("backdrop").addComponent<ThemeBackdrop>();
  backdrop.background = &image;
  backdrop.camera = &cam;
  const Palette& p = palette();
  ASSERT_GE(p.themes.size(), 3u);
  // Neighbouring entries differ, so each step has to change the gradient; with just three themes
  // the order is 2, 0, 2.
  for (size_t i : {size_t(2), size_t(0), p.themes.size() - 1}) {
    image.setSprite(p.themes[i].background);
    game.frames(1);
    EXPECT_EQ(cam.backgroundTop, p.themes[i].top) << p.themes[i].name;
    EXPECT_EQ(cam.backgroundBottom, p.themes[i].bottom) << p.themes[i].name;
  }
  // A sprite that is no theme's leaves the gradient alone.
  image.setSprite(makeBackgroundSprite("other", rt::Color::black(), rt::Color::black()));
  game.frames(1);
  // The loop ended on the last theme, so its colour is the one that must remain.
  EXPECT_EQ(cam.backgroundTop, p.themes.back().top);
}

}  // namespace
}  // namespace game
