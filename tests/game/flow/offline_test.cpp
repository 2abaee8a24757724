// A whole session on a device without internet whose videos are skipped:
// every video offer of the screens says "No Internet" where the player
// tapped and asks for nothing; with the network back and the video skipped
// it pays nothing either.
#include <gtest/gtest.h>

#include <string>

#include "game/store/storeScroll.h"
#include "tests/support/flow_world.h"

namespace game {
namespace {

using test::FlowWorld;
using test::shown;

class OfflineSession : public ::testing::Test {
 protected:
  FlowWorld f{36};  // a level with the shield offer

  int ownedBalls() {
    int n = 0;
    for (int i = 1; i <= 36; ++i) n += f.owns("ball" + std::to_string(i));
    return n;
  }
  int noInternetOn(const std::string& parent) {
    int n = 0;
    for (const test::Popup& p : f.popups()) n += p.message == "No Internet" && p.parent == parent;
    return n;
  }

  // One offer: a tap offline, then (when it asks for a video online) a tap
  // online whose video is skipped. Neither pays.
  void tryOffer(const char* offer, rt::SceneObject& button, const std::string& messageOn,
                bool asksOnline = true) {
    SCOPED_TRACE(offer);
    const int coins = f.coins(), balls = ownedBalls(), shows = f.videoAds.shows;
    const int messages = noInternetOn(messageOn);
    f.reachability.reachable = false;
    f.tap(button);
    EXPECT_EQ(f.videoAds.shows, shows) << "no video is asked for offline";
    EXPECT_EQ(noInternetOn(messageOn), messages + 1) << "\"No Internet\" on " << messageOn;
    if (asksOnline) {
      f.reachability.reachable = true;
      f.tap(button);
      EXPECT_EQ(f.videoAds.shows, shows + 1) << "online it asks for a video";
      ASSERT_TRUE(f.videoAds.deliver(ShowResult::Skipped));
      f.reachability.reachable = false;
    }
    f.frames(80);  // whatever a payment would bring has landed by now
    EXPECT_EQ(f.coins(), coins) << "nothing paid";
    EXPECT_EQ(ownedBalls(), balls) << "nothing unlocked";
    ++offersTried;
  }
  int offersTried = 0;
};

TEST_F(OfflineSession, EveryOfferSaysNoInternetAndPaysNothing) {
  SelectionScript::canStartGame = true;
  f.reachability.reachable = false;
  f.prefs().setFloat(keys::kChestFill, 80);  // this level's clear fills the chest
  f.frames(2);
  UIManager* ui = &f.ui();

  // ---- the home screen ----
  tryOffer("Win a Ball", f.control(ui->homeCanvas, "winBall"), "frontCanvas");
  EXPECT_FALSE(shown(ui->storeCanvas));

  f.tap(ui->homeCanvas, "store");
  f.frames(20);
  ASSERT_TRUE(shown(ui->storeCanvas));
  tryOffer("the store's coin video", f.control(ui->storeCanvas, "freeCoins"), "store_");
  rt::SceneObject& pager = f.control(ui->storeCanvas, "scroll");
  rt::Vec2 middle = *screenPointOf(pager);
  f.swipe(middle + rt::Vec2{300, 0}, middle + rt::Vec2{-300, 0});
  f.frames(60);
  ASSERT_EQ(f.world->findObjectOfType<storeScroll>()->currentPage, 1) << "the video page";
  rt::SceneObject& videoBall = f.control(ui->storeCanvas, "adButton");
  ASSERT_TRUE(videoBall.activeInHierarchy());
  tryOffer("the store's video ball", videoBall, "adUnlock");
  f.tap(ui->storeCanvas, "back");
  f.frames(2);
  ASSERT_FALSE(shown(ui->storeCanvas));

  f.tap(ui->homeCanvas, "wheelButton");
  f.frames(30);
  ASSERT_TRUE(shown(ui->spinCanvas));
  // Online the video spin waits for the free one to be used: offline it
  // only tells.
  tryOffer("the wheel's video spin", f.control(ui->spinCanvas, "spinAgain"), "frontCanvas",
           false);
  f.tap(ui->spinCanvas, "close");
  f.frames(2);
  ASSERT_FALSE(shown(ui->spinCanvas));

  // ---- play: the shield, a death, a clear ----
  f.shortTower();
  f.tapEmptyHome();
  f.seconds(0.6f);
  ASSERT_TRUE(shown(ui->shieldCanvas));
  tryOffer("the shield", f.control(ui->shieldCanvas, "protect"), "shieldCanvas");
  EXPECT_TRUE(shown(ui->shieldCanvas)) << "still offered";
  f.declineTheShield();
  ASSERT_NE(f.ball(), nullptr);
  EXPECT_FALSE(f.ball()->auraOn());

  f.dieOnAWall();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(f.runUntil([&] { return shown(ui->ovrCanvas); }, 120));
  tryOffer("the continue", f.control(ui->ovrCanvas, "continue"), "frontCanvas");
  EXPECT_TRUE(f.ball()->isOver) << "no continue";
  int loads = f.world->sceneLoadCount();
  f.tap(ui->ovrCanvas, "restart");
  ASSERT_TRUE(f.runUntil([&] { return f.world->sceneLoadCount() != loads; }, 60));
  f.step();
  ui = &f.ui();

  f.shortTower();
  f.tapEmptyHome();
  f.seconds(0.6f);
  f.declineTheShield();
  f.clearToTheScreen();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(f.runUntil([&] {
    return !ui->isInvoking(&UIManager::coinCollect) && f.coinPieces() == 0 &&
           ui->chestObj->fillAmount() == 1.0f;
  }, 600));
  const int afterClear = f.coins();
  EXPECT_EQ(afterClear, 50) << "the clear's own coins";
  tryOffer("the double coins", f.control(ui->clearPop, "chestAdButton"), "GotCoins");

  f.tap(ui->clearPop, "continue");
  f.frames(2);
  ASSERT_TRUE(shown(ui->chestRewardPop));
  tryOffer("the chest", f.control(ui->chestRewardPop, "open"), "open");
  EXPECT_EQ(f.prefs().getInt(keys::kChestReward), 0) << "not opened";
  EXPECT_TRUE(shown(ui->chestRewardPop));
  // Online a while and a video to its end opens the chest for its coins ...
  f.reachability.reachable = true;
  f.tap(ui->chestRewardPop, "open");
  ASSERT_TRUE(f.videoAds.deliver(ShowResult::Finished));
  f.reachability.reachable = false;
  ASSERT_TRUE(shown(ui->coinRewardPop));
  ASSERT_TRUE(f.runUntil([&] {
    return !ui->isInvoking(&UIManager::chestCoinCollect) && f.coinPieces() == 0;
  }, 300));
  EXPECT_EQ(f.coins(), afterClear + 50);
  // ... and their double is offline again.
  tryOffer("the chest's double", f.control(ui->coinRewardPop, "double"), "double");
  loads = f.world->sceneLoadCount();
  f.tap(ui->coinRewardPop, "noThanks");
  ASSERT_TRUE(f.runUntil([&] { return f.world->sceneLoadCount() != loads; }, 60));
  f.step();
  ui = &f.ui();

  // ---- the next level's home screen: the daily gift ----
  f.tap(ui->homeCanvas, "giftButton");
  f.frames(30);
  ASSERT_TRUE(shown(ui->rewardCanvas));
  tryOffer("the gift's double", f.control(ui->rewardCanvas, "double"), "rewardCanvas");
  EXPECT_TRUE(f.control(ui->rewardCanvas, "collect").activeSelf()) << "the plain gift stays";

  EXPECT_EQ(offersTried, 10);
  EXPECT_EQ(f.coins(), 100) << "the clear and the chest opened online, nothing else";
  EXPECT_EQ(f.prefs().getInt(keys::kLevel), 37);
}

}  // namespace
}  // namespace game
