/*
 * Builds the small pieces that screen builders assemble: images, labels, buttons, counters and
 * ball models. A Place fixes where a piece sits, uiNode or stretched turns that into a fresh child
 * object, and the helper then adds its components and hands back a reference or a Control for the
 * caller to wire. Larger helpers are stacks of smaller ones, so a change to box, label or
 * faceButton shows up in cards, pills, circles and badges alike. Children are created in a fixed
 * order that callers may index, so that order is part of each helper's contract.
 */
#include "game/scene/screens_widgets.h"

#include <algorithm>

#include "game/level/AnimationScript.h"
#include "game/scene/play_layout.h"
#include "game/scene/screens_motion.h"
#include "game/scene/skins.h"
#include "game/scene/ui_sprites.h"
#include "runtime/geometry/shapes.h"
#include "runtime/render/MeshRenderer.h"
#include "runtime/ui/Canvas.h"

namespace game {

using rt::Color;
using rt::SceneObject;
using rt::Vec2;

// Darkens each channel by its own factor, green most and blue least, so the edge shifts slightly
// towards violet instead of plain grey. White becomes (0.72, 0.68, 0.78). Alpha is kept, so a
// translucent face gets an equally translucent edge.
Color edgeOf(Color face) { return {face.r * 0.72f, face.g * 0.68f, face.b * 0.78f, face.a}; }

Place onScreen(Vec2 centre, Vec2 size) {
  // Anchored at the parent's middle, so the reference layout stays centred
  // in a window of another shape (the canvas is then wider or taller).
  const Vec2 middle = rt::Canvas::kReferenceResolution * 0.5f;
  // With the 1080 x 1920 reference the middle is (540, 960), so a centre of (540, 300) becomes an
  // offset of (0, -660).
  return {.anchor = {0.5f, 0.5f}, .at = centre - middle, .size = size};
}

// Relies on Place's defaults, which put both anchor and pivot at 0.5.
Place centred(Vec2 offset, Vec2 size) { return {.at = offset, .size = size}; }

rt::RectTransform& uiNode(rt::World& world, std::string name, SceneObject& parent,
                          const Place& place) {
  auto& r = rt::RectTransform::create(world, std::move(name), &parent);
  // Both anchors are the same point, so the size is taken as it stands and does not follow the
  // parent's; stretched is the variant that does.
  r.place(place.anchor, place.anchor, place.pivot, place.size, place.at);
  return r;
}

rt::RectTransform& stretched(rt::World& world, std::string name, SceneObject& parent) {
  auto& r = rt::RectTransform::create(world, std::move(name), &parent);
  r.stretchToParent();
  return r;
}

rt::Image& picture(rt::World& world, std::string name, SceneObject& parent, const Place& place,
                   rt::SpriteRef sprite, Color tint) {
  auto& image = uiNode(world, std::move(name), parent, place).object().addComponent<rt::Image>();
  image.setSprite(std::move(sprite));
  image.setColor(tint);
  image.setPreserveAspect(true);
  // Keeps decoration from taking taps meant for a button it lies on, such as an icon on a pill.
  image.setRaycastTarget(false);
  return image;
}

rt::Image& box(rt::World& world, std::string name, SceneObject& parent, const Place& place,
               Color fill, float cornerRadius) {
  auto& image = uiNode(world, std::move(name), parent, place).object().addComponent<rt::Image>();
  // The fill lives in the Image colour here, unlike a button face, so a later setColor replaces
  // the fill instead of tinting it.
  image.setColor(fill);
  image.setCornerRadius(cornerRadius);
  image.setRaycastTarget(false);
  return image;
}

rt::Image& card(rt::World& world, std::string name, SceneObject& parent, const Place& place) {
  rt::Image& image = box(world, std::move(name), parent, place, ui_colour::kCard, 56);
  image.setBottomEdge(12, ui_colour::kCardEdge);
  // Has to come after box, which switches the raycast target off.
  image.setRaycastTarget(true);
  return image;
}

TextStyle inkText(float size) { return {.size = size, .color = ui_colour::kInk, .shadow = false}; }

namespace {

void applyStyle(rt::Text& t, const TextStyle& style) {
  t.setFontSize(style.size);
  // Caps the minimum at the style's own size, so a style below 20 never gets a minimum larger than
  // its font size.
  t.setMinFontSize(std::min(style.size, 20.0f));
  t.setColor(style.color);
  t.setAlignment(style.align);
  t.setOverflow(style.overflow);
  // A shadow is only ever added, never removed, which is enough because both callers pass a Text
  // they have just created.
  if (style.shadow) t.setSoftShadow();
}

}  // namespace

rt::Text& label(rt::World& world, std::string name, SceneObject& parent, const Place& place,
                std::string text, const TextStyle& style) {
  auto& t = uiNode(world, std::move(name), parent, place).object().addComponent<rt::Text>();
  applyStyle(t, style);
  t.setText(std::move(text));
  return t;
}

rt::Text& fillLabel(rt::World& world, std::string name, SceneObject& parent, std::string text,
                    const TextStyle& style) {
  auto& t = stretched(world, std::move(name), parent).object().addComponent<rt::Text>();
  applyStyle(t, style);
  t.setText(std::move(text));
  return t;
}

namespace {

Control faceButton(rt::World& world, std::string name, SceneObject& parent, const Place& place,
                   Color fill, float radius) {
  Control c;
  auto& rect = uiNode(world, std::move(name), parent, place);
  c.object = &rect.object();
  c.face = &c.object->addComponent<rt::Image>();
  // The fill goes into the sprite and the Image colour is left alone, so the game can fade the
  // face through that colour without losing the fill.
  c.face->setSprite(solidSprite(fill));
  c.face->setCornerRadius(radius);
  c.face->setBottomEdge(kButtonEdge, edgeOf(fill));
  c.button = &c.object->addComponent<rt::Button>();
  return c;
}

}  // namespace

Control pillButton(rt::World& world, std::string name, SceneObject& parent, const Place& place,
                   const PillLook& look) {
  // A radius of half the height makes the ends full half circles.
  Control c = faceButton(world, std::move(name), parent, place, look.fill, place.size.y * 0.5f);
  const float h = place.size.y;
  const float iconSide = look.icon ? h * 0.56f : 0;
  const float gap = look.icon && !look.text.empty() ? h * 0.16f : 0;
  // The icon and the caption sit together in the middle of the pill; the
  // caption's width is estimated from its length (bold capitals run about
  // 0.68 em) and shrinks to fit where the pill is short.
  const float room = std::max(0.0f, place.size.x - h * 0.7f - iconSide - gap);
  // The length counts bytes, so a caption with multi-byte characters is estimated too wide. "PLAY"
  // at size 56 gives 4 * 56 * 0.68 = 152.
  const float captionWidth =
      look.text.empty() ? 0 : std::min(room, float(look.text.size()) * look.textSize * 0.68f);
  const float group = iconSide + gap + captionWidth;
  if (!look.text.empty()) {
    // The caption may run past its estimate (it keeps the rest of the pill)
    // but never wraps: it starts right after the icon.
    float left = -group * 0.5f + iconSide + gap;
    // Reaches from the caption's left edge to a margin of 0.35 h at the pill's right end. On a 600
    // x 146 pill with an icon and "PLAY", the icon is 82 and the gap 23, so the group is 257 wide,
    // left is about -24 and width about 272, well over the estimated 152.
    float width = look.icon ? place.size.x * 0.5f - h * 0.35f - left : room;
    Place at = look.icon ? Place{.at = {left, 2}, .size = {width, h * 0.8f}, .pivot = {0, 0.5f}}
                         : centred({0, 2}, {room, h * 0.8f});
    TextStyle style{
        .size = look.textSize,
        .color = look.textColor,
        .shadow = false,
        .align = look.icon ? rt::TextAlignment::MiddleLeft : rt::TextAlignment::MiddleCenter};
    c.text = &label(world, "caption", *c.object, at, look.text, style);
  }
  // Created after the caption so that the caption stays child 0. Without text the group is just
  // the icon, and the offset comes to 0.
  if (look.icon)
    c.icon = &picture(world, "icon", *c.object,
                      centred({-group * 0.5f + iconSide * 0.5f, 0}, {iconSide, iconSide}),
                      look.icon, look.iconTint);
  return c;
}

Control circleFace(rt::World& world, std::string name, SceneObject& parent, const Place& place,
                   Color fill) {
  // The radius comes from the width alone, so the face is a true circle only when the place is
  // square.
  return faceButton(world, std::move(name), parent, place, fill, place.size.x * 0.5f);
}

rt::Image& addCircleIcon(rt::World& world, Control& c, rt::SpriteRef icon) {
  auto* r = c.object->getComponent<rt::RectTransform>();
  // The icon takes 56% of the circle's width: about 63 on a 112 circle. An object without a
  // RectTransform is treated as 100 wide.
  float side = (r ? r->size().x : 100) * 0.56f;
  c.icon = &picture(world, "icon", *c.object, centred({0, 0}, {side, side}), std::move(icon));
  return *c.icon;
}

Control circleButton(rt::World& world, std::string name, SceneObject& parent, const Place& place,
                     Color fill, rt::SpriteRef icon) {
  Control c = circleFace(world, std::move(name), parent, place, fill);
  addCircleIcon(world, c, std::move(icon));
  return c;
}

rt::Button& invisibleButton(SceneObject& object) {
  auto& face = object.addComponent<rt::Image>();
  // The sprite is fully transparent, but the Image is still there to give the button an area to
  // hit.
  face.setSprite(solidSprite(Color{1, 1, 1, 0}));
  return object.addComponent<rt::Button>();
}

Control textButton(rt::World& world, std::string name, SceneObject& parent, const Place& place,
                   std::string text, const TextStyle& style) {
  Control c;
  c.object = &uiNode(world, std::move(name), parent, place).object();
  c.button = &invisibleButton(*c.object);
  // invisibleButton returns only the button, so the Image it added is looked up again to fill in
  // the Control.
  c.face = c.object->getComponent<rt::Image>();
  c.button->setPressedDrop(4);
  c.text = &fillLabel(world, "caption", *c.object, std::move(text), style);
  return c;
}

rt::SceneObject& coinCounter(rt::World& world, std::string name, SceneObject& parent) {
  // Where the HUD's counter stands, so coins fly to the same place.
  const Place place{.anchor = {1, 1},
                    .at = kCoinCounterAt,
                    .size = {kCoinCounterWidth, kCoinCounterHeight},
                    .pivot = {kCoinPivotX, 0.5f}};
  rt::Image& back = box(world, std::move(name), parent, place, Color{0.12f, 0.08f, 0.22f, 0.3f},
                        kCoinCounterHeight * 0.5f);
  SceneObject& counter = back.object();
  Place textAt{.anchor = {0, 0.5f},
               .at = {kCoinAmountLeft, 0},
               .size = {kCoinAmountWidth, kCoinCounterHeight},
               .pivot = {0, 0.5f}};
  rt::Text& amount = label(world, "label", counter, textAt, "0",
                           {.size = 52, .align = rt::TextAlignment::MiddleRight});
  showStoredCoins(amount);
  // Anchored at the same fraction of the width as the counter's pivot, so the icon's centre lies
  // on the point where flying coins land.
  picture(world, "coinIcon", counter,
          {.anchor = {kCoinPivotX, 0.5f}, .size = {kCoinIconSize, kCoinIconSize}}, coinSprite());
  return counter;
}

rt::SceneObject& cornerBadge(rt::World& world, std::string name, SceneObject& parent,
                             std::string text, Color fill) {
  // The badge is centred 14 units in from the corner on both axes, so with a side of 52 it sticks
  // out 12 units past the control. The radius of 26 makes it round.
  rt::Image& dot = box(world, std::move(name), parent,
                       {.anchor = {1, 1}, .at = {-14, -14}, .size = {52, 52}}, fill, 26);
  dot.setBottomEdge(4, edgeOf(fill));
  fillLabel(world, "mark", dot.object(), std::move(text), {.size = 36, .shadow = false});
  pulse(dot.object(), 0.15f, 4);
  return dot.object();
}

rt::SceneObject& prizeRays(rt::World& world, SceneObject& parent, const Place& place, Color tint) {
  rt::Image& rays = picture(world, "rays", parent, place, raysSprite(), tint);
  auto& turn = rays.object().addComponent<AnimationScript>();
  turn.isRotating = true;
  // Turning about z alone keeps the rays flat in the canvas plane.
  turn.rotationAngle = {0, 0, 1};
  turn.rotationSpeed = 18;
  return rays.object();
}

void showStoredCoins(rt::Text& label) { label.object().addComponent<StoredCoinsLabel>(); }

void pulse(SceneObject& object, float amount, float speed) {
  auto& p = object.addComponent<AnimationScript>();
  p.isScaling = true;
  // The scale is read at the time of the call, so set the object's own scale first. From a scale
  // of 1, an amount of 0.15 swings it up to 1.15. Each call adds another AnimationScript, so call
  // it once per object.
  p.startScale = object.transform().localScale();
  p.endScale = p.startScale * (1 + amount);
  p.scaleSpeed = speed;
  p.scaleRate = 0.45f;
}

rt::MeshPtr uiBallMesh() {
  // Built on the first call and then shared by all models. The radius of 0.5 gives a unit
  // diameter, which lets ballModel use the wanted diameter directly as its scale.
  static const rt::MeshPtr mesh = rt::makeSphere(0.5f, 40, 24);
  return mesh;
}

rt::SceneObject& ballModel(rt::World& world, SceneObject& parent, int number, float diameter,
                           Vec2 at) {
  SceneObject& model = world.createObject("ball" + std::to_string(number), &parent);
  // A plain transform has no anchor or pivot, so the position is a local offset from the parent's
  // origin.
  model.transform().setLocalPosition({at.x, at.y, 0});
  model.transform().setLocalScale({diameter, diameter, diameter});
  // Tipped toward the viewer, so stripes and rings read as they turn.
  model.transform().setLocalEulerAngles({-20, 0, 12});
  model.addComponent<rt::MeshRenderer>(uiBallMesh(), skinMaterial(number));
  return model;
}

}  // namespace game
