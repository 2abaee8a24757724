// The building blocks of the game's screens, in the house style: rounded
// pills and circles with a flat face and a 6-unit darker bottom edge, icons
// drawn from simple shapes, light rounded cards, white labels with a soft
// dark shadow over the scene and ink labels on cards.
//
// Every helper makes one object under `parent` and returns what the screen
// builder goes on to wire. Sizes and positions are canvas units of the
// 1080 x 1920 reference layout.
#pragma once

#include <functional>
#include <string>

#include "game/scene/screens_icons.h"
#include "runtime/geometry/Mesh.h"
#include "runtime/render/Material.h"
#include "runtime/scene/World.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Text.h"

namespace game {

// ---- colours ----
namespace ui_colour {
inline constexpr rt::Color kInk = rt::Color::rgb(0x3A3550);      // text on light panels
inline constexpr rt::Color kInkSoft = rt::Color::rgb(0x8A84A6);  // captions on light panels
inline constexpr rt::Color kCard = rt::Color::rgb(0xFFFFFF);
inline constexpr rt::Color kCardEdge = rt::Color::rgb(0xD9D1F2);
inline constexpr rt::Color kCardInset = rt::Color::rgb(0xF2EEFF);  // wells inside a card
inline constexpr rt::Color kGreen = rt::Color::rgb(0x2FCB7A);      // play, continue, rewards
inline constexpr rt::Color kBlue = rt::Color::rgb(0x3D8BFF);
inline constexpr rt::Color kOrange = rt::Color::rgb(0xFF9F1C);  // coins, buying
inline constexpr rt::Color kPink = rt::Color::rgb(0xFF4F8B);
inline constexpr rt::Color kPurple = rt::Color::rgb(0x7B5CFF);
inline constexpr rt::Color kYellow = rt::Color::rgb(0xFFD23F);
inline constexpr rt::Color kRed = rt::Color::rgb(0xFF4D5E);
inline constexpr rt::Color kGrey = rt::Color::rgb(0xB3AFC6);
// The tint of a screen's backdrop over the 3D scene (its sprite is the
// theme background, which this darkens and lays over the tower).
inline constexpr rt::Color kDim{0.24f, 0.19f, 0.38f, 0.92f};
}  // namespace ui_colour

// The house bottom edge of buttons.
inline constexpr float kButtonEdge = 6;

// The colour of a face's bottom edge.
rt::Color edgeOf(rt::Color face);

// Where a widget sits: anchors at one point of the parent, the pivot's offset
// from it, and the size.
struct Place {
  rt::Vec2 anchor{0.5f, 0.5f};
  rt::Vec2 at{};
  rt::Vec2 size{100, 100};
  rt::Vec2 pivot{0.5f, 0.5f};
};

// A point of the reference screen measured from its bottom-left corner, for
// full-screen parents (anchored at the parent's middle, so the layout stays
// centred when the window has another shape).
Place onScreen(rt::Vec2 centre, rt::Vec2 size);
// Centred on the parent's centre plus an offset.
Place centred(rt::Vec2 offset, rt::Vec2 size);

rt::RectTransform& uiNode(rt::World& world, std::string name, rt::SceneObject& parent,
                          const Place& place);
rt::RectTransform& stretched(rt::World& world, std::string name, rt::SceneObject& parent);

// ---- pictures and panels (never catch the pointer unless said) ----
rt::Image& picture(rt::World& world, std::string name, rt::SceneObject& parent, const Place& place,
                   rt::SpriteRef sprite, rt::Color tint = rt::Color::white());
rt::Image& box(rt::World& world, std::string name, rt::SceneObject& parent, const Place& place,
               rt::Color fill, float cornerRadius);
// A light card that catches the pointer (taps on it never reach the scene).
rt::Image& card(rt::World& world, std::string name, rt::SceneObject& parent, const Place& place);

// ---- labels ----
struct TextStyle {
  float size = 56;
  rt::Color color = rt::Color::white();
  bool shadow = true;  // the soft dark shadow of labels over the scene
  rt::TextAlignment align = rt::TextAlignment::MiddleCenter;
  rt::TextOverflow overflow = rt::TextOverflow::ShrinkToFit;
};
// Ink on a light panel, without a shadow.
TextStyle inkText(float size);
rt::Text& label(rt::World& world, std::string name, rt::SceneObject& parent, const Place& place,
                std::string text, const TextStyle& style = {});
// A label filling its parent.
rt::Text& fillLabel(rt::World& world, std::string name, rt::SceneObject& parent, std::string text,
                    const TextStyle& style = {});

// ---- controls ----
struct Control {
  rt::SceneObject* object = nullptr;
  rt::Image* face = nullptr;
  rt::Button* button = nullptr;
  rt::Text* text = nullptr;   // the caption, when there is one
  rt::Image* icon = nullptr;  // the icon, when there is one
};

struct PillLook {
  rt::Color fill = ui_colour::kGreen;
  std::string text{};
  float textSize = 56;  // shrinks to fit a short pill
  rt::Color textColor = rt::Color::white();
  rt::SpriteRef icon{};  // drawn left of the text
  rt::Color iconTint = rt::Color::white();
};

// A pill: the face is a flat-colour sprite (its Image colour stays white, so
// the game may set an alpha on it), a bottom edge, and its children in this
// order: [0] the caption (when there is text), then the icon.
Control pillButton(rt::World& world, std::string name, rt::SceneObject& parent, const Place& place,
                   const PillLook& look);
// A circle face without children (the caller adds them in its own order).
Control circleFace(rt::World& world, std::string name, rt::SceneObject& parent, const Place& place,
                   rt::Color fill);
// Adds the icon in the middle of a circle, as its next child.
rt::Image& addCircleIcon(rt::World& world, Control& control, rt::SpriteRef icon);
// A circle with an icon in the middle: [0] the icon.
Control circleButton(rt::World& world, std::string name, rt::SceneObject& parent,
                     const Place& place, rt::Color fill, rt::SpriteRef icon);
// A quiet text button ("NO THANKS"): an invisible face that catches the
// pointer, and [0] the caption.
Control textButton(rt::World& world, std::string name, rt::SceneObject& parent, const Place& place,
                   std::string text, const TextStyle& style = {});
// Turns an object with a RectTransform into a button with an invisible face.
rt::Button& invisibleButton(rt::SceneObject& object);

// Binds a tap to an operation of a behaviour; the binding does nothing once
// the behaviour is gone.
template <class T>
void onTap(rt::Button& button, T& target, void (T::*operation)()) {
  rt::Ref<T> ref(&target);
  button.addListener([ref, operation] {
    if (T* t = ref.get()) (t->*operation)();
  });
}
template <class T>
void onTap(const Control& control, T& target, void (T::*operation)()) {
  onTap(*control.button, target, operation);
}

// ---- composite pieces ----
// The coin counter of a screen shown while the HUD is hidden, in the HUD
// counter's place ([0] its Text, [1] the coin icon); flying coins home in on
// its pivot when it is named "coinDisplay".
rt::SceneObject& coinCounter(rt::World& world, std::string name, rt::SceneObject& parent);
// A small round badge ("!" or a dot) at a control's top-right corner.
rt::SceneObject& cornerBadge(rt::World& world, std::string name, rt::SceneObject& parent,
                             std::string text, rt::Color fill = ui_colour::kRed);
// Slowly turning light rays behind a prize (white over a dimmed scene; give
// a colour on a light card).
rt::SceneObject& prizeRays(rt::World& world, rt::SceneObject& parent, const Place& place,
                           rt::Color tint = rt::Color{1, 0.96f, 0.8f, 0.9f});
// A label that always shows the stored coins (a screen's own coin counter).
void showStoredCoins(rt::Text& label);
// Makes an object pulse in size (a hint that wants attention).
void pulse(rt::SceneObject& object, float amount = 0.08f, float speed = 3.0f);

// ---- 3D ball models under a canvas ----
// The sphere every interface ball model shares (unit diameter).
rt::MeshPtr uiBallMesh();
// A ball model of skin `number` (1..36), named by its ball key, `diameter`
// canvas units across, tilted so its pattern shows as it turns.
rt::SceneObject& ballModel(rt::World& world, rt::SceneObject& parent, int number, float diameter,
                           rt::Vec2 at = {});

}  // namespace game
