// The preference store opening its own files after they were damaged.
//
// A few profiles are saved through the store once at start: a closed one (prefs.db
// alone) and one whose game was killed after some frames (prefs.db and the prefs.db-wal
// it left), each in a small and a larger form (interior and overflow pages). An input
// picks one, says which bytes of prefs.db and prefs.db-wal change and how, and whether
// the log's checksums are made to fit the damage (as if the bytes were wrong before the
// writer summed them); then the store opens the folder. Whatever the damage:
// - a refused profile (error, no store) is left byte for byte, with nothing beside it;
// - an opened store reports what it did: Opened (the values it read), Created (nothing
//   to read), Salvaged (the damaged files kept beside, its values counted) or
//   MovedAside (the damaged files kept beside, no values);
// - a write after the open reaches the file: the next session opens it as Opened with
//   exactly the values the first one had, plus that write;
// - the file left at the end passes SQLite's integrity check, and its keys are text,
//   unique and in key order (a key out of order, or a blob, is found by no lookup, so it
//   is never read, and a write adds a second row for it);
// - a second session says nothing the first did not (a row of the wrong kind, left in
//   place, is reported at each start);
// - no crash, hang or leak of memory or file descriptors.
// A value changed inside a sound row is found by the row's own check (format 2): mended
// when one bit flipped, otherwise reported as damage (Salvaged, the file kept in place).
// An Opened profile may still hold an earlier state of the values, where damage cut the
// log of a killed session short (its later frames no longer count).
#include <dirent.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/platform/PrefStore.h"
#include "runtime/scene/Log.h"

namespace fs = std::filesystem;

namespace {

using Entries = std::vector<rt::PrefStore::Entry>;
using Files = std::map<std::string, std::string>;  // file name -> bytes

constexpr const char* kDb = "prefs.db";
constexpr const char* kWal = "prefs.db-wal";
// Written after every open; no saved profile has it.
constexpr const char* kProbeKey = "fuzz.probe";
constexpr size_t kMaxEdits = 24;

[[noreturn]] void fail(const std::string& what, const rt::Log* log = nullptr) {
  std::fprintf(stderr, "fuzz_prefstore: %s\n", what.c_str());
  if (log) {
    for (const std::string& line : log->captured()) std::fprintf(stderr, "  log: %s\n", line.c_str());
  }
  std::abort();
}

void check(bool ok, const std::string& what, const rt::Log* log = nullptr) {
  if (!ok) fail(what, log);
}

bool sameEntries(const Entries& a, const Entries& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
    return x.key == y.key && x.kind == y.kind && x.value == y.value;
  });
}

std::string describe(const Entries& entries) {
  std::string text;
  for (const auto& e : entries) text += "\n    " + e.key + " " + e.kind + " " + e.value;
  return text;
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

void writeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  check(bool(out), "cannot write " + path.string());
}

Files snapshot(const fs::path& folder) {
  Files files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    files[entry.path().filename().string()] = readFile(entry.path());
  }
  return files;
}

int openDescriptors() {
  int count = 0;
  if (DIR* dir = opendir("/proc/self/fd")) {
    while (dirent* entry = readdir(dir)) count += entry->d_name[0] != '.';
    closedir(dir);
  }
  return count;
}

// ---------------------------------------------------------------------------------------
// The saved profiles

struct Profile {
  std::string db, wal;  // the files' bytes (wal empty: no log file)
  Entries known;        // what the store held when the files were taken
};

