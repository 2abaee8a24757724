#include "game/scene/ring_patterns.h"

#include <algorithm>

namespace game {

namespace {

// 'X' is a wall, '.' an open sector; character k is sector k.
constexpr std::array<std::string_view, kRingPatternCount> kPatterns{{
    // One wide gap: a few walls together.
    "XX..........",  //  1
    "XXX.........",  //  2
    "XXXX........",  //  3
    "XXXXX.......",  //  4
    "XXXXXX......",  //  5
    // Walls split in two or three groups, gaps of two to four sectors.
    "X.....X.....",  //  6
    "XX....XX....",  //  7
    "X...X...X...",  //  8
    "XXX...XXX...",  //  9
    "XX..XX..XX..",  // 10
    "XXXXXXX.....",  // 11
    "XXXX..XXXX..",  // 12
    "XXXXXXXX....",  // 13
    "XXX..XXXXX..",  // 14
    "XXXXXXXXX...",  // 15
    // Narrow gaps: one or two sectors.
    "X.X.X.X.X.X.",  // 16
    "XX.XX.XX.XX.",  // 17
    "XXX.XXX.XXX.",  // 18
    "XXXXX.XXXXX.",  // 19
    "XXXXXXXXXX..",  // 20
    "XXXX.XXXXX..",  // 21
    "XXX..XXXXXX.",  // 22
    "XXXXXXXXX.X.",  // 23
    "XXXXXXXXXXX.",  // 24
}};

SectorMask parse(std::string_view row) {
  SectorMask m;
  for (size_t k = 0; k < row.size() && k < size_t(kRingSectors); ++k) m[k] = row[k] == 'X';
  return m;
}

// Lengths of the runs of sectors equal to `closed`, wrapping around.
std::vector<int> runLengths(const SectorMask& mask, bool closed) {
  std::vector<int> out;
  if (mask.count() == (closed ? 0u : size_t(kRingSectors))) return out;
  if (mask.count() == (closed ? size_t(kRingSectors) : 0u)) return {kRingSectors};
  // Start just after a sector of the other kind so no run is cut in two.
  int start = 0;
  while (mask[size_t(start)] == closed) ++start;
  int run = 0;
  for (int i = 1; i <= kRingSectors; ++i) {
    int k = (start + i) % kRingSectors;
    if (mask[size_t(k)] == closed) {
      ++run;
    } else if (run > 0) {
      out.push_back(run);
      run = 0;
    }
  }
  if (run > 0) out.push_back(run);
  return out;
}

}  // namespace

SectorMask ringPattern(int templateNumber) {
  if (templateNumber < 1 || templateNumber > kRingPatternCount) templateNumber = 1;
  return parse(kPatterns[size_t(templateNumber - 1)]);
}

std::vector<SectorRun> closedRuns(const SectorMask& mask) {
  std::vector<SectorRun> out;
  if (mask.none()) return out;
  if (mask.all()) return {{0, kRingSectors}};
  int start = 0;
  while (mask[size_t(start)]) ++start;  // an open sector: runs start after it
  for (int i = 1; i <= kRingSectors; ++i) {
    int k = (start + i) % kRingSectors;
    if (!mask[size_t(k)]) continue;
    int prev = (k + kRingSectors - 1) % kRingSectors;
    if (!mask[size_t(prev)]) out.push_back({k, 0});
    ++out.back().count;
  }
  return out;
}

int widestGap(const SectorMask& mask) {
  auto runs = runLengths(mask, false);
  return runs.empty() ? 0 : *std::max_element(runs.begin(), runs.end());
}

int narrowestGap(const SectorMask& mask) {
  auto runs = runLengths(mask, false);
  return runs.empty() ? 0 : *std::min_element(runs.begin(), runs.end());
}

}  // namespace game
