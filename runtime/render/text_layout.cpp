/*
 * Decodes text to code points, breaks it into lines and gives each visible character a pen
 * position in the rectangle. layoutText decodes once and runs layoutAt at one size, or at several
 * when the text may shrink. Each layoutAt call splits the text at newlines, has wrapParagraph
 * append the lines, then aligns them. The lines are views into the decoded string, so it must stay
 * alive and unchanged while they are used.
 */
#include "runtime/render/text_layout.h"

#include <algorithm>
#include <cmath>

namespace rt {

std::u32string decodeUtf8(std::string_view s) {
  static constexpr char32_t kReplacement = 0xFFFD;
  static constexpr char32_t kSmallest[4] = {0, 0x80, 0x800, 0x10000};  // overlong below these
  std::u32string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      out.push_back(c);
      ++i;
      continue;
    }
    // A stray continuation byte, or a lead byte of 0xF8 and above, gives -1 and counts as
    // malformed.
    int extra = (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    bool ok = extra > 0 && i + size_t(extra) < s.size();
    // Keeps the lead byte's payload bits. For E2 82 AC, extra is 2 and the mask 0x0F, so cp goes
    // 0x2, 0x82, 0x20AC.
    char32_t cp = ok ? char32_t(c & (0x3F >> extra)) : 0;
    for (int k = 1; ok && k <= extra; ++k) {
      unsigned char cc = static_cast<unsigned char>(s[i + size_t(k)]);
      ok = (cc & 0xC0) == 0x80;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // ok must be tested first: extra may be -1, which would index outside kSmallest.
    if (!ok || cp < kSmallest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.push_back(kReplacement);  // skip one byte and resynchronise
      ++i;
      continue;
    }
    out.push_back(cp);
    i += size_t(extra) + 1;
  }
  return out;
}

namespace {

struct Line {
  std::u32string_view chars;
  float width;  // without trailing spaces
};

float widthOf(const Font& font, std::u32string_view s, float size) {
  float w = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    w += font.advance(s[i]);
    if (i + 1 < s.size()) w += font.kerning(s[i], s[i + 1]);
  }
  return w * size;
}

std::u32string_view trimEnd(std::u32string_view s) {
  while (!s.empty() && s.back() == U' ') s.remove_suffix(1);
  return s;
}

// Greedy word wrap of one paragraph; a word wider than the line is broken
// between characters. maxWidth <= 0 turns wrapping off.
void wrapParagraph(const Font& font, std::u32string_view para, float size, float maxWidth,
                   std::vector<Line>& out, bool& wordTooWide) {
  // An empty paragraph still adds a line, so blank lines in the text keep their height.
  if (maxWidth <= 0 || para.empty()) {
    out.push_back({para, widthOf(font, trimEnd(para), size)});
    return;
  }
  size_t start = 0;
  while (start < para.size()) {
    size_t lastBreak = std::u32string_view::npos;  // index of a space that may end the line
    float w = 0;
    size_t i = start;
    for (; i < para.size(); ++i) {
      float adv = font.advance(para[i]) * size;
      if (i > start) adv += font.kerning(para[i - 1], para[i]) * size;
      if (para[i] == U' ') lastBreak = i;
      // Spaces may hang past the edge, and a line's first character is taken whatever its width,
      // so the outer loop always advances.
      if (w + adv > maxWidth && para[i] != U' ' && i > start) break;
      w += adv;
    }
    if (i >= para.size()) {
      std::u32string_view rest = para.substr(start);
      out.push_back({rest, widthOf(font, trimEnd(rest), size)});
      return;
    }
    // With advances of 10, no kerning and maxWidth 40, "ab cd" stops at i = 4 with lastBreak = 2,
    // giving "ab" and then "cd". Without a usable space the cut falls inside the word.
    size_t end = lastBreak != std::u32string_view::npos && lastBreak > start ? lastBreak : i;
    if (end == i) wordTooWide = true;
    std::u32string_view line = para.substr(start, end - start);
    out.push_back({line, widthOf(font, trimEnd(line), size)});
    start = end;
    while (start < para.size() && para[start] == U' ') ++start;  // spaces at a break vanish
  }
}

TextLayout layoutAt(const Font& font, const std::u32string& chars, const TextLayoutRequest& rq,
                    float size) {
  bool wrap = rq.overflow != TextOverflow::Overflow;
  std::vector<Line> lines;
  bool wordTooWide = false;
  size_t start = 0;
  for (;;) {
    size_t nl = chars.find(U'\n', start);
    std::u32string_view para(chars.data() + start, (nl == std::u32string::npos ? chars.size() : nl) - start);
    if (!para.empty() && para.back() == U'\r') para.remove_suffix(1);
    wrapParagraph(font, para, size, wrap ? rq.rect.width : 0, lines, wordTooWide);
    if (nl == std::u32string::npos) break;
    start = nl + 1;
  }

  const Rect& r = rq.rect;
  float ascent = font.ascent() * size;
  float descent = font.descent() * size;  // negative
  float step = font.lineHeight() * size * rq.lineSpacing;
  // The last line adds no step, only its glyph height: three lines with step 12, ascent 8 and
  // descent -2 take 2 * 12 + 8 + 2 = 34.
  auto blockHeight = [&](size_t n) { return n == 0 ? 0.0f : float(n - 1) * step + ascent - descent; };

  size_t shown = lines.size();
  if (rq.overflow == TextOverflow::Truncate) {
    while (shown > 0 && blockHeight(shown) > r.height + 1e-3f) --shown;
  }
  float block = blockHeight(shown);

  int row = int(rq.alignment) / 3;  // 0 upper, 1 middle, 2 lower
  int col = int(rq.alignment) % 3;  // 0 left, 1 centre, 2 right
  // y points up, so this is the block's upper edge. Centred in a height of 100 from y = 0, a block
  // of 34 has its top at 50 + 17 = 67.
  float top = row == 0 ? r.y + r.height : row == 1 ? r.y + r.height * 0.5f + block * 0.5f : r.y + block;

  TextLayout out;
  out.fontSize = size;
  out.lineCount = int(shown);
  float minX = 1e30f, maxX = -1e30f;
  for (size_t li = 0; li < shown; ++li) {
    const Line& line = lines[li];
    float baseline = top - ascent - float(li) * step;
    float x = col == 0 ? r.x : col == 1 ? r.x + (r.width - line.width) * 0.5f : r.x + r.width - line.width;
    minX = std::min(minX, x);
    maxX = std::max(maxX, x + line.width);
    for (size_t i = 0; i < line.chars.size(); ++i) {
      char32_t cp = line.chars[i];
      // Spaces move the pen but produce no glyph.
      if (cp != U' ') out.glyphs.push_back({cp, x, baseline});
      x += font.advance(cp) * size;
      if (i + 1 < line.chars.size()) x += font.kerning(cp, line.chars[i + 1]) * size;
    }
  }
  if (shown == 0) {
    out.bounds = {r.x, r.y, 0, 0};
  } else {
    out.bounds = {minX, top - block, maxX - minX, block};
  }
  constexpr float kSlack = 0.5f;  // rounding in the metrics must not count as overflow
  // Dropped lines and split words count as not fitting, so ShrinkToFit prefers a smaller size to
  // breaking a word.
  out.fits = shown == lines.size() && !wordTooWide && block <= r.height + kSlack &&
             (shown == 0 || (minX >= r.x - kSlack && maxX <= r.x + r.width + kSlack));
  return out;
}

}  // namespace

