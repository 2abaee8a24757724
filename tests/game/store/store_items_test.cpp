#include <gtest/gtest.h>

#include "store_world.h"

namespace game {
namespace {

TEST(StoreSmoke, Opens) {
  test::StoreWorld s;
  s.load();
  s.openStore();
  EXPECT_EQ(s.prefs().getString("ball1"), keys::kAvailable);
  EXPECT_EQ(s.pager().currentPage, 0);
  for (int n = 1; n <= 3; ++n)
    std::printf("%d: %d %d %d %d %d %d %d\n", n, s.tileShows(n, 0), s.tileShows(n, 1), s.tileShows(n, 2),
                s.tileShows(n, 3), s.tileShows(n, 4), s.tileShows(n, 5), s.tileShows(n, 6));
}

}  // namespace
}  // namespace game
