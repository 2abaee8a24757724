// The share texts: the home screen's share button sends the stored level
// with the store page, and the app text names the product; host and
// application id come from the settings, never from the code.
#include <gtest/gtest.h>

#include <cmath>

#include "game/flow/SelectionScript.h"
#include "game/services/ShareIntent.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Text.h"
#include "tests/support/screens_play.h"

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
       {ShareCase{7,
                  "I cleared 7. Beat me at "
                  "https://store.example.org/store/apps/details?id=org.example.rise&hl=en"},
        ShareCase{12,
                  "I cleared 12. Beat me at "
                  "https://store.example.org/store/apps/details?id=org.example.rise&hl=en"}}) {
    test::ScreensPlay s;
    useOtherSettings(s.settings);
    s.load(c.level);
    ASSERT_TRUE(s.tap("share"));
    EXPECT_EQ(s.sharer.texts, std::vector<std::string>{c.text}) << "level " << c.level;
  }
}

TEST(ShareIntent, OnTheDesktopAShortCopiedMessageShows) {
  test::ScreensPlay s;
  s.load(3);
  ASSERT_TRUE(s.tap("share"));
  int copied = 0;
  for (rt::Text* t : s.world->findObjectsOfType<rt::Text>()) copied += t->text() == "Copied";
  EXPECT_EQ(copied, 1);
  // A toast: the white text sits on a nearly opaque dark pill, so it reads
  // on the white base as on the dark tower (WCAG contrast at least 4.5).
  for (rt::Text* t : s.world->findObjectsOfType<rt::Text>()) {
    if (t->text() != "Copied") continue;
    rt::SceneObject* toast = t->object().parent();
    ASSERT_NE(toast, nullptr);
    rt::Image* pill = toast->getComponent<rt::Image>();
    ASSERT_NE(pill, nullptr) << "no pill behind the message";
    rt::Color c = pill->color();
    EXPECT_GE(c.a, 0.85f);
    auto linear = [](float v) {
      return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
    };
    float luminance = 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b);
    EXPECT_GE((1.0f + 0.05f) / (luminance + 0.05f), 4.5f);
  }
  s.frames(120);
  copied = 0;
  for (rt::Text* t : s.world->findObjectsOfType<rt::Text>()) copied += t->text() == "Copied";
  EXPECT_EQ(copied, 0) << "the message is short";
}

// In the browser the text may go to the share sheet or to a box the player
// copies it from: nothing was copied, so nothing says so.
TEST(ShareIntent, NoCopiedMessageWhenTheTextWasNotCopied) {
  test::ScreensPlay s;
  s.sharer.copies = false;
  s.load(3);
  ASSERT_TRUE(s.tap("share"));
  EXPECT_EQ(s.sharer.texts.size(), 1u);
  for (int frame = 0; frame < 10; ++frame) {
    for (rt::Text* t : s.world->findObjectsOfType<rt::Text>())
      EXPECT_NE(t->text(), "Copied") << "frame " << frame;
    s.frames(1);
  }
}

TEST(ShareIntent, TheAppTextNamesTheProductAndTheStorePage) {
  test::GameWorld g;
  useOtherSettings(g.settings);
  ShareIntent::shareApp(*g.world);
  EXPECT_EQ(g.sharer.texts,
            std::vector<std::string>{"Download Rise Test from https://store.example.org/store/apps/"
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
