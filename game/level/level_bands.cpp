/*
 * Finds the tower and spin settings for a level in one table. Both lookups go through rowFor, so a
 * level's tower and spin always come from the same row, and a level below 1 gives an empty result.
 */
#include "game/level/level_bands.h"

#include <array>

namespace game {

namespace {
struct Row {
  int firstLevel;  // the band runs from here to the next row's first level - 1
  TowerBand tower;
  SpinBand spin;
};

// Tested in order; the last row is open-ended.
constexpr std::array<Row, 12> kBands{{
    {1, {10, 12, 0}, {0.8f, 1.3f}},
    {6, {12, 15, 1}, {1.0f, 1.6f}},
    {11, {17, 20, 1}, {1.3f, 1.9f}},
    {16, {20, 25, 2}, {1.5f, 2.0f}},
    {26, {26, 30, 2}, {1.6f, 2.2f}},
    {36, {31, 33, 3}, {1.7f, 2.4f}},
    {46, {34, 37, 3}, {1.8f, 2.6f}},
    {56, {38, 40, 4}, {1.9f, 2.8f}},
    {76, {41, 45, 5}, {2.0f, 3.0f}},
    {101, {45, 52, 5}, {2.2f, 3.2f}},
    {201, {53, 60, 6}, {2.3f, 3.3f}},
    {351, {60, 62, 7}, {2.4f, 3.5f}},
}};

// Keeps the last row whose first level is not above the given one, which needs the rows in
// ascending order. Level 30 passes the rows for 1 to 26, fails at 36 and so gets the row for 26.
const Row* rowFor(int level) {
  if (level < 1) return nullptr;
  const Row* found = &kBands[0];
  for (const Row& r : kBands)
    if (level >= r.firstLevel) found = &r;
  return found;
}
}  // namespace

std::optional<TowerBand> towerBandFor(int level) {
  const Row* r = rowFor(level);
  return r ? std::optional<TowerBand>(r->tower) : std::nullopt;
}

std::optional<SpinBand> spinBandFor(int level) {
  const Row* r = rowFor(level);
  return r ? std::optional<SpinBand>(r->spin) : std::nullopt;
}

}  // namespace game
