/*
 * Checks the fortune wheel: what each resting angle pays, how a spin runs and when its buttons are
 * usable, and how opening the wheel uses up the free turn. The fixture builds only the canvas
 * parts the wheel needs. Payouts are tested by setting the resting angle directly, while spins are
 * driven by frames from TurnWheel to rest. The last test builds its own world around the button
 * that opens the wheel.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "game/core/pref_keys.h"
#include "game/rewards/FortuneWheelManager.h"
#include "tests/support/game_scene_parts.h"
#include "tests/support/game_world.h"

namespace game {
namespace {

struct WheelTest : ::testing::Test {
  test::GameWorld g;
  UIManager& ui = test::addUiParts(*g.world);
  FortuneWheelManager* wheel = nullptr;
  void SetUp() override {
    // The "ui" object comes from addUiParts, so `ui` must be initialised before SetUp looks it up.
    auto& canvas = *g.world->find("ui");
    rt::RectTransform::create(*g.world, "coinParent", &canvas);
    auto& w = g.world->createObject("wheel").addComponent<FortuneWheelManager>();
    w.Circle = &rt::RectTransform::create(*g.world, "circle", &canvas).object();
    auto button = [&](const char* n) {
      return &rt::RectTransform::create(*g.world, n, &canvas).object().addComponent<rt::Image>();
    };
    w.spinButton = button("spin");
    w.buyButton = button("buy");
    w.closeBtn = button("close");
    wheel = &w;
    g.frames(1);
  }
};

// In each row pieces times value equals coins, for example 13 pieces of 10 for 130. The remainder
// is the resting angle in degrees left after full turns, in steps of 30 for twelve sectors.
struct Prize {
  int remainder, coins, pieces, value;
};

TEST_F(WheelTest, EverySectorPaysItsAmountInItsPieces) {
  for (Prize p : {Prize{-30, 150, 15, 10}, Prize{-60, 130, 13, 10}, Prize{-90, 100, 10, 10},
                  Prize{-120, 70, 10, 7}, Prize{-150, 50, 10, 5}, Prize{-180, 20, 20, 1},
                  Prize{-210, 400, 10, 40}, Prize{-240, 350, 10, 35}, Prize{-270, 300, 10, 30},
                  Prize{-300, 250, 10, 25}, Prize{-330, 200, 20, 10}, Prize{0, 170, 17, 10}}) {
    // Destroying a piece also pays it, so leftovers are removed and a frame is run before `before`
    // is read; otherwise they would count towards this sector.
    for (coinMover* c : g.world->findObjectsOfType<coinMover>(true)) g.world->destroy(c->object());
    g.frames(1);
    int before = g.prefs().getInt(keys::kCoin);
    wheel->_startAngle = float(p.remainder);
    wheel->GiveAwardByAngle();
    std::vector<int> values = test::coinValues(*g.world);
    EXPECT_EQ(int(values.size()), p.pieces) << p.remainder;
    EXPECT_EQ(std::accumulate(values.begin(), values.end(), 0), p.coins) << p.remainder;
    for (int v : values) EXPECT_EQ(v, p.value);
    // Paid when the pieces land (or are destroyed).
    for (coinMover* c : g.world->findObjectsOfType<coinMover>(true)) g.world->destroy(c->object());
    g.frames(1);
    EXPECT_EQ(g.prefs().getInt(keys::kCoin) - before, p.coins) << p.remainder;
  }
}

TEST_F(WheelTest, SpinRunsFourSecondsFromThePreviousRestAndGreysTheButtons) {
  wheel->TurnWheel();
  EXPECT_EQ(wheel->spinButton->color().a, 0.5f);
  EXPECT_EQ(wheel->closeBtn->color().a, 0.5f);
  float first = wheel->_finalAngle;
  // 1830 is five full turns (1800) plus one sector of 30 degrees, and the wheel turns in the
  // negative direction.
  EXPECT_LE(first, -1830.0f);
  wheel->TurnWheel();  // greyed: nothing happens
  EXPECT_EQ(wheel->_finalAngle, first);
  // At 60 frames a second, 239 frames are just under four seconds and 241 just over, so rounding
  // on frame 240 cannot upset the checks.
  g.frames(239);
  EXPECT_TRUE(wheel->_isStarted);
  g.frames(2);
  EXPECT_FALSE(wheel->_isStarted);
  // fmod keeps the sign, so a final angle of -1830 rests at -30, the form the prize table uses.
  EXPECT_FLOAT_EQ(wheel->_startAngle, std::fmod(first, 360.0f));
  EXPECT_EQ(wheel->buyButton->color().a, 1.0f) << "paid: the video spin is possible";
  EXPECT_EQ(wheel->spinButton->color().a, 0.5f);
  // The spin button is still grey here and TurnWheel ignores a grey button, so this call has to
  // come before the second spin.
  wheel->afterRewardOfSpin();
  float rest = wheel->_startAngle;
  wheel->TurnWheel();
  g.frames(1);
  // The new spin starts where the last one rested.
  float z = wheel->Circle->transform().localEulerAngles().z;
  // Brings the negative rest into 0 to 360: -30 becomes 330, and 0 stays 0.
  float expectedStart = std::fmod(rest + 360.0f, 360.0f);
  // Takes the shorter way round the circle. With z at 359 and a start of 1, 358 + 540 = 898, which
  // leaves 178, and less 180 gives -2 instead of 358. The tolerance covers the one frame already
  // turned.
  EXPECT_NEAR(std::fmod(z - expectedStart + 540.0f, 360.0f) - 180.0f, 0.0f, 2.0f);
}

TEST_F(WheelTest, ALongFrameEndsTheSpinAtOnce) {
  wheel->TurnWheel();
  // One frame of 5 s overshoots the 4 s spin; the timer is held at 4 so the wheel stops exactly on
  // its final angle.
  g.world->frame(5.0f);
  EXPECT_FALSE(wheel->_isStarted);
  EXPECT_FLOAT_EQ(wheel->_currentLerpRotationTime, 4.0f);
}

}  // namespace
}  // namespace game

#include "game/rewards/spinWait.h"

namespace game {
namespace {

TEST(WheelOpening, OpeningTheWheelUsesTheFreeTurnSpunOrNot) {
  test::GameWorld g;
  UIManager& ui = test::addUiParts(*g.world);
  ui.spinCanvas = &g.world->createObject("spinCanvas");
  ui.spinCanvas->setActive(false);
  auto& wait = g.world->createObject("wheelButton").addComponent<spinWait>();
  // The ready mark is child 2, so three children must exist before the label is added as the
  // fourth.
  for (int i = 0; i < 3; ++i) g.world->createObject("part", &wait.object());
  wait.timeDisplayText = &g.world->createObject("label", &wait.object()).addComponent<rt::Text>();
  wait.object().child(2)->setActive(false);  // the ready mark shows once it is ready
  g.frames(1);
  ASSERT_EQ(wait.timeDisplayText->text(), "Claim");
  wait.claimAd();
  EXPECT_TRUE(ui.spinCanvas->activeSelf());
  EXPECT_FALSE(wait.CanRewardNow()) << "the cooldown restarts at the opening";
  ui.spinCanvas->setActive(false);  // closed without a spin
  // The label changes only when a frame runs, and claimAd goes by the label, so both the clock and
  // a frame must advance before the second claim.
  g.clock.advanceSeconds(1);
  g.frames(1);
  EXPECT_NE(wait.timeDisplayText->text(), "Claim");
  wait.claimAd();  // the label no longer reads "Claim": nothing opens
  EXPECT_FALSE(ui.spinCanvas->activeSelf());
}

}  // namespace
}  // namespace game
