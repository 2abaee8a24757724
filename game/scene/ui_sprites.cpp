/*
 * Paints three small interface sprites from circles, rings, polygons and rounded rectangles. Each
 * paint function gives Sprite::deferred a name, a pixel size and a callback that lays the shapes
 * back to front, so a later shape covers an earlier one. The public functions keep the result in a
 * function-local static, so repeated calls hand back the same sprite.
 */
#include "game/scene/ui_sprites.h"

#include "runtime/ui/sprite_paint.h"

namespace game {

namespace {

using rt::Color;
using rt::Vec2;

rt::SpriteRef paintCoin() {
  const float n = 96, c = n * 0.5f;
  // The callback copies n and c, so it stays valid after this function has returned.
  return rt::Sprite::deferred("coin", int(n), int(n), [=](rt::Sprite& s) {
    rt::paintCircle(s, {c, c - 2}, c - 2, Color::rgb(0xC9791A));    // the edge below
    // With c = 48 the edge disc spans y 0 to 92 and the face 4 to 94, so the edge shows as a
    // crescent, 4 px at its thickest.
    rt::paintCircle(s, {c, c + 1}, c - 3, Color::rgb(0xFFB92E));    // the face
    rt::paintRing(s, {c, c + 1}, c - 11, 4, Color::rgb(0xE8961F));  // the raised rim
    // The radii come to about 22 and 9.6 px, well inside the rim at 37.
    auto star = rt::starPoints({c, c + 1}, c * 0.46f, c * 0.2f, 5);
    rt::paintPolygon(s, star, Color::rgb(0xFFE48A));
    rt::paintCircle(s, {c - c * 0.42f, c + c * 0.44f}, c * 0.12f, Color{1, 1, 1, 0.75f});  // glint
  });
}

rt::SpriteRef paintHand() {
  const int n = 160;
  return rt::Sprite::deferred("hand", n, n, [=](rt::Sprite& s) {
    const Color outline = Color::rgb(0x3A3550);
    const Color skin = Color::white();
    // The outline first (shapes grown by its width), then the white hand on top.
    for (int pass = 0; pass < 2; ++pass) {
      // All five shapes get their dark pass before the first white one, so no outline is left
      // where finger, palm and thumb overlap. The corner radius grows with the box to keep the
      // border even: the finger's 78 to 150 becomes 72 to 156, still within 160.
      float grow = pass == 0 ? 6.0f : 0.0f;
      Color col = pass == 0 ? outline : skin;
      rt::paintRoundedRect(s, Vec2{62 - grow, 78 - grow}, Vec2{90 + grow, 150 + grow}, 14 + grow,
                           col);  // index finger
      rt::paintRoundedRect(s, Vec2{40 - grow, 18 - grow}, Vec2{128 + grow, 96 + grow}, 26 + grow,
                           col);  // palm
      rt::paintRoundedRect(s, Vec2{88 - grow, 66 - grow}, Vec2{112 + grow, 104 + grow}, 12 + grow,
                           col);  // knuckle
      rt::paintRoundedRect(s, Vec2{106 - grow, 60 - grow}, Vec2{130 + grow, 96 + grow}, 12 + grow,
                           col);  // knuckle
      rt::paintRoundedRect(s, Vec2{22 - grow, 44 - grow}, Vec2{60 + grow, 70 + grow}, 13 + grow,
                           col);  // thumb
    }
  });
}

rt::SpriteRef paintBadgeRing() {
  const float n = 128, c = n * 0.5f;
  return rt::Sprite::deferred("badge_ring", int(n), int(n), [=](rt::Sprite& s) {
    rt::paintRing(s, {c, c}, c - 1, 9, Color::white());
  });
}

}  // namespace

rt::SpriteRef coinSprite() {
  // Made on the first call and kept until the process ends; C++ runs this initialisation once even
  // if first calls race.
  static const rt::SpriteRef s = paintCoin();
  return s;
}

rt::SpriteRef handSprite() {
  static const rt::SpriteRef s = paintHand();
  return s;
}

rt::SpriteRef badgeRingSprite() {
  static const rt::SpriteRef s = paintBadgeRing();
  return s;
}

}  // namespace game
