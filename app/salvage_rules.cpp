/*
 * Chooses which of two stored entries for one key survives, first by the kind of both values, then
 * by the key. runApp hands it to PrefStore::open as the merge rule, and its own branches return a
 * reference to one of the arguments, not a copy.
 */
#include "app/salvage_rules.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "game/core/ball_keys.h"
#include "game/core/date_binary.h"
#include "game/core/pref_keys.h"

namespace app {

namespace {

bool isBallKey(std::string_view key) {
  std::optional<int> number = game::ballNumber(key);
  // Rebuilding the key from its number admits only the spelling ballKey gives.
  return key.starts_with("ball") && number && *number >= 1 && *number <= game::kBallCount &&
         key == game::ballKey(*number);
}

bool isTimeKey(std::string_view key) {
  namespace k = game::keys;
  constexpr std::string_view kTimeKeys[] = {k::kStoreBallAdTime, k::kHomeBallAdTime, k::kSpinTime,
                                            k::kInterstitialTime, k::kDailyGiftTime};
  return std::find(std::begin(kTimeKeys), std::end(kTimeKeys), key) != std::end(kTimeKeys);
}

// The instant a stored date-time names, comparable across its kinds: the ticks under the
// two kind bits (UTC ticks for the local and UTC kinds).
int64_t instantOf(int64_t binary) { return binary & ((int64_t(1) << 62) - 1); }

}  // namespace

const rt::PrefStore::Entry& mergeSalvagedPrefs(const rt::PrefStore::Entry& first,
                                               const rt::PrefStore::Entry& second) {
  if (first.kind == "string" && second.kind == "string") {
    if (isBallKey(first.key)) {
      return second.value == game::keys::kAvailable && first.value != game::keys::kAvailable
                 ? second
                 : first;
    }
    if (isTimeKey(first.key)) {
      std::optional<int64_t> a = game::parseBinary(first.value);
      std::optional<int64_t> b = game::parseBinary(second.value);
      // An unreadable first value wins even when both are unreadable; both checks must precede the
      // dereferences below.
      if (!a) return first;
      if (!b) return second;
      // Raw values would compare kind bits first: ticks 100 with the top bit set is negative, so
      // it would seem earlier than 50. Equal instants keep the first.
      return instantOf(*b) < instantOf(*a) ? second : first;
    }
  }
  // Entries of differing kinds also end here, even under a ball or time key.
  return rt::PrefStore::defaultMerge(first, second);
}

}  // namespace app
