// Recording and replaying a session. A replay file holds what makes a session
// what it is (its SessionSettings: the seed, the options that change the game,
// the wall-clock start, the screen size) and every input with its frame. The game
// is deterministic at its fixed 60 Hz, so playing the inputs back on the same
// starting profile ends with the same profile, byte for byte.
//
// Frames are numbered from 1 in the order the session ran them, game frames
// and paused frames alike (a full-screen ad's own frames, while the game
// stands still; see World::frame), so the input that closed an ad goes back
// to the same frame of the same card. "<frame> ad" marks the first frame of
// each run of paused frames; a replay whose game is not paused there (or is
// paused where no mark says so) has left its recording, and says so once.
//
//   ringrise-replay 2
//   seed 12345
//   ads finish
//   ad-seconds 5
//   offline 0
//   clock <utc ticks at frame 0> <utc offset ticks>
//   screen 1080 1920
//   <frame> down <x> <y> | <frame> up <x> <y> | <frame> move <x> <y> | <frame> back
//   <frame> screen <w> <h> | <frame> ad
//   end <frames>
//
// Every number in the file is read whole and inside its bounds below; a file
// with anything else is refused, so nothing read from it can overflow later.
#pragma once

#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/session.h"
#include "game/core/wall_clock.h"
#include "runtime/scene/Input.h"

namespace rt {
class World;
}

namespace app {

inline constexpr int kReplayVersion = 2;

// What a replay file may hold; anything larger is not a recording. A tap is
// two lines of about 20 bytes, so an hour of busy play is well under 1 MiB;
// even a pointer dragged on every frame for ten hours (a move line of about
// 28 bytes a frame) stays under 64 MiB. The longest line the recorder writes
// is the clock line, under 50 bytes.
inline constexpr size_t kMaxReplayBytes = size_t(64) << 20;
inline constexpr size_t kMaxReplayLineBytes = 1024;

// The bounds of what a replay may say: a session of at most 24 hours of game
// time; a clock whose UTC and local readings both stay inside the years 1 to
// 9999 for the whole of the longest session; a time-zone offset of at most 18
// hours either way (no zone's rule goes further); screen sides of 1 to 16384
// pixels (the largest window at twice its pixel density); pointer positions
// within a million pixels of the screen's corner.
inline constexpr int64_t kMaxReplayFrames = int64_t(24) * 60 * 60 * 60;  // 5,184,000
inline constexpr int64_t kMaxReplayOffsetTicks = int64_t(18) * 3600 * game::kTicksPerSecond;
inline constexpr int64_t kLastClockTick = 3'155'378'975'999'999'999;  // 9999-12-31 23:59:59.9999999
inline constexpr int64_t kMaxReplayClockTicks = kLastClockTick - game::kTicksPerDay;
inline constexpr int kMaxReplayScreenSide = 16384;
inline constexpr double kMaxReplayPointer = 1e6;

// The wall clock of a recorded or replayed session: it starts at the recorded
// instant and moves with the session's frames (the game's and the paused
// frames' seconds, as a real clock goes on while an ad shows), in a fixed
// time zone.
class FrameClock final : public game::WallClock {
 public:
  FrameClock(const rt::World& world, int64_t startUtc, int64_t offset)
      : world_(world), start_(startUtc), offset_(offset) {}
  int64_t utcNowTicks() const override;
  int64_t utcOffsetTicks(int64_t) const override { return offset_; }

 private:
  const rt::World& world_;
  int64_t start_, offset_;
};

class ReplayRecorder {
 public:
  // Writes the session's settings as the file's header. nullptr and a
  // message when the file cannot be written (the header is written and
  // flushed at once, so a full disk is found here) or the session has no
  // seed yet.
  static std::unique_ptr<ReplayRecorder> create(const std::string& path,
                                                const SessionSettings& session, std::string* error);
  // Called at the start of every frame (World::setFrameStartHook).
  void onFrame(rt::World& world);
  // Writes the end line (the frames seen by onFrame); a file without it
  // reads as truncated. False, and a message naming the file, when any write
  // of the session failed or the session ran longer than a replay may hold
  // (kMaxReplayFrames).
  bool finish(std::string* error);

 private:
  std::string path_;
  std::ofstream out_;
  int64_t frames_ = 0;
  bool paused_ = false;
  int lastWidth_ = 0, lastHeight_ = 0;
  rt::Vec2 lastPointer_{};
};

class ReplayPlayer {
 public:
  // Reads the whole file; nullptr and one clear message when it is not a
  // regular file (a folder, a pipe, a device: refused before it is opened, so
  // a pipe never blocks), not a replay (larger than kMaxReplayBytes included),
  // of another version, damaged (a line longer than kMaxReplayLineBytes, a
  // number outside its bounds included), longer than kMaxReplayFrames, or
  // truncated.
  static std::unique_ptr<ReplayPlayer> load(const std::string& path, std::string* error);
  // The same from text; `name` is what messages call it.
  static std::unique_ptr<ReplayPlayer> parse(std::istream& in, const std::string& name,
                                             std::string* error);
  // The recorded session's settings; the seed is always set (0 when the
  // file names none).
  const SessionSettings& header() const { return header_; }
  int64_t frames() const { return frames_; }
  // Called at the start of every frame: sets that frame's recorded input.
  void onFrame(rt::World& world);
  // The first frame at which the game's pausing differed from the
  // recording's (0: none so far).
  int64_t divergedAt() const { return divergedAt_; }

 private:
  struct Event {
    int64_t frame;
    enum Kind { Down, Up, Move, Back, Screen, Ad } kind;
    float x, y;
  };
  SessionSettings header_;
  std::vector<Event> events_;
  size_t next_ = 0;
  int64_t frames_ = 0;
  int64_t frame_ = 0;
  bool pausedBefore_ = false;
  int64_t divergedAt_ = 0;
};

}  // namespace app
