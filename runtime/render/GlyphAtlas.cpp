/*
 * Packs glyph distance fields into one square image and remembers, per code point, where each
 * lies. Single lookups and batches both end in add(), which gets room from place(), copies the
 * rows and widens the dirty range. Once a glyph finds no room, full_ stays set and further lookups
 * store invisible entries.
 */
#include "runtime/render/GlyphAtlas.h"

#include "runtime/math/host.h"

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

namespace rt {

bool GlyphAtlas::place(int w, int h, int& x, int& y) {
  constexpr int kGap = 1;  // keeps linear filtering from bleeding between glyphs
  if (w + kGap > kSide || h + kGap > kSide) return false;
  // With the shelf at x = 1000, a glyph 30 wide needs 1031 > 1024, so it opens a new shelf; under
  // one 40 high at y = 0, that starts at y = 41.
  if (shelfX_ + w + kGap > kSide) {
    shelfY_ += shelfHeight_ + kGap;
    shelfX_ = 0;
    shelfHeight_ = 0;
  }
  if (shelfY_ + h + kGap > kSide) return false;
  x = shelfX_;
  y = shelfY_;
  shelfX_ += w + kGap;
  shelfHeight_ = std::max(shelfHeight_, h);
  return true;
}

const GlyphAtlas::Glyph& GlyphAtlas::glyph(char32_t cp) {
  auto it = glyphs_.find(cp);
  if (it != glyphs_.end()) return it->second;
  if (full_) return add(cp, {});
  return add(cp, font_.distanceField(cp, kPixelsPerEm, kPadding));
}

void GlyphAtlas::prepare(const std::u32string& codePoints) {
  std::vector<char32_t> missing;
  for (char32_t cp : codePoints)
    if (!glyphs_.count(cp) && std::find(missing.begin(), missing.end(), cp) == missing.end())
      missing.push_back(cp);
  if (missing.empty() || full_) return;
  // Glyph lookups cache inside the font, so they happen here; the threads
  // only read it.
  std::vector<int> indices;
  for (char32_t cp : missing) indices.push_back(font_.glyphIndex(cp));
  std::vector<Font::DistanceField> fields(missing.size());
  constexpr size_t kPerThread = 4;
  // Ten missing glyphs give (10 + 3) / 4 = 3 threads at most; hardware_concurrency() may return 0,
  // hence the max.
  size_t threads = !host::kThreads ? 1
                   : std::min<size_t>({std::max(1u, std::thread::hardware_concurrency()), 8,
                                       (missing.size() + kPerThread - 1) / kPerThread});
  // Of three threads, the second takes 1, 4, 7: no slot is shared, so no lock is needed.
  auto work = [&](size_t first) {
    for (size_t i = first; i < missing.size(); i += threads)
      fields[i] = font_.glyphDistanceField(indices[i], kPixelsPerEm, kPadding);
  };
  std::vector<std::thread> pool;
  for (size_t t = 1; t < threads; ++t) pool.emplace_back(work, t);
  work(0);
  for (std::thread& t : pool) t.join();
  for (size_t i = 0; i < missing.size(); ++i) add(missing[i], fields[i]);
}

const GlyphAtlas::Glyph& GlyphAtlas::add(char32_t cp, const Font::DistanceField& df) {
  Glyph g;
  int x = 0, y = 0;
  if (!full_ && df.width > 0 && df.height > 0) {
    if (place(df.width, df.height, x, y)) {
      for (int row = 0; row < df.height; ++row)
        std::memcpy(&pixels_[size_t(y + row) * kSide + size_t(x)], &df.pixels[size_t(row) * size_t(df.width)],
                    size_t(df.width));
      dirtyTop_ = std::min(dirtyTop_, y);
      dirtyBottom_ = std::max(dirtyBottom_, y + df.height);
      g.visible = true;
      g.u0 = float(x) / kSide;
      g.v0 = float(y) / kSide;
      g.u1 = float(x + df.width) / kSide;
      g.v1 = float(y + df.height) / kSide;
      g.left = float(df.left) / kPixelsPerEm;
      g.right = float(df.left + df.width) / kPixelsPerEm;
      // Flips y: top -27 and height 36 give 0.75 and -0.25 em.
      g.top = float(-df.top) / kPixelsPerEm;
      g.bottom = float(-df.top - df.height) / kPixelsPerEm;
    } else {
      full_ = true;
    }
  }
  // References to unordered_map elements survive rehashing, so returned glyphs stay valid as more
  // are added.
  return glyphs_.emplace(cp, g).first->second;
}

}  // namespace rt
