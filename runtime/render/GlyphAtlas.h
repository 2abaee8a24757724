// GlyphAtlas: the distance fields of the glyphs drawn so far, packed into one
// single-channel image (rows top to bottom) that the renderer keeps as a
// texture. Glyphs are added on first use and kept for the atlas's life; a
// distance field serves every size, so the few hundred glyphs a game uses fit
// easily. When the atlas is full, further glyphs are not drawn (with one
// warning) rather than evicting glyphs already in use this frame.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "runtime/render/Font.h"

namespace rt {

class GlyphAtlas {
 public:
  static constexpr int kSide = 1024;
  static constexpr float kPixelsPerEm = 36.0f;
  static constexpr int kPadding = 5;  // spread of the distance field, atlas pixels

  struct Glyph {
    bool visible = false;  // false for blanks and glyphs that did not fit
    // Texture coordinates (v down the atlas) and the quad relative to the pen
    // at the baseline, in em units, y up.
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    float left = 0, top = 0, right = 0, bottom = 0;
  };

  explicit GlyphAtlas(const Font& font) : font_(font), pixels_(size_t(kSide) * kSide, 0) {}

  const Glyph& glyph(char32_t cp);
  // Makes the glyphs of these code points that are not in the atlas yet, the
  // distance fields on several threads when there are many (a screen full
  // of new text on the first frame). They are packed in the order given.
  void prepare(const std::u32string& codePoints);
  // Half the distance-field range in em: the most a soft shadow can spread.
  static constexpr float spreadEm() { return float(kPadding) / kPixelsPerEm; }

  const std::vector<uint8_t>& pixels() const { return pixels_; }
  // Rows changed since the last markUploaded() (empty range when none).
  int dirtyTop() const { return dirtyTop_; }
  int dirtyBottom() const { return dirtyBottom_; }
  void markUploaded() { dirtyTop_ = kSide; dirtyBottom_ = 0; }
  bool full() const { return full_; }
  size_t glyphCount() const { return glyphs_.size(); }

 private:
  bool place(int w, int h, int& x, int& y);
  const Glyph& add(char32_t cp, const Font::DistanceField& df);

  const Font& font_;
  std::vector<uint8_t> pixels_;
  std::unordered_map<char32_t, Glyph> glyphs_;
  // Shelf packing: glyphs left to right in rows of the tallest glyph so far.
  int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
  int dirtyTop_ = kSide, dirtyBottom_ = 0;
  bool full_ = false;
};

}  // namespace rt
