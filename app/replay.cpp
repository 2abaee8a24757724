#include "app/replay.h"

#include <cmath>
#include <filesystem>
#include <sstream>
#include <system_error>

#include "runtime/scene/World.h"

namespace app {

int64_t FrameClock::utcNowTicks() const {
  double seconds = world_.time().unscaledTime + world_.pausedSeconds();
  return start_ + int64_t(std::llround(seconds * double(game::kTicksPerSecond)));
}

std::unique_ptr<ReplayRecorder> ReplayRecorder::create(const std::string& path,
                                                       const ReplayHeader& h, std::string* error) {
  auto r = std::unique_ptr<ReplayRecorder>(new ReplayRecorder());
  r->path_ = path;
  r->out_.open(path, std::ios::out | std::ios::trunc);
  auto cannotWrite = [&]() -> std::unique_ptr<ReplayRecorder> {
    if (error) *error = "cannot write the replay file '" + path + "'";
    return nullptr;
  };
  if (!r->out_) return cannotWrite();
  r->out_ << "ringrise-replay " << kReplayVersion << "\n"
          << "seed " << h.seed << "\n"
          << "ads " << h.ads << "\n"
          << "ad-seconds " << h.adSeconds << "\n"
          << "offline " << (h.offline ? 1 : 0) << "\n"
          << "clock " << h.clockUtcTicks << " " << h.clockOffsetTicks << "\n"
          << "screen " << h.screenWidth << " " << h.screenHeight << "\n";
  if (!r->out_.flush()) return cannotWrite();
  r->lastWidth_ = h.screenWidth;
  r->lastHeight_ = h.screenHeight;
  return r;
}

void ReplayRecorder::onFrame(rt::World& world) {
  int64_t f = ++frames_;
  const rt::Input& in = world.input();
  bool paused = world.gamePaused();
  if (paused && !paused_) out_ << f << " ad\n";
  paused_ = paused;
  const rt::Screen& screen = world.screen();
  if (screen.width != lastWidth_ || screen.height != lastHeight_) {
    out_ << f << " screen " << screen.width << " " << screen.height << "\n";
    lastWidth_ = screen.width;
    lastHeight_ = screen.height;
  }
  if (in.pointerWentDown)
    out_ << f << " down " << in.pointerDownPosition.x << " " << in.pointerDownPosition.y << "\n";
  else if (in.pointerHeld && !(in.pointerPosition == lastPointer_))
    out_ << f << " move " << in.pointerPosition.x << " " << in.pointerPosition.y << "\n";
  if (in.pointerReleased) out_ << f << " up " << in.pointerPosition.x << " " << in.pointerPosition.y << "\n";
  if (in.backReleased) out_ << f << " back\n";
  lastPointer_ = in.pointerPosition;
}

bool ReplayRecorder::finish(std::string* error) {
  out_ << "end " << frames_ << "\n";
  out_.close();  // a failed write stays failed, and closing flushes the rest
  if (out_) return true;
  if (error)
    *error = "could not write all of the replay file '" + path_ + "'; the recording is incomplete";
  return false;
}

namespace {

enum class LineRead { Line, End, TooLong };

// std::getline with a length cap, so an endless line (a device, a foreign
// file) costs no more than kMaxReplayLineBytes of memory.
LineRead readLine(std::istream& in, std::string& line) {
  line.clear();
  std::streambuf& buffer = *in.rdbuf();
  for (int c = buffer.sbumpc(); c != std::char_traits<char>::eof(); c = buffer.sbumpc()) {
    if (c == '\n') return LineRead::Line;
    if (line.size() == kMaxReplayLineBytes) return LineRead::TooLong;
    line.push_back(char(c));
  }
  return line.empty() ? LineRead::End : LineRead::Line;
}

}  // namespace

std::unique_ptr<ReplayPlayer> ReplayPlayer::load(const std::string& path, std::string* error) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    if (error) *error = "'" + path + "' is a folder, not a replay file";
    return nullptr;
  }
  // A regular file's size is known at once; a device or a pipe is capped while it is read.
  if (std::filesystem::is_regular_file(path, ec) &&
      std::filesystem::file_size(path, ec) > kMaxReplayBytes && !ec) {
    if (error) *error = "'" + path + "' is not a replay file (it is larger than any recording)";
    return nullptr;
  }
  std::ifstream in(path);
  if (!in) {
    if (error) *error = "'" + path + "' cannot be read";
    return nullptr;
  }
  return parse(in, path, error);
}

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
  size_t bytes = line.size() + 1;
  std::istringstream first(line);
  std::string magic;
  int version = 0;
  if (!(first >> magic) || magic != "ringrise-replay") return fail("is not a replay file");
  if (!(first >> version)) return fail("is not a replay file (no version)");
  if (version != kReplayVersion)
    return fail("is a replay of version " + std::to_string(version) + "; this game plays version " +
                std::to_string(kReplayVersion));

  auto p = std::unique_ptr<ReplayPlayer>(new ReplayPlayer());
  bool ended = false;
  int64_t lastFrame = 0;
  int lineNo = 1;
  while ((read = readLine(in, line)) != LineRead::End) {
    ++lineNo;
    auto bad = [&] { return fail("is damaged at line " + std::to_string(lineNo)); };
    if (read == LineRead::TooLong) return bad();
    bytes += line.size() + 1;
    if (bytes > kMaxReplayBytes)
      return fail("is not a replay file (it is larger than any recording)");
    if (line.empty()) continue;
    std::istringstream ls(line);
    std::string word;
    ls >> word;
    if (ended) return bad();
    if (word == "seed") {
      if (!(ls >> p->header_.seed)) return bad();
    } else if (word == "ads") {
      if (!(ls >> p->header_.ads)) return bad();
    } else if (word == "ad-seconds") {
      if (!(ls >> p->header_.adSeconds)) return bad();
    } else if (word == "offline") {
      int v;
      if (!(ls >> v)) return bad();
      p->header_.offline = v != 0;
    } else if (word == "clock") {
      if (!(ls >> p->header_.clockUtcTicks >> p->header_.clockOffsetTicks)) return bad();
    } else if (word == "screen") {
      if (!(ls >> p->header_.screenWidth >> p->header_.screenHeight)) return bad();
    } else if (word == "end") {
      if (!(ls >> p->frames_) || p->frames_ < lastFrame) return bad();
      ended = true;
    } else {
      Event e{};
      try {
        size_t used = 0;
        e.frame = std::stoll(word, &used);
        if (used != word.size()) return bad();
      } catch (...) {
        return bad();
      }
      std::string kind;
      if (!(ls >> kind) || e.frame < lastFrame) return bad();
      if (kind == "down") e.kind = Event::Down;
      else if (kind == "up") e.kind = Event::Up;
      else if (kind == "move") e.kind = Event::Move;
      else if (kind == "back") e.kind = Event::Back;
      else if (kind == "screen") e.kind = Event::Screen;
      else if (kind == "ad") e.kind = Event::Ad;
      else return bad();
      bool hasPlace = e.kind != Event::Back && e.kind != Event::Ad;
      if (hasPlace && !(ls >> e.x >> e.y)) return bad();
      lastFrame = e.frame;
      p->events_.push_back(e);
    }
  }
  if (!ended) return fail("is truncated (it has no end line)");
  return p;
}

void ReplayPlayer::onFrame(rt::World& world) {
  int64_t f = ++frame_;
  rt::Input& in = world.input();
  bool paused = world.gamePaused();
  bool marked = false;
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
  pausedBefore_ = paused;
  if (begins != marked && divergedAt_ == 0) {
    divergedAt_ = f;
    world.log().warning("the replay has left its recording at frame " + std::to_string(f) +
                        (marked ? ": an ad covered the recorded game there"
                                : ": an ad covers the game where the recording had none") +
                        "; the rest plays out differently");
  }
}

}  // namespace app
