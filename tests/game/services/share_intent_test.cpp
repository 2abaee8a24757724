// The share texts: the home screen's share button sends the stored level
// with the store page, and the app text names the product; host and
// application id come from the settings, never from the code.
#include <gtest/gtest.h>

#include "game/services/ShareIntent.h"
#include "tests/game/rewards/screens_play.h"

namespace game {
namespace {

// Drives the share paths and compares the texts that reach the recording sharer, either after a
// tap on the home screen or after a direct call to shareApp. Where a text is compared, this
// function first swaps in other settings, before the scene loads or the call is made, so a host,
// id or product name fixed in the code would fail. The last test follows the home screen's gate,
// where a tap can land on the button and still send nothing.
void useOtherSettings(GameSettings& s) {
  s.storeHost = "store.example.org";
  s.applicationId = "org.example.rise";
  s.productName = "Rise Test";
}

struct ShareCase {
  int level;
  const char* text;
};

TEST(ShareIntent, TheHomeShareButtonSendsTheClearedLevelAndTheStorePage) {
  for (ShareCase c :
       {ShareCase{7, "I cleared 7. Beat me at "
                     "https://store.example.org/store/apps/details?id=org.example.rise&hl=en"},
        ShareCase{12, "I cleared 12. Beat me at "
                      "https://store.example.org/store/apps/details?id=org.example.rise&hl=en"}}) {
    test::ScreensPlay s;
    useOtherSettings(s.settings);
    s.load(c.level);
    ASSERT_TRUE(s.tap("share"));
    // Comparing the whole list also requires that one tap sends exactly one text.
    EXPECT_EQ(s.sharer.texts, std::vector<std::string>{c.text}) << "level " << c.level;
  }
}

TEST(ShareIntent, OnTheDesktopAShortCopiedMessageShows) {
  test::ScreensPlay s;
  s.load(3);
  ASSERT_TRUE(s.tap("share"));
  int copied = 0;
  // Each match adds 1, so a doubled message fails here as well as a missing one.
  for (rt::Text* t : s.world->findObjectsOfType<rt::Text>()) copied += t->text() == "Copied";
  EXPECT_EQ(copied, 1);
  s.frames(120);
  // The texts are looked up afresh, since pointers from before the 120 frames may belong to
  // objects destroyed meanwhile.
  copied = 0;
  for (rt::Text* t : s.world->findObjectsOfType<rt::Text>()) copied += t->text() == "Copied";
  EXPECT_EQ(copied, 0) << "the message is short";
}

TEST(ShareIntent, TheAppTextNamesTheProductAndTheStorePage) {
  test::GameWorld g;
  useOtherSettings(g.settings);
  ShareIntent::shareApp(*g.world);
  EXPECT_EQ(g.sharer.texts, std::vector<std::string>{
                                "Download Rise Test from https://store.example.org/store/apps/"
                                "details?id=org.example.rise&hl=en"});
}

TEST(ShareIntent, NothingIsSentBeforeTheHomeScreenTakesTapsOrWhileTheSettingsAreOpen) {
  test::ScreensPlay s;
  s.load(7, 10);
  ASSERT_FALSE(SelectionScript::canStartGame);
  // A true result means that the tap reached the button, not that anything was shared, so the
  // sharer is checked separately.
  ASSERT_TRUE(s.tap("share"));
  EXPECT_TRUE(s.sharer.texts.empty()) << "the home screen is not taking taps yet";

  s.frames(test::ScreensPlay::kHomeReadyFrames);
  ASSERT_TRUE(s.tap("settings"));
  ASSERT_TRUE(s.camera().isSetting);
  s.frames(20);
  ASSERT_TRUE(s.tap("share"));
  EXPECT_TRUE(s.sharer.texts.empty()) << "the first tap only closes the settings";
  EXPECT_FALSE(s.camera().isSetting);
  // The settings are closed now, so the same button shares; the count of 1 covers all three taps
  // on it.
  ASSERT_TRUE(s.tap("share"));
  EXPECT_EQ(s.sharer.texts.size(), 1u);
}

}  // namespace
}  // namespace game
