// The interface popups. All are UI roots (RectTransform) that the game puts
// under a canvas object after making them.
//
// "scoreText"   the Text ("+12") on the root; rises and fades (RiseAndFade).
//               The root stands beside the ball's place on the screen, in
//               canvas units, as the game keeps its placement when it moves
//               it under "frontBg".
// "GreetTxt"    good greeting: [0] Text; pops, rises, fades.
// "GreetTxts"   bad greeting: [0] Text; pops, rises, fades.
// "textParent"  the FloatingText popup: [0] Text, white bold with a soft
//               shadow; pops in and drifts up a little, never fades (the
//               game removes it after its lifetime, or never).
// "coin"        a 60-unit coin Image with coinMover.
#include "game/flow/coinMover.h"
#include "game/scene/RiseAndFade.h"
#include "game/scene/play_templates.h"
#include "game/scene/ui_sprites.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Text.h"

namespace game {

namespace {

using rt::Color;
using rt::SceneObject;
using rt::Vec2;

// Where the ball stands on the reference screen (the camera keeps it in the
// lower third): the points appear beside it.
inline constexpr rt::Vec3 kScoreTextPlace{770, 760, 0};

// Kinds of popup labels that make way for a newer one of their kind.
inline constexpr int kGreetingKind = 1;
inline constexpr int kPointsKind = 2;

// Where a greeting's anchored position is measured from: high on the screen,
// so the greeting stands above the ball and the points beside it.
inline constexpr Vec2 kGreetingAnchor{0.5f, 0.78f};

// The dark halo every popup label sits on: it reads over the lightest and
// the most saturated theme (each fill is at least 4.5 : 1 against it).
const Color kHalo = Color::rgb(0x1B0F33, 0.95f);

rt::Text& addLabel(SceneObject& o, float size, Color color) {
  auto& t = o.addComponent<rt::Text>();
  t.setFontSize(size);
  t.setColor(color);
  t.setAlignment(rt::TextAlignment::MiddleCenter);
  t.setSoftShadow();
  return t;
}

void haloShadow(rt::Text& t, float size) {
  rt::TextShadow shadow;
  shadow.enabled = true;
  shadow.color = kHalo;
  shadow.offset = {0, -size * 0.04f};
  shadow.softness = size * 0.07f;
  shadow.spread = 1;
  t.setShadow(shadow);
}

rt::RectTransform& uiRoot(SceneObject& root, Vec2 size) {
  auto& rect = root.addComponent<rt::RectTransform>();
  rect.setSize(size);
  return rect;
}

void buildScoreText(rt::World&, SceneObject& root) {
  uiRoot(root, {320, 120});
  root.transform().setLocalPosition(kScoreTextPlace);
  rt::Text& t = addLabel(root, 84, Color::white());
  t.setText("+1");
  haloShadow(t, 84);
  auto& motion = root.addComponent<RiseAndFade>();
  motion.kind = kPointsKind;
  motion.makeWay = 96;
  motion.rise = 170;
  motion.duration = 1.3f;
  motion.fadeAfter = 0.7f;
  motion.fadeSeconds = 0.7f;
}

void buildGreeting(rt::World& world, SceneObject& root, Color color, const char* sample) {
  rt::RectTransform& rect = uiRoot(root, {760, 170});
  rect.setAnchors(kGreetingAnchor, kGreetingAnchor);
  auto& label = rt::RectTransform::create(world, "label", &root);
  label.stretchToParent();
  rt::Text& t = addLabel(label.object(), 104, color);
  t.setText(sample);
  // Greetings sit over the busy tower: the deep halo.
  haloShadow(t, 104);
  auto& motion = root.addComponent<RiseAndFade>();
  motion.kind = kGreetingKind;
  motion.makeWay = 130;
  motion.rise = 110;
  motion.duration = 1.4f;
  motion.fadeAfter = 0.9f;
  motion.fadeSeconds = 0.55f;
  motion.popFrom = 0.35f;
  motion.popSeconds = 0.25f;
}

void buildTextParent(rt::World& world, SceneObject& root) {
  uiRoot(root, {960, 150});
  auto& label = rt::RectTransform::create(world, "label", &root);
  label.stretchToParent();
  rt::Text& t = addLabel(label.object(), 68, Color::white());
  t.setOverflow(rt::TextOverflow::ShrinkToFit);
  haloShadow(t, 68);
  auto& motion = root.addComponent<RiseAndFade>();
  motion.rise = 36;
  motion.duration = 0.8f;
  motion.fadeAfter = 1e9f;  // stays until the game removes it
  motion.popFrom = 0.6f;
}

void buildCoin(rt::World&, SceneObject& root) {
  uiRoot(root, {60, 60});
  auto& image = root.addComponent<rt::Image>();
  image.setSprite(coinSprite());
  image.setRaycastTarget(false);  // flying coins never catch a tap
  root.addComponent<coinMover>();
}

}  // namespace

void registerUiTemplates(rt::World& world) {
  world.registerTemplate("scoreText", buildScoreText);
  world.registerTemplate("GreetTxt", [](rt::World& w, SceneObject& root) {
    buildGreeting(w, root, Color::rgb(0xFFE45C), "Perfect!");
  });
  world.registerTemplate("GreetTxts", [](rt::World& w, SceneObject& root) {
    buildGreeting(w, root, Color::rgb(0xFF8F8F), "Oops!");
  });
  world.registerTemplate("textParent", buildTextParent);
  world.registerTemplate("coin", buildCoin);
}

}  // namespace game
