// The store's tiles on the real screens: what a fresh profile shows, choosing
// a skin with a tap, the new-ball marks and the home screen's store badge,
// the "every ball" flag, and the chosen skin being the one that plays after
// a relaunch.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "game/scene/skins.h"
#include "runtime/render/MeshRenderer.h"
#include "tests/support/store_world.h"

namespace game {
namespace {

using test::shown;

constexpr size_t kSelected = 0, kUnselected = 1, kLock = 2, kModel = 3, kBadge = 6;

void own(rt::PrefStore& p, int number, std::string_view alert = "") {
  p.setString(ballKey(number), keys::kAvailable);
  if (!alert.empty()) p.setString(alertKey(ballKey(number)), alert);
}

TEST(StoreItems, AFreshProfileOwnsAndWearsBallOneAndEveryOtherTileIsLocked) {
  test::StoreWorld s;
  s.load();
  s.openStore();
  rt::PrefStore& p = s.prefs();
  EXPECT_EQ(p.getString("ball1"), keys::kAvailable);
  EXPECT_EQ(p.getString(keys::kCurrentBall), "ball1");
  EXPECT_TRUE(s.tileShows(1, kSelected));
  EXPECT_FALSE(s.tileShows(1, kUnselected));
  EXPECT_FALSE(s.tileShows(1, kLock));
  for (int n = 2; n <= kBallCount; ++n) {
    SCOPED_TRACE(ballKey(n));
    EXPECT_NE(p.getString(ballKey(n)), keys::kAvailable);
    EXPECT_TRUE(s.tileShows(n, kLock));
    EXPECT_FALSE(s.tileShows(n, kSelected));
    StoreManager& item = s.item(n);
    EXPECT_FALSE(item.isAvailable);
    if (item.adBasedBall) {
      EXPECT_TRUE(s.tileShows(n, kBadge)) << "a locked video ball shows its views";
      auto* views = s.tile(n).child(kBadge)->child(0)->getComponent<rt::Text>();
      EXPECT_EQ(views->text(), "0/" + std::to_string(item.AdCount));
    } else {
      EXPECT_FALSE(s.tileShows(n, kBadge)) << "no new-ball mark on a locked tile";
    }
  }

  // The ball in a tile turns 3.5 degrees about its own vertical axis each
  // frame, however long the frame.
  rt::SceneObject& model = *s.tile(2).child(kModel);
  for (float seconds : {1 / 60.0f, 0.05f}) {
    rt::Quat before = model.transform().localRotation();
    s.world->frame(seconds);
    rt::Quat turn = before.inverse() * model.transform().localRotation();
    float half = 0.5f * 3.5f * rt::kDegToRad;
    float sign = turn.w < 0 ? -1.0f : 1.0f;
    EXPECT_NEAR(sign * turn.y, std::sin(half), 1e-4f) << seconds;
    EXPECT_NEAR(sign * turn.w, std::cos(half), 1e-4f) << seconds;
  }
}

TEST(StoreItems, ATapOnAnOwnedTileWearsItAndATapOnALockedOneDoesNothing) {
  test::StoreWorld s;
  for (int n : {1, 3, 5}) own(s.prefs(), n);
  s.load();
  s.openStore();
  ASSERT_EQ(s.pager().currentPage, 0);

  size_t clicks = s.startsOf("buttonTapClip").size();
  ASSERT_TRUE(s.tapTile(7));
  EXPECT_EQ(s.prefs().getString(keys::kCurrentBall), "ball1") << "ball 7 is locked";
  EXPECT_EQ(s.startsOf("buttonTapClip").size(), clicks) << "a locked tile is silent";
  EXPECT_TRUE(s.tileShows(1, kSelected));

  for (int round = 0; round < 3; ++round) {  // the owned list is rebuilt, never grown
    ASSERT_TRUE(s.tapTile(3));
    EXPECT_EQ(s.item(3).allAvailableBall.size(), 3u);
  }
  EXPECT_EQ(s.prefs().getString(keys::kCurrentBall), "ball3");
  EXPECT_EQ(s.startsOf("buttonTapClip").size(), clicks + 3);
  for (int n : {1, 3, 5}) {
    SCOPED_TRACE(ballKey(n));
    EXPECT_EQ(s.tileShows(n, kSelected), n == 3);
    EXPECT_EQ(s.tileShows(n, kUnselected), n != 3);
  }
  EXPECT_EQ(s.prefs().getString(alertKey("ball3")), "canFalse") << "seen once worn";
  EXPECT_FALSE(s.tileShows(3, kBadge));
}

TEST(StoreItems, TaskBallsTellTheirTaskWhenTappedOwnedOrNot) {
  test::StoreWorld s;
  own(s.prefs(), 20);
  s.prefs().setString(keys::kCurrentBall, "ball20");
  s.load();
  s.openStore();
  ASSERT_EQ(s.pager().currentPage, 2);
  rt::SceneObject* task = s.world->find("taskText");
  ASSERT_NE(task, nullptr) << "the task page's panel shows";
  auto* text = task->getComponent<rt::Text>();
  EXPECT_EQ(text->text(), "") << "the task page comes up empty";

  size_t clicks = s.startsOf("buttonTapClip").size();
  ASSERT_TRUE(s.tapTile(23));
  EXPECT_EQ(text->text(), s.item(23).taskText);
  EXPECT_FALSE(text->text().empty());
  EXPECT_EQ(s.startsOf("buttonTapClip").size(), clicks) << "a locked task ball is silent";
  EXPECT_EQ(s.prefs().getString(keys::kCurrentBall), "ball20");

  s.prefs().setString(keys::kCurrentBall, "ball1");
  ASSERT_TRUE(s.tapTile(20));
  EXPECT_EQ(text->text(), s.item(20).taskText);
  EXPECT_EQ(s.prefs().getString(keys::kCurrentBall), "ball20");
  EXPECT_EQ(s.startsOf("buttonTapClip").size(), clicks + 1);
}

// "allBallIsAvailable" is written by a selection that counts exactly 21
// owned balls, and by nothing else.
TEST(StoreItems, EveryBallFlagIsSetOnlyBySelectingWithExactlyTwentyOneOwned) {
  struct Case {
    int owned;  // balls 1..owned
    bool flagged;
  };
  for (Case c : {Case{20, false}, Case{21, true}, Case{22, false}}) {
    SCOPED_TRACE(c.owned);
    test::StoreWorld s;
    for (int n = 1; n <= c.owned; ++n) own(s.prefs(), n);
    s.load();
    s.openStore();
    EXPECT_EQ(s.prefs().getString(keys::kAllBallIsAvailable), "") << "opening selects nothing";
    ASSERT_TRUE(s.tapTile(2));
    EXPECT_EQ(s.item(2).allAvailableBall.size(), size_t(c.owned));
    EXPECT_EQ(s.prefs().getString(keys::kAllBallIsAvailable), c.flagged ? "yes" : "");
  }
}

TEST(StoreItems, NewBallMarksShowOnOwnedSkinsNotYetSeenAsTheWornOne) {
  test::StoreWorld s;
  rt::PrefStore& p = s.prefs();
  own(p, 1, "canFalse");
  own(p, 2);              // worn: seen at this opening
  own(p, 3);              // owned, never worn
  own(p, 4, "canFalse");  // worn before
  own(p, 20);             // a task ball, never worn
  own(p, 12);             // a video ball: its child 6 is the views badge
  p.setString(keys::kCurrentBall, "ball2");
  s.load();
  s.openStore();

  struct Mark {
    int ball;
    bool shown;
  };
  for (Mark m : {Mark{1, false}, Mark{2, false}, Mark{3, true}, Mark{4, false}, Mark{5, false},
                 Mark{20, true}, Mark{12, false}, Mark{28, false}}) {
    SCOPED_TRACE(ballKey(m.ball));
    EXPECT_EQ(s.tileShows(m.ball, kBadge), m.shown);
  }
  EXPECT_EQ(p.getString(alertKey("ball2")), "canFalse");
  EXPECT_EQ(p.getString(alertKey("ball3")), "");
  EXPECT_EQ(p.getString(alertKey("ball1")), "canShow") << "rewritten at the tiles' first frame";

  ASSERT_TRUE(s.tapTile(3));
  EXPECT_FALSE(s.tileShows(3, kBadge)) << "selected, so seen";
  EXPECT_EQ(p.getString(alertKey("ball3")), "canFalse");

  // Ball 1 counts as new again at the next opening at which it is not worn.
  ASSERT_TRUE(s.tap(&s.camera().storeBackBtn->object()));
  ASSERT_FALSE(shown(s.store()));
  s.openStore();
  EXPECT_TRUE(s.tileShows(1, kBadge));
  EXPECT_FALSE(s.tileShows(3, kBadge)) << "ball 3 lost its mark for good";
}

// The home store button's badge: coins enough for the price (while some
// ball is left to buy), or an owned skin whose mark key is still empty;
// once such a skin was counted the badge stays for the scene.
TEST(StoreItems, HomeBadgeShowsForThePriceOrForASkinNeverSeen) {
  struct Case {
    const char* name;
    int coins;
    std::optional<const char*> ball3Alert;  // ball 3 owned, with this mark key
    bool everyBall;
    bool badge;
  };
  const Case cases[] = {
      {"fresh, no coins", 0, std::nullopt, false, false},
      {"coins for the price", 100, std::nullopt, false, true},
      {"coins, but every ball is had", 100, std::nullopt, true, false},
      {"a skin never seen", 0, "", false, true},
      {"a skin seen", 0, "canFalse", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::StoreWorld s;
    s.prefs().setInt(keys::kCoin, c.coins);
    if (c.ball3Alert) own(s.prefs(), 3, *c.ball3Alert);
    if (c.everyBall) s.prefs().setString(keys::kAllBallIsAvailable, "yes");
    s.load();
    rt::SceneObject* badge = s.world->find("store")->child(0);
    EXPECT_EQ(badge->activeSelf(), c.badge) << "at the home screen's start";

    // A visit to the store: wear ball 3 if owned, and go back.
    s.openStore();
    if (c.ball3Alert) {
      ASSERT_TRUE(s.tapTile(3));
    }
    ASSERT_TRUE(s.tap(&s.camera().storeBackBtn->object()));
    ASSERT_FALSE(shown(s.store()));
    EXPECT_EQ(badge->activeSelf(), c.badge) << "after the store, ball 1 (\"canShow\") is no news";
  }
}

// The skin worn in the store is the ball object that plays after a relaunch,
// and the one the shield offer shows.
TEST(StoreItems, TheWornSkinPlaysAfterARelaunch) {
  test::StoreWorld s;
  own(s.prefs(), 3);
  s.load();
  s.openStore();
  ASSERT_TRUE(s.tapTile(3));
  ASSERT_EQ(s.prefs().getString(keys::kCurrentBall), "ball3");

  s.relaunch();
  s.load(36);  // a level with three spike numbers: the shield offer shows
  tapEmpty(*s.world);
  s.frames(45);
  rt::SceneObject* ball = s.camera().target.get();
  ASSERT_NE(ball, nullptr);
  EXPECT_EQ(ball->name(), "ball3");
  EXPECT_TRUE(ball->activeSelf()) << "shown with the level once the shield offer goes";
  rt::SceneObject* body = test::findUnder(ball, "body");
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->getComponent<rt::MeshRenderer>()->material, skinMaterial(3));
  rt::SceneObject* balls = s.world->find("balls");
  EXPECT_TRUE(!balls || balls->childCount() == 0) << "the other balls are gone";

  ASSERT_TRUE(shown(s.ui().shieldCanvas.get()));
  rt::SceneObject* model = s.ui().shieldBallObj.get();
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->name(), "ball3");
  EXPECT_TRUE(model->activeInHierarchy());
  EXPECT_EQ(model->getComponent<rt::MeshRenderer>()->material, skinMaterial(3));
  EXPECT_EQ(model->parent()->childCount(), 1u) << "the other models are gone";
}

}  // namespace
}  // namespace game
