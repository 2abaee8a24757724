// The shield offer at the start of a level with many spikes, and the shield
// it gives: an aura that lasts until it absorbs a wall or a spike.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game/ball/spikeRotate.h"
#include "runtime/render/TrailRenderer.h"
#include "tests/support/flow_world.h"

namespace game {
namespace {

using test::FlowWorld;
using test::shown;

constexpr int kHomeExit = 30;  // 0.5 s

struct OfferCase {
  int level;
  int spikes;
  bool offered;
};

TEST(ShieldOffer, ComesOnLevelsWithMoreThanTwoSpikesOnly) {
  for (OfferCase c : {OfferCase{1, 0, false}, OfferCase{16, 2, false}, OfferCase{35, 2, false},
                      OfferCase{36, 3, true}, OfferCase{120, 5, true}}) {
    SCOPED_TRACE(c.level);
    FlowWorld f(c.level);
    ASSERT_EQ(f.ui().spikeCount, c.spikes);
    SelectionScript::canStartGame = true;
    f.frames(2);
    int frame = 0, offeredAt = -1;
    f.afterFrame = [&] {
      ++frame;
      if (offeredAt < 0 && shown(f.ui().shieldCanvas)) offeredAt = frame;
    };
    f.tapEmptyHome();
    f.seconds(1);
    UIManager& ui = f.ui();
    EXPECT_FALSE(shown(ui.homeCanvas));
    EXPECT_EQ(shown(ui.shieldCanvas), c.offered);
    EXPECT_EQ(shown(f.cam().levelObj), !c.offered) << "the level waits behind the offer";
    EXPECT_EQ(shown(ui.frontCanvas), !c.offered);
    if (!c.offered) {
      EXPECT_EQ(offeredAt, -1);
      continue;
    }
    EXPECT_NEAR(offeredAt - 2, kHomeExit, 1) << "once the home screen has left";
    // The player's own ball shows in the bubble, and only it.
    rt::SceneObject* models = ui.shieldCanvas->child(0);
    ASSERT_EQ(models->childCount(), 1u);
    EXPECT_EQ(models->child(0)->name(), "ball1");
    EXPECT_TRUE(models->child(0)->activeSelf());
    EXPECT_EQ(ui.shieldBallObj.get(), models->child(0));
  }
}

// A level with a shield offer, at the offer.
struct Shield : ::testing::Test {
  FlowWorld f{36};
  void SetUp() override {
    f.startPlay();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(shown(f.ui().shieldCanvas));
  }
  void takeTheShield() {
    f.tap(f.ui().shieldCanvas, "protect");
    ASSERT_EQ(f.videoAds.shows, 1);
    ASSERT_TRUE(f.videoAds.deliver(ShowResult::Finished));
    f.step();
  }
  BallController& ball() { return *f.ball(); }
};

TEST_F(Shield, AFinishedVideoGivesAnAuraWithoutFuel) {
  EXPECT_EQ(f.ball(), nullptr) << "the ball waits with its level";
  takeTheShield();
  ASSERT_FALSE(HasFatalFailure());
  UIManager& ui = f.ui();
  EXPECT_FALSE(shown(ui.shieldCanvas));
  EXPECT_TRUE(shown(ui.frontCanvas));
  EXPECT_FALSE(shown(ui.storeCanvas));
  EXPECT_TRUE(shown(f.cam().levelObj));
  EXPECT_TRUE(ui.isShieldProtected);
  ASSERT_NE(f.ball(), nullptr);
  EXPECT_TRUE(ball().auraOn());
  EXPECT_FALSE(ball().trail()->enabled());
  EXPECT_EQ(ball().boostFloat, 0);
  f.seconds(5);
  EXPECT_TRUE(ball().auraOn()) << "a shield does not burn down";
  EXPECT_FALSE(ball().isOver);
}

TEST_F(Shield, DecliningShowsTheLevelWithoutIt) {
  f.tap(f.ui().shieldCanvas, "noThanks");
  f.step();
  UIManager& ui = f.ui();
  EXPECT_FALSE(shown(ui.shieldCanvas));
  EXPECT_TRUE(shown(ui.frontCanvas));
  EXPECT_TRUE(shown(f.cam().levelObj));
  EXPECT_FALSE(ui.isShieldProtected);
  EXPECT_EQ(f.videoAds.shows, 0);
  ASSERT_NE(f.ball(), nullptr);
  EXPECT_FALSE(ball().auraOn());
}

TEST_F(Shield, AbsorbsOneWall) {
  takeTheShield();
  ASSERT_FALSE(HasFatalFailure());
  f.putAWallOverTheBall();
  ASSERT_FALSE(HasFatalFailure());
  f.jump();
  ASSERT_TRUE(f.runUntil([&] { return f.world->time().timeScale < 1.0f; }, 60))
      << "the ball breaks through in slow motion";
  ASSERT_TRUE(f.runUntil([&] { return f.world->time().timeScale == 1.0f; }, 200));
  f.frames(5);
  EXPECT_FALSE(ball().isOver);
  EXPECT_FALSE(ball().auraOn()) << "used up";
  f.frames(60);
  EXPECT_EQ(ball().hitCount, 1) << "through the ring";
}

// Known fault in the ball's contacts: in the slow motion of a break-through
// the ball leaves the platform, comes back onto it after it turned solid and
// leaves it again; that second exit builds a second ring at the height of
// the first (two templates over each other, whose gaps may not meet).
// Enable once an exit from a platform already passed is ignored.
TEST_F(Shield, ABreakThroughBuildsOneRingForTheRingPassed) {
  takeTheShield();
  ASSERT_FALSE(HasFatalFailure());
  f.putAWallOverTheBall();
  ASSERT_FALSE(HasFatalFailure());
  const size_t rings = f.rings().size();
  f.jump();
  f.seconds(2);
  EXPECT_EQ(ball().hitCount, 1);
  EXPECT_EQ(f.rings().size(), rings + 1);
  std::vector<float> heights;
  for (rt::SceneObject* r : f.rings()) heights.push_back(r->transform().position().y);
  std::sort(heights.begin(), heights.end());
  EXPECT_EQ(std::adjacent_find(heights.begin(), heights.end()), heights.end())
      << "two rings at one height";
}

TEST_F(Shield, OnceUsedTheNextWallKills) {
  takeTheShield();
  ASSERT_FALSE(HasFatalFailure());
  f.putAWallOverTheBall();
  ASSERT_FALSE(HasFatalFailure());
  f.jump();
  ASSERT_TRUE(f.runUntil([&] { return f.world->time().timeScale < 1.0f; }, 60));
  ASSERT_TRUE(f.runUntil([&] { return f.world->time().timeScale == 1.0f; }, 200));
  f.frames(60);
  f.dieOnAWall();
  EXPECT_TRUE(ball().isOver);
}

TEST_F(Shield, AbsorbsOneSpike) {
  takeTheShield();
  ASSERT_FALSE(HasFatalFailure());
  for (bool shielded : {true, false}) {
    SCOPED_TRACE(shielded ? "with the shield" : "after it");
    rt::SceneObject* spike = f.world->instantiate("spikeParent", ball().transform().position());
    ASSERT_NE(spike, nullptr);
    rt::SceneObject* part = nullptr;
    for (auto* s : f.world->findObjectsOfType<spikeRotate>())
      if (!s->isParent && s->object().isChildOf(*spike)) part = &s->object();
    ASSERT_NE(part, nullptr);
    part->transform().setPosition(ball().transform().position());
    f.frames(5);
    EXPECT_EQ(ball().isOver, !shielded);
    EXPECT_FALSE(ball().auraOn());
    if (shielded) {
      EXPECT_FALSE(part->activeSelf()) << "the spike breaks on the shield";
      f.world->destroy(*spike);
      f.frames(30);
    }
  }
}

}  // namespace
}  // namespace game
