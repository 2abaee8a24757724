// Font: one TrueType face (stb_truetype) and its metrics. Metrics are in em
// units (multiply by the font size); glyph images are signed distance fields,
// so one image serves every size on screen.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct stbtt_fontinfo;

namespace rt {

class Font {
 public:
  // The house typeface as Debian's fonts-dejavu-core installs it.
  static constexpr const char* kDefaultPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

  // nullptr with a message naming the file when it cannot be read or parsed.
  static std::unique_ptr<Font> load(const std::string& path, std::string* error);
  static std::unique_ptr<Font> fromData(std::vector<unsigned char> data, std::string* error);
  ~Font();

  float ascent() const { return ascent_; }    // above the baseline, positive
  float descent() const { return descent_; }  // below the baseline, negative
  float lineGap() const { return lineGap_; }
  float lineHeight() const { return ascent_ - descent_ + lineGap_; }

  // Horizontal advance of a code point; missing glyphs use the font's
  // replacement glyph (index 0), which has an advance of its own.
  float advance(char32_t cp) const;
  float kerning(char32_t left, char32_t right) const;

  // The font's glyph for a code point (0, the replacement glyph, when it has
  // none). Caches what it looks up: main thread only.
  int glyphIndex(char32_t cp) const { return info(cp).index; }

  // A glyph's distance field: `padding` pixels of spread around the outline;
  // 128 is the edge, larger values lie inside. Rows run top to bottom.
  struct DistanceField {
    int width = 0, height = 0;
    // Top-left of the image relative to the pen at the baseline, pixels, y down.
    int left = 0, top = 0;
    std::vector<uint8_t> pixels;
  };
  DistanceField distanceField(char32_t cp, float pixelsPerEm, int padding) const {
    return glyphDistanceField(glyphIndex(cp), pixelsPerEm, padding);
  }
  // The same by glyph index; reads the font only, so several threads may
  // make fields at once.
  DistanceField glyphDistanceField(int glyph, float pixelsPerEm, int padding) const;

 private:
  Font() = default;
  struct GlyphInfo {
    int index;
    float advance;
  };
  const GlyphInfo& info(char32_t cp) const;

  std::vector<unsigned char> data_;
  std::unique_ptr<stbtt_fontinfo> face_;
  float emScale_ = 1;  // font units to em
  float ascent_ = 0, descent_ = 0, lineGap_ = 0;
  mutable std::unordered_map<char32_t, GlyphInfo> glyphs_;
};

}  // namespace rt
