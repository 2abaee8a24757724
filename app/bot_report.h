// The bot's report on standard output: what the player was shown of their
// progress, a line each. A level's end (the runner's line), the coin counter
// when it changes ("coins N"), each ball that became the player's ("ball
// ballN: bought for P coins", "ball ballN: unlocked").
//
// A line tells of progress the profile already keeps: it is written only
// after the frame whose commit saved its fact, once the store has nothing
// pending (a commit that failed holds the lines back until one goes
// through), and flushed at once. So a kill can never leave a printed fact
// unsaved, and a test may judge the profile against the lines it read.
#pragma once

#include <string>
#include <vector>

#include "game/autoplay/shown_progress.h"

namespace rt {
class World;
class PrefStore;
}  // namespace rt

namespace app {

class BotReport {
 public:
  // `store` (if any) is the profile's store and must outlive the report.
  BotReport(rt::World& world, rt::PrefStore* store);

  // After each frame: the coin counter's and the balls' news, then every
  // line the profile now keeps.
  void afterFrame(rt::World& world);
  // A line about the frame just run (a level's end), written with the rest.
  void add(std::string line);
  // Writes the waiting lines if the store has nothing pending.
  void flush();
  // The session's end: writes what still waits, each line marked "not
  // saved" with the reason when the store could not keep it.
  void finish();

 private:
  rt::PrefStore* store_;
  game::ShownProgress shown_;
  std::vector<std::string> waiting_;
};

}  // namespace app
