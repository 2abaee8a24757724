// The wheel's painted amounts match what it pays: at each of its twelve
// resting angles the sector under the pointer shows the payment table's
// amount for that angle, and a real spin pays what the pointer shows.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "game/flow/coinMover.h"
#include "game/rewards/FortuneWheelManager.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Text.h"
#include "tests/game/scene/screens_test_world.h"

namespace game {
namespace {

using rt::SceneObject;
using rt::Vec2;

class ScreensWheel : public ::testing::Test {
 protected:
  test::ScreensWorld s;
  FortuneWheelManager* wheel = nullptr;

  void SetUp() override {
    ASSERT_NE(s.ui, nullptr);
    s.ui->spinCanvas->setActive(true);
    s.frames(40);
    wheel = s.world().findObjectOfType<FortuneWheelManager>();
    ASSERT_NE(wheel, nullptr);
    ASSERT_TRUE(wheel->Circle);
  }

  static Vec2 canvasPoint(SceneObject& o) {
    rt::Vec3 p = o.getComponent<rt::RectTransform>()->canvasMatrix().transformPoint({0, 0, 0});
    return {p.x, p.y};
  }
  // The sector label nearest to the pointer's direction from the wheel's centre.
  SceneObject* sectorUnderPointer() {
    SceneObject& disc = *wheel->Circle;
    Vec2 centre = canvasPoint(disc);
    SceneObject* pointer = test::findUnder(s.ui->spinCanvas.get(), "pointer");
    EXPECT_NE(pointer, nullptr);
    Vec2 up = canvasPoint(*pointer) - centre;
    EXPECT_GT(up.y, 0) << "the pointer stands above the wheel";
    SceneObject* best = nullptr;
    float bestCos = -2;
    for (size_t i = 0; i < disc.childCount(); ++i) {
      SceneObject* sector = disc.child(i);
      Vec2 d = canvasPoint(*sector) - centre;
      float cos = (d.x * up.x + d.y * up.y) / (d.length() * up.length());
      if (cos > bestCos) {
        bestCos = cos;
        best = sector;
      }
    }
    EXPECT_GT(bestCos, std::cos(14.0f * rt::kDegToRad)) << "a sector's middle is under the pointer";
    return best;
  }
  static int amountOf(SceneObject* sector) {
    auto* t = sector ? sector->child(0)->getComponent<rt::Text>() : nullptr;
    return t ? std::stoi(t->text()) : -1;
  }
};

TEST_F(ScreensWheel, TheDiscHasTwelveLabelledSectors) {
  ASSERT_EQ(wheel->Circle->childCount(), 12u);
  for (size_t i = 0; i < 12; ++i) EXPECT_GT(amountOf(wheel->Circle->child(i)), 0);
}

TEST_F(ScreensWheel, ThePointerShowsThePrizeAtEveryRestingAngle) {
  for (int k = 1; k <= 12; ++k) {
    float rest = -(30.0f * float(k) + 1800.0f);  // where TurnWheel sends the wheel
    wheel->Circle->transform().setLocalEulerAngles({0, 0, rest});
    const WheelPrize* paid = wheelPrizeFor(int(std::fmod(rest, 360.0f)));
    ASSERT_NE(paid, nullptr) << k;
    SceneObject* shown = sectorUnderPointer();
    EXPECT_EQ(amountOf(shown), paid->coins) << "k = " << k;
    // Readable: the label under the pointer stands upright.
    rt::Vec3 up =
        shown->getComponent<rt::RectTransform>()->canvasMatrix().transformVector({0, 1, 0});
    EXPECT_GT(up.y, 0.99f * std::sqrt(up.x * up.x + up.y * up.y)) << "k = " << k;
  }
}

TEST_F(ScreensWheel, ASpinPaysWhatThePointerShows) {
  SceneObject* spin = test::findUnder(s.ui->spinCanvas.get(), "spin");
  ASSERT_NE(spin, nullptr);
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    for (coinMover* c : s.world().findObjectsOfType<coinMover>(true))
      s.world().destroy(c->object());
    s.frames(1);
    s.tap(*spin);
    ASSERT_TRUE(wheel->_isStarted) << "the spin button turns the wheel";
    s.frames(1);
    SceneObject* callout = test::findUnder(s.ui->spinCanvas.get(), "winCallout");
    ASSERT_NE(callout, nullptr);
    EXPECT_FALSE(callout->activeInHierarchy()) << "no amount while the wheel turns";
    s.frames(250);
    ASSERT_FALSE(wheel->_isStarted);
    int paid = 0;
    for (coinMover* c : s.world().findObjectsOfType<coinMover>(true)) paid += c->increaseValues;
    SceneObject* won = sectorUnderPointer();
    EXPECT_EQ(paid, amountOf(won));
    // The win is shown: the callout says the amount paid, the light is on,
    // and the winning sector (only it) stands out larger.
    SceneObject* light = test::findUnder(s.ui->spinCanvas.get(), "winLight");
    ASSERT_NE(light, nullptr);
    EXPECT_TRUE(callout->activeInHierarchy());
    EXPECT_TRUE(light->activeInHierarchy());
    EXPECT_EQ(callout->child(1)->getComponent<rt::Text>()->text(), "+" + std::to_string(paid));
    for (size_t i = 0; i < wheel->Circle->childCount(); ++i) {
      SceneObject* sector = wheel->Circle->child(i);
      EXPECT_EQ(sector->transform().localScale().x > 1.1f, sector == won) << "sector " << i;
    }
    wheel->afterRewardOfSpin();  // the spin button usable again, as after a video
  }
}

}  // namespace
}  // namespace game
