/*
 * Checks two stored values on their way out of the preference store, so callers get a usable ball
 * key or percentage. A bad ball name is replaced in the store as well, while a bad chest value is
 * replaced only in the result. printableValue prepares the bad name for the warning.
 */
#include "game/core/stored_values.h"

#include <algorithm>
#include <cmath>

#include "game/core/ball_keys.h"
#include "game/core/pref_keys.h"
#include "game/core/services.h"
#include "runtime/platform/Preferences.h"
#include "runtime/scene/World.h"

namespace game {

namespace {
constexpr float kChestFull = 100.0f;
constexpr size_t kShownValueLength = 40;
}  // namespace

std::string readCurrentBall(rt::World& world) {
  rt::Preferences& store = prefs(world);
  std::string current = store.getString(keys::kCurrentBall);
  if (current.empty() || isBallKey(current)) return current;
  const std::string fallback = ballKey(1);
  world.log().warning("\"currentBall\" holds \"" + printableValue(current) +
                      "\", which names no ball: \"" + fallback + "\" is selected in its place");
  store.setString(keys::kCurrentBall, fallback);
  return fallback;
}

float readChestFill(rt::World& world) {
  rt::Preferences& store = prefs(world);
  float fill = store.getFloat(keys::kChestFill);
  // Tested before the clamp, because NaN compares false with both ends and would not be caught
  // there.
  if (!std::isfinite(fill)) {
    world.log().warning("\"chestFill\" holds " + std::string(std::isnan(fill) ? "nan" : "an infinity") +
                        ", which is no share of a chest: it counts as an empty chest");
    return 0.0f;
  }
  return std::clamp(fill, 0.0f, kChestFull);
}

std::string printableValue(std::string_view text) {
  std::string out;
  // Read as unsigned so that bytes from 0x80 up, as in UTF-8 text, do not compare below 0x20 and
  // turn into '?'.
  for (unsigned char c : text.substr(0, kShownValueLength)) out += c < 0x20 || c == 0x7f ? '?' : char(c);
  if (text.size() > kShownValueLength) out += "...";
  return out;
}

}  // namespace game
