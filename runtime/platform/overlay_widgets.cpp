/*
 * Assembles overlays from the ordinary interface components. Each widget helper creates a
 * RectTransform under the parent it is given, adds its components to that object and returns the
 * main one for further changes. createCanvas() supplies the root they hang under, and dismiss()
 * removes it.
 */
#include "runtime/platform/overlay_widgets.h"

#include "runtime/scene/SceneObject.h"
#include "runtime/scene/World.h"

namespace rt::overlay {

namespace {
constexpr float kButtonEdge = 6;
constexpr float kButtonFontSize = 52;
}  // namespace

Canvas& createCanvas(World& world, std::string name, int sortOrder) {
  Canvas& canvas = Canvas::create(world, std::move(name), sortOrder);
  world.dontDestroyOnLoad(canvas.object());
  return canvas;
}

Image& backdrop(World& world, SceneObject& parent, Color color) {
  RectTransform& r = RectTransform::create(world, "Backdrop", &parent);
  r.stretchToParent();
  Image& image = r.object().addComponent<Image>();
  image.setColor(color);
  image.setRaycastTarget(true);
  Button& catcher = r.object().addComponent<Button>();
  // A white tint and no drop keep the backdrop looking the same while it is pressed.
  catcher.setPressedTint(Color::white());
  catcher.setPressedDrop(0);
  return image;
}

Image& panel(World& world, SceneObject& parent, std::string name, Vec2 size, Vec2 offset,
             Color fill, float cornerRadius) {
  RectTransform& r = RectTransform::create(world, std::move(name), &parent);
  r.setSize(size);
  r.setAnchoredPosition(offset);
  Image& image = r.object().addComponent<Image>();
  image.setColor(fill);
  image.setCornerRadius(cornerRadius);
  return image;
}

Text& label(World& world, SceneObject& parent, std::string name, std::string text,
            float fontSize, Color color, Vec2 size, Vec2 offset, TextAlignment alignment) {
  RectTransform& r = RectTransform::create(world, std::move(name), &parent);
  r.setSize(size);
  r.setAnchoredPosition(offset);
  Text& t = r.object().addComponent<Text>();
  t.setText(std::move(text));
  t.setFontSize(fontSize);
  t.setColor(color);
  t.setAlignment(alignment);
  // A text too long for `size` is set smaller rather than running out of its box.
  t.setOverflow(TextOverflow::ShrinkToFit);
  return t;
}

Button& pillButton(World& world, SceneObject& parent, std::string name, std::string text,
                   Vec2 size, Vec2 offset) {
  // A radius of half the height makes both ends half circles: a height of 100 gives 50.
  Image& face = panel(world, parent, std::move(name), size, offset, kAccent, size.y * 0.5f);
  face.setBottomEdge(kButtonEdge, kAccentEdge);
  Button& button = face.object().addComponent<Button>();
  // The label is a child of the face, so it moves and disappears with the button.
  label(world, face.object(), "Label", std::move(text), kButtonFontSize, Color::white(), size,
        {0, 0});
  return button;
}

// Null is accepted, so a caller need not check whether its overlay was ever built.
void dismiss(World& world, SceneObject* root) {
  if (!root) return;
  root->setActive(false);
  world.destroy(*root);
}

}  // namespace rt::overlay
