#include "game/scene/palette.h"

#include <algorithm>
#include <cmath>

#include "runtime/ui/sprite_paint.h"

namespace game {

namespace {

using rt::Color;

struct ThemeColours {
  const char* name;
  uint32_t top, bottom, ring;
};

// Light pastel gradients behind saturated, darker rings: the tower reads
// against every part of its background. No ring colour comes near the hot
// red-orange of the deadly walls.
constexpr ThemeColours kThemes[] = {
    {"dusk", 0xFFD9B8, 0x8C6BD1, 0x5B35D5},   // peach to violet, indigo rings
    {"mint", 0xE3FFF1, 0x5FC9B4, 0x00A882},   // pale mint to teal, emerald rings
    {"sky", 0xE2F4FF, 0x4F8EE8, 0x2457F5},    // pale blue to deep blue, royal blue rings
    {"candy", 0xFFE1EF, 0xB99AF0, 0x0E9DBA},  // pink to lilac, turquoise rings
};

constexpr uint32_t kDeadly = 0xFF3B14;
constexpr uint32_t kDeadlyGlow = 0xFFD36B;
constexpr uint32_t kPassed = 0x1F1D2A;

rt::MaterialPtr lit(const char* name, uint32_t hex, float gloss, float metallic = 0) {
  auto m = rt::Material::create(name, Color::rgb(hex));
  m->glossiness = gloss;
  m->metallic = metallic;
  return m;
}

// Adds a soft round glow (alpha falling off smoothly to the edge) over the
// pixels: the faint light discs of the backgrounds.
void paintSoftDisc(rt::Sprite& s, rt::Vec2 c, float radius, Color color) {
  int x0 = std::max(0, int(c.x - radius)), x1 = std::min(s.width() - 1, int(c.x + radius));
  int y0 = std::max(0, int(c.y - radius)), y1 = std::min(s.height() - 1, int(c.y + radius));
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      float dx = float(x) + 0.5f - c.x, dy = float(y) + 0.5f - c.y;
      float d = std::sqrt(dx * dx + dy * dy) / radius;
      if (d >= 1) continue;
      float k = (1 - d * d);
      float a = color.a * k * k;
      uint8_t* px = s.pixel(x, y);
      for (int i = 0; i < 3; ++i) {
        float channel = i == 0 ? color.r : (i == 1 ? color.g : color.b);
        float v = float(px[i]) / 255.0f;
        px[i] = uint8_t(std::lround(rt::clamp01(v + (channel - v) * a) * 255.0f));
      }
    }
}

Palette buildPalette() {
  Palette p;
  for (const ThemeColours& t : kThemes) {
    Theme theme;
    theme.name = t.name;
    theme.top = Color::rgb(t.top);
    theme.bottom = Color::rgb(t.bottom);
    theme.ring = Color::rgb(t.ring);
    theme.background = makeBackgroundSprite(std::string("bg_") + t.name, theme.top, theme.bottom);
    theme.material = lit((std::string("ring_") + t.name).c_str(), t.ring, 0.55f);
    theme.material->rim = Color{1, 1, 1, 0.18f};
    p.themes.push_back(std::move(theme));
  }

  p.deadly = lit("deadly", kDeadly, 0.6f);
  p.deadly->emission = Color::rgb(kDeadly, 0.28f);
  p.deadly->rim = Color::rgb(0xFFC27A, 0.55f);

  p.deadlyGlow = rt::Material::create("deadly_glow", Color::rgb(kDeadlyGlow));
  p.deadlyGlow->unlit = true;
  p.deadlyGlow->emission = Color::rgb(kDeadlyGlow, 0.6f);

  p.passed = lit("black", kPassed, 0.45f);
  p.passed->rim = Color{0.55f, 0.55f, 0.75f, 0.2f};

  p.pinkSpike = lit("spike_pink", 0xFF4FAE, 0.92f);
  p.pinkSpike->rim = Color{1, 1, 1, 0.35f};
  p.yellowSpike = lit("spike_yellow", 0xFFCE1F, 0.92f);
  p.yellowSpike->rim = Color{1, 1, 1, 0.35f};

  p.pole = lit("pole", 0xE9EAF0, 0.3f);
  p.base = lit("base", 0xF7F7FA, 0.4f);
  p.baseRim = lit("base_rim", 0xFFC83D, 0.7f);
  return p;
}

}  // namespace

const Palette& palette() {
  static const Palette built = buildPalette();
  return built;
}

rt::SpriteRef makeBackgroundSprite(const std::string& name, Color top, Color bottom) {
  return rt::Sprite::deferred(name, kBackgroundWidth, kBackgroundHeight, [=](rt::Sprite& s) {
    rt::paintVerticalGradient(s, bottom, top);
    // A soft light high up and two fainter ones lower down: depth without clutter.
    const float w = float(kBackgroundWidth), h = float(kBackgroundHeight);
    paintSoftDisc(s, {w * 0.78f, h * 0.86f}, w * 0.55f, Color{1, 1, 1, 0.30f});
    paintSoftDisc(s, {w * 0.12f, h * 0.52f}, w * 0.45f, Color{1, 1, 1, 0.12f});
    paintSoftDisc(s, {w * 0.85f, h * 0.18f}, w * 0.40f, Color{1, 1, 1, 0.08f});
  });
}

float luminance(Color c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

}  // namespace game
