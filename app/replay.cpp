/*
 * Records a session as a text file and plays it back. ReplayRecorder::create writes the header
 * lines, its onFrame adds a line for each change of input, screen or pause, and finish writes the
 * end line that makes the file playable. ReplayPlayer::load reads a file under a size cap and
 * parse turns it into settings and a list of events, which its onFrame puts into the world's input
 * frame by frame. Both sides number frames by counting their own onFrame calls, so each must be
 * called once per frame, at the same point of the frame.
 */
#include "app/replay.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>
#include <string_view>

#include "app/numbers.h"
#include "app/options.h"
#include "runtime/scene/World.h"

namespace app {

// Derives the time from the world's own seconds instead of asking the system for it. Paused
// seconds are added on top: 90 s of unscaled time and 30 s of pause give start_ plus 120 *
// kTicksPerSecond, rounded to the nearest tick.
int64_t FrameClock::utcNowTicks() const {
  double seconds = world_.time().unscaledTime + world_.pausedSeconds();
  return start_ + int64_t(std::llround(seconds * double(game::kTicksPerSecond)));
}

std::unique_ptr<ReplayRecorder> ReplayRecorder::create(const std::string& path,
                                                       const SessionSettings& h,
                                                       std::string* error) {
  // Without the seed the game's random draws could not be repeated, so this is refused before the
  // file is touched.
  if (!h.seed) {
    if (error) *error = "the session has no seed to record in '" + path + "'";
    return nullptr;
  }
  auto r = std::unique_ptr<ReplayRecorder>(new ReplayRecorder());
  r->path_ = path;
  // Opening empties a file that already exists, so the caller must have settled that `path` may be
  // overwritten.
  r->out_.open(path, std::ios::out | std::ios::trunc);
  auto cannotWrite = [&]() -> std::unique_ptr<ReplayRecorder> {
    if (error) *error = "cannot write the replay file '" + path + "'";
    return nullptr;
  };
  if (!r->out_) return cannotWrite();
  r->out_ << "ringrise-replay " << kReplayVersion << "\n"
          << "seed " << *h.seed << "\n"
          << "ads " << h.ads << "\n"
          << "ad-seconds " << h.adSeconds << "\n"
          << "offline " << (h.offline ? 1 : 0) << "\n"
          << "clock " << h.clockUtcTicks << " " << h.clockOffsetTicks << "\n"
          << "screen " << h.screenWidth << " " << h.screenHeight << "\n";
  // Flushing now brings out a write error at the start of the session, not after it has been
  // played.
  if (!r->out_.flush()) return cannotWrite();
  // The header's size is what later frames are compared with, so a screen line is written only for
  // a change.
  r->lastWidth_ = h.screenWidth;
  r->lastHeight_ = h.screenHeight;
  return r;
}

// Writes nothing for a frame in which nothing changed. The lines of one frame share its number,
// and their order matters: the player applies them from top to bottom.
void ReplayRecorder::onFrame(rt::World& world) {
  int64_t f = ++frames_;
  const rt::Input& in = world.input();
  bool paused = world.gamePaused();
  // Marks the first frame of a paused run and not the rest: a pause over frames 10 to 40 leaves
  // the one line "10 ad".
  if (paused && !paused_) out_ << f << " ad\n";
  paused_ = paused;
  const rt::Screen& screen = world.screen();
  if (screen.width != lastWidth_ || screen.height != lastHeight_) {
    out_ << f << " screen " << screen.width << " " << screen.height << "\n";
    lastWidth_ = screen.width;
    lastHeight_ = screen.height;
  }
  // A press brings its own position, so no move line goes with it. Movement counts only while the
  // pointer is held.
  if (in.pointerWentDown)
    out_ << f << " down " << in.pointerDownPosition.x << " " << in.pointerDownPosition.y << "\n";
  else if (in.pointerHeld && !(in.pointerPosition == lastPointer_))
    out_ << f << " move " << in.pointerPosition.x << " " << in.pointerPosition.y << "\n";
  // Not an else branch: a tap that starts and ends within one frame needs both lines, "down"
  // before "up", or playback would leave the pointer held.
  if (in.pointerReleased) out_ << f << " up " << in.pointerPosition.x << " " << in.pointerPosition.y << "\n";
  if (in.backReleased) out_ << f << " back\n";
  // Updated on every frame, held or not, so that the next move is measured from the latest
  // position.
  lastPointer_ = in.pointerPosition;
}

bool ReplayRecorder::finish(std::string* error) {
  // The count includes the quiet frames after the last event, which no other line shows.
  out_ << "end " << frames_ << "\n";
  out_.close();  // a failed write stays failed, and closing flushes the rest
  if (!out_) {
    if (error)
      *error = "could not write all of the replay file '" + path_ + "'; the recording is incomplete";
    return false;
  }
  // parse refuses an end line above the same limit, so the failure is told here, while the session
  // can still be recorded again. Exactly kMaxReplayFrames frames are accepted on both sides.
  if (frames_ > kMaxReplayFrames) {
    if (error)
      *error = "the session ran " + std::to_string(frames_) + " frames, more than the " +
               std::to_string(kMaxReplayFrames) + " (24 hours) a replay may hold; '" + path_ +
               "' cannot be played back";
    return false;
  }
  return true;
}

namespace {

enum class LineRead { Line, End, TooLong };

// std::getline with a length cap, so an endless line (a device, a foreign
// file) costs no more than kMaxReplayLineBytes of memory.
LineRead readLine(std::istream& in, std::string& line) {
  line.clear();
  // Works on the buffer directly, so the stream's own state flags are not updated; callers go by
  // the returned value.
  std::streambuf& buffer = *in.rdbuf();
  for (int c = buffer.sbumpc(); c != std::char_traits<char>::eof(); c = buffer.sbumpc()) {
    if (c == '\n') return LineRead::Line;
    // Tested before the byte is stored: a line of exactly kMaxReplayLineBytes is fine if a newline
    // or the end follows, and one more byte makes it TooLong. The rest of such a line stays
    // unread, so the caller has to give up on the stream.
    if (line.size() == kMaxReplayLineBytes) return LineRead::TooLong;
    line.push_back(char(c));
  }
  // A last line without a newline still counts as a line. A blank line is a Line with empty text,
  // not End.
  return line.empty() ? LineRead::End : LineRead::Line;
}

}  // namespace

namespace {

// The words of a line, split at spaces and tabs.
std::vector<std::string_view> wordsOf(std::string_view line) {
  // The words are views into the caller's line and become invalid when the next readLine refills
  // it. A carriage return is not a separator, so it stays on the last word, where the number
  // checks refuse it.
  std::vector<std::string_view> words;
  size_t at = 0;
  while (true) {
    at = line.find_first_not_of(" \t", at);
    if (at == std::string_view::npos) return words;
    size_t end = line.find_first_of(" \t", at);
    if (end == std::string_view::npos) end = line.size();
    words.push_back(line.substr(at, end - at));
    at = end;
  }
}

// Digits with an optional leading '-': a number, in range or not.
bool looksLikeInteger(std::string_view text) {
  // Lets parse tell a number that is too large from text that is no number, as wholeNumber returns
  // nothing for both. A lone "-" is not a number.
  if (!text.empty() && text.front() == '-') text.remove_prefix(1);
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

constexpr int64_t kInt64Min = std::numeric_limits<int64_t>::min();
constexpr int64_t kInt64Max = std::numeric_limits<int64_t>::max();

std::string whatKindOf(mode_t mode) {
  if (S_ISFIFO(mode)) return "a pipe";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

}  // namespace

std::unique_ptr<ReplayPlayer> ReplayPlayer::load(const std::string& path, std::string* error) {
  auto fail = [&](const std::string& why) -> std::unique_ptr<ReplayPlayer> {
    if (error) *error = "'" + path + "' " + why;
    return nullptr;
  };
  auto cannotRead = [&](int code) { return fail("cannot be read: " + std::string(std::strerror(code))); };
  // The kind of file is known before it is opened: opening a pipe would wait
  // for a writer, and reading a device may never end.
  struct stat st {};
  // stat follows symbolic links, so a link to a regular file is accepted.
  if (::stat(path.c_str(), &st) != 0) return cannotRead(errno);
  if (S_ISDIR(st.st_mode)) return fail("is a folder, not a replay file");
  auto notRegular = [&](mode_t mode) {
    return fail("is not a replay file (it is " + whatKindOf(mode) + ", not a file)");
  };
  if (!S_ISREG(st.st_mode)) return notRegular(st.st_mode);
  auto tooLarge = [&] { return fail("is not a replay file (it is larger than any recording)"); };
  if (uint64_t(st.st_size) > kMaxReplayBytes) return tooLarge();
  // Should the name have been swapped for a pipe since, this open does not wait either.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return cannotRead(errno);
  std::string text;
  // Holds the error apart from errno, which the close below may overwrite.
  int readError = 0;
  // Asks about the file actually opened, which may no longer be the one the name led to at the
  // first check.
  if (::fstat(fd, &st) != 0) {
    readError = errno;
  } else if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return notRegular(st.st_mode);
  } else {
    // One byte past the cap tells a file that grew while it was read.
    text.resize(kMaxReplayBytes + 1);
    size_t got = 0;
    // One read may return less than was asked, so this goes on until the buffer is full, the file
    // ends (0) or an error comes. A read interrupted by a signal is simply repeated.
    while (got < text.size()) {
      ssize_t n = ::read(fd, text.data() + got, text.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) readError = errno;
      if (n <= 0) break;
      got += size_t(n);
    }
    text.resize(got);
  }
  ::close(fd);
  if (readError) return cannotRead(readError);
  if (text.size() > kMaxReplayBytes) return tooLarge();
  std::istringstream in(std::move(text));
  return parse(in, path, error);
}

// Stops at the first bad line and returns null, so a caller does not get a half-filled player.
// Header lines may stand anywhere before the end line, and a repeated one replaces the earlier
// value.
std::unique_ptr<ReplayPlayer> ReplayPlayer::parse(std::istream& in, const std::string& path,
                                                  std::string* error) {
  auto fail = [&](const std::string& why) -> std::unique_ptr<ReplayPlayer> {
    if (error) *error = "'" + path + "' " + why;
    return nullptr;
  };
  std::string line;
  LineRead read = readLine(in, line);
  if (read == LineRead::End) return fail("is not a replay file (it is empty)");
  if (read == LineRead::TooLong) return fail("is not a replay file");
  // Adds one for the newline that readLine drops. The running total applies the size cap to
  // whatever stream is passed in, as load can only cap its own.
  size_t bytes = line.size() + 1;
  std::vector<std::string_view> first = wordsOf(line);
  if (first.empty() || first[0] != "ringrise-replay") return fail("is not a replay file");
  std::optional<int> version;
  // Any other number of words leaves the version empty, which the next check reports.
  if (first.size() == 2) version = wholeNumber(first[1], 0, std::numeric_limits<int>::max());
  if (!version) return fail("is not a replay file (no version)");
  if (*version != kReplayVersion)
    return fail("is a replay of version " + std::to_string(*version) +
                "; this game plays version " + std::to_string(kReplayVersion));

  auto p = std::unique_ptr<ReplayPlayer>(new ReplayPlayer());
  SessionSettings& h = p->header_;
  h.seed = 0;  // a file without a seed line plays seed 0
  bool ended = false;
  int64_t lastFrame = 0;
  int lineNo = 1;
  while ((read = readLine(in, line)) != LineRead::End) {
    ++lineNo;
    std::string at = " (line " + std::to_string(lineNo) + ")";
    auto bad = [&] { return fail("is damaged at line " + std::to_string(lineNo)); };
    auto tooLong = [&] {
      return fail("runs longer than a replay may: more than " + std::to_string(kMaxReplayFrames) +
                  " frames, 24 hours of game time" + at);
    };
    // A frame number that is a number but past the longest session.
    auto badFrame = [&](std::string_view text) {
      // "99999999999999999999" does not even fit in an int64_t but is still called too long; "-5"
      // and "12a" are called damaged. looksLikeInteger is false for empty text, so front() has a
      // character to look at.
      return looksLikeInteger(text) && text.front() != '-' ? tooLong() : bad();
    };
    if (read == LineRead::TooLong) return bad();
    bytes += line.size() + 1;
    if (bytes > kMaxReplayBytes)
      return fail("is not a replay file (it is larger than any recording)");
    std::vector<std::string_view> w = wordsOf(line);
    // Blank lines are skipped, even after the end line; anything else there is damage.
    if (w.empty()) continue;
    if (ended) return bad();
    std::string_view word = w[0];
    if (word == "seed") {
      // A wrong number of words ends up as an empty optional, like a bad number, so one test
      // covers both. The branches below follow the same pattern.
      auto seed = w.size() == 2 ? wholeNumber<uint64_t>(w[1], 0, std::numeric_limits<uint64_t>::max())
                                : std::nullopt;
      if (!seed) return bad();
      h.seed = *seed;
    } else if (word == "ads") {
      if (w.size() != 2 || !isAdMode(w[1])) return bad();
      h.ads = std::string(w[1]);
    } else if (word == "ad-seconds") {
      auto seconds = w.size() == 2 ? decimalNumber(w[1], 0, kMaxAdSeconds) : std::nullopt;
      if (!seconds) return bad();
      h.adSeconds = float(*seconds);
    } else if (word == "offline") {
      auto offline = w.size() == 2 ? wholeNumber(w[1], 0, 1) : std::nullopt;
      if (!offline) return bad();
      h.offline = *offline == 1;
    } else if (word == "clock") {
      // Text that is no number at all is damage. Numbers that are merely too large pass on to the
      // more exact messages below.
      if (w.size() != 3 || !looksLikeInteger(w[1]) || !looksLikeInteger(w[2])) return bad();
      auto utc = wholeNumber(w[1], kInt64Min, kInt64Max);
      auto offset = wholeNumber(w[2], -kMaxReplayOffsetTicks, kMaxReplayOffsetTicks);
      // Refused before the sum below, which relies on the offset being in range. A `utc` that did
      // not fit in an int64_t is caught in the next test, ahead of any use of its value.
      if (!offset) return fail("has a time-zone offset of more than 18 hours" + at);
      // Both readings of the clock stay inside the years 1 to 9999 to the end
      // of the longest session; with the offset bounded, this sum cannot overflow.
      if (!utc || *utc < 0 || *utc > kMaxReplayClockTicks || *utc + *offset < 0 ||
          *utc + *offset > kMaxReplayClockTicks)
        return fail("has a clock outside the years 1 to 9999" + at);
      h.clockUtcTicks = *utc;
      h.clockOffsetTicks = *offset;
    } else if (word == "screen") {
      auto width = w.size() == 3 ? wholeNumber(w[1], 1, kMaxReplayScreenSide) : std::nullopt;
      auto height = w.size() == 3 ? wholeNumber(w[2], 1, kMaxReplayScreenSide) : std::nullopt;
      if (!width || !height) return bad();
      h.screenWidth = *width;
      h.screenHeight = *height;
    } else if (word == "end") {
      if (w.size() != 2) return bad();
      auto frames = wholeNumber<int64_t>(w[1], 0, kMaxReplayFrames);
      if (!frames) return badFrame(w[1]);
      // A recording cannot end before its last event: after an event at frame 120, "end 120" is
      // accepted and "end 100" is not.
      if (*frames < lastFrame) return bad();
      p->frames_ = *frames;
      ended = true;
    } else {
      // Any word that is not a known keyword must be a frame number, so an unknown keyword is
      // reported as damage.
      auto frame = wholeNumber<int64_t>(word, 0, kMaxReplayFrames);
      if (!frame) return badFrame(word);
      // Frame numbers may repeat but not go back. "7 down 5 5" followed by "7 up 5 5" is a tap
      // within one frame, and onFrame relies on this order because it looks only at the next
      // event.
      if (w.size() < 2 || *frame < lastFrame) return bad();
      Event e{};
      e.frame = *frame;
      std::string_view kind = w[1];
      if (kind == "down") e.kind = Event::Down;
      else if (kind == "up") e.kind = Event::Up;
      else if (kind == "move") e.kind = Event::Move;
      else if (kind == "back") e.kind = Event::Back;
      else if (kind == "screen") e.kind = Event::Screen;
      else if (kind == "ad") e.kind = Event::Ad;
      else return bad();
      if (e.kind == Event::Back || e.kind == Event::Ad) {
        if (w.size() != 2) return bad();
      } else if (e.kind == Event::Screen) {
        auto width = w.size() == 4 ? wholeNumber(w[2], 1, kMaxReplayScreenSide) : std::nullopt;
        auto height = w.size() == 4 ? wholeNumber(w[3], 1, kMaxReplayScreenSide) : std::nullopt;
        if (!width || !height) return bad();
        // A screen event carries its width and height in x and y, and onFrame casts them back to
        // int.
        e.x = float(*width);
        e.y = float(*height);
      } else {
        auto x = w.size() == 4 ? decimalNumber(w[2], -kMaxReplayPointer, kMaxReplayPointer)
                               : std::nullopt;
        auto y = w.size() == 4 ? decimalNumber(w[3], -kMaxReplayPointer, kMaxReplayPointer)
                               : std::nullopt;
        if (!x || !y) return bad();
        e.x = float(*x);
        e.y = float(*y);
      }
      lastFrame = e.frame;
      p->events_.push_back(e);
    }
  }
  // Only ReplayRecorder::finish writes the end line, so a session that was cut off is refused here
  // and not played as if it were whole.
  if (!ended) return fail("is truncated (it has no end line)");
  return p;
}

// Sets the pressed, released and back flags but does not clear them, so they must be reset before
// this call on each frame, or an old tap would be seen again.
void ReplayPlayer::onFrame(rt::World& world) {
  int64_t f = ++frame_;
  rt::Input& in = world.input();
  bool paused = world.gamePaused();
  bool marked = false;
  // next_ moves forward through the ordered list and takes all events of this frame, possibly
  // none.
  while (next_ < events_.size() && events_[next_].frame == f) {
    const Event& e = events_[next_++];
    switch (e.kind) {
      case Event::Ad:
        marked = true;
        break;
      case Event::Down:
        in.pointerWentDown = true;
        in.pointerHeld = true;
        in.pointerDownPosition = in.pointerPosition = {e.x, e.y};
        break;
      case Event::Move:
        in.pointerPosition = {e.x, e.y};
        break;
      // pointerWentDown is left alone, so a press from the same frame is still seen beside the
      // release.
      case Event::Up:
        in.pointerReleased = true;
        in.pointerHeld = false;
        in.pointerPosition = {e.x, e.y};
        break;
      case Event::Back:
        in.backReleased = true;
        break;
      case Event::Screen:
        world.screen().width = int(e.x);
        world.screen().height = int(e.y);
        break;
    }
  }
  // A run of paused frames begins exactly where the recording's did.
  bool begins = paused && !pausedBefore_;
  // Stored after `begins` has used the previous frame's value; the other way round no pause would
  // ever seem to begin.
  pausedBefore_ = paused;
  // Agreement means that both are true or both false. If the recording has "300 ad" and the game
  // is not paused at frame 300, divergedAt_ becomes 300. Zero means no difference so far, so only
  // the first one is logged, and playback carries on.
  if (begins != marked && divergedAt_ == 0) {
    divergedAt_ = f;
    world.log().warning("the replay has left its recording at frame " + std::to_string(f) +
                        (marked ? ": an ad covered the recorded game there"
                                : ": an ad covers the game where the recording had none") +
                        "; the rest plays out differently");
  }
}

}  // namespace app