// The keys of a player well into the game; `large` adds enough rows for interior pages
// and a string long enough for a chain of overflow pages.
void writeProfile(rt::PrefStore& store, bool large) {
  store.setInt("level", 57);
  store.setInt("highScore", 18250);
  store.setInt("coin", 2330);
  store.setInt("requiredCoin", 1300);
  store.setString("currentBall", "ball12");
  store.setFloat("chestFill", 60.0f);
  store.setFloat("volume", -0.0f);
  store.setInt("chstReward", 4);
  store.setInt("tast4Require", 2);
  store.setString("allBallIsAvailable", "");
  store.setString("name", std::string("a\0b\xff", 4));  // any bytes
  for (const char* key : {"_NEXT_DAILY_REWARD_TIME", "SPIN_NEXT_DAILY_REWARD_TIME",
                          "Ad_TimeSpan_TIME", "OVARO_NEXT_DAILY_REWARD_TIME"}) {
    store.setString(key, "5249212345678901234");
  }
  for (int n = 1; n <= 36; n += 1 + n % 2) store.setString("ball" + std::to_string(n), "isAvailable");
  for (int n = 10; n <= 17; ++n) store.setInt("ball" + std::to_string(n) + "Ad", n % 3);
  if (large) {
    for (int n = 0; n < 240; ++n) store.setInt("stat" + std::to_string(n), n * 7919);
    std::string history;
    for (int n = 0; history.size() < 9000; ++n) history += std::to_string(n * 31) + ",";
    store.setString("history", history);
  }
  store.commit();
}

// Frames of play after the profile was opened again: each frame commits.
void playFrames(rt::PrefStore& store, bool large) {
  for (int frame = 0; frame < 6; ++frame) {
    store.setInt("coin", store.getInt("coin") + 5);
    if (frame == 2) store.setInt("level", 58);
    if (frame == 3) store.setString("ball20", "isAvailable");
    if (frame == 4) store.setFloat("chestFill", 80.0f);
    if (large) store.setInt("stat" + std::to_string(frame * 40), -frame);
    store.commit();
  }
}

std::unique_ptr<rt::PrefStore> openOrFail(const fs::path& folder, rt::Log& log) {
  std::string error;
  auto store = rt::PrefStore::open(folder.string(), log, &error);
  check(bool(store), "cannot open a fresh profile: " + error, &log);
  return store;
}

std::vector<Profile> makeProfiles(const fs::path& root) {
  std::vector<Profile> profiles;
  for (bool large : {false, true}) {
    fs::path folder = root / (large ? "large" : "small");
    fs::create_directories(folder);
    rt::Log log;
    log.setEchoToStderr(false);
    log.setCapture(true);
    Profile closed;
    {
      auto store = openOrFail(folder, log);
      writeProfile(*store, large);
      closed.known = store->dump();
    }
    closed.db = readFile(folder / kDb);
    check(!fs::exists(folder / kWal), "a closed profile kept its log");
    Profile killed;
    {
      auto store = openOrFail(folder, log);
      playFrames(*store, large);
      killed.known = store->dump();
      // What a kill leaves: the files as they are while the game runs.
      killed.db = readFile(folder / kDb);
      killed.wal = readFile(folder / kWal);
    }
    check(!killed.wal.empty(), "a running profile has no log");
    check(log.captured().empty(), "saving the profiles logged", &log);
    profiles.push_back(std::move(closed));
    profiles.push_back(std::move(killed));
  }
  return profiles;
}

// ---------------------------------------------------------------------------------------
// Damage

