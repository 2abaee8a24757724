// Values, kinds, defaults and ordering of the preference store.
#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>

#include "tests/support/prefstore_fixture.h"

namespace {

using test::PrefStoreFixture;

// Compares floats by representation. With ==, a NaN would not equal itself, and -0.0f would equal
// 0.0f, so a lost sign would go unnoticed.
uint32_t bits(float f) { return std::bit_cast<uint32_t>(f); }

// Keys and texts that break naive quoting, line-based or ASCII-only storage.
const std::string kAwkwardTexts[] = {
    "",
    "plain",
    "it's \"quoted\"",
    "'); DROP TABLE prefs; --",
    "two\nlines\r\nand a tab\t",
    "ünïcödé ✓ 🎈 日本語",
    "back\\slash %s %d",
    std::string(10000, 'x'),
};

class PrefStoreValues : public PrefStoreFixture {};

TEST_F(PrefStoreValues, EveryKindSurvivesCloseAndReopenExactly) {
  // The first value, 0, is also what getInt returns for an absent key when no default is given, so
  // the reads below pass a default of their own.
  const int ints[] = {
      0, 1, -1, 100, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()};
  // Values that a decimal round trip can lose. 0.3f + 0.6f is one step above 0.9f, about
  // 0.90000004, so text with six digits would come back as another float. The literal 16777217 is
  // 2^24 + 1, which a float cannot hold, so it is already rounded to 16777216 here.
  const float floats[] = {0.1f,
                          20.0f,
                          -0.0f,
                          1e-45f /* smallest denormal */,
                          std::numeric_limits<float>::max(),
                          16777217.0f,
                          0.3f + 0.6f,
                          std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::quiet_NaN()};
  {
    // The inner block ends this store's life before the second open, so the values checked
    // afterwards have to come from the file and not from memory.
    auto store = open();
    ASSERT_TRUE(store);
    for (size_t i = 0; i < std::size(ints); ++i) store->setInt("int" + std::to_string(i), ints[i]);
    for (size_t i = 0; i < std::size(floats); ++i) {
      store->setFloat("float" + std::to_string(i), floats[i]);
    }
    for (size_t i = 0; i < std::size(kAwkwardTexts); ++i) {
      // Each awkward text is used as a key and as a value.
      store->setString("text" + std::to_string(i), kAwkwardTexts[i]);
      // The empty text is used as a key too, with the value 0.
      store->setInt(kAwkwardTexts[i], int(i));
    }
    store->commit();
  }
  auto store = open();
  ASSERT_TRUE(store);
  for (size_t i = 0; i < std::size(ints); ++i) {
    // 12345 is not among the values written, so a lost key cannot pass as a stored one. The float
    // and text reads below choose their fallbacks the same way.
    EXPECT_EQ(store->getInt("int" + std::to_string(i), 12345), ints[i]) << i;
  }
  for (size_t i = 0; i < std::size(floats); ++i) {
    EXPECT_EQ(bits(store->getFloat("float" + std::to_string(i), 5.0f)), bits(floats[i]))
        << "float " << i << " = " << floats[i];
  }
  for (size_t i = 0; i < std::size(kAwkwardTexts); ++i) {
    // The first text is empty, which is also the default for strings, so only a fallback such as
    // "absent" tells a stored empty string from a missing one.
    EXPECT_EQ(store->getString("text" + std::to_string(i), "absent"), kAwkwardTexts[i]) << i;
    EXPECT_EQ(store->getInt(kAwkwardTexts[i], -1), int(i)) << i;
  }
  // 6 ints, 9 floats and 8 texts used twice make 31 entries. The sum holds only while no awkward
  // text equals one of the numbered keys, such as "int0".
  EXPECT_EQ(store->dump().size(),
            std::size(ints) + std::size(floats) + 2 * std::size(kAwkwardTexts));
  // The streamed message is evaluated only when the check fails, so front() is never called on an
  // empty list.
  EXPECT_EQ(log.captured().size(), 0u) << log.captured().front();
}

TEST_F(PrefStoreValues, ClosingWithoutCommitKeepsTheWrites) {
  {
    auto store = open();
    ASSERT_TRUE(store);
    store->setInt("coin", 250);
    store->setString("currentBall", "ball7");
  }
  auto store = open();
  ASSERT_TRUE(store);
  EXPECT_EQ(store->getInt("coin"), 250);
  EXPECT_EQ(store->getString("currentBall"), "ball7");
}

TEST_F(PrefStoreValues, AbsentKeysGiveTheKindDefaultOrTheCallersDefault) {
  auto store = open();
  ASSERT_TRUE(store);
  store->setInt("level", 3);
  EXPECT_EQ(store->getInt("coin"), 0);
  EXPECT_EQ(store->getInt("coin", 100), 100);
  // Compared as bits so that a default of -0.0f would fail.
  EXPECT_EQ(bits(store->getFloat("chestFill")), bits(0.0f));
  EXPECT_EQ(store->getFloat("chestFill", 40.0f), 40.0f);
  EXPECT_EQ(store->getString("currentBall"), "");
  EXPECT_EQ(store->getString("currentBall", "ball1"), "ball1");
  // Keys differ by case and by whole bytes, never by prefix.
  EXPECT_EQ(store->getInt("Level", -1), -1);
  EXPECT_EQ(store->getInt("level1", -1), -1);
  EXPECT_EQ(store->getInt("leve", -1), -1);
  // Asked after the reads with a fallback, so a read that stored its default would show up here.
  EXPECT_FALSE(store->hasKey("coin"));
  EXPECT_TRUE(store->hasKey("level"));
  // Reading never creates a key, and absent keys are no kind mismatch.
  EXPECT_EQ(store->dump().size(), 1u);
  EXPECT_TRUE(log.captured().empty());
}

TEST_F(PrefStoreValues, ReadingAnotherKindGivesTheFallbackAndWarnsOncePerKey) {
  auto store = open();
  ASSERT_TRUE(store);
  store->setString("coin", "lots");
  store->setInt("level", 4);

  EXPECT_EQ(store->getInt("coin", 7), 7);
  EXPECT_EQ(store->getInt("coin"), 0);
  EXPECT_EQ(store->getFloat("coin", 2.5f), 2.5f);
  // Three mismatched reads, two as int and one as float, leave a single warning. Its text, checked
  // next, names the kind of the first of them.
  ASSERT_EQ(log.count("'coin'"), 1u);
  EXPECT_TRUE(log.contains("'coin' is stored as string but was read as int"));
  EXPECT_EQ(store->getString("coin"), "lots");  // the stored value is untouched

  EXPECT_EQ(store->getString("level", "none"), "none");
  EXPECT_EQ(log.count("'level' is stored as int but was read as string"), 1u);
  EXPECT_EQ(log.captured().size(), 2u);

  // A write with another kind replaces the value and its kind; a new mismatch warns anew.
  store->setInt("coin", 30);
  EXPECT_EQ(store->getInt("coin"), 30);
  EXPECT_EQ(store->getString("coin", "d"), "d");
  EXPECT_EQ(log.count("'coin' is stored as int but was read as string"), 1u);
}

TEST_F(PrefStoreValues, AKindChangeIsStoredToo) {
  {
    auto store = open();
    ASSERT_TRUE(store);
    store->setString("chestFill", "20");
    // Committing between the two writes puts the string in the database first, so the float has to
    // replace a saved row and not just a pending write.
    store->commit();
    store->setFloat("chestFill", 40.0f);
    store->commit();
  }
  auto store = open();
  ASSERT_TRUE(store);
  EXPECT_EQ(store->getFloat("chestFill"), 40.0f);
  // Fatal on failure because the next line indexes the first entry. One entry also shows that the
  // old kind left no second row.
  ASSERT_EQ(store->dump().size(), 1u);
  EXPECT_EQ(store->dump()[0].kind, "float");
}

TEST_F(PrefStoreValues, DumpListsEveryKeyInByteOrderWithKindAndText) {
  auto store = open();
  ASSERT_TRUE(store);
  const std::string keys[] = {"ball2", "ball10", "Ball", "ä", "a", "ball1", "ball1Ad", "_X", ""};
  for (const auto& key : keys) store->setInt(key, 1);
  // This key and the next already exist as ints, so both writes change the kind and the number of
  // keys stays at nine.
  store->setFloat("ball1", 0.1f);
  store->setString("a", "x\ny");

  std::vector<std::string> expected(std::begin(keys), std::end(keys));
  // std::string compares chars as unsigned bytes, giving "", "Ball", "_X", "a", "ball1", "ball10",
  // "ball1Ad", "ball2", "ä".
  std::sort(expected.begin(), expected.end());
  auto entries = store->dump();
  ASSERT_EQ(entries.size(), expected.size());
  for (size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(entries[i].key, expected[i]);
  EXPECT_EQ(entries.front().key, "");
  EXPECT_EQ(entries.back().key, "ä");  // UTF-8 bytes sort after ASCII

  // Call it only with a key that is in the dump: a miss would dereference end().
  auto entryOf = [&](const std::string& key) {
    return *std::find_if(entries.begin(), entries.end(),
                         [&](const auto& e) { return e.key == key; });
  };
  EXPECT_EQ(entryOf("ball1").kind, "float");
  EXPECT_EQ(entryOf("ball1").value, "0.1");
  EXPECT_EQ(entryOf("a").kind, "string");
  EXPECT_EQ(entryOf("a").value, "x\ny");
  EXPECT_EQ(entryOf("ball2").kind, "int");
  EXPECT_EQ(entryOf("ball2").value, "1");
}

TEST_F(PrefStoreValues, RewritingTheStoredValueLeavesNothingPending) {
  auto store = open();
  ASSERT_TRUE(store);
  store->setString("ball1", "isAvailable");
  store->setFloat("zero", 0.0f);
  store->commit();
  store->setString("ball1", "isAvailable");
  store->setFloat("zero", 0.0f);
  // Both keys were written again, but with what is already stored, so neither counts.
  EXPECT_EQ(store->pendingCount(), 0u);
  store->setFloat("zero", -0.0f);  // a different float, though it compares equal
  store->setInt("coin", 1);
  store->setInt("coin", 2);
  // Pending changes count per key: "zero" once, "coin" once despite two writes, and "ball1" not at
  // all.
  EXPECT_EQ(store->pendingCount(), 2u);
}

// Reads the rows of a closed store's database with SQLite itself.
TEST_F(PrefStoreValues, TheFileHoldsOneTypedRowPerKeyInWalMode) {
  {
    auto store = open();
    ASSERT_TRUE(store);
    store->setInt("coin", 5);
    store->setFloat("chestFill", 0.1f);
    store->setString("currentBall", "ball3");
    store->commit();
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(dbPath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* stmt = nullptr;
  // typeof gives the storage class SQLite really used, which can then be compared with the kind
  // the store wrote beside it.
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT key, kind, typeof(value), value FROM prefs ORDER BY key",
                               -1, &stmt, nullptr),
            SQLITE_OK);
  std::vector<std::string> rows;
  double chestFill = 0;
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    // Copied at once, since SQLite's text pointer is valid only until the next step or finalize.
    std::string key = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    if (key == "chestFill") chestFill = sqlite3_column_double(stmt, 3);
    rows.push_back(key + " " + reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)) + " " +
                   reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2)));
  }
  sqlite3_finalize(stmt);
  sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &stmt, nullptr);
  ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
  std::string mode = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
  // Finalized before the close, because sqlite3_close refuses with SQLITE_BUSY while a statement
  // is still open.
  sqlite3_finalize(stmt);
  sqlite3_close(db);

  EXPECT_EQ(rows, (std::vector<std::string>{"chestFill float real", "coin int integer",
                                            "currentBall string text"}));
  EXPECT_EQ(chestFill, double(0.1f));  // the float widened exactly, not 0.1 rounded anew
  EXPECT_EQ(mode, "wal");
}

}  // namespace
