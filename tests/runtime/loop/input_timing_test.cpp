// Taps reach the game frame of their time, whatever the display: the window
// loop's pacing and input queue on a simulated clock and display.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "runtime/loop/FramePacer.h"
#include "runtime/loop/InputMapper.h"
#include "tests/runtime/loop/simulated_display.h"

namespace rt {
namespace {

SDL_Event mouse(Uint32 type, int x, int y) {
  SDL_Event e{};
  e.type = type;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = x;
  e.button.y = y;
  return e;
}

struct TimedEvent {
  double at;  // real seconds after the loop's start
  SDL_Event event;
};

// Presses of `length` seconds at each of `times`, on alternate halves of
// the window (so the frames can tell them apart).
std::vector<TimedEvent> taps(const std::vector<double>& times, double length) {
  std::vector<TimedEvent> out;
  for (size_t i = 0; i < times.size(); ++i) {
    int x = i % 2 ? 400 : 100;
    out.push_back({times[i], mouse(SDL_MOUSEBUTTONDOWN, x, 100)});
    out.push_back({times[i] + length, mouse(SDL_MOUSEBUTTONUP, x, 100)});
  }
  return out;
}

// What each game frame saw.
struct Seen {
  int64_t frame;
  std::string edges;  // "down" / "up" / "down+up", and where
  bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Seen& s) {
  return os << "frame " << s.frame << ": " << s.edges;
}

// The window loop's turns, as runWindowed takes them, on `display`: the
// events that happened by a turn are polled then (with their times), the
// pacer says how many frames are due, and each frame gets the input up to
// its deadline. Returns the frames that saw an edge.
std::vector<Seen> play(const test::SimulatedDisplay& display, const std::vector<TimedEvent>& events) {
  FramePacer pacer;
  InputMapper mapper;
  mapper.setWindowSize(540, 960, 540, 960);
  Input input;
  std::vector<Seen> seen;
  size_t next = 0;
  int64_t frame = 0;
  double previous = 0;
  double end = events.empty() ? 0 : events.back().at + 0.2;
  for (int64_t k = 1; display.turnTime(k) < end; ++k) {
    double at = display.turnTime(k);
    while (next < events.size() && events[next].at <= at) {
      mapper.queue(events[next].event, events[next].at);
      ++next;
    }
    int n = pacer.advance(at - previous);
    previous = at;
    for (int i = 0; i < n; ++i) {
      mapper.applyUntil(pacer.frameInputDeadline(i), input);
      ++frame;
      std::string edges;
      if (input.pointerWentDown) edges += "down";
      if (input.pointerReleased) edges += edges.empty() ? "up" : "+up";
      if (!edges.empty()) {
        edges += input.pointerPosition.x < 270 ? " left" : " right";
        seen.push_back({frame, edges});
      }
      input.beginFrame();
    }
  }
  return seen;
}

// The frame whose input deadline is the first at or after `t`.
int64_t frameOfTime(double t) {
  int64_t k = 1;
  while (FramePacer::inputDeadlineOf(k) < t) ++k;
  return k;
}

TEST(InputTiming, ATapReachesTheFrameOfItsTimeAtEveryDisplayRate) {
  // Taps all over a frame's period, some right at a deadline or just past it.
  std::vector<double> times;
  for (int i = 0; i < 40; ++i) times.push_back(0.35 + i * 0.2137);
  for (int64_t k : {50, 90, 130})
    for (double off : {-0.0001, 0.0001}) times.push_back(FramePacer::inputDeadlineOf(k) + off);
  times.push_back(FramePacer::inputDeadlineOf(170));  // at the deadline: still that frame's
  std::sort(times.begin(), times.end());
  for (size_t i = 1; i < times.size(); ++i) ASSERT_GT(times[i] - times[i - 1], 0.00005);
  // Quick taps: pressed and released within a frame, but for the one
  // pressed right at a deadline.
  const double length = 0.00005;
  std::vector<TimedEvent> events = taps(times, length);
  std::vector<Seen> expected;
  for (size_t i = 0; i < times.size(); ++i) {
    std::string side = i % 2 ? " right" : " left";
    int64_t down = frameOfTime(times[i]), up = frameOfTime(times[i] + length);
    if (down == up) {
      expected.push_back({down, "down+up" + side});
    } else {
      expected.push_back({down, "down" + side});
      expected.push_back({up, "up" + side});
    }
  }

  struct Display {
    const char* name;
    test::SimulatedDisplay display;
  };
  const Display displays[] = {
      {"30 Hz", {30, 0}},          {"50 Hz", {50, 0}},
      {"60 Hz", {60, 0}},          {"59.94 Hz", {59.94, 0}},
      {"144 Hz", {144, 0}},        {"60 Hz, jittery", {60, 0.0015}},
      {"60.05 Hz, jittery", {60.05, 0.0015}}, {"30 Hz, jittery", {30, 0.003}},
  };
  for (const Display& d : displays) EXPECT_EQ(play(d.display, events), expected) << d.name;
}

// A recorded session is its frames' input: the same presses and releases,
// held over several frames, land in the same frames at any rate.
TEST(InputTiming, PressesAndReleasesLandInTheSameFramesAtAnyRate) {
  std::vector<TimedEvent> events = taps({0.30, 0.41, 0.93, 1.2551, 1.60, 2.71}, 0.047);
  std::vector<Seen> at60 = play({60, 0}, events);
  ASSERT_EQ(at60.size(), 12u) << "each press and release in a frame of its own";
  for (const test::SimulatedDisplay& d :
       {test::SimulatedDisplay{30, 0}, {50, 0.001}, {59.94, 0.001}, {75, 0}, {144, 0.0005}})
    EXPECT_EQ(play(d, events), at60) << d.hz << " Hz";
}

TEST(InputTiming, EventAgesComeFromSdlsMillisecondStampsAcrossTheWrap) {
  SDL_Event e{};
  e.common.timestamp = 1000;
  EXPECT_DOUBLE_EQ(InputMapper::secondsBefore(1250, e), 0.25);
  EXPECT_DOUBLE_EQ(InputMapper::secondsBefore(1000, e), 0.0);
  EXPECT_DOUBLE_EQ(InputMapper::secondsBefore(990, e), 0.0) << "stamped after the turn began";
  e.common.timestamp = 0xFFFFFF00u;
  EXPECT_DOUBLE_EQ(InputMapper::secondsBefore(0x100u, e), 0.512);
}

TEST(InputTiming, QueuedEventsKeepTheirOrderAndWaitForTheirFrame) {
  InputMapper mapper;
  mapper.setWindowSize(100, 100, 100, 100);
  Input input;
  mapper.queue(mouse(SDL_MOUSEBUTTONDOWN, 10, 10), 1.0);
  // An earlier stamp after a later one (stamps are milliseconds) keeps the order.
  mapper.queue(mouse(SDL_MOUSEBUTTONUP, 20, 10), 0.999);
  mapper.applyUntil(0.9995, input);
  EXPECT_FALSE(input.pointerWentDown) << "nothing before its time";
  mapper.applyUntil(1.0, input);
  EXPECT_TRUE(input.pointerWentDown);
  EXPECT_TRUE(input.pointerReleased) << "the release counts as at the press's time";
  EXPECT_EQ(mapper.queuedCount(), 0u);
  EXPECT_FALSE(InputMapper::isInput(SDL_Event{.type = SDL_WINDOWEVENT}));
}

}  // namespace
}  // namespace rt
