#include "game/core/tower_plan.h"

#include <algorithm>
#include <charconv>

namespace game {

std::vector<int> drawSpikeNumbers(rt::Random& random, int spikeCount, int circleCount) {
  std::vector<int> spikes;
  auto has = [&](int v) { return std::find(spikes.begin(), spikes.end(), v) != spikes.end(); };
  for (int i = 0; i < spikeCount; ++i) {
    int a = random.intRange(5, circleCount - 3);
    if (has(a)) a = has(a + 1) ? a + 2 : a + 1;
    spikes.push_back(a);
  }
  return spikes;
}

std::string ringNameFromInstance(std::string_view instanceName) {
  if (instanceName.size() < 7) return {};
  std::string_view cut = instanceName.substr(0, instanceName.size() - 7);
  if (cut.size() <= 3) return {};
  return std::string(cut.substr(3));
}

int takeSpikesFor(std::vector<int>& spikeNumbers, int ring) {
  int placed = 0;
  // The index walks on after a removal too, so the entry that slides into
  // the removed place is skipped in this walk.
  for (size_t i = 0; i < spikeNumbers.size(); ++i) {
    if (spikeNumbers[i] != ring) continue;
    ++placed;
    spikeNumbers.erase(std::find(spikeNumbers.begin(), spikeNumbers.end(), ring));
  }
  return placed;
}

}  // namespace game