class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool empty() const { return at_ >= size_; }
  uint32_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  uint32_t number(int bytes) {
    uint32_t value = 0;
    for (int n = 0; n < bytes; ++n) value = value << 8 | byte();
    return value;
  }
  std::string bytes(size_t count) {
    count = std::min(count, size_ - std::min(at_, size_));
    std::string out(reinterpret_cast<const char*>(data_ + at_), count);
    at_ += count;
    return out;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

uint32_t bigEndian32(const std::string& s, size_t at) {
  uint32_t value = 0;
  for (size_t n = 0; n < 4; ++n) value = value << 8 | uint8_t(s[at + n]);
  return value;
}

void putBigEndian32(std::string& s, size_t at, uint32_t value) {
  for (size_t n = 0; n < 4; ++n) s[at + n] = char(value >> (24 - 8 * n));
}

constexpr size_t kPage = 4096;
constexpr size_t kWalHeader = 32;
constexpr size_t kFrameHeader = 24;

// One change to one file, its kind and place read from the input.
void damage(std::string& file, bool isWal, Input& in) {
  uint32_t kind = in.byte() % 8;
  auto offset = [&] { return file.empty() ? 0 : in.number(3) % file.size(); };
  switch (kind) {
    case 0:    // flip bits of one byte
    case 1: {  // set one byte
      if (file.empty()) break;
      size_t at = offset();  // (read before the byte: the input's order is the edit's)
      uint32_t byte = in.byte();
      file[at] = char(kind == 0 ? uint8_t(file[at]) ^ (byte | 1) : byte);
      break;
    }
    case 2: {  // overwrite a run with bytes of the input
      if (file.empty()) break;
      size_t at = offset();
      std::string run = in.bytes(1 + in.byte() % 64);
      file.replace(at, std::min(run.size(), file.size() - at), run.substr(0, file.size() - at));
      break;
    }
    case 3:  // cut the file short
      file.resize(file.empty() ? 0 : in.number(3) % (file.size() + 1));
      break;
    case 4: {  // copy one page (a whole frame in the log) over another
      size_t start = isWal ? kWalHeader : 0;
      size_t block = isWal ? kFrameHeader + kPage : kPage;
      size_t count = file.size() > start ? (file.size() - start) / block : 0;
      uint32_t from = in.byte(), to = in.byte();
      if (count == 0) break;
      std::string page = file.substr(start + (from % count) * block, block);
      file.replace(start + (to % count) * block, block, page);
      break;
    }
    case 5: {  // zero a range
      if (file.empty()) break;
      size_t at = offset();
      size_t length = std::min<size_t>(1 + in.number(2) % 8192, file.size() - at);
      std::fill_n(file.begin() + std::ptrdiff_t(at), length, '\0');
      break;
    }
    case 6:  // grow the file
      file += in.bytes(in.byte());
      if (file.size() % 2) file.append(in.byte() % 4096, '\0');
      break;
    case 7:  // write a 32-bit big-endian number (header fields, page numbers)
      if (file.size() >= 4) {
        size_t at = offset() & ~size_t(3);
        putBigEndian32(file, std::min(at, file.size() - 4), in.number(4));
      }
      break;
  }
}

// Recomputes the checksums of the log's header and of each frame, in the byte order its
// magic number names, so that SQLite reads damaged frames instead of stopping at them.
void fitWalChecksums(std::string& wal) {
  if (wal.size() < kWalHeader) return;
  bool bigEndianWords = bigEndian32(wal, 0) & 1;
  auto word = [&](size_t at) {
    uint32_t value = 0;
    for (size_t n = 0; n < 4; ++n) {
      uint32_t b = uint8_t(wal[at + n]);
      value |= bigEndianWords ? b << (24 - 8 * n) : b << (8 * n);
    }
    return value;
  };
  uint32_t s0 = 0, s1 = 0;
  auto sum = [&](size_t at, size_t length) {
    for (size_t n = 0; n + 8 <= length; n += 8) {
      s0 += word(at + n) + s1;
      s1 += word(at + n + 4) + s0;
    }
  };
  sum(0, 24);
  putBigEndian32(wal, 24, s0);
  putBigEndian32(wal, 28, s1);
  uint32_t pageSize = bigEndian32(wal, 8);
  if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1))) return;
  for (size_t at = kWalHeader; at + kFrameHeader + pageSize <= wal.size();
       at += kFrameHeader + pageSize) {
    sum(at, 8);
    sum(at + kFrameHeader, pageSize);
    putBigEndian32(wal, at + 16, s0);
    putBigEndian32(wal, at + 20, s1);
  }
}

// ---------------------------------------------------------------------------------------
// Checks

