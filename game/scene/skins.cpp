/*
 * Expands a constexpr table of ball skins into Skin values at compile time and makes render
 * materials from them on demand. A material getter turns its number into a table entry through
 * skin(), so a bad number gets the first skin's materials as well. The first such call builds the
 * materials of every skin at once, and later calls share them. The two colour functions at the end
 * work only from the colours and pattern of the Skin passed in and touch no material.
 */
#include "game/scene/skins.h"

#include <algorithm>
#include <array>
#include <string>

#include "game/scene/colour_metrics.h"

namespace game {

namespace {

using rt::Color;
using P = rt::SurfacePattern;
using F = Finish;
using B = BreakStyle;

// One row of the table: colours as 0xRRGGBB.
struct Row {
  // Must equal the row's position plus one: skin() indexes the table by number - 1 without looking
  // at this field, and materialsOf() turns the field back into an index.
  int number;
  const char* name;
  uint32_t base, second;
  P pattern;
  float patternScale;
  F finish;
  uint32_t trail;
  B breakStyle;
  int breakPieces;
};

// Pages of the store: 1-9 plain and cheerful, 10-18 sports and patterns,
// 19-27 metals, 28-36 glowing (the chest's prizes).
constexpr Row kRows[kSkinCount] = {
    {1, "Pearl", 0xF8F8FF, 0xFFFFFF, P::None, 1, F::Glossy, 0xFFD45C, B::Shards, 8},
    {2, "Tangerine", 0xFF8A1F, 0xFFC07A, P::None, 1, F::Glossy, 0xFFB35C, B::Chunks, 8},
    {3, "Lime", 0x8EE03A, 0xD6FF9E, P::None, 1, F::Glossy, 0xC4F56B, B::Gems, 7},
    {4, "Bubblegum", 0xFF7EC8, 0xFFFFFF, P::Dots, 1, F::Glossy, 0xFFB0DE, B::Shards, 9},
    {5, "Ocean", 0x1E90FF, 0xFFFFFF, P::Stripes, 1, F::Glossy, 0x7CC4FF, B::Slices, 8},
    {6, "Lemon", 0xFFE03A, 0xFF8C1A, P::Halves, 1, F::Glossy, 0xFFF08A, B::Chunks, 7},
    {7, "Grape", 0x8A4DFF, 0xE0CCFF, P::Rings, 1, F::Glossy, 0xB794FF, B::Gems, 8},
    {8, "Mint Chip", 0x7FE8C8, 0x4A3020, P::Dots, 1.4f, F::Matte, 0xA8F2DC, B::Chunks, 9},
    {9, "Cherry", 0xE8233A, 0xFFFFFF, P::Halves, 1, F::Glossy, 0xFF6B7E, B::Shards, 8},
    {10, "Football", 0xFFFFFF, 0x1B1B1B, P::Dots, 1, F::Matte, 0xD8D8D8, B::Chunks, 10},
    {11, "Hoops", 0xFF7A1A, 0x2B1A10, P::Rings, 1, F::Matte, 0xFFA45C, B::Slices, 8},
    {12, "Beach", 0xFFFFFF, 0xFF4757, P::Stripes, 1, F::Glossy, 0xFF8A95, B::Slices, 8},
    {13, "Watermelon", 0x3BB54A, 0x17692A, P::Stripes, 1.5f, F::Glossy, 0xFF5D6C, B::Slices, 10},
    {14, "Tennis", 0xD8F03C, 0xFFFFFF, P::Rings, 1, F::Matte, 0xEEFF8A, B::Chunks, 7},
    {15, "Eight Ball", 0x161616, 0xFFFFFF, P::Rings, 1, F::Glossy, 0x8A8A8A, B::Gems, 8},
    {16, "Ladybug", 0xE32636, 0x111111, P::Dots, 1, F::Glossy, 0xFF6B6B, B::Shards, 9},
    {17, "Zebra", 0xFFFFFF, 0x151515, P::Stripes, 1.8f, F::Matte, 0xBDBDBD, B::Shards, 8},
    {18, "Cloud", 0x8FD3FF, 0xFFFFFF, P::Halves, 1, F::Glossy, 0xCDEBFF, B::Gems, 7},
    {19, "Gold", 0xFFD24A, 0xFFE9A8, P::None, 1, F::Metallic, 0xFFE08A, B::Gems, 9},
    {20, "Silver", 0xD9DEE8, 0xFFFFFF, P::None, 1, F::Metallic, 0xF0F4FF, B::Shards, 9},
    {21, "Bronze", 0xC9803F, 0x7A4318, P::Rings, 1, F::Metallic, 0xE8A96B, B::Chunks, 8},
    {22, "Ruby", 0xE0115F, 0xFF8AB8, P::None, 1, F::Metallic, 0xFF5C9A, B::Gems, 10},
    {23, "Emerald", 0x10B36B, 0xB6FFD9, P::Dots, 1.2f, F::Metallic, 0x5CFFAE, B::Gems, 9},
    {24, "Sapphire", 0x2347FF, 0x9FB4FF, P::Stripes, 1, F::Metallic, 0x6B8CFF, B::Shards, 8},
    {25, "Copper", 0xB8622E, 0xF2A66B, P::Stripes, 1.5f, F::Metallic, 0xF2A66B, B::Slices, 8},
    {26, "Chrome", 0xC8CCD8, 0x2B2E3A, P::Halves, 1, F::Metallic, 0x9AA3B8, B::Chunks, 8},
    {27, "Rose Gold", 0xF7B5AE, 0xC9746B, P::Rings, 1, F::Metallic, 0xFFC9C0, B::Slices, 7},
    {28, "Neon Lime", 0x39FF6A, 0xFFFFFF, P::None, 1, F::Glowing, 0x39FF6A, B::Gems, 8},
    {29, "Neon Pink", 0xFF2FB8, 0xFFFFFF, P::Rings, 1, F::Glowing, 0xFF6BD0, B::Shards, 9},
    {30, "Plasma", 0x7A2CFF, 0x3DF5FF, P::Dots, 1, F::Glowing, 0x9B6BFF, B::Gems, 8},
    {31, "Lava", 0xFF5A1F, 0xFFE14D, P::Dots, 1.4f, F::Glowing, 0xFF8C3A, B::Chunks, 10},
    {32, "Frost", 0xBFF4FF, 0x49B6FF, P::Stripes, 1, F::Glowing, 0xDFFBFF, B::Shards, 9},
    {33, "Sun", 0xFFD21F, 0xFF6A00, P::Rings, 1, F::Glowing, 0xFFE66B, B::Slices, 8},
    {34, "Galaxy", 0x24187A, 0xFFFFFF, P::Dots, 1.8f, F::Glowing, 0x8C7CFF, B::Gems, 9},
    {35, "Toxic", 0xB6FF1F, 0x1F1F1F, P::Halves, 1, F::Glowing, 0xD4FF6B, B::Chunks, 8},
    {36, "Aurora", 0x2EE6C9, 0xB44DFF, P::Stripes, 1, F::Glowing, 0x7FFFE0, B::Slices, 10},
};

// Filled by a lambda that runs at compile time, so the skins exist before any run-time initialiser
// could ask for them. A row too many in kRows fails to compile, but a row too few compiles and
// leaves a zeroed Skin with a null name.
constexpr std::array<Skin, kSkinCount> kSkins = [] {
  std::array<Skin, kSkinCount> out{};
  for (int i = 0; i < kSkinCount; ++i) {
    const Row& r = kRows[i];
    // Filled by position, so the order here must follow the fields of Skin. Base, second and trail
    // share one type, and swapping them would still compile.
    out[size_t(i)] = {r.number, r.name, Color::rgb(r.base), Color::rgb(r.second), r.pattern,
                      r.patternScale, r.finish, Color::rgb(r.trail), r.breakStyle, r.breakPieces};
  }
  return out;
}();

// Expects a freshly created material. Matte and Glossy leave metallic and emission untouched, so a
// material that was Metallic or Glowing before would keep those values. The colour is a parameter
// because a skin's second material takes its tint from the second colour, not from the skin's
// base.
void applyFinish(rt::Material& m, Finish finish, Color base) {
  switch (finish) {
    case Finish::Matte:
      m.glossiness = 0.12f;
      m.rim = Color{1, 1, 1, 0.12f};
      break;
    case Finish::Glossy:
      m.glossiness = 0.9f;
      m.rim = Color{1, 1, 1, 0.22f};
      break;
    case Finish::Metallic:
      // Enough diffuse left that the metal keeps its colour under the one light.
      m.glossiness = 0.9f;
      m.metallic = 0.5f;
      // The rim is halfway from the metal's own colour to white, so it stays tinted where the
      // other finishes use pure white.
      m.rim = Color::lerp(base, Color::white(), 0.5f).withAlpha(0.5f);
      m.emission = base.withAlpha(0.1f);
      break;
    case Finish::Glowing:
      m.glossiness = 0.7f;
      // The same colour as the surface, at alpha 0.55 against the 0.1 of Metallic.
      m.emission = base.withAlpha(0.55f);
      m.rim = Color{1, 1, 1, 0.45f};
      break;
  }
}

struct SkinMaterials {
  rt::MaterialPtr body, second, trail;
};

// Makes the three materials under names such as "ball7_body", "ball7_second" and "ball7_trail".
// Only the body carries the pattern; the second material is the plain second colour with the same
// finish.
SkinMaterials buildMaterials(const Skin& s) {
  std::string key = "ball" + std::to_string(s.number);
  SkinMaterials out;
  out.body = rt::Material::create(key + "_body", s.base);
  applyFinish(*out.body, s.finish, s.base);
  out.body->pattern = s.pattern;
  out.body->secondColor = s.second;
  out.body->patternScale = s.patternScale;

  out.second = rt::Material::create(key + "_second", s.second);
  applyFinish(*out.second, s.finish, s.second);

  out.trail = rt::Material::create(key + "_trail", s.trail);
  // The trail skips applyFinish: being unlit, it shows its colour whatever the light does, and the
  // transparent blend lets its alpha count.
  out.trail->blend = rt::BlendMode::Transparent;
  out.trail->unlit = true;
  return out;
}

// The static is initialised on the first call, and the language makes that initialisation safe
// against concurrent first calls. The returned reference stays valid afterwards because the array
// is never rebuilt.
const SkinMaterials& materialsOf(int number) {
  static const std::array<SkinMaterials, kSkinCount> built = [] {
    std::array<SkinMaterials, kSkinCount> all;
    for (size_t i = 0; i < kSkins.size(); ++i) all[i] = buildMaterials(kSkins[i]);
    return all;
  }();
  // Going through skin() brings the number into range before it becomes an index: 36 gives 35,
  // while 0 and 99 both give skin 1 and so index 0.
  return built[size_t(skin(number).number - 1)];
}

}  // namespace

std::span<const Skin> skins() { return kSkins; }

// The range check comes before the cast, since a negative number cast to size_t would become a
// huge index. The reference points into static storage, so callers may keep it.
const Skin& skin(int number) {
  if (number < 1 || number > kSkinCount) return kSkins[0];
  return kSkins[size_t(number - 1)];
}

// Every caller with the same skin gets the same object, so changing it through this pointer
// changes all balls that use that skin.
rt::MaterialPtr skinMaterial(int number) { return materialsOf(number).body; }
rt::MaterialPtr skinSecondMaterial(int number) { return materialsOf(number).second; }
rt::MaterialPtr skinTrailMaterial(int number) { return materialsOf(number).trail; }

// The share is a fixed estimate per pattern, and patternScale does not enter it. Football, for
// example, has dots, so its mean lies a quarter of the way from white to 0x1B1B1B.
rt::Color skinMeanColour(const Skin& s) {
  float share = 0;
  switch (s.pattern) {
    case rt::SurfacePattern::None: share = 0; break;
    case rt::SurfacePattern::Stripes:
    case rt::SurfacePattern::Halves: share = 0.5f; break;
    case rt::SurfacePattern::Dots:
    case rt::SurfacePattern::Rings: share = 0.25f; break;
  }
  return rt::Color::lerp(s.base, s.second, share);
}

// Scores each candidate glow by its nearest distance to the skin's mean, base and trail colours,
// then keeps the candidate with the highest score. One close match is therefore enough to sink a
// glow that is far from the other two.
rt::Color skinAuraColour(const Skin& s) {
  using colour_metrics::deltaE;
  static constexpr uint32_t kGlows[] = {0x00E5FF, 0xFF2BD6, 0xFFD400, 0x6BFF3A,
                                        0x8A3BFF, 0xFF6A00, 0x00FFA8, 0x2F6BFF};
  const rt::Color mean = skinMeanColour(s);
  rt::Color best = rt::Color::rgb(kGlows[0]);
  // Below any real distance, so the first candidate always replaces it.
  float bestDistance = -1;
  for (uint32_t hex : kGlows) {
    rt::Color c = rt::Color::rgb(hex);
    // A factor below 1 makes a colour count as nearer than it is, so the trail weighs most.
    // Distances of 50, 60 and 70 become 50, 48 and 42, and the trail decides although it was the
    // farthest.
    float d = std::min({deltaE(c, mean), deltaE(c, s.base) * 0.8f, deltaE(c, s.trail) * 0.6f});
    // Strictly greater, so on a tie the earlier entry of kGlows wins.
    if (d > bestDistance) {
      bestDistance = d;
      best = c;
    }
  }
  return best;
}

}  // namespace game
