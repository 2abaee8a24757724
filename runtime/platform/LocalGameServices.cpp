/*
 * Keeps one player's scores and achievements in a local SQLite database and answers the game as an
 * online game service would. The constructor opens the profile file, or falls back to an in-memory
 * database with the same tables; either way reads and writes go through six statements prepared
 * once on db_, and a null statement means there is no database to ask. Writes and direct reads
 * happen at once, while signIn and loadPlayerScore answer through the platform queue after
 * latency_. Signing in gates loadPlayerScore alone: scores and unlocks are stored without it. The
 * two list screens turn stored rows into Row values and share showScreen, whose card replaces the
 * one before it.
 */
#include "runtime/platform/LocalGameServices.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "runtime/platform/PlatformQueue.h"
#include "runtime/platform/ProfileDatabase.h"
#include "runtime/platform/profile_sync.h"
#include "runtime/platform/overlay_widgets.h"
#include "runtime/scene/SceneObject.h"
#include "runtime/scene/World.h"

namespace fs = std::filesystem;

namespace rt {

namespace {

// Marks the file as this game's services database ("Rsvc" in ASCII).
constexpr int kApplicationId = 0x52737663;
constexpr int kFormatVersion = 1;

// The two tables exactly as SQLite keeps them in the file's schema.
constexpr const char* kCreateScores =
    "CREATE TABLE scores("
    "  board TEXT PRIMARY KEY NOT NULL,"
    "  score INTEGER NOT NULL,"
    "  updated_at INTEGER NOT NULL"
    ") WITHOUT ROWID";
// seq keeps the order of unlocking, which unlocked_at cannot do alone: it holds whole seconds, so
// two unlocks in one second would tie.
constexpr const char* kCreateAchievements =
    "CREATE TABLE achievements("
    "  id TEXT PRIMARY KEY NOT NULL,"
    "  unlocked_at INTEGER NOT NULL,"
    "  seq INTEGER NOT NULL"
    ") WITHOUT ROWID";

// Only a higher score replaces the stored one; changes() says whether it did.
constexpr const char* kUpsertScore =
    "INSERT INTO scores(board, score, updated_at) VALUES (?1, ?2, ?3)"
    " ON CONFLICT(board) DO UPDATE SET score = excluded.score, updated_at = excluded.updated_at"
    " WHERE excluded.score > scores.score";
constexpr const char* kSelectScore = "SELECT score FROM scores WHERE board = ?1";
constexpr const char* kSelectBoards = "SELECT board, score FROM scores ORDER BY board";
// A known id is ignored, so its first unlock time and seq stay. A new one gets the highest seq
// plus one, and COALESCE makes that 1 in an empty table.
constexpr const char* kInsertAchievement =
    "INSERT OR IGNORE INTO achievements(id, unlocked_at, seq)"
    " VALUES (?1, ?2, (SELECT COALESCE(MAX(seq), 0) + 1 FROM achievements))";
constexpr const char* kSelectAchievement = "SELECT 1 FROM achievements WHERE id = ?1";
constexpr const char* kSelectAchievements =
    "SELECT id, unlocked_at FROM achievements ORDER BY seq";

// The screens in the game's own look: a light lilac card with a purple
// header, white rows with a round badge in front.
constexpr float kCardWidth = 920;
// Heights in canvas units that showScreen adds up: three rows give a card of 190 + 3 * 120 + 250 =
// 800.
constexpr float kHeaderHeight = 190;
constexpr float kRowHeight = 120;
constexpr float kFooterHeight = 250;
constexpr Color kScreenBackdrop{0.09f, 0.06f, 0.18f, 0.88f};
constexpr Color kCardLilac = Color::rgb(0xF3F0FF);
constexpr Color kHeaderPurple = Color::rgb(0x7B5CFF);
constexpr Color kRowFill = Color::rgb(0xFFFFFF);
constexpr Color kRowShade = Color::rgb(0xFFFFFF);
constexpr Color kRankBlue = Color::rgb(0x3D7BF7);
constexpr Color kStarGold = Color::rgb(0xFFB627);

// "leaderboard_levels" -> "Levels", "achievement_first_clear" -> "First
// clear": an id as the player reads it.
std::string boardTitle(std::string_view board) {
  std::string s(board);
  // The size test keeps an id that is nothing but a prefix, which would otherwise leave an empty
  // title.
  for (std::string_view prefix : {"leaderboard_", "achievement_"})
    if (s.rfind(prefix, 0) == 0 && s.size() > prefix.size()) s = s.substr(prefix.size());
  for (char& c : s)
    if (c == '_') c = ' ';
  // Only ASCII a to z is raised; a digit or the first byte of a UTF-8 character stays as it is.
  if (!s.empty() && s[0] >= 'a' && s[0] <= 'z') s[0] = char(s[0] - 'a' + 'A');
  return s;
}

// A row of either table: a text id and two integers.
bool isIdAndTwoIntegers(const dbimage::Row& row) {
  using Type = dbimage::Value::Type;
  return row.size() == 3 && row[0].type == Type::Text && row[1].type == Type::Integer &&
         row[2].type == Type::Integer;
}

}  // namespace

// Built on the first call and shared from then on, so the constructor and refusalOf judge a file
// by the same description.
const DatabaseLayout& LocalGameServices::databaseLayout() {
  static const DatabaseLayout layout = [] {
    DatabaseLayout l;
    l.description = "game services database";
    l.applicationId = kApplicationId;
    l.formatVersion = kFormatVersion;
    // Two rows of one board keep the better score, two of one achievement the earlier
    // unlock: what the player reached never goes back.
    l.tables.push_back({"scores", kCreateScores, isIdAndTwoIntegers,
                        [](const dbimage::Row& first, const dbimage::Row& second) {
                          // True when the second row should win: 55 after 40 replaces it, and an
                          // equal score leaves the first row in place.
                          return second[1].integer > first[1].integer;
                        }});
    l.tables.push_back({"achievements", kCreateAchievements, isIdAndTwoIntegers,
                        [](const dbimage::Row& first, const dbimage::Row& second) {
                          // The comparison runs the other way here, since the smaller time is the
                          // earlier unlock; seq plays no part in the choice.
                          return second[1].integer < first[1].integer;
                        }});
    // One statement for each table, shaped like the real writes. The score probe leaves out the
    // WHERE of kUpsertScore, so on a conflict it updates the row whatever score is stored.
    l.writeProbe = {
        "INSERT INTO scores(board, score, updated_at) VALUES ('', 0, 0) ON CONFLICT(board)"
        " DO UPDATE SET score = excluded.score, updated_at = excluded.updated_at",
        "INSERT OR IGNORE INTO achievements(id, unlocked_at, seq)"
        " VALUES ('', 0, (SELECT COALESCE(MAX(seq), 0) + 1 FROM achievements))"};
    return l;
  }();
  return layout;
}

namespace {

// The day in the machine's own time zone, so an unlock shortly after local midnight carries the
// new date even where UTC is still on the day before.
std::string localDate(int64_t unixSeconds) {
  std::time_t t = std::time_t(unixSeconds);
  std::tm parts{};
  localtime_r(&t, &parts);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &parts);
  return text;
}

// Ids come from the game; a log line shows them on one line.
std::string printable(std::string_view text) {
  std::string out;
  // The unsigned char matters: as a signed char, the bytes of a UTF-8 character would be negative,
  // test below 0x20 and turn into '?'. A newline does become '?', so "a\nb" gives "a?b".
  for (unsigned char c : text) out += c < 0x20 || c == 0x7f ? '?' : char(c);
  return out;
}

// Makes a shared statement ready for its next use on every way out of a method. It runs after the
// return value is computed, so columns, sqlite3_changes and the error text are read before the
// reset.
struct Reset {
  sqlite3_stmt* st;
  ~Reset() {
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
  }
};

// The length is passed because a string_view need not end in a zero byte, and SQLITE_TRANSIENT
// makes SQLite take its own copy, so the text may go away after the call.
void bindText(sqlite3_stmt* st, int index, std::string_view text) {
  sqlite3_bind_text64(st, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

}  // namespace

LocalGameServices::LocalGameServices(World& world, std::string databasePath)
    : world_(world), queue_(world.system<PlatformQueue>()), path_(std::move(databasePath)) {
  // An empty path asks for a session in memory and is no error, so nothing is logged.
  if (path_.empty()) {
    openInMemory();
    return;
  }
  std::string problem;
  bool refused = false;
  std::error_code ec;
  fs::path folder = fs::path(path_).parent_path();
  // The error code overload keeps a failure here from throwing; the open below decides whether the
  // file can be used.
  if (!folder.empty()) fs::create_directories(folder, ec);
  database_ = ProfileDatabase::open(path_, databaseLayout(), world_.log(), &problem, &refused);
  if (database_) {
    // db_ is borrowed from database_ in this case; closeDatabase relies on that to tell who closes
    // the connection.
    db_ = database_->handle();
    if (prepareAll(&problem)) {
      persistent_ = true;
      return;
    }
    // Some statements may already be prepared on the file. They must be finalized and the file
    // released before openInMemory fills the same slots.
    closeDatabase();
  }
  // refusal_ is set only when the open reported a refusal; other problems reach the log alone.
  if (refused) refusal_ = problem;
  world_.log().error("game services: " + problem +
                     "; scores and achievements are not kept this session");
  openInMemory();
}

std::string LocalGameServices::refusalOf(const std::string& databasePath) {
  return ProfileDatabase::refusal(databasePath, databaseLayout());
}

// Queued tasks and the Close button's listener hold this object's pointer, so both are removed
// before the members go. The queue is looked up again and checked, because the world may no longer
// have it.
LocalGameServices::~LocalGameServices() {
  if (PlatformQueue* q = world_.findSystem<PlatformQueue>()) q->cancelOwner(this);
  overlay::dismiss(world_, screen_.get());
  closeDatabase();
}

// Stops at the first failure and leaves the earlier statements prepared; both callers then run
// closeDatabase, which finalizes them. `problem` must not be null.
bool LocalGameServices::prepareAll(std::string* problem) {
  struct {
    sqlite3_stmt** slot;
    const char* sql;
  } statements[] = {
      {&upsertScore_, kUpsertScore},
      {&selectScore_, kSelectScore},
      {&selectBoards_, kSelectBoards},
      {&insertAchievement_, kInsertAchievement},
      {&selectAchievement_, kSelectAchievement},
      {&selectAchievements_, kSelectAchievements},
  };
  for (auto& s : statements) {
    // The persistent flag tells SQLite that the statement will be kept and reused many times.
    int rc = sqlite3_prepare_v3(db_, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.slot, nullptr);
    if (rc != SQLITE_OK) {
      *problem = std::string("cannot prepare the services statements: ") + sqlite3_errmsg(db_);
      return false;
    }
  }
  return true;
}

// Creates the same two tables and prepares the same statements, so no other method needs to know
// which kind of database it has. path_ is emptied because no file backs the session any more.
void LocalGameServices::openInMemory() {
  persistent_ = false;
  path_.clear();
  std::string problem;
  if (sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
          SQLITE_OK ||
      sqlite3_exec(db_, (std::string(kCreateScores) + ";" + kCreateAchievements).c_str(), nullptr,
                   nullptr, nullptr) != SQLITE_OK ||
      !prepareAll(&problem)) {
    // Out of memory at start-up: the services answer "nothing" from here on.
    world_.log().error("game services: cannot start an in-memory database");
    // Closes whatever part did succeed and leaves the statements null, which is what the early
    // returns in the methods below test for.
    closeDatabase();
  }
}

// Statements go before their connection. Finalizing a null one does nothing, so this may run after
// a partial prepareAll or a second time.
void LocalGameServices::closeDatabase() {
  for (sqlite3_stmt** st : {&upsertScore_, &selectScore_, &selectBoards_, &insertAchievement_,
                            &selectAchievement_, &selectAchievements_}) {
    sqlite3_finalize(*st);
    *st = nullptr;
  }
  // With a file, database_ owns the connection and db_ is only a copy of its handle; closing db_
  // here too would close it twice.
  if (database_) {
    database_.reset();
  } else if (db_) {
    sqlite3_close_v2(db_);  // the in-memory database
  }
  db_ = nullptr;
}

// Logs the first failure of a run and stays quiet until a write succeeds and clears writeFailed_.
// Three failures in a row give one line; a success and then another failure give a second.
void LocalGameServices::noteWriteFailure(const char* what) {
  if (!writeFailed_)
    world_.log().error(std::string("game services: cannot save ") + what + ": " +
                       (db_ ? sqlite3_errmsg(db_) : "no database"));
  writeFailed_ = true;
}

void LocalGameServices::setLatency(float seconds) {
  // Anything not finite, zero or negative means no delay, and the rest is capped at a minute: 90
  // becomes 60, while infinity becomes 0.
  latency_ = std::isfinite(seconds) && seconds > 0 ? std::min(seconds, 60.0f) : 0;
}

// ---------------------------------------------------------------- sign-in

void LocalGameServices::signIn(std::function<void()> done) {
  if (done) signInWaiting_.push_back(std::move(done));
  // A call during a sign-in only adds its callback to the waiting list; the one pending task
  // answers them all.
  if (signingIn_) return;
  // Someone already signed in still gets the answer through the queue, with no delay, so `done` is
  // not run from inside signIn.
  bool already = signedIn_;
  signingIn_ = true;
  queue_.post(this, already ? 0 : latency_, [this, already] {
    // The flags change before any callback runs, so a callback that calls signIn again posts a new
    // task instead of joining this one, which is already emptying the list.
    signingIn_ = false;
    signedIn_ = true;
    // The list is moved out first, as a callback may push to signInWaiting_ while this loop runs.
    auto waiting = std::move(signInWaiting_);
    signInWaiting_.clear();
    if (!already) world_.log().info("game services: signed in (local player)");
    for (auto& fn : waiting)
      if (fn) fn();
    if (already) return;
    // A listener may add or remove listeners: run over the ids of this moment.
    std::vector<int> ids;
    for (auto& l : signedInListeners_) ids.push_back(l.first);
    for (int id : ids) {
      // Looked up afresh each time: a listener removed by an earlier one is skipped, and one added
      // during the loop has no id in the list and waits for a later sign-in.
      auto it = std::find_if(signedInListeners_.begin(), signedInListeners_.end(),
                             [id](auto& l) { return l.first == id; });
      if (it == signedInListeners_.end() || !it->second) continue;
      // Called through a copy, because a listener that removes itself would destroy the stored
      // function while it runs.
      auto fn = it->second;
      fn();
    }
  });
}

// Ids count up and are not handed out again, so removing a stale id cannot hit a newer listener.
int LocalGameServices::addSignedInListener(std::function<void()> fn) {
  int id = nextListenerId_++;
  signedInListeners_.emplace_back(id, std::move(fn));
  return id;
}

void LocalGameServices::removeSignedInListener(int id) {
  std::erase_if(signedInListeners_, [id](auto& l) { return l.first == id; });
}

// ---------------------------------------------------------------- leaderboards

bool LocalGameServices::reportScore(std::string_view board, int64_t score) {
  if (board.empty()) {
    world_.log().warning("game services: a score without a board was not kept");
    return false;
  }
  if (!upsertScore_) return false;
  Reset reset{upsertScore_};
  bindText(upsertScore_, 1, board);
  sqlite3_bind_int64(upsertScore_, 2, score);
  sqlite3_bind_int64(upsertScore_, 3, int64_t(std::time(nullptr)));
  if (sqlite3_step(upsertScore_) != SQLITE_DONE) {
    noteWriteFailure("a score");
    return false;
  }
  // A statement that ran ends the run of failures, even if the score was too low to change
  // anything.
  writeFailed_ = false;
  // No change means the stored score is as high or higher. With 120 stored, 100 or 120 returns
  // false and 150 replaces it; the first score of a board is inserted whatever its value.
  if (sqlite3_changes(db_) == 0) return false;
  profileFilesChanged();
  return true;
}

std::optional<int64_t> LocalGameServices::bestScore(std::string_view board) const {
  if (!selectScore_) return std::nullopt;
  Reset reset{selectScore_};
  bindText(selectScore_, 1, board);
  // A board without a score gives no row and so nullopt, which keeps it apart from a stored score
  // of 0.
  if (sqlite3_step(selectScore_) != SQLITE_ROW) return std::nullopt;
  return sqlite3_column_int64(selectScore_, 0);
}

std::vector<LocalGameServices::BoardScore> LocalGameServices::boards() const {
  std::vector<BoardScore> out;
  if (!selectBoards_) return out;
  Reset reset{selectBoards_};
  while (sqlite3_step(selectBoards_) == SQLITE_ROW) {
    // SQLite's text pointer lasts only until the next step or reset, so push_back copies it into a
    // string at once.
    auto* id = reinterpret_cast<const char*>(sqlite3_column_text(selectBoards_, 0));
    out.push_back({id ? id : "", sqlite3_column_int64(selectBoards_, 1)});
  }
  return out;
}

void LocalGameServices::loadPlayerScore(std::string_view boardId, ScoreCallback done) {
  // The task keeps its own copy of the board id, since the caller's view may be gone when it runs.
  queue_.post(this, latency_, [this, board = std::string(boardId), done = std::move(done)] {
    std::optional<int64_t> score;
    // Tested when the answer is due, not when it was asked for, so a sign-in that completes in
    // between counts. A signed-out player gets the callback with nullopt.
    if (signedIn_) score = bestScore(board);
    if (done) done(board, score);
  });
}

// ---------------------------------------------------------------- achievements

bool LocalGameServices::unlockAchievement(std::string_view id) {
  if (id.empty()) {
    world_.log().warning("game services: an achievement without an id was not unlocked");
    return false;
  }
  if (!insertAchievement_) return false;
  Reset reset{insertAchievement_};
  bindText(insertAchievement_, 1, id);
  sqlite3_bind_int64(insertAchievement_, 2, int64_t(std::time(nullptr)));
  if (sqlite3_step(insertAchievement_) != SQLITE_DONE) {
    noteWriteFailure("an achievement");
    return false;
  }
  writeFailed_ = false;
  // Zero changes means the id was already unlocked. The caller then gets false, and neither the
  // log nor profileFilesChanged hears of it.
  bool fresh = sqlite3_changes(db_) > 0;
  if (fresh) profileFilesChanged();
  if (fresh) world_.log().info("game services: achievement unlocked: " + printable(id));
  return fresh;
}

bool LocalGameServices::isUnlocked(std::string_view id) const {
  if (!selectAchievement_) return false;
  Reset reset{selectAchievement_};
  bindText(selectAchievement_, 1, id);
  return sqlite3_step(selectAchievement_) == SQLITE_ROW;
}

std::vector<LocalGameServices::Achievement> LocalGameServices::achievements() const {
  std::vector<Achievement> out;
  if (!selectAchievements_) return out;
  Reset reset{selectAchievements_};
  while (sqlite3_step(selectAchievements_) == SQLITE_ROW) {
    auto* id = reinterpret_cast<const char*>(sqlite3_column_text(selectAchievements_, 0));
    out.push_back({id ? id : "", sqlite3_column_int64(selectAchievements_, 1)});
  }
  return out;
}

// ---------------------------------------------------------------- screens

void LocalGameServices::showLeaderboard() {
  std::vector<Row> rows;
  // Only this player's scores are kept here: each board's row is their place.
  for (auto& b : boards())
    rows.push_back({printable(b.board), std::to_string(b.score), "1", printable(playerName_), ""});
  showScreen("Leaderboards", std::move(rows), "No scores yet");
}

void LocalGameServices::showAchievements() {
  std::vector<Row> rows;
  for (auto& a : achievements())
    rows.push_back({printable(a.id), localDate(a.unlockedAt), "", "", "Unlocked"});
  showScreen("Achievements", std::move(rows), "No achievements yet");
}

// Takes both kinds of row: a filled rank makes it a leaderboard row, a filled state without a rank
// an achievement, and a name alone a plain line of text.
void LocalGameServices::showScreen(std::string title, std::vector<Row> rows,
                                   std::string emptyLine) {
  overlay::dismiss(world_, screen_.get());  // one screen at a time
  // Noted before the placeholder goes in, because rows is no longer empty after that.
  const bool empty = rows.empty();
  if (empty) rows.push_back({std::move(emptyLine), "", "", "", ""});
  if (rows.size() > kMaxRows) {
    // One place is given up for the closing line, so the count includes the row it displaces. Were
    // kMaxRows 8, ten rows would show seven and then "and 3 more".
    size_t more = rows.size() - (kMaxRows - 1);
    rows.resize(kMaxRows - 1);
    rows.push_back({"and " + std::to_string(more) + " more", "", "", "", ""});
  }
  Canvas& canvas = overlay::createCanvas(world_, "GameServicesScreen", overlay::kCardSortOrder);
  SceneObject& root = canvas.object();
  overlay::backdrop(world_, root, kScreenBackdrop);
  // The card fits its rows (at least two rows' room, so an empty one is no sliver).
  const float listHeight = float(std::max<size_t>(rows.size(), 2)) * kRowHeight;
  // Positions below are measured from the card's centre with y upwards, so half of cardSize.y is
  // its top edge.
  const Vec2 cardSize{kCardWidth, kHeaderHeight + listHeight + kFooterHeight};
  Image& card = overlay::panel(world_, root, "Card", cardSize, {0, 0}, kCardLilac, 56);
  Image& header = overlay::panel(world_, card.object(), "Header", {kCardWidth, kHeaderHeight},
                                 {0, cardSize.y * 0.5f - kHeaderHeight * 0.5f}, kHeaderPurple, 56);
  overlay::label(world_, header.object(), "Title", title, 72, Color::white(), {820, 120}, {0, 0});
  // Centre of the first row, 10 units below a tight fit under the header. With two rows the card
  // is 680 high, so top is 340 - 190 - 60 - 10 = 80 and the second row sits at -40.
  const float top = cardSize.y * 0.5f - kHeaderHeight - kRowHeight * 0.5f - 10;
  std::vector<std::string> lines;
  for (size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    const float y = top - float(i) * kRowHeight;
    // The plain text of each row, kept for screenLines_ with the id as stored rather than its
    // boardTitle form.
    lines.push_back(row.value.empty() ? row.name : row.name + "   " + row.value);
    if (empty || (row.value.empty() && row.rank.empty() && row.state.empty())) {
      // A line of its own: the empty list, or how many more there are.
      SceneObject& band = overlay::panel(world_, card.object(), "Row" + std::to_string(i),
                                         {820, kRowHeight - 16}, {0, y}, kCardLilac, 30)
                              .object();
      overlay::label(world_, band, "Name", row.name, 44, overlay::kMutedInk, {780, 70}, {0, 0});
      continue;
    }
    Image& band = overlay::panel(world_, card.object(), "Row" + std::to_string(i),
                                 {820, kRowHeight - 16}, {0, y}, i % 2 ? kRowShade : kRowFill, 30);
    band.setBottomEdge(5, Color::rgb(0xD9D2F5));
    SceneObject& b = band.object();
    const bool board = !row.rank.empty();
    // A corner radius of 38 on a 76-unit square makes the badge a circle.
    Image& badge = overlay::panel(world_, b, "Badge", {76, 76}, {-360, 0},
                                  board ? kRankBlue : kStarGold, 38);
    overlay::label(world_, badge.object(), board ? "Rank" : "Icon",
                   board ? row.rank : std::string("\u2605"), board ? 40 : 46, Color::white(),
                   {76, 76}, {0, 2});
    if (board) {
      // The board above the player's name, the score at the right.
      overlay::label(world_, b, "Name", boardTitle(row.name), 28,
                     overlay::kMutedInk, {440, 40}, {-90, 22}, TextAlignment::MiddleLeft);
      overlay::label(world_, b, "Player", row.player, 42, overlay::kInk, {440, 56}, {-90, -14},
                     TextAlignment::MiddleLeft);
      overlay::label(world_, b, "Value", row.value, 52, kHeaderPurple, {240, 70}, {270, 0},
                     TextAlignment::MiddleRight);
    } else {
      overlay::label(world_, b, "Name", boardTitle(row.name), 40, overlay::kInk, {470, 56},
                     {-75, 14}, TextAlignment::MiddleLeft);
      overlay::label(world_, b, "State", row.state, 30, Color::rgb(0x22A861), {470, 40}, {-75, -24},
                     TextAlignment::MiddleLeft);
      overlay::label(world_, b, "Value", row.value, 32, overlay::kMutedInk, {240, 60}, {270, 0},
                     TextAlignment::MiddleRight);
    }
  }
  Button& close = overlay::pillButton(world_, card.object(), "Close", "Close", {420, 140},
                                      {0, -cardSize.y * 0.5f + 125});
  // Clears the stored state along with the screen, so closeButton finds nothing and no lines of a
  // closed screen remain.
  close.addListener([this] {
    overlay::dismiss(world_, screen_.get());
    screen_.reset();
    close_.reset();
    screenLines_.clear();
  });
  // Stored only now that the card is complete; the next showScreen, the Close button and the
  // destructor all dismiss through screen_.
  screen_ = &root;
  close_ = &close;
  screenLines_ = std::move(lines);
}

Button* LocalGameServices::closeButton() const {
  Button* b = close_.get();
  // A button that exists but cannot be pressed counts as absent, so pressClose does no more than a
  // tap could.
  return b && b->isInteractable() ? b : nullptr;
}

bool LocalGameServices::pressClose() {
  Button* b = closeButton();
  if (b) b->click();
  // After the click b is only compared with null, not followed, because the listener has taken the
  // screen down by then.
  return b != nullptr;
}

}  // namespace rt
