// The level bands: how long a level's tower is, how many spike numbers it
// draws, and how fast its rings turn. Levels of 0 and below have no band and
// keep the scene's values.
#pragma once

#include <optional>

namespace game {

struct TowerBand {
  int ringDrawLow;   // ring count drawn in [low, high)
  int ringDrawHigh;
  int spikeCount;
};

struct SpinBand {
  float minDegreesPerFrame;  // turning speed drawn over the closed range
  float maxDegreesPerFrame;
};

std::optional<TowerBand> towerBandFor(int level);
std::optional<SpinBand> spinBandFor(int level);

}  // namespace game
