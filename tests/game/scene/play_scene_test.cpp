// The play scene builds with the objects the game finds by name, the fields
// of its controllers set, a camera that frames the climb, and a ball that
// bounces on the base without reaching the first ring.
#include "game/scene/play_scene.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "game/ball/BallController.h"
#include "game/core/pref_keys.h"
#include "game/core/tower_plan.h"
#include "game/flow/UIManager.h"
#include "game/scene/palette.h"
#include "game/scene/play_layout.h"
#include "game/scene/sound_clips.h"
#include "game/sound/SoundManager.h"
#include "game/store/cameraFollow.h"
#include "runtime/physics/MeshCollider.h"
#include "runtime/render/Camera.h"
#include "runtime/render/Font.h"
#include "runtime/render/text_layout.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Text.h"
#include "tests/support/game_world.h"

namespace game {
namespace {

using rt::SceneObject;

// Every test starts from its own GameWorld with the scene just loaded by SetUp and no frame run by
// the fixture. Checks on the scene as built read it at once; a test that depends on what
// controllers do per frame has to run frames itself. Only buildPlayScene is registered, so the
// screens of buildScreens are absent here.
class PlayScene : public ::testing::Test {
 protected:
  test::GameWorld game;
  rt::World& w() { return *game.world; }
  void SetUp() override {
    w().registerScene(1, "play", buildPlayScene);
    w().loadSceneNow(1);
  }
  // Returns a reference, so there is nothing to return for a missing object: the failure is
  // recorded with the name, then the throw ends the test before a null is dereferenced. ASSERT_NE
  // cannot be used, as it returns void from the function that holds it.
  SceneObject& named(const char* name) {
    SceneObject* o = w().find(name);
    EXPECT_NE(o, nullptr) << name;
    if (!o) throw std::runtime_error(std::string("missing ") + name);
    return *o;
  }
};

TEST_F(PlayScene, HasTheObjectsTheGameFindsByName) {
  for (const char* name : {"Level", "default", "balls", "levelObj", "frontBg", "frontCanvas",
                           "BackGround", "coinDisplay", "txtPos", "Main Camera"})
    EXPECT_NE(w().find(name), nullptr) << name;

  SceneObject& cam = named("Main Camera");
  EXPECT_EQ(cam.tag(), "MainCamera");
  EXPECT_EQ(rt::Camera::main(w()), cam.getComponent<rt::Camera>());
  // Fatal, because the two lines below index children 2 and 3, which must start switched off.
  // Adding or reordering the camera's children shifts these indices.
  ASSERT_EQ(cam.childCount(), 4u);
  EXPECT_FALSE(cam.child(2)->activeSelf());
  EXPECT_FALSE(cam.child(3)->activeSelf());

  auto* base = named("default").getComponent<rt::MeshCollider>();
  ASSERT_NE(base, nullptr);
  EXPECT_FALSE(base->isTrigger());
  // The object's position is the middle of the slab, so half the thickness is added to reach the
  // top face the ball lands on.
  EXPECT_NEAR(named("default").transform().position().y + kBaseThickness * 0.5f, kBaseTopY, 1e-5f);

  SceneObject& balls = named("balls");
  EXPECT_EQ(balls.childCount(), 36u);
  EXPECT_NE(named("coinDisplay").child(0)->getComponent<rt::Text>(), nullptr);
  auto* bg = named("BackGround").getComponent<rt::Image>();
  ASSERT_NE(bg, nullptr);
  EXPECT_TRUE(bg->sprite());
}

TEST_F(PlayScene, TheLevelControllerBuildsTheFirstRingsIntoLevel) {
  SceneObject& level = named("Level");
  // No frame has run yet, so the rings must already exist when the load returns. They are also
  // expected in climbing order: child 0 stands one kRingSpacing above kFirstRingBase, child 1 two
  // spacings above it, and so on.
  ASSERT_EQ(level.childCount(), size_t(kRingsBuiltAtStart));
  for (size_t i = 0; i < level.childCount(); ++i)
    EXPECT_NEAR(level.child(i)->transform().position().y,
                kFirstRingBase + kRingSpacing * float(i + 1), 1e-4f);
}

TEST_F(PlayScene, ControllerFieldsPointAtTheirObjects) {
  UIManager* ui = w().findObjectOfType<UIManager>();
  ASSERT_NE(ui, nullptr);
  // bgSprites and currentMaterial run parallel to the palette's themes: one index must pick the
  // background and the material of the same theme, so the order is checked as well as the size.
  EXPECT_EQ(ui->bgSprites.size(), palette().themes.size());
  EXPECT_EQ(ui->currentMaterial.size(), ui->bgSprites.size());
  for (size_t i = 0; i < ui->bgSprites.size(); ++i) {
    EXPECT_EQ(ui->bgSprites[i], palette().themes[i].background);
    EXPECT_EQ(ui->currentMaterial[i], palette().themes[i].material);
  }
  EXPECT_EQ(ui->pinkMaterial, palette().pinkSpike);
  EXPECT_EQ(ui->yellowMaterial, palette().yellowSpike);
  ASSERT_TRUE(ui->lvlTxt);
  ASSERT_TRUE(ui->nxtLvlTxt);
  EXPECT_FALSE(ui->goodGreetTxt.empty());
  EXPECT_FALSE(ui->badGreetTxt.empty());

  // The level bar: a filled image whose parent's child 1 is the next-level badge.
  ASSERT_TRUE(ui->fillLvlImage);
  auto* fill = ui->fillLvlImage->getComponent<rt::Image>();
  ASSERT_NE(fill, nullptr);
  EXPECT_EQ(fill->type(), rt::Image::Type::Filled);
  EXPECT_EQ(fill->fillAmount(), 0.0f);
  // The badge is reached by its place among the fill image's siblings, so a new sibling put in
  // before it would make this pick another object.
  SceneObject* badge = ui->fillLvlImage->parent()->child(1);
  ASSERT_NE(badge, nullptr);
  auto* badgeImage = badge->getComponent<rt::Image>();
  ASSERT_NE(badgeImage, nullptr);
  EXPECT_EQ(badgeImage->type(), rt::Image::Type::Filled);
  ASSERT_GT(badge->childCount(), 0u);
  EXPECT_EQ(badge->child(0)->getComponent<rt::Text>(), ui->nxtLvlTxt.get());

  ASSERT_TRUE(ui->crntScrParent);
  ASSERT_GT(ui->crntScrParent->object().childCount(), 0u);
  EXPECT_NE(ui->crntScrParent->object().child(0)->getComponent<rt::Text>(), nullptr);
  // Compares pointers, not contents: the controller has to hold the very label on screen, since an
  // equal-looking copy would never show its updates.
  EXPECT_EQ(ui->coinText.get(), named("coinDisplay").child(0)->getComponent<rt::Text>());

  auto* cam = w().findObjectOfType<cameraFollow>();
  ASSERT_NE(cam, nullptr);
  EXPECT_EQ(cam->levelObj.get(), &named("levelObj"));
  ASSERT_TRUE(cam->hand);
  EXPECT_FALSE(cam->hand->activeSelf());

  auto* sound = w().findObjectOfType<SoundManager>();
  ASSERT_NE(sound, nullptr);
  EXPECT_TRUE(sound->jumpClip);
  EXPECT_TRUE(sound->finalClearClip);
  EXPECT_TRUE(sound->stackBreal);
}

TEST_F(PlayScene, TheFirstFramesShowTheThemeAndTheLevelNumbers) {
  game.frames(3);
  UIManager* ui = w().findObjectOfType<UIManager>();
  ASSERT_NE(ui, nullptr);
  // bgInt is signed and is cast to size_t for the lookup below, where a negative value would turn
  // into a huge index.
  ASSERT_GE(ui->bgInt, 0);
  const Theme& theme = palette().themes[size_t(ui->bgInt)];
  EXPECT_EQ(named("BackGround").getComponent<rt::Image>()->sprite(), theme.background);
  rt::Camera* cam = rt::Camera::main(w());
  EXPECT_EQ(cam->backgroundTop, theme.top);
  EXPECT_EQ(cam->backgroundBottom, theme.bottom);
  // No level is stored in the preferences by this test, so the numbers are those of a new profile.
  EXPECT_EQ(ui->lvlTxt->text(), "1");
  EXPECT_EQ(ui->nxtLvlTxt->text(), "2");
}

// Levels have no end: the numbers in the level bar's badges stay on one line
// inside their discs however many digits they have.
TEST(PlaySceneBadges, LevelNumbersOfAnyLengthFitTheirBadges) {
  std::string why;
  std::unique_ptr<rt::Font> font = rt::Font::load(rt::Font::kDefaultPath, &why);
  if (!font) GTEST_SKIP() << "no font: " << why;
  // 999, 9999 and 99999 are the last numbers of their length, so the number after each is one
  // digit longer.
  for (int level : {7, 999, 9999, 99999, 100000}) {
    SCOPED_TRACE(level);
    test::GameWorld game;
    // The level has to be stored before the scene loads. The fixture loads in its SetUp, too early
    // for this, so the test makes a separate world for each level.
    game.prefs().setInt(keys::kLevel, level);
    game.world->registerScene(1, "play", buildPlayScene);
    game.world->loadSceneNow(1);
    game.frames(3);
    UIManager* ui = game.world->findObjectOfType<UIManager>();
    ASSERT_NE(ui, nullptr);
    for (rt::Text* label : {ui->lvlTxt.get(), ui->nxtLvlTxt.get()}) {
      ASSERT_NE(label, nullptr);
      // The layout is worked out here from the label's own settings, so the result follows any
      // change to its size limits, overflow or rectangle without a rendered frame.
      rt::TextLayoutRequest rq;
      rq.text = label->text();
      rq.fontSize = label->fontSize();
      rq.minFontSize = label->minFontSize();
      rq.alignment = label->alignment();
      rq.overflow = label->overflow();
      rq.rect = label->rectTransform().rect();
      rt::TextLayout layout = rt::layoutText(*font, rq);
      EXPECT_TRUE(layout.fits) << label->text();
      EXPECT_EQ(layout.lineCount, 1) << label->text();
      // The badge is a disc: the number stays inside the square the disc holds.
      const rt::Rect badge = label->object().parent()->getComponent<rt::RectTransform>()->rect();
      // A badge 100 units wide allows a number up to 85 wide; at that width a disc of diameter 100
      // still has room for a centred line about 52 high.
      EXPECT_LE(layout.bounds.width, badge.width * 0.85f) << label->text();
    }
  }
}

// In a portrait window the ball sits in the lower third with the next two
// rings on screen above it.
TEST_F(PlayScene, TheCameraFramesTheBallLowAndTheNextTwoRingsAbove) {
  rt::Camera* cam = rt::Camera::main(w());
  ASSERT_NE(cam, nullptr);
  const rt::Screen& screen = w().screen();
  // Gives a height as a share of the window, 0 at the bottom and 1 at the top. A point behind the
  // camera would still yield a number, but a meaningless one, hence the check on z.
  auto heightShare = [&](rt::Vec3 p) {
    rt::Vec3 s = cam->worldToScreenPoint(p, screen);
    EXPECT_GT(s.z, 0);
    return s.y / float(screen.height);
  };
  auto widthShare = [&](rt::Vec3 p) {
    return cam->worldToScreenPoint(p, screen).x / float(screen.width);
  };
  float ball = heightShare({kBallLineX, kBallStartY, kBallLineZ});
  EXPECT_GT(ball, 0.15f);
  EXPECT_LT(ball, 0.36f);
  for (int k = 1; k <= 2; ++k) {
    float ringY = kFirstRingBase + kRingSpacing * float(k);
    // Ring positions are wall centres, so half the wall height is added to test the upper rim; for
    // k = 2 that is two spacings plus half a wall above kFirstRingBase.
    float top = heightShare({0, ringY + kWallHeight * 0.5f, -kWallOuterRadius});
    EXPECT_GT(top, ball);
    EXPECT_LT(top, 0.85f) << "ring " << k << " must show under the HUD";
  }
  // The tower fills most of the width without touching the edges.
  float left = widthShare({-kWallOuterRadius, kFirstRingBase + kRingSpacing, 0});
  float right = widthShare({kWallOuterRadius, kFirstRingBase + kRingSpacing, 0});
  EXPECT_GT(left, 0.04f);
  EXPECT_LT(right, 0.96f);
  EXPECT_GT(right - left, 0.6f);
}

TEST_F(PlayScene, ABallBouncesOnTheBaseWithoutReachingTheFirstRing) {
  SceneObject& ball = *named("balls").child(0);
  ball.setActive(true);
  // Starting from opposite extremes lets the first frame set both values. The range over all 240
  // frames is judged because the ball's height at any single frame depends on where it is in its
  // bounce.
  float low = 1e9f, high = -1e9f;
  for (int i = 0; i < 240; ++i) {
    w().frame();
    float y = ball.transform().position().y;
    low = std::min(low, y);
    high = std::max(high, y);
  }
  // A landing may press in for about one physics step (3.8 m/s for 0.02 s),
  // never through the 0.3 m of the base.
  EXPECT_GT(low, kBallStartY - 0.12f) << "sank into the base";
  // A ball that merely fell and came to rest would never rise above its start, so this height
  // proves a rebound.
  EXPECT_GT(high, kBallStartY + 0.2f) << "the base should bounce the ball";
  // Turns the highest position into the top of the ball's collider: centre offset plus radius,
  // both scaled by 0.8. It is compared with the underside of the first ring, half a wall height
  // below that ring's centre.
  float top = high + (kBallColliderCenterY + kBallColliderRadius) * 0.8f;
  EXPECT_LT(top, kFirstRingBase + kRingSpacing - kWallHeight * 0.5f);
}

}  // namespace
}  // namespace game
