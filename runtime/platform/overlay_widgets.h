// Building blocks of the platform overlays (ad cards, banners, the game
// services' screens): each overlay is its own canvas above everything the game
// draws, kept across scene loads, whose full-screen backdrop catches every tap
// so nothing reaches the game below while it is up.
#pragma once

#include <string>

#include "runtime/math/math.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Text.h"

namespace rt::overlay {

// Above any canvas the game makes (its sort orders stay well below these).
inline constexpr int kBannerSortOrder = 30000;
inline constexpr int kCardSortOrder = 30100;

inline constexpr Color kBackdrop{0, 0, 0, 0.65f};
inline constexpr Color kCardFill = Color::rgb(0xFAFAFC);
inline constexpr Color kInk = Color::rgb(0x23263A);
inline constexpr Color kMutedInk = Color::rgb(0x6B7089);
inline constexpr Color kAccent = Color::rgb(0x3D7BF7);
inline constexpr Color kAccentEdge = Color::rgb(0x2A57B5);

// A new root canvas drawn at `sortOrder`, kept across scene loads.
Canvas& createCanvas(World& world, std::string name, int sortOrder);

// A full-size backdrop under `parent`. It is a button without listeners, so a
// press on it counts as a press on a control: the game neither sees a tap on
// empty space nor one on its own controls below.
Image& backdrop(World& world, SceneObject& parent, Color color);

// A rounded panel of `size` whose centre sits `offset` from the parent's centre.
Image& panel(World& world, SceneObject& parent, std::string name, Vec2 size, Vec2 offset,
             Color fill, float cornerRadius);

// A label of `size` centred `offset` from the parent's centre.
Text& label(World& world, SceneObject& parent, std::string name, std::string text,
            float fontSize, Color color, Vec2 size, Vec2 offset,
            TextAlignment alignment = TextAlignment::MiddleCenter);

// A pill button in the house style (flat fill, darker bottom edge) with a label.
Button& pillButton(World& world, SceneObject& parent, std::string name, std::string text,
                   Vec2 size, Vec2 offset);

// Takes an overlay off the screen now and destroys it at the end of the frame.
void dismiss(World& world, SceneObject* root);

}  // namespace rt::overlay
