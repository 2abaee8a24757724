/*
 * Checks the conversion between ball numbers and their names, where malformed names give nullopt,
 * and the split of balls 1 to 36 into four pages of nine, with -1 outside that range.
 */
#include <gtest/gtest.h>

#include "game/core/ball_keys.h"

namespace game {
namespace {

TEST(BallKeys, NumbersAndPages) {
  EXPECT_EQ(ballKey(27), "ball27");
  EXPECT_EQ(ballNumber("ball12"), 12);
  EXPECT_EQ(ballNumber("ball"), std::nullopt);
  EXPECT_EQ(ballNumber("ballx"), std::nullopt);
  EXPECT_EQ(ballNumber("ball3a"), std::nullopt);
  struct Case {
    int number, page;
  };
  for (Case c : {Case{1, 0}, Case{9, 0}, Case{10, 1}, Case{18, 1}, Case{19, 2}, Case{27, 2},
                 Case{28, 3}, Case{36, 3}, Case{0, -1}, Case{37, -1}})
    EXPECT_EQ(storePageOf(c.number), c.page) << c.number;
}

}  // namespace
}  // namespace game
