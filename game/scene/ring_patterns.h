// The wall layouts of the 24 ring templates: which of a ring's twelve
// 30-degree sectors carry a deadly wall. The table runs from rings with one
// wide gap (few walls) to rings whose gaps are one or two sectors wide.
#pragma once

#include <array>
#include <bitset>
#include <string_view>
#include <vector>

#include "game/scene/play_layout.h"

namespace game {

inline constexpr int kRingPatternCount = 24;

// Sector k covers [30k, 30k + 30) degrees (from +z toward +x); a set bit is a wall.
using SectorMask = std::bitset<kRingSectors>;

// The pattern of template "Circles/obj" + n, n in 1..24 (out-of-range n gets 1).
SectorMask ringPattern(int templateNumber);

// One wall piece per run of neighbouring closed sectors (a run may wrap past
// sector 11 back to sector 0).
struct SectorRun {
  int first;  // first closed sector
  int count;  // closed sectors in the run
};
std::vector<SectorRun> closedRuns(const SectorMask& mask);

// The widest run of open sectors (wrapping around), in sectors.
int widestGap(const SectorMask& mask);
int narrowestGap(const SectorMask& mask);

}  // namespace game
