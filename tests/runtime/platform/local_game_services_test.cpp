// Local leaderboards and achievements: the best score per board and each
// achievement once, kept across a reopen; answers later on the main loop;
// damaged files moved aside; the screens list what is stored.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "runtime/platform/LocalGameServices.h"
#include "runtime/platform/PrefStore.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Text.h"
#include "tests/runtime/platform/services_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

using rt::LocalGameServices;
namespace fs = std::filesystem;

class LocalGameServicesTest : public test::ServicesFixture {
 protected:
  // Each call opens the same database file again. A test that wants a true reopen must let the
  // earlier object go first, which is what the inner scopes below are for.
  std::unique_ptr<LocalGameServices> open() {
    auto s = std::make_unique<LocalGameServices>(world, dbPath());
    s->setLatency(0.2f);
    return s;
  }
  std::string dbPath() const { return folder / LocalGameServices::kFileName; }
  void signIn(LocalGameServices& s) {
    s.signIn();
    // The wait runs world frames. On failure the ASSERT leaves this helper only, not the test.
    ASSERT_GE(secondsUntil([&] { return s.isSignedIn(); }), 0);
  }

  test::TempFolder folder;
};

TEST_F(LocalGameServicesTest, KeepsTheBestScorePerBoardAcrossAReopen) {
  // The order of the rows matters, as each is judged against those before it: 7 is below 12, the
  // second 30 only equals the best and so is not new, and -5 counts because a first score beats
  // having none.
  struct Report {
    const char* board;
    int64_t score;
    bool newBest;
  } reports[] = {
      {"best_height", 12, true}, {"best_height", 7, false},  {"best_height", 30, true},
      {"best_height", 30, false}, {"levels", -5, true},      {"levels", 3, true},
      // Ids are data, never SQL.
      {"x'); DROP TABLE scores; --", 1, true},
  };
  {
    auto s = open();
    EXPECT_TRUE(s->isPersistent());
    // The odd last id must come back unchanged as a board of its own, with the table still there
    // to hold it.
    for (auto& r : reports) EXPECT_EQ(s->reportScore(r.board, r.score), r.newBest) << r.board;
  }
  auto s = open();
  EXPECT_EQ(s->bestScore("best_height"), 30);
  EXPECT_EQ(s->bestScore("levels"), 3);
  EXPECT_EQ(s->bestScore("x'); DROP TABLE scores; --"), 1);
  EXPECT_EQ(s->bestScore("never"), std::nullopt);
  // Three different ids were reported; asking for "never" did not create a board.
  EXPECT_EQ(s->boards().size(), 3u);
  EXPECT_FALSE(s->reportScore("", 5));
}

TEST_F(LocalGameServicesTest, AnAchievementUnlocksOnceAndStaysUnlocked) {
  {
    auto s = open();
    EXPECT_TRUE(s->unlockAchievement("first_jump"));
    EXPECT_FALSE(s->unlockAchievement("first_jump"));
    EXPECT_TRUE(s->unlockAchievement("level_10"));
    // The refused second unlock must not be announced again.
    EXPECT_EQ(world.log().count("achievement unlocked: first_jump"), 1u);
  }
  auto s = open();
  // The refusal now comes from what the file holds, since this is a new object.
  EXPECT_FALSE(s->unlockAchievement("first_jump"));
  EXPECT_TRUE(s->isUnlocked("level_10"));
  EXPECT_FALSE(s->isUnlocked("level_20"));
  auto list = s->achievements();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].id, "first_jump");  // in the order they were unlocked
  EXPECT_EQ(list[1].id, "level_10");
  EXPECT_GT(list[0].unlockedAt, 0);
}

TEST_F(LocalGameServicesTest, TheScoreLoadAnswersLaterWithTheStoredValueOrNone) {
  auto s = open();
  s->reportScore("best", 42);
  std::vector<std::pair<std::string, std::optional<int64_t>>> answers;
  // The board arrives as a view, and emplace_back makes a string of it, so the record does not
  // depend on how long the viewed text lives.
  auto record = [&](std::string_view b, std::optional<int64_t> v) { answers.emplace_back(b, v); };

  // The score 42 is already stored, yet without a sign-in the answer is none.
  s->loadPlayerScore("best", record);  // nobody signed in yet
  ASSERT_GE(secondsUntil([&] { return answers.size() == 1; }), 0);
  EXPECT_EQ(answers[0].second, std::nullopt);

  signIn(*s);
  s->loadPlayerScore("best", record);
  s->loadPlayerScore("unknown", record);
  EXPECT_EQ(answers.size(), 1u) << "not inside the call";
  double took = secondsUntil([&] { return answers.size() == 3; });
  EXPECT_GE(took, 0.2 - 1e-6);
  // The answers come in the order of the questions, and a board without a score is answered too,
  // with no value.
  EXPECT_EQ(answers[1], (std::pair<std::string, std::optional<int64_t>>{"best", 42}));
  EXPECT_EQ(answers[2], (std::pair<std::string, std::optional<int64_t>>{"unknown", std::nullopt}));
}

