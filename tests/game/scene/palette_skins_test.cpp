/*
 * Checks the palette and the skin table against the colour rules the game's look depends on. Small
 * helpers turn a colour into a hue angle or two colours into a distance, and the tests hold those
 * figures to fixed margins. The palette tests compare each theme's background, ring and the deadly
 * colour. The skin tests look for duplicates in the table, then compare pairs of skins, then match
 * the built materials with the table entries they come from.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>

#include "game/scene/palette.h"
#include "game/scene/skins.h"

namespace game {
namespace {

using rt::Color;

// Hue as an angle from 0 up to 360. Greys have no hue and give 0, the same answer as pure red.
float hueDegrees(Color c) {
  float mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
  float d = mx - mn;
  if (d <= 1e-6f) return 0;
  float h;
  if (mx == c.r)
    h = std::fmod((c.g - c.b) / d, 6.0f);
  else if (mx == c.g)
    h = (c.b - c.r) / d + 2;
  else
    h = (c.r - c.g) / d + 4;
  // Only the red branch can be negative. For (1, 0, 0.5) it gives -0.5, so -30 degrees, which the
  // return line turns into 330.
  h *= 60;
  return h < 0 ? h + 360 : h;
}

float hueDistance(Color a, Color b) {
  float d = std::fabs(hueDegrees(a) - hueDegrees(b));
  // Hue is a circle, so take the shorter way round: 350 and 10 differ by 340 directly but by 20
  // across zero.
  return std::min(d, 360 - d);
}

float colourDistance(Color a, Color b) {
  return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) +
                   (a.b - b.b) * (a.b - b.b));
}

TEST(Palette, ThemesAreLightAtTheTopWithADarkerSaturatedRing) {
  const Palette& p = palette();
  ASSERT_GE(p.themes.size(), 4u);
  for (const Theme& t : p.themes) {
    SCOPED_TRACE(t.name);
    ASSERT_TRUE(t.background);
    ASSERT_TRUE(t.material);
    EXPECT_EQ(t.material->color, t.ring);
    const rt::Sprite& s = *t.background;
    EXPECT_EQ(s.width(), kBackgroundWidth);
    EXPECT_EQ(s.height(), kBackgroundHeight);
    // Row 0 is the bottom; sample the left edge, clear of the soft lights.
    float top = luminance(s.colorAt(0, s.height() - 1));
    float bottom = luminance(s.colorAt(0, 0));
    EXPECT_GT(top, bottom + 0.15f);
    // The ring reads against the middle of its own background.
    Color middle = Color::lerp(t.top, t.bottom, 0.5f);
    // The ring must be darker by at least 0.2: against a middle of 0.7 it has to stay under 0.5.
    EXPECT_LT(luminance(t.ring) + 0.2f, luminance(middle));
  }
}

TEST(Palette, TheDeadlyColourIsNoThemesAndPassedPlatformsAreDark) {
  const Palette& p = palette();
  for (const Theme& t : p.themes) {
    SCOPED_TRACE(t.name);
    EXPECT_GT(hueDistance(p.deadly->color, t.ring), 60.0f);
    EXPECT_LT(luminance(p.passed->color), 0.5f * luminance(t.ring));
  }
  EXPECT_GT(p.deadly->emission.a, 0.0f);
  EXPECT_TRUE(p.deadlyGlow->unlit);
  EXPECT_GT(p.pinkSpike->glossiness, 0.7f);
  EXPECT_GT(p.yellowSpike->glossiness, 0.7f);
  EXPECT_NE(p.pinkSpike->color, p.yellowSpike->color);
}

TEST(Skins, ThirtySixInNumberOrderWithTheirOwnLookAndTrail) {
  auto all = skins();
  ASSERT_EQ(all.size(), size_t(kSkinCount));
  std::set<std::tuple<uint32_t, int, int>> looks;
  std::set<uint32_t> trails;
  // Packs a colour into 24 bits, 8 per channel, so colours that round to the same bytes count as
  // equal in the sets below.
  auto key = [](Color c) {
    return (uint32_t(std::lround(c.r * 255)) << 16) | (uint32_t(std::lround(c.g * 255)) << 8) |
           uint32_t(std::lround(c.b * 255));
  };
  for (size_t i = 0; i < all.size(); ++i) {
    const Skin& s = all[i];
    SCOPED_TRACE(s.name);
    EXPECT_EQ(s.number, int(i) + 1);
    EXPECT_GE(s.breakPieces, 6);
    EXPECT_LE(s.breakPieces, 10);
    // insert reports false for a key already present, so two skins may share a base colour only if
    // pattern or finish differs.
    EXPECT_TRUE(looks.insert({key(s.base), int(s.pattern), int(s.finish)}).second);
    EXPECT_TRUE(trails.insert(key(s.trail)).second) << "trail colour shared";
    if (s.pattern != rt::SurfacePattern::None) {
      EXPECT_GT(colourDistance(s.base, s.second), 0.3f) << "pattern would not show";
    }
  }
}

// Two skins with the same pattern and finish must differ clearly in colour to
// be told apart on a small store tile.
TEST(Skins, SkinsThatShareAPatternAndFinishDifferInColour) {
  auto all = skins();
  for (size_t i = 0; i < all.size(); ++i)
    for (size_t j = i + 1; j < all.size(); ++j) {
      const Skin& a = all[i];
      const Skin& b = all[j];
      if (a.pattern != b.pattern || a.finish != b.finish) continue;
      // The second colour counts half. With equal bases, the second colours must be more than 0.6
      // apart to pass.
      float d = colourDistance(a.base, b.base) + 0.5f * colourDistance(a.second, b.second);
      EXPECT_GT(d, 0.3f) << a.name << " and " << b.name << " look alike";
    }
}

TEST(Skins, MaterialsCarryTheFinishAndThePattern) {
  for (const Skin& s : skins()) {
    SCOPED_TRACE(s.name);
    rt::MaterialPtr m = skinMaterial(s.number);
    ASSERT_TRUE(m);
    EXPECT_EQ(m, skinMaterial(s.number)) << "built once and shared";
    EXPECT_EQ(m->color, s.base);
    EXPECT_EQ(m->pattern, s.pattern);
    EXPECT_EQ(m->secondColor, s.second);
    switch (s.finish) {
      case Finish::Matte:
        EXPECT_LT(m->glossiness, 0.3f);
        break;
      case Finish::Glossy:
        EXPECT_GT(m->glossiness, 0.7f);
        break;
      case Finish::Metallic:
        EXPECT_GE(m->metallic, 0.4f);
        EXPECT_GT(m->glossiness, 0.7f);
        break;
      case Finish::Glowing:
        EXPECT_GT(m->emission.a, 0.2f);
        break;
    }
    EXPECT_EQ(skinSecondMaterial(s.number)->color, s.second);
    EXPECT_TRUE(skinTrailMaterial(s.number)->isTransparent());
  }
  // Numbers outside the table give skin 1. Comparing addresses shows it is the same entry, not an
  // equal copy.
  EXPECT_EQ(&skin(0), &skin(1));
  EXPECT_EQ(&skin(37), &skin(1));
}

}  // namespace
}  // namespace game
