// The pure rules of building a level's tower: the spike numbers drawn at the
// start of a level, the ring names, and which new ring carries a spike.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/scene/Random.h"

namespace game {

// The rings' spacing and the height the first ring is stacked on.
inline constexpr float kRingSpacing = 1.8f;
inline constexpr float kFirstRingBase = -5.0f;
inline constexpr int kRingsBuiltAtStart = 5;
// A new ring goes this far above the platform just passed (five spacings).
inline constexpr float kNewRingRise = 9.0f;
inline constexpr int kRingTemplateCount = 24;

// Draws `spikeCount` spike numbers in [5, circleCount - 3): a number already
// drawn is moved on by one, or by two when its successor is drawn too. The
// moved value is not checked again, so the list may hold a value twice.
std::vector<int> drawSpikeNumbers(rt::Random& random, int spikeCount, int circleCount);

// A ring copy is named after its template plus the 7-character copy suffix
// ("obj7(Clone)"); cutting the suffix and the "obj" prefix leaves "7".
std::string ringNameFromInstance(std::string_view instanceName);

// The walk over the spike list for a new ring with template number `ring`:
// returns how many spikes to place (one per matching entry seen while the
// index walks on; each match removes the first occurrence of the number).
int takeSpikesFor(std::vector<int>& spikeNumbers, int ring);

}  // namespace game