TEST_F(LocalGameServicesTest, SignInTakesALatencyThenTellsEveryListenerOnce) {
  auto s = open();
  int first = 0, second = 0, done = 0;
  s->addSignedInListener([&] { ++first; });
  int id = s->addSignedInListener([&] { ++second; });
  // Removed before the sign-in finishes, so this listener must stay at zero.
  s->removeSignedInListener(id);
  s->signIn([&] { ++done; });
  s->signIn();  // merged into the sign-in under way
  EXPECT_FALSE(s->isSignedIn());
  // Half of the 0.2 s latency.
  advance(0.1);
  EXPECT_FALSE(s->isSignedIn());
  signIn(*s);
  // Another second gives a repeated notice time to show up, above all one from the merged second
  // call.
  advance(1);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
  EXPECT_EQ(done, 1);
}

// Every kind of file in the database's place is in profile_database_test.cpp; here, what
// the services make of a salvage and of a refusal.
TEST_F(LocalGameServicesTest, ADamagedFileIsSalvagedAndTheBestScoresStay) {
  {
    auto s = open();
    s->reportScore("levels", 57);
    s->reportScore("best", 9000);
    s->unlockAchievement("level_50");
  }
  // Two cells of the scores' page swapped: their keys are out of order.
  std::string bytes;
  {
    // The inner scope closes the file before it is written back.
    std::ifstream in(dbPath(), std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_GT(bytes.size(), 2 * 4096u);
  // Past the first 4096-byte page and the second page's 8-byte header begins SQLite's array of
  // two-byte cell pointers. Swapping the first two entries, byte by byte, changes the order of the
  // rows but not their contents, so each value can still be read.
  size_t pointers = 4096 + 8;
  std::swap(bytes[pointers], bytes[pointers + 2]);
  std::swap(bytes[pointers + 1], bytes[pointers + 3]);
  std::ofstream(dbPath(), std::ios::binary | std::ios::trunc) << bytes;

  auto s = open();
  EXPECT_TRUE(s->isPersistent());
  // Two scores and one achievement.
  EXPECT_TRUE(world.log().contains("kept 3 value(s) in a fresh database"));
  EXPECT_EQ(s->bestScore("levels"), 57);
  EXPECT_EQ(s->bestScore("best"), 9000);
  EXPECT_TRUE(s->isUnlocked("level_50"));
  // The fresh database has to take new scores as well as give back the old ones.
  EXPECT_TRUE(s->reportScore("levels", 58));
}

TEST_F(LocalGameServicesTest, ANewerFileIsRefusedAndLeftAsItWas) {
  // The temporary service is destroyed at the end of this statement, so the file is closed before
  // SQLite opens it directly.
  open()->reportScore("levels", 57);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(dbPath().c_str(), &db), SQLITE_OK);
  sqlite3_exec(db, "PRAGMA user_version = 7", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  // Measured after the format number was raised, so that only what the service does can change it.
  auto before = fs::file_size(dbPath());
  EXPECT_NE(LocalGameServices::refusalOf(dbPath()).find("newer version of the game (format 7"),
            std::string::npos);
  auto s = open();
  EXPECT_FALSE(s->isPersistent());
  EXPECT_EQ(s->refusal(), LocalGameServices::refusalOf(dbPath()));
  EXPECT_TRUE(world.log().contains("not kept this session"));
  // Closing comes first, so that anything written on the way out would show in the size or as a
  // "-wal" file.
  s.reset();
  EXPECT_EQ(fs::file_size(dbPath()), before);
  EXPECT_FALSE(fs::exists(dbPath() + "-wal"));
  EXPECT_EQ(LocalGameServices::refusalOf(folder / "missing.db"), "");
}

TEST_F(LocalGameServicesTest, AnUnusableFolderRunsFromMemoryForTheSession) {
  std::string blocked = folder / "file-not-folder";
  std::ofstream(blocked) << "x";
  // The parent of this path is a plain file, so no database can be made there. Scores still work,
  // but only as long as this object lives.
  LocalGameServices s(world, blocked + "/services.db");
  EXPECT_FALSE(s.isPersistent());
  EXPECT_TRUE(world.log().contains("not kept this session"));
  EXPECT_TRUE(s.reportScore("best", 9));
  EXPECT_EQ(s.bestScore("best"), 9);
}

TEST_F(LocalGameServicesTest, LivesNextToThePreferenceStore) {
  rt::Log log;
  log.setEchoToStderr(false);
  std::string error;
  auto prefs = rt::PrefStore::open(folder.path(), log, &error);
  ASSERT_TRUE(prefs) << error;
  prefs->setInt("coins", 5);
  prefs->commit();
  // Derived from the store's own path, so both databases share a folder wherever the store puts
  // its file.
  std::string path = (fs::path(prefs->path()).parent_path() / LocalGameServices::kFileName).string();
  LocalGameServices s(world, path);
  EXPECT_TRUE(s.isPersistent());
  EXPECT_TRUE(s.reportScore("best", 3));
  prefs->setInt("coins", 6);
  prefs->commit();
  // The second commit happens while the services' database is open and has been written to;
  // nothing pending means that it went through.
  EXPECT_EQ(prefs->pendingCount(), 0u) << "neither locks the other out";
}

TEST_F(LocalGameServicesTest, TheScreensListWhatIsStoredAndClose) {
  auto s = open();
  s->showAchievements();
  ASSERT_TRUE(s->isScreenShown());
  EXPECT_EQ(s->screenLines(), std::vector<std::string>{"No achievements yet"});
  ASSERT_TRUE(s->pressClose());
  EXPECT_FALSE(s->isScreenShown());

  // Starting at 10 keeps every name at two digits, board10 to board23, so sorting by text and by
  // number agree.
  for (int i = 0; i < 14; ++i) s->reportScore("board" + std::to_string(10 + i), i);
  s->showLeaderboard();
  ASSERT_TRUE(s->isScreenShown());
  const auto& lines = s->screenLines();
  // The closing "and 5 more" takes a line of its own: 14 boards less 5 leaves 9 listed, which with
  // that line makes 10.
  ASSERT_EQ(lines.size(), LocalGameServices::kMaxRows);
  EXPECT_EQ(lines.front(), "board10   0");
  EXPECT_EQ(lines.back(), "and 5 more");
  auto* row = s->screenRoot()->findChild("Card")->findChild("Row0");
  ASSERT_TRUE(row);
  // Each row: the place, the board as the player reads it, whose score and the score.
  EXPECT_EQ(row->findChild("Badge")->findChild("Rank")->getComponent<rt::Text>()->text(), "1");
  // The row shows the id with a capital first letter, while screenLines() keeps it as stored.
  EXPECT_EQ(row->findChild("Name")->getComponent<rt::Text>()->text(), "Board10");
  EXPECT_EQ(row->findChild("Player")->getComponent<rt::Text>()->text(), "You");
  EXPECT_EQ(row->findChild("Value")->getComponent<rt::Text>()->text(), "0");
  frames(1);
  ASSERT_TRUE(s->closeButton());
  tapOn(s->closeButton()->object());
  EXPECT_FALSE(s->isScreenShown());

  // The player's name from the settings; an achievement shows its star and state.
  s->setPlayerName("Ana");
  s->setPlayerName("");  // keeps the name before
  s->showLeaderboard();
  // Looked up again after each show, because the earlier row belonged to a screen that has been
  // closed.
  row = s->screenRoot()->findChild("Card")->findChild("Row0");
  EXPECT_EQ(row->findChild("Player")->getComponent<rt::Text>()->text(), "Ana");
  s->unlockAchievement("first_ring");
  // The leaderboard is still up here, so the achievements screen has to take its place without a
  // close in between.
  s->showAchievements();
  row = s->screenRoot()->findChild("Card")->findChild("Row0");
  ASSERT_TRUE(row && row->findChild("Badge") && row->findChild("State"));
  EXPECT_EQ(row->findChild("Badge")->findChild("Icon")->getComponent<rt::Text>()->text(), "\u2605");
  EXPECT_EQ(row->findChild("State")->getComponent<rt::Text>()->text(), "Unlocked");
}

}  // namespace
