// The screen table against what is built and what reads it: for each screen,
// the builder puts it where its row says and fills the row's field, the bot
// sees it as the row's view and finds the controls the row names under it,
// and a finished video shown over it pays the row's route and nothing else.
#include "game/scene/screen_table.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "game/autoplay/Autoplay.h"
#include "game/rewards/reward_flags.h"
#include "game/services/demoads.h"
#include "tests/game/scene/screens_test_world.h"

namespace game {
namespace {

using test::findUnder;

// Every route and request flag down, so that a case sees only what it causes.
void lowerEveryFlag() {
  for (const ScreenRow& row : kScreens)
    if (row.videoPays) *row.videoPays = false;
  clearRequestFlags();
  demoads::resultPending = false;
}

class ScreenTable : public ::testing::TestWithParam<ScreenRow> {
 protected:
  void SetUp() override { lowerEveryFlag(); }
  void TearDown() override { lowerEveryFlag(); }

  // Only the row's screen shows (the others hidden, the ball not in play).
  rt::SceneObject& showOnly(const ScreenRow& shown) {
    for (const ScreenRow& row : kScreens)
      if (rt::SceneObject* o = screenObject(*s.ui, row.id)) o->setActive(row.id == shown.id);
    rt::SceneObject* screen = screenObject(*s.ui, shown.id);
    EXPECT_TRUE(screen && screen->activeInHierarchy());
    return *screen;
  }

  test::ScreensWorld s;
};

TEST_P(ScreenTable, TheBuilderPutsTheScreenWhereItsRowSays) {
  const ScreenRow& row = GetParam();
  rt::SceneObject* screen = screenObject(*s.ui, row.id);
  ASSERT_NE(screen, nullptr) << "the builder left " << row.object << " unset";
  EXPECT_EQ(screen->name(), row.object);
  rt::SceneObject* canvas = screen->parent();
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(canvas->name(), row.canvas);
  auto* c = canvas->getComponent<rt::Canvas>();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->sortOrder(), row.layer);
  EXPECT_EQ(screenRowOf(*s.ui, screen), &screenRow(row.id));
  for (std::string_view control : {row.bot.first, row.bot.otherwise}) {
    if (!control.empty()) {
      EXPECT_NE(findUnder(screen, control), nullptr) << "the bot's control " << control;
    }
  }
}

TEST_P(ScreenTable, TheBotSeesTheScreenAsItsRow) {
  const ScreenRow& row = GetParam();
  rt::SceneObject& screen = showOnly(row);
  Autoplay bot;
  bot.beforeFrame(s.world());
  // The bot does the same on both of the chest's prizes: one view.
  bool prize = row.id == Screen::SkinPrize || row.id == Screen::CoinPrize;
  EXPECT_EQ(botViewName(bot.view()), prize ? "prize" : row.name);
  EXPECT_TRUE(screen.activeInHierarchy());
}

TEST_P(ScreenTable, AFinishedVideoOverTheScreenPaysItsRouteOnly) {
  const ScreenRow& row = GetParam();
  showOnly(row);
  demoads::HandleShowResult(s.world(), ShowResult::Finished);
  for (const ScreenRow& other : kScreens) {
    if (other.videoPays) {
      EXPECT_EQ(*other.videoPays, other.id == row.id) << "the route of " << other.name;
    }
  }
  for (const VideoOffer& offer : kVideoOffers)
    EXPECT_FALSE(*offer.requested) << offer.name << ": no offer asked";
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, ScreenTable, ::testing::ValuesIn(kScreens),
                         [](const ::testing::TestParamInfo<ScreenRow>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace

// A case prints as its screen's name, not as the row's bytes.
void PrintTo(const ScreenRow& row, std::ostream* os) { *os << row.name; }

}  // namespace game
