/*
 * Reads a TrueType file into memory, has stb_truetype parse it, and answers metric and glyph image
 * queries from it. load() fetches the bytes and hands them to fromData(), which sets up the face
 * and emScale_, the factor from font units to em. advance() and kerning() go through the
 * per-code-point cache in info(), while glyphDistanceField() takes a glyph index and leaves that
 * cache alone.
 */
#include "runtime/render/Font.h"

#include <stb/stb_truetype.h>

#include <fstream>

namespace rt {

std::unique_ptr<Font> Font::load(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) {
    if (error) *error = "cannot open the font file " + path + " (install fonts-dejavu-core)";
    return nullptr;
  }
  // The stream was opened at its end, so the position is the file's size; a failed tellg() gives
  // -1 and counts as unreadable below.
  std::streamoff size = in.tellg();
  std::vector<unsigned char> data(size > 0 ? size_t(size) : 0);
  in.seekg(0);
  if (size <= 0 || !in.read(reinterpret_cast<char*>(data.data()), size)) {
    if (error) *error = "cannot read the font file " + path;
    return nullptr;
  }
  std::string why;
  auto font = fromData(std::move(data), &why);
  if (!font && error) *error = "cannot use the font file " + path + ": " + why;
  return font;
}

std::unique_ptr<Font> Font::fromData(std::vector<unsigned char> data, std::string* error) {
  std::unique_ptr<Font> font(new Font);
  // stb_truetype keeps a pointer to these bytes instead of a copy, so data_ must stay in place,
  // unchanged, for as long as face_ is used.
  font->data_ = std::move(data);
  font->face_ = std::make_unique<stbtt_fontinfo>();
  int offset = font->data_.empty() ? -1 : stbtt_GetFontOffsetForIndex(font->data_.data(), 0);
  if (offset < 0 || !stbtt_InitFont(font->face_.get(), font->data_.data(), offset)) {
    if (error) *error = "not a TrueType font";
    return nullptr;
  }
  font->emScale_ = stbtt_ScaleForMappingEmToPixels(font->face_.get(), 1.0f);
  int a, d, g;
  stbtt_GetFontVMetrics(font->face_.get(), &a, &d, &g);
  font->ascent_ = float(a) * font->emScale_;
  font->descent_ = float(d) * font->emScale_;
  font->lineGap_ = float(g) * font->emScale_;
  return font;
}

Font::~Font() = default;

const Font::GlyphInfo& Font::info(char32_t cp) const {
  auto it = glyphs_.find(cp);
  if (it != glyphs_.end()) return it->second;
  GlyphInfo g;
  g.index = stbtt_FindGlyphIndex(face_.get(), int(cp));
  int adv, lsb;
  stbtt_GetGlyphHMetrics(face_.get(), g.index, &adv, &lsb);
  g.advance = float(adv) * emScale_;
  return glyphs_.emplace(cp, g).first->second;
}

float Font::advance(char32_t cp) const { return info(cp).advance; }

float Font::kerning(char32_t left, char32_t right) const {
  return float(stbtt_GetGlyphKernAdvance(face_.get(), info(left).index, info(right).index)) * emScale_;
}

Font::DistanceField Font::glyphDistanceField(int glyph, float pixelsPerEm, int padding) const {
  DistanceField out;
  int w = 0, h = 0, x = 0, y = 0;
  float scale = emScale_ * pixelsPerEm;
  // Values drop from 128 at the edge by 128 / padding per pixel and reach 0 at `padding` pixels
  // outside: with padding 8, 16 per pixel.
  unsigned char* img = stbtt_GetGlyphSDF(face_.get(), scale, glyph, padding, 128,
                                         128.0f / float(padding), &w, &h, &x, &y);
  if (!img) return out;  // blank glyphs (space) have no image
  out.width = w;
  out.height = h;
  out.left = x;
  out.top = y;
  out.pixels.assign(img, img + size_t(w) * size_t(h));
  stbtt_FreeSDF(img, nullptr);
  return out;
}

}  // namespace rt
