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
#include "game/ball/coinMover.h"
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

rt::Text& addLabel(SceneObject& o, float size, Color color) {
  auto& t = o.addComponent<rt::Text>();
  t.setFontSize(size);
  t.setColor(color);
  t.setAlignment(rt::TextAlignment::MiddleCenter);
  t.setSoftShadow();
  return t;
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
  auto& motion = root.addComponent<RiseAndFade>();
  motion.rise = 170;
  motion.duration = 1.3f;
  motion.fadeAfter = 0.7f;
  motion.fadeSeconds = 0.7f;
}

void buildGreeting(rt::World& world, SceneObject& root, Color color, const char* sample) {
  uiRoot(root, {760, 170});
  auto& label = rt::RectTransform::create(world, "label", &root);
  label.stretchToParent();
  rt::Text& t = addLabel(label.object(), 104, color);
  t.setText(sample);
  // A deeper shadow than the labels': greetings sit over the busy tower.
  rt::TextShadow shadow;
  shadow.enabled = true;
  shadow.color = Color{0.1f, 0.05f, 0.2f, 0.5f};
  shadow.offset = {0, -6};
  shadow.softness = 8;
  t.setShadow(shadow);
  auto& motion = root.addComponent<RiseAndFade>();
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
