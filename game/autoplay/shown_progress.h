// What a bot run has shown the player of their progress, for its report: the
// coin counter's value whenever it changes, and each ball that became the
// player's (bought in the store, or unlocked another way). Looked at after a
// frame (after its commit), each change it tells of is already in the profile.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "game/core/ball_keys.h"

namespace rt {
class World;
}

namespace game {

struct ShownChange {
  enum class Kind {
    Coins,         // the HUD's coin counter shows `coins` now
    BallBought,    // `ball` is the player's, paid `price` coins in the store
    BallUnlocked,  // `ball` is the player's some other way (video, task, chest)
  };
  Kind kind = Kind::Coins;
  int coins = 0;
  std::string ball;
  int price = 0;
};

class ShownProgress {
 public:
  // The balls the player owns now are no news.
  explicit ShownProgress(rt::World& world);

  // What changed since the last look, the coin counter first. Call it after
  // every frame. The counter is read off its label, as the player reads it;
  // a frame that activated a scene is skipped for it, as that scene's labels
  // still hold what its builder put there (the window shows the frame before).
  std::vector<ShownChange> look(rt::World& world);

 private:
  std::optional<int> counter_;  // the counter's last value seen
  std::array<bool, kBallCount + 1> owned_{};
  int storedCoins_ = 0;  // the stored coins at the last look
  int price_ = 0;        // the stored price of a random unlock then
  int sceneLoads_ = 0;
};

}  // namespace game