TextLayout layoutText(const Font& font, const TextLayoutRequest& rq) {
  std::u32string chars = decodeUtf8(rq.text);
  float size = std::isfinite(rq.fontSize) && rq.fontSize > 0 ? rq.fontSize : 1.0f;
  if (rq.overflow != TextOverflow::ShrinkToFit) return layoutAt(font, chars, rq, size);

  TextLayout best = layoutAt(font, chars, rq, size);
  if (best.fits) return best;
  // The largest whole size between minFontSize and the asked size that fits
  // (sizes that fit form a range from the floor up, so a binary search finds
  // it); the floor itself when even that does not fit.
  float floorSize = std::min(size, std::max(1.0f, rq.minFontSize));
  // Trying the floor first means best already fits when the search begins, and it is replaced only
  // by larger sizes that fit.
  best = layoutAt(font, chars, rq, floorSize);
  if (!best.fits) return best;
  // The asked size has already failed, so it is left out: 16 to 48 searches 16 to 47, starting at
  // 31. If the floor equals the asked size, the range is empty.
  int lo = int(std::ceil(floorSize)), hi = int(std::ceil(size)) - 1;
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    TextLayout t = layoutAt(font, chars, rq, float(mid));
    if (t.fits) {
      best = std::move(t);
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  return best;
}

}  // namespace rt
