// Progress that cannot be written, as the player and an unattended run meet it: the
// notice while the disk refuses writes, the retries that keep the game going, the notice
// gone at the first commit that succeeds, and a run nobody watches ended after a second.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <string>

#include "runtime/platform/PrefStore.h"
#include "runtime/platform/SaveWatch.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/EventSystem.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Text.h"
#include "tests/runtime/platform/faulty_vfs.h"
#include "tests/runtime/platform/services_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

class SaveWatchTest : public test::ServicesFixture {
 protected:
  void start(rt::SaveWatch::Options options) {
    world.system<rt::EventSystem>();
    std::string error;
    store = rt::PrefStore::open(folder.path(), world.log(), &error);
    ASSERT_TRUE(store) << error;
    watch = std::make_unique<rt::SaveWatch>(world, *store, options);
    // The frame's last stage, as the application wires it.
    world.setFrameCommit([this] {
      store->commit();
      watch->afterCommit();
    });
  }
  void TearDown() override {
    world.setFrameCommit({});
    watch.reset();
  }

  // The title shown, or empty.
  std::string title() const {
    rt::SceneObject* notice = watch->notice();
    if (!notice || !notice->activeInHierarchy()) return {};
    rt::SceneObject* t = notice->findChild("Strip")->findChild("Title");
    return t ? t->getComponent<rt::Text>()->text() : std::string();
  }

  test::TempFolder folder;
  test::FaultyVfs disk;
  std::unique_ptr<rt::PrefStore> store;
  std::unique_ptr<rt::SaveWatch> watch;
};

TEST_F(SaveWatchTest, TheNoticeStandsWhileWritesFailAndGoesAtTheFirstCommitThatSucceeds) {
  start({.showNotice = true, .giveUpAfterSeconds = 0});
  store->setInt("coin", 1);
  frames(2);
  EXPECT_EQ(title(), "");

  disk.failWrites(SQLITE_FULL);
  store->setInt("coin", 2);
  frames(1);
  EXPECT_EQ(title(), rt::SaveWatch::kNoticeTitle);
  EXPECT_EQ(watch->noticeReason(), "database or disk is full; the game keeps trying");
  // The game plays on, retrying at every frame; nobody stops a watched game.
  for (int i = 3; i < 400; ++i) {
    store->setInt("coin", i);
    world.frame();
  }
  EXPECT_FALSE(world.quitRequested());
  EXPECT_EQ(title(), rt::SaveWatch::kNoticeTitle);
  EXPECT_EQ(store->pendingCount(), 1u);

  disk.heal();
  frames(1);
  EXPECT_EQ(watch->notice(), nullptr);
  EXPECT_EQ(store->pendingCount(), 0u);
  EXPECT_FALSE(store->writesFailing());

  // A sync that fails (a cooldown's save) shows it too, until a commit's retry succeeds.
  disk.failSyncs(SQLITE_IOERR_FSYNC);
  store->setString("SPIN_NEXT_DAILY_REWARD_TIME", "1");
  store->save();
  frames(1);
  EXPECT_EQ(title(), rt::SaveWatch::kNoticeTitle);
  EXPECT_EQ(watch->noticeReason(), "disk I/O error; the game keeps trying");
  disk.heal();
  frames(1);
  EXPECT_EQ(watch->notice(), nullptr);

  watch.reset();
  world.setFrameCommit({});
  store.reset();
  std::string error;
  auto reopened = rt::PrefStore::open(folder.path(), world.log(), &error);
  ASSERT_TRUE(reopened) << error;
  EXPECT_EQ(reopened->getInt("coin"), 399) << "the retried writes reached the file";
}

TEST_F(SaveWatchTest, TapsGoThroughTheNoticeToTheGame) {
  start({.showNotice = true, .giveUpAfterSeconds = 0});
  // A control of the game's own right under the notice, at the top of the screen.
  rt::Canvas& game = rt::Canvas::create(world, "Game", 0);
  auto& r = rt::RectTransform::create(world, "TopButton", &game.object());
  r.setAnchors({0, 1}, {1, 1});
  r.setPivot({0.5f, 1});
  r.setSizeDelta({0, 190});
  r.object().addComponent<rt::Image>().setRaycastTarget(true);
  int clicks = 0;
  r.object().addComponent<rt::Button>().addListener([&] { ++clicks; });

  disk.failWrites(SQLITE_FULL);
  store->setInt("coin", 2);
  frames(1);
  ASSERT_EQ(title(), rt::SaveWatch::kNoticeTitle);
  tapOn(r.object());
  EXPECT_EQ(clicks, 1);
}

struct GiveUpCase {
  const char* name;
  int failingFrames;  // then the disk heals
  bool endsTheRun;
};

TEST_F(SaveWatchTest, ARunNobodyWatchesEndsAfterASecondOfFailedWritesAndNotBefore) {
  start({.showNotice = false, .giveUpAfterSeconds = 1.0});
  const GiveUpCase cases[] = {
      {"healed after half a second", 30, false},
      {"healed just before the second", 59, false},
      {"failing for good", 100000, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    disk.failWrites(SQLITE_FULL);
    int frame = 0;
    for (; frame < 300 && !world.quitRequested(); ++frame) {
      if (frame == c.failingFrames) disk.heal();
      store->setInt("coin", frame);
      world.frame();
      EXPECT_EQ(watch->notice(), nullptr) << "no notice without a screen";
    }
    EXPECT_EQ(world.quitRequested(), c.endsTheRun);
    EXPECT_EQ(watch->gaveUp(), c.endsTheRun);
    if (c.endsTheRun) {
      // The first failing frame and one second of frames after it.
      EXPECT_EQ(frame, 61);
      EXPECT_EQ(watch->lastFailure(), "database or disk is full");
    }
    disk.heal();
    frames(1);
  }
}

}  // namespace
