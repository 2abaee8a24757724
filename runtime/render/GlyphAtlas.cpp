#include "runtime/render/GlyphAtlas.h"

#include <algorithm>
#include <cstring>

namespace rt {

bool GlyphAtlas::place(int w, int h, int& x, int& y) {
  constexpr int kGap = 1;  // keeps linear filtering from bleeding between glyphs
  if (w + kGap > kSide || h + kGap > kSide) return false;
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
  Glyph g;
  if (!full_) {
    Font::DistanceField df = font_.distanceField(cp, kPixelsPerEm, kPadding);
    int x = 0, y = 0;
    if (df.width > 0 && df.height > 0) {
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
        g.top = float(-df.top) / kPixelsPerEm;
        g.bottom = float(-df.top - df.height) / kPixelsPerEm;
      } else {
        full_ = true;
      }
    }
  }
  return glyphs_.emplace(cp, g).first->second;
}

}  // namespace rt
