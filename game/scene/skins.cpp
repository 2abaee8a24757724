#include "game/scene/skins.h"

#include <array>
#include <string>

namespace game {

namespace {

using rt::Color;
using P = rt::SurfacePattern;
using F = Finish;
using B = BreakStyle;

constexpr Color hex(uint32_t h) { return Color::rgb(h); }

// Pages of the store: 1-9 plain and cheerful, 10-18 sports and patterns,
// 19-27 metals, 28-36 glowing (the chest's prizes).
constexpr std::array<Skin, kSkinCount> kSkins{{
    {1, "Pearl", hex(0xF8F8FF), hex(0xFFFFFF), P::None, 1, F::Glossy, hex(0xFFD45C), B::Shards, 8},
    {2, "Tangerine", hex(0xFF8A1F), hex(0xFFC07A), P::None, 1, F::Glossy, hex(0xFFB35C), B::Chunks, 8},
    {3, "Lime", hex(0x8EE03A), hex(0xD6FF9E), P::None, 1, F::Glossy, hex(0xC4F56B), B::Gems, 7},
    {4, "Bubblegum", hex(0xFF7EC8), hex(0xFFFFFF), P::Dots, 1, F::Glossy, hex(0xFFB0DE), B::Shards, 9},
    {5, "Ocean", hex(0x1E90FF), hex(0xFFFFFF), P::Stripes, 1, F::Glossy, hex(0x7CC4FF), B::Slices, 8},
    {6, "Lemon", hex(0xFFE03A), hex(0xFF8C1A), P::Halves, 1, F::Glossy, hex(0xFFF08A), B::Chunks, 7},
    {7, "Grape", hex(0x8A4DFF), hex(0xE0CCFF), P::Rings, 1, F::Glossy, hex(0xB794FF), B::Gems, 8},
    {8, "Mint Chip", hex(0x7FE8C8), hex(0x4A3020), P::Dots, 1.4f, F::Matte, hex(0xA8F2DC), B::Chunks, 9},
    {9, "Cherry", hex(0xE8233A), hex(0xFFFFFF), P::Halves, 1, F::Glossy, hex(0xFF6B7E), B::Shards, 8},
    {10, "Football", hex(0xFFFFFF), hex(0x1B1B1B), P::Dots, 1, F::Matte, hex(0xD8D8D8), B::Chunks, 10},
    {11, "Hoops", hex(0xFF7A1A), hex(0x2B1A10), P::Rings, 1, F::Matte, hex(0xFFA45C), B::Slices, 8},
    {12, "Beach", hex(0xFFFFFF), hex(0xFF4757), P::Stripes, 1, F::Glossy, hex(0xFF8A95), B::Slices, 8},
    {13, "Watermelon", hex(0x3BB54A), hex(0x17692A), P::Stripes, 1.5f, F::Glossy, hex(0xFF5D6C), B::Slices, 10},
    {14, "Tennis", hex(0xD8F03C), hex(0xFFFFFF), P::Rings, 1, F::Matte, hex(0xEEFF8A), B::Chunks, 7},
    {15, "Eight Ball", hex(0x161616), hex(0xFFFFFF), P::Rings, 1, F::Glossy, hex(0x8A8A8A), B::Gems, 8},
    {16, "Ladybug", hex(0xE32636), hex(0x111111), P::Dots, 1, F::Glossy, hex(0xFF6B6B), B::Shards, 9},
    {17, "Zebra", hex(0xFFFFFF), hex(0x151515), P::Stripes, 1.8f, F::Matte, hex(0xBDBDBD), B::Shards, 8},
    {18, "Cloud", hex(0x8FD3FF), hex(0xFFFFFF), P::Halves, 1, F::Glossy, hex(0xCDEBFF), B::Gems, 7},
    {19, "Gold", hex(0xFFC83D), hex(0xFFE9A8), P::None, 1, F::Metallic, hex(0xFFE08A), B::Gems, 9},
    {20, "Silver", hex(0xD9DEE8), hex(0xFFFFFF), P::None, 1, F::Metallic, hex(0xF0F4FF), B::Shards, 9},
    {21, "Bronze", hex(0xC9803F), hex(0x7A4318), P::Rings, 1, F::Metallic, hex(0xE8A96B), B::Chunks, 8},
    {22, "Ruby", hex(0xE0115F), hex(0xFF8AB8), P::None, 1, F::Metallic, hex(0xFF5C9A), B::Gems, 10},
    {23, "Emerald", hex(0x10B36B), hex(0xB6FFD9), P::Dots, 1.2f, F::Metallic, hex(0x5CFFAE), B::Gems, 9},
    {24, "Sapphire", hex(0x2347FF), hex(0x9FB4FF), P::Stripes, 1, F::Metallic, hex(0x6B8CFF), B::Shards, 8},
    {25, "Copper", hex(0xB8622E), hex(0xF2A66B), P::Stripes, 1.5f, F::Metallic, hex(0xF2A66B), B::Slices, 8},
    {26, "Chrome", hex(0xC8CCD8), hex(0x2B2E3A), P::Halves, 1, F::Metallic, hex(0x9AA3B8), B::Chunks, 8},
    {27, "Rose Gold", hex(0xF2A7A0), hex(0xFFE8DC), P::Rings, 1, F::Metallic, hex(0xFFC9C0), B::Slices, 7},
    {28, "Neon Lime", hex(0x39FF6A), hex(0xFFFFFF), P::None, 1, F::Glowing, hex(0x39FF6A), B::Gems, 8},
    {29, "Neon Pink", hex(0xFF2FB8), hex(0xFFFFFF), P::Rings, 1, F::Glowing, hex(0xFF6BD0), B::Shards, 9},
    {30, "Plasma", hex(0x7A2CFF), hex(0x3DF5FF), P::Dots, 1, F::Glowing, hex(0x9B6BFF), B::Gems, 8},
    {31, "Lava", hex(0xFF5A1F), hex(0xFFE14D), P::Dots, 1.4f, F::Glowing, hex(0xFF8C3A), B::Chunks, 10},
    {32, "Frost", hex(0xBFF4FF), hex(0x49B6FF), P::Stripes, 1, F::Glowing, hex(0xDFFBFF), B::Shards, 9},
    {33, "Sun", hex(0xFFD21F), hex(0xFF6A00), P::Rings, 1, F::Glowing, hex(0xFFE66B), B::Slices, 8},
    {34, "Galaxy", hex(0x24187A), hex(0xFFFFFF), P::Dots, 1.8f, F::Glowing, hex(0x8C7CFF), B::Gems, 9},
    {35, "Toxic", hex(0xB6FF1F), hex(0x1F1F1F), P::Halves, 1, F::Glowing, hex(0xD4FF6B), B::Chunks, 8},
    {36, "Aurora", hex(0x2EE6C9), hex(0xB44DFF), P::Stripes, 1, F::Glowing, hex(0x7FFFE0), B::Slices, 10},
}};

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
      m.glossiness = 0.85f;
      m.metallic = 0.9f;
      m.rim = base.withAlpha(0.35f);
      break;
    case Finish::Glowing:
      m.glossiness = 0.7f;
      m.emission = base.withAlpha(0.55f);
      m.rim = Color{1, 1, 1, 0.45f};
      break;
  }
}

struct SkinMaterials {
  rt::MaterialPtr body, second, trail;
};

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
  out.trail->blend = rt::BlendMode::Transparent;
  out.trail->unlit = true;
  return out;
}

const SkinMaterials& materialsOf(int number) {
  static const std::array<SkinMaterials, kSkinCount> built = [] {
    std::array<SkinMaterials, kSkinCount> all;
    for (size_t i = 0; i < kSkins.size(); ++i) all[i] = buildMaterials(kSkins[i]);
    return all;
  }();
  return built[size_t(skin(number).number - 1)];
}

}  // namespace

std::span<const Skin> skins() { return kSkins; }

const Skin& skin(int number) {
  if (number < 1 || number > kSkinCount) return kSkins[0];
  return kSkins[size_t(number - 1)];
}

rt::MaterialPtr skinMaterial(int number) { return materialsOf(number).body; }
rt::MaterialPtr skinSecondMaterial(int number) { return materialsOf(number).second; }
rt::MaterialPtr skinTrailMaterial(int number) { return materialsOf(number).trail; }

}  // namespace game