// SQLite's integrity check, and keys that are text, unique and in key order.
void checkSound(const fs::path& db) {
  sqlite3* handle = nullptr;
  int rc = sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr);
  check(rc == SQLITE_OK, "cannot open the store's file afterwards");
  sqlite3_stmt* stmt = nullptr;
  auto fails = [&](const std::string& what, bool sqliteSaid = true) {
    std::string message = sqliteSaid ? what + ": " + sqlite3_errmsg(handle) : what;
    sqlite3_finalize(stmt);
    sqlite3_close(handle);
    fail(message);
  };
  if (sqlite3_prepare_v2(handle, "PRAGMA integrity_check", -1, &stmt, nullptr) != SQLITE_OK)
    fails("cannot check the file the store left");
  std::string verdict;
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    verdict += reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    verdict += ' ';
  }
  sqlite3_finalize(stmt);
  stmt = nullptr;
  if (verdict != "ok ") fails("the file the store left fails the integrity check: " + verdict, false);

  if (sqlite3_prepare_v2(handle, "SELECT key FROM prefs", -1, &stmt, nullptr) != SQLITE_OK)
    fails("cannot read the file the store left");
  std::string previous;
  bool first = true;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    bool text = sqlite3_column_type(stmt, 0) == SQLITE_TEXT;
    const void* bytes = sqlite3_column_blob(stmt, 0);
    std::string key(bytes ? static_cast<const char*>(bytes) : "", size_t(sqlite3_column_bytes(stmt, 0)));
    // (The upsert finds no key of another type, so the row would stay, unread, for ever.)
    if (!text) fails("a key that is not text was left: '" + key + "'", false);
    if (!first && !(previous < key)) {
      fails("keys left out of key order or twice: '" + previous + "' before '" + key + "'", false);
    }
    previous = std::move(key);
    first = false;
  }
  if (rc != SQLITE_DONE) fails("cannot read every row of the file the store left");
  sqlite3_finalize(stmt);
  sqlite3_close(handle);
}

enum class Outcome { Opened, Created, Salvaged, MovedAside, Migrated };
constexpr const char* kOutcomeNames[] = {"opened", "created", "salvaged", "moved aside",
                                         "migrated"};

struct Report {
  Outcome outcome;
  size_t valuesKept;
  std::string movedTo;
  size_t valuesDamaged;  // values whose own check failed (mended or kept as read)
};

// The store's own account of its open.
Report reportOf(const rt::PrefStore& store) {
  using O = rt::PrefStore::OpenReport::Outcome;
  const rt::PrefStore::OpenReport& report = store.openReport();
  Outcome outcome = report.outcome == O::Opened     ? Outcome::Opened
                    : report.outcome == O::Created  ? Outcome::Created
                    : report.outcome == O::Salvaged ? Outcome::Salvaged
                    : report.outcome == O::Migrated ? Outcome::Migrated
                                                    : Outcome::MovedAside;
  return {outcome, report.valuesKept, report.movedTo, report.valuesDamaged};
}

// How many inputs ended each way (printed at exit when RINGRISE_FUZZ_STATS is set).
size_t outcomeCounts[6];  // by Outcome, then refused
// Of the salvaged: those found by the rows' own checks alone (the file kept in place).
size_t salvagedInPlace = 0;

struct Setup {
  fs::path root, folder;
  std::vector<Profile> profiles;
};
Setup* setup = nullptr;

