// Text layout: where each glyph of a string goes inside a rectangle, for a
// given alignment and overflow rule. Pure arithmetic on the font's metrics,
// so it runs (and is tested) without a renderer.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/render/Font.h"
#include "runtime/ui/Rect.h"
#include "runtime/ui/Text.h"

namespace rt {

// UTF-8 to code points; a malformed byte reads as U+FFFD.
std::u32string decodeUtf8(std::string_view text);

struct TextLayoutRequest {
  std::string_view text;
  float fontSize = 48;     // units per em
  float minFontSize = 16;  // ShrinkToFit's floor
  float lineSpacing = 1;   // multiplies the font's line height
  TextAlignment alignment = TextAlignment::MiddleCenter;
  TextOverflow overflow = TextOverflow::Overflow;
  Rect rect;  // the widget's rectangle, y up
};

struct PlacedGlyph {
  char32_t codePoint;
  float x, baseline;  // pen position, same units as the rectangle
};

struct TextLayout {
  float fontSize = 0;  // the size used (lower than asked after shrinking)
  std::vector<PlacedGlyph> glyphs;
  int lineCount = 0;
  // Bounds of the laid-out lines (advance widths, ascent to descent).
  Rect bounds;
  // Everything lies inside the rectangle.
  bool fits = true;
};

TextLayout layoutText(const Font& font, const TextLayoutRequest& request);

}  // namespace rt
