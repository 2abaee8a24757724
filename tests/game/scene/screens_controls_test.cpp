// The screens' controls work as a player meets them: every button is bound,
// every button a screen shows can be tapped where it is drawn, a tap on the
// home screen's empty middle starts play, and a screen shown again after it
// slid out is visible.
#include <gtest/gtest.h>

#include <functional>

#include "game/scene/screens_motion.h"
#include "game/store/StoreManager.h"
#include "runtime/ui/Animator.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/Image.h"
#include "tests/game/scene/screens_test_world.h"

namespace game {
namespace {

using rt::SceneObject;

class ScreensControls : public ::testing::Test {
 protected:
  test::ScreensWorld s;

  void SetUp() override { ASSERT_NE(s.ui, nullptr); }

  static void collectButtons(SceneObject& o, std::vector<rt::Button*>& out) {
    if (!o.activeSelf()) return;
    if (auto* b = o.getComponent<rt::Button>()) out.push_back(b);
    for (size_t i = 0; i < o.childCount(); ++i) collectButtons(*o.child(i), out);
  }
  bool onWindow(rt::Vec2 p) {
    return p.x > 0 && p.y > 0 && p.x < float(s.world().screen().width) &&
           p.y < float(s.world().screen().height);
  }
  // Every shown button under `screen` is what a tap at its centre reaches.
  void expectReachable(SceneObject& screen) {
    std::vector<rt::Button*> buttons;
    collectButtons(screen, buttons);
    EXPECT_FALSE(buttons.empty()) << screen.name();
    for (rt::Button* b : buttons) {
      rt::Vec2 at = s.windowCentre(b->object());
      if (!onWindow(at)) continue;  // a store page out of view
      SceneObject* hit = s.events().raycast(at);
      EXPECT_EQ(test::buttonOf(hit), b)
          << screen.name() << ": \"" << b->object().name() << "\" is covered by \""
          << (hit ? hit->name() : std::string("nothing")) << "\"";
    }
  }
  float alphaOf(SceneObject& o) {
    auto* g = o.getComponent<rt::CanvasGroup>();
    return g ? g->alpha() : 1.0f;
  }
};

TEST_F(ScreensControls, EveryButtonRunsAnOperation) {
  // The store's tiles bind themselves when the store first shows.
  s.ui->storeCanvas->setActive(true);
  s.frames(2);
  auto buttons = s.world().findObjectsOfType<rt::Button>(true);
  EXPECT_GT(buttons.size(), 60u);
  for (rt::Button* b : buttons) {
    if (b->object().getComponent<StoreManager>())
      EXPECT_EQ(b->listenerCount(), 1u) << b->object().name() << ": one tap, one selection";
    else
      EXPECT_GE(b->listenerCount(), 1u) << b->object().name() << " does nothing";
  }
}

TEST_F(ScreensControls, EveryShownButtonCanBeTappedWhereItIsDrawn) {
  SelectionScript::canStartGame = true;
  s.frames(2);
  s.cam->onSetting();  // the settings panel open, with its switches
  s.frames(30);
  expectReachable(*s.ui->homeCanvas);
  s.cam->onSetting();

  SceneObject* screens[] = {
      s.ui->ovrCanvas.get(),     s.ui->clearPop.get(),      s.ui->chestRewardPop.get(),
      s.ui->skinRewardPop.get(), s.ui->coinRewardPop.get(), s.ui->shieldCanvas.get(),
      s.ui->storeCanvas.get(),   s.ui->spinCanvas.get(),    s.ui->rewardCanvas.get()};
  for (SceneObject* screen : screens) {
    screen->setActive(true);
    s.frames(40);
    expectReachable(*screen);
    screen->setActive(false);
  }
  // The buttons that take the place of others once a reward is doubled.
  SceneObject* prize = s.ui->coinRewardPop.get();
  prize->setActive(true);
  prize->child(3)->setActive(false);
  prize->child(4)->setActive(false);
  prize->child(5)->setActive(true);
  s.frames(40);
  expectReachable(*prize);
}

TEST_F(ScreensControls, HomeLetsATapOnItsEmptyMiddleStartPlay) {
  s.frames(2);
  for (rt::Vec2 p :
       {rt::Vec2{540, 960}, rt::Vec2{540, 700}, rt::Vec2{540, 330}, rt::Vec2{400, 1500}})
    EXPECT_EQ(s.events().raycast(p), nullptr) << p.x << ", " << p.y;
  SelectionScript::canStartGame = true;
  ASSERT_FALSE(s.cam->target);
  s.tapAt({540, 900});
  EXPECT_TRUE(s.cam->target) << "the tap started play";
  s.frames(40);
  EXPECT_FALSE(s.ui->homeCanvas->activeSelf()) << "the home screen left";
}

TEST_F(ScreensControls, TheClosedSettingsPanelCatchesNothingAndOpensOnTheGear) {
  SelectionScript::canStartGame = true;
  s.frames(2);
  SceneObject& sound = s.cam->soundBtn->object();
  EXPECT_NE(test::buttonOf(s.events().raycast(s.windowCentre(sound))),
            sound.getComponent<rt::Button>());

  s.tap(*test::findUnder(s.ui->homeCanvas.get(), "settings"));
  EXPECT_TRUE(s.cam->isSetting);
  s.frames(30);
  bool soundWas = UIManager::isSound;
  s.tap(sound);
  EXPECT_NE(UIManager::isSound, soundWas);
  EXPECT_EQ(s.cam->soundBtn->sprite(),
            UIManager::isSound ? s.cam->onSoundSprite : s.cam->offSoundSprite);
  EXPECT_TRUE(s.cam->isSetting) << "a switch keeps the panel open";
}

// The game hides a screen that slid out on its exit trigger, sometimes with
// the trigger still waiting in a paused animator; the next showing must
// still be seen, in place.
TEST_F(ScreensControls, AScreenShownAgainAfterItsExitIsVisible) {
  for (bool exitQueuedWhilePaused : {false, true}) {
    SCOPED_TRACE(exitQueuedWhilePaused ? "exit queued in a paused animator" : "exit played");
    SceneObject& fail = *s.ui->ovrCanvas;
    auto& exit = *fail.getComponent<rt::Animator>();
    SceneObject& panel = *fail.child(0);
    fail.setActive(true);
    s.frames(40);
    if (exitQueuedWhilePaused) exit.setEnabled(false);
    exit.setTrigger("ovrBack");
    s.frames(20);
    fail.setActive(false);
    exit.setEnabled(true);
    fail.setActive(true);
    EXPECT_LT(alphaOf(panel), 0.5f) << "the panel enters afresh";
    s.frames(40);
    EXPECT_FLOAT_EQ(alphaOf(fail), 1.0f);
    EXPECT_FLOAT_EQ(alphaOf(panel), 1.0f);
    auto* rect = fail.getComponent<rt::RectTransform>();
    EXPECT_NEAR(rect->anchoredPosition().y, 0.0f, 0.01f);
    fail.setActive(false);
  }
}

TEST_F(ScreensControls, TheFadeToTheNextLevelCoversTheScreenWithinItsDelay) {
  SceneObject& fade = *s.ui->fadeIn;
  fade.setActive(true);
  EXPECT_LT(alphaOf(fade), 0.1f);
  s.frames(15);  // loadScene follows 0.25 s after the fade is shown
  EXPECT_FLOAT_EQ(alphaOf(fade), 1.0f);
  EXPECT_NE(s.events().raycast({540, 960}), nullptr) << "no tap gets through during the fade";
}

}  // namespace
}  // namespace game