void removeRoot() {
  if (!setup) return;
  if (std::getenv("RINGRISE_FUZZ_STATS")) {
    std::fprintf(stderr, "fuzz_prefstore:");
    for (size_t n = 0; n < 5; ++n) std::fprintf(stderr, " %s %zu,", kOutcomeNames[n], outcomeCounts[n]);
    std::fprintf(stderr, " refused %zu (salvaged by the rows' own checks alone %zu)\n",
                 outcomeCounts[5], salvagedInPlace);
  }
  std::error_code ec;
  fs::remove_all(setup->root, ec);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string pattern = (fs::temp_directory_path() / "ringrise-fuzz-XXXXXX").string();
  check(mkdtemp(pattern.data()) != nullptr, "cannot make a temporary folder");
  setup = new Setup{pattern, fs::path(pattern) / "profile", {}};
  std::atexit(removeRoot);
  setup->profiles = makeProfiles(setup->root);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  uint32_t head = in.byte();
  const Profile& profile = setup->profiles[head % setup->profiles.size()];
  std::string db = profile.db, wal = profile.wal;
  for (size_t n = 0; n < kMaxEdits && !in.empty(); ++n) {
    bool onWal = in.byte() & 1;
    damage(onWal ? wal : db, onWal, in);
  }
  if (head & 0x10) fitWalChecksums(wal);

  const fs::path& folder = setup->folder;
  std::error_code ec;
  fs::remove_all(folder, ec);
  fs::create_directories(folder);
  writeFile(folder / kDb, db);
  if (!wal.empty()) writeFile(folder / kWal, wal);
  const Files before = snapshot(folder);
  const int descriptors = openDescriptors();

  rt::Log log;
  log.setEchoToStderr(false);
  log.setCapture(true);
  std::string error;
  auto store = rt::PrefStore::open(folder.string(), log, &error);
  if (!store) {
    check(!error.empty(), "open gave no store and no reason", &log);
    check(snapshot(folder) == before, "a refused profile was changed (" + error + ")", &log);
    check(openDescriptors() == descriptors, "a refused open left a file descriptor open", &log);
    ++outcomeCounts[5];
    return 0;
  }
  const Entries got = store->dump();
  const Report report = reportOf(*store);
  ++outcomeCounts[size_t(report.outcome)];
  const std::string outcome = kOutcomeNames[size_t(report.outcome)];
  if (db == profile.db && wal == profile.wal) {
    // Undamaged files open as they were saved.
    check(report.outcome == Outcome::Opened && sameEntries(got, profile.known),
          "an undamaged profile was " + outcome + " with the values:" + describe(got), &log);
  }
  switch (report.outcome) {
    case Outcome::Opened:
      // The saved values, or values that damage changed inside sound rows: checkSound
      // below judges the file.
      break;
    case Outcome::Created:
      check(got.empty(), "a created profile holds values:" + describe(got), &log);
      break;
    case Outcome::Migrated:
      check(false, "a profile of the current format was migrated", &log);
      break;
    case Outcome::Salvaged:
    case Outcome::MovedAside:
      // A value whose own check failed is mended or kept as read in the file it came from;
      // any other damage keeps the damaged file beside.
      if (report.outcome == Outcome::Salvaged && report.movedTo.empty()) {
        check(report.valuesDamaged > 0, "salvaged in place without a damaged value", &log);
        ++salvagedInPlace;
      } else {
        check(!report.movedTo.empty() && fs::exists(report.movedTo),
              outcome + " without the damaged file kept beside ('" + report.movedTo + "')", &log);
      }
      check(report.valuesKept == got.size(),
            outcome + ": reported " + std::to_string(report.valuesKept) + " values kept, holds " +
                std::to_string(got.size()),
            &log);
      check(report.outcome == Outcome::Salvaged || got.empty(),
            "moved aside, yet holds values:" + describe(got), &log);
      check(!log.captured().empty(), outcome + " without a message", &log);
      break;
  }

  // A write after any open reaches the file, and the next session reads exactly it.
  store->setInt(kProbeKey, store->getInt(kProbeKey) == 1 ? 2 : 1);
  store->commit();
  check(store->pendingCount() == 0,
        "the first commit after an open (" + outcome + ") failed", &log);
  Entries expected = store->dump();
  store.reset();
  const std::vector<std::string> firstLines = log.captured();
  log.clearCaptured();
  auto again = rt::PrefStore::open(folder.string(), log, &error);
  check(bool(again), "the profile cannot be opened again after a session (" + outcome +
                         "): " + error, &log);
  Report second = reportOf(*again);
  check(second.outcome == Outcome::Opened,
        std::string("the next session after ") + outcome + " found its profile " +
            kOutcomeNames[size_t(second.outcome)], &log);
  Entries reread = again->dump();
  check(sameEntries(reread, expected), "the next session after " + outcome +
                                           " reads other values:" + describe(reread) +
                                           "\n  instead of:" + describe(expected), &log);
  // Only what the first session said of the rows it left in place (a value of the wrong
  // kind, which the store ignores and never deletes) may be said again.
  for (const std::string& line : log.captured()) {
    check(std::find(firstLines.begin(), firstLines.end(), line) != firstLines.end(),
          "the next session after " + outcome + " logged something new", &log);
  }
  again.reset();

  checkSound(folder / kDb);
  check(openDescriptors() == descriptors, "a session left a file descriptor open");
  return 0;
}
