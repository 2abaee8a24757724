// How the game's own keys are settled when a damaged profile holds two values for one
// key (rt::PrefStore::MergeRule): what the player had reached never goes back.
#pragma once

#include "runtime/platform/PrefStore.h"

namespace app {

// - two ints: the larger (rt::PrefStore::defaultMerge);
// - a ball key ("ball1" ... "ball36"): "isAvailable" over any other text, so an owned
//   ball stays owned;
// - a cooldown's time key: the earlier time, so a reward is never locked longer; an
//   empty or unreadable time counts as the earliest, as it reads as "now";
// - anything else: the first value read.
const rt::PrefStore::Entry& mergeSalvagedPrefs(const rt::PrefStore::Entry& first,
                                               const rt::PrefStore::Entry& second);

}  // namespace app
