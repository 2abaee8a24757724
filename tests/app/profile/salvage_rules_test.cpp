// Which of two values a damaged profile holds for one key the game keeps: progress
// never goes back.
#include "app/salvage_rules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "runtime/scene/Log.h"
#include "tests/support/files.h"
#include "tests/support/prefstore_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

using ::test::readFile;

using Entry = rt::PrefStore::Entry;

// A local date-time in the stored form: the kind bit over the ticks.
std::string localTime(int64_t ticks) {
  return std::to_string(int64_t(uint64_t(1) << 63 | uint64_t(ticks)));
}

struct Pair {
  const char* why;
  Entry first, second;
  bool keepsSecond;
};

TEST(SalvageRules, EachKindOfKeyKeepsWhatThePlayerReached) {
  const std::string spin = "SPIN_NEXT_DAILY_REWARD_TIME";
  const std::string gift = "OVARO_NEXT_DAILY_REWARD_TIME";
  const Pair pairs[] = {
      {"a larger int", {"level", "int", "5"}, {"level", "int", "9"}, true},
      {"a smaller int", {"coin", "int", "900"}, {"coin", "int", "40"}, false},
      {"an owned ball second", {"ball7", "string", ""}, {"ball7", "string", "isAvailable"}, true},
      {"an owned ball first", {"ball7", "string", "isAvailable"}, {"ball7", "string", ""}, false},
      {"owned over other text",
       {"ball36", "string", "x"},
       {"ball36", "string", "isAvailable"},
       true},
      {"a ball's video count is an int", {"ball12Ad", "int", "1"}, {"ball12Ad", "int", "3"}, true},
      {"a ball's mark is no ball key",
       {"ball7alertt", "string", "canShow"},
       {"ball7alertt", "string", "canFalse"},
       false},
      {"no skin 37", {"ball37", "string", ""}, {"ball37", "string", "isAvailable"}, false},
      {"no leading zero", {"ball07", "string", ""}, {"ball07", "string", "isAvailable"}, false},
      {"an earlier time second",
       {spin, "string", localTime(638100000000000000)},
       {spin, "string", localTime(638000000000000000)},
       true},
      {"an earlier time first",
       {gift, "string", localTime(638000000000000000)},
       {gift, "string", localTime(638100000000000000)},
       false},
      {"an empty time reads as now",
       {spin, "string", ""},
       {spin, "string", localTime(638000000000000000)},
       false},
      {"an unreadable time reads as now",
       {spin, "string", localTime(638000000000000000)},
       {spin, "string", "12:30"},
       true},
      {"any other text: the first read",
       {"currentBall", "string", "ball3"},
       {"currentBall", "string", "ball9"},
       false},
      {"two kinds: the first read",
       {"chestFill", "float", "60"},
       {"chestFill", "int", "100"},
       false},
  };
  for (const Pair& p : pairs) {
    const Entry& kept = app::mergeSalvagedPrefs(p.first, p.second);
    EXPECT_EQ(&kept, p.keepsSecond ? &p.second : &p.first) << p.why;
  }
}

// Through a real damaged file: two rows for a ball key and for a time key, as a row
// stored out of key order leaves them.
TEST(SalvageRules, ADamagedProfileKeepsTheOwnedBallAndTheEarlierCooldown) {
  test::TempFolder folder;
  rt::Log log;
  log.setEchoToStderr(false);
  const std::string path = folder / "prefs.db";
  {
    auto store = rt::PrefStore::open(folder.path(), log, nullptr);
    ASSERT_TRUE(store);
    store->setString("ball3", "");             // read first
    store->setString("ball4", "isAvailable");  // becomes a second "ball3"
    store->setString("SPIN_NEXT_DAILY_REWARD_TIME", localTime(638100000000000000));
    store->setString("SPIN_NEXT_DAILY_REWARD_TIMF", localTime(638000000000000000));
  }
  // Both rows of each key sound as the first format kept them (in the current format the
  // renamed row's own check would fail, and the row whose check holds would be kept).
  test::rewriteAsFormat1(path);
  std::string bytes = readFile(path);
  for (auto [from, to] : {std::pair{"ball4", "ball3"},
                          {"SPIN_NEXT_DAILY_REWARD_TIMF", "SPIN_NEXT_DAILY_REWARD_TIME"}}) {
    size_t at = bytes.find(from);
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at, std::string(from).size(), to);
  }
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;

  std::string error;
  auto store = rt::PrefStore::open(folder.path(), log, &error, app::mergeSalvagedPrefs);
  ASSERT_TRUE(store) << error;
  EXPECT_EQ(store->openReport().outcome, rt::PrefStore::OpenReport::Outcome::Salvaged);
  EXPECT_EQ(store->openReport().valuesKept, 2u);
  EXPECT_EQ(store->getString("ball3"), "isAvailable");
  EXPECT_EQ(store->getString("SPIN_NEXT_DAILY_REWARD_TIME"), localTime(638000000000000000));
}

}  // namespace
