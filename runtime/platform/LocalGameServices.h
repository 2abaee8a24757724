// LocalGameServices: sign-in, leaderboards and achievements, kept on this
// machine in the profile folder.
//
// The data lives in its own SQLite file next to the preference store
// ("services.db" beside "prefs.db"): the store holds an exclusive lock on its
// own database for the whole session, so a second connection could not share
// that file. Every statement is prepared once with bound parameters; board
// and achievement ids never become SQL text.
//
// The file is opened and checked as ProfileDatabase.h describes, as the
// preference store's is: a damaged file of this game is salvaged, another
// application's file or an older format is moved aside, each with one warning.
// When no file can be used at all (a read-only folder, a file of a newer game
// version or an unknown layout, which is left exactly as it was) the services
// run from memory for the session and one error line says that nothing will be
// kept; refusal() tells the application, which does not start on such a file.
//
// Answers (sign-in, a player's score) come on a later frame after a short
// latency, through the World's PlatformQueue. Scores and achievements are
// written at once, signed in or not: they are the player's own, local data.
// The leaderboard and achievement screens are overlay cards (see
// overlay_widgets.h) closed by their Close button.
//
// Used from the main loop only; must not outlive its World.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/platform/services.h"
#include "runtime/scene/Ref.h"
#include "runtime/scene/SceneObject.h"  // the inline accessors of the screen below

struct sqlite3;
struct sqlite3_stmt;

namespace rt {

class Button;
class PlatformQueue;
class ProfileDatabase;
struct DatabaseLayout;
class SceneObject;
class World;

class LocalGameServices final : public GameServices {
 public:
  static constexpr const char* kFileName = "services.db";
  static constexpr float kDefaultLatency = 0.3f;
  // Rows shown on a screen; the rest are summed up in one line.
  static constexpr size_t kMaxRows = 10;

  struct BoardScore {
    std::string board;
    int64_t score = 0;
  };
  struct Achievement {
    std::string id;
    int64_t unlockedAt = 0;  // Unix seconds
  };

  // Opens (creating if needed) the database at `databasePath`; an empty path
  // runs from memory.
  LocalGameServices(World& world, std::string databasePath);
  ~LocalGameServices() override;
  LocalGameServices(const LocalGameServices&) = delete;
  LocalGameServices& operator=(const LocalGameServices&) = delete;

  // The database file, empty when running from memory.
  const std::string& path() const { return path_; }
  bool isPersistent() const { return persistent_; }
  // Why the file was refused (a newer format, an unknown layout), or empty.
  const std::string& refusal() const { return refusal_; }
  // The line that refuses the file at `databasePath`, or empty when it would be
  // used: read only, so the application can ask before anything else is made.
  static std::string refusalOf(const std::string& databasePath);
  // The file's layout as ProfileDatabase opens and salvages it (for tests and tools).
  static const DatabaseLayout& databaseLayout();

  void setLatency(float seconds);
  float latency() const { return latency_; }

  // ---- sign-in ----
  // Signs the local player in after the latency; then `done` (optional) and
  // every signed-in listener run. A call while signed in only answers `done`,
  // on a later frame.
  void signIn(std::function<void()> done = {});
  bool isSignedIn() const { return signedIn_; }
  // GameServices' names for the same: initialize() signs in.
  void initialize() override { signIn(); }
  bool isInitialized() const override { return signedIn_; }
  // Runs `fn` each time the player signs in; returns an id for removal.
  int addSignedInListener(std::function<void()> fn) override;
  void removeSignedInListener(int id) override;

  // ---- leaderboards ----
  // Keeps the best (highest) score per board; true when this one became it.
  // An empty board id is refused with a warning.
  bool reportScore(std::string_view board, int64_t score);
  // GameServices' order: the score, then the board.
  void reportScore(int64_t score, std::string_view board) override { reportScore(board, score); }
  std::optional<int64_t> bestScore(std::string_view board) const;
  // Every board with its best score, by board id.
  std::vector<BoardScore> boards() const;
  // The signed-in player's best on `board`, on a later frame after the
  // latency: nullopt when there is none or nobody is signed in.
  void loadPlayerScore(std::string_view board, ScoreCallback done) override;

  // ---- achievements ----
  // True the first time an id is unlocked; later unlocks change nothing.
  bool unlockAchievement(std::string_view id) override;
  bool isUnlocked(std::string_view id) const;
  // Every unlocked achievement, in the order they were unlocked.
  std::vector<Achievement> achievements() const;

  // ---- screens ----
  // The name the leaderboards show on the player's rows ("You" unless set;
  // an empty name keeps the one before).
  void setPlayerName(std::string name) {
    if (!name.empty()) playerName_ = std::move(name);
  }
  const std::string& playerName() const { return playerName_; }
  void showLeaderboard() override;
  void showAchievements() override;
  bool isScreenShown() const { return screen_.get() != nullptr; }
  SceneObject* screenRoot() const { return screen_.get(); }
  // The lines listed on the screen that is up (empty when none is).
  const std::vector<std::string>& screenLines() const { return screenLines_; }
  Button* closeButton() const;
  // Presses Close as a tap would; false when no screen is up.
  bool pressClose();

 private:
  bool prepareAll(std::string* problem);
  void openInMemory();
  void closeDatabase();
  void noteWriteFailure(const char* what);
  struct Row {
    std::string name, value;
    std::string rank;    // leaderboards: the place, shown in a badge
    std::string player;  // leaderboards: whose score it is
    std::string state;   // achievements: shown beside a star badge
  };
  void showScreen(std::string title, std::vector<Row> rows, std::string emptyLine);

  World& world_;
  PlatformQueue& queue_;
  std::string path_;
  std::string refusal_;
  std::string playerName_ = "You";
  bool persistent_ = false;
  float latency_ = kDefaultLatency;
  std::unique_ptr<ProfileDatabase> database_;  // the file; null when running from memory
  sqlite3* db_ = nullptr;                       // database_'s connection, or the memory one
  sqlite3_stmt* upsertScore_ = nullptr;
  sqlite3_stmt* selectScore_ = nullptr;
  sqlite3_stmt* selectBoards_ = nullptr;
  sqlite3_stmt* insertAchievement_ = nullptr;
  sqlite3_stmt* selectAchievement_ = nullptr;
  sqlite3_stmt* selectAchievements_ = nullptr;
  bool writeFailed_ = false;  // the last write failed (logged once until one succeeds)

  bool signedIn_ = false, signingIn_ = false;
  std::vector<std::function<void()>> signInWaiting_;
  std::vector<std::pair<int, std::function<void()>>> signedInListeners_;
  int nextListenerId_ = 1;

  Ref<SceneObject> screen_;
  Ref<Button> close_;
  std::vector<std::string> screenLines_;
};

}  // namespace rt
