/*
 * Fills a world with a camera and a list of inactive objects, each holding one kind of thing to
 * draw, and later switches them on one at a time. buildWarmUpScene must run first; its steps are
 * plain pointers to objects made in the world, so they can be used only while those objects live.
 * The caller then passes rising indices to showWarmUpStep and draws the world after each call. An
 * index past the end switches all steps off.
 */
#include "runtime/render/warm_up_scene.h"

#include <cstddef>
#include <string>

#include "runtime/geometry/shapes.h"
#include "runtime/render/Camera.h"
#include "runtime/render/MeshPass.h"
#include "runtime/render/MeshRenderer.h"
#include "runtime/render/ParticleSystem.h"
#include "runtime/scene/World.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Sprite.h"
#include "runtime/ui/Text.h"

namespace rt {

namespace {

// One material per lighting program (see MeshPass::draw).
MaterialPtr material(int program, BlendMode blend) {
  // Alpha is 1 only for the opaque blend. Programs 1 and 2 both get a glossiness above
  // kPerPixelGloss, and 2 adds a pattern on top; program 0 keeps the default glossiness.
  auto m = Material::create("warm-up", Color{0.6f, 0.5f, 0.4f, blend == BlendMode::Opaque ? 1.0f : 0.5f});
  m->blend = blend;
  if (program >= 1) m->glossiness = MeshPass::kPerPixelGloss + 0.2f;
  if (program == 2) m->pattern = SurfacePattern::Stripes;
  return m;
}

constexpr BlendMode kBlends[] = {BlendMode::Opaque, BlendMode::Transparent, BlendMode::Additive};

// Makes a sprite of one opaque grey in memory, so the warm-up needs no image asset.
SpriteRef sprite(const char* name, int width, int height) {
  Sprite s(name, width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* p = s.pixel(x, y);
      p[0] = p[1] = p[2] = 200;
      p[3] = 255;
    }
  return Sprite::share(std::move(s));
}

// Adds the image on a child that fills its parent, so switching the parent step on or off takes
// the image with it.
Image& image(World& world, SceneObject& parent, Color color, float radius = 0) {
  RectTransform& r = RectTransform::create(world, "warm-up image", &parent);
  r.stretchToParent();
  Image& i = r.object().addComponent<Image>();
  i.setColor(color);
  i.setCornerRadius(radius);
  return i;
}

// Codes 33 to 126, which is 94 characters; the space is left out.
std::string printableAscii() {
  std::string s;
  for (char c = 33; c < 127; ++c) s += c;
  return s;
}

}  // namespace

WarmUpScene buildWarmUpScene(World& world) {
  WarmUpScene scene;
  SceneObject& cameraObject = world.createObject("warm-up camera");
  cameraObject.transform().setPosition({0, 0, -4});
  cameraObject.addComponent<Camera>();
  // Creates an empty step and records it, so the order of the calls below is the order of the
  // indices. With a canvas, the step is a child stretched over it; without one, it is an object
  // placed directly in the world.
  auto step = [&](const char* name, Canvas* canvas) {
    SceneObject* o = nullptr;
    if (canvas) {
      RectTransform& r = RectTransform::create(world, name, &canvas->object());
      r.stretchToParent();
      o = &r.object();
    } else {
      o = &world.createObject(name);
    }
    // Switched off before the caller adds its content, so nothing shows until showWarmUpStep picks
    // the step.
    o->setActive(false);
    scene.steps.push_back(o);
    return o;
  };
  // One mesh shared by every model here; only the materials differ.
  const MeshPtr ball = makeSphere(0.5f, 6, 4);

  // Scene meshes, opaque (depth-written), blended and additive; then effects.
  for (BlendMode blend : kBlends)
    for (int program = 0; program < 3; ++program)
      step("scene mesh", nullptr)->addComponent<MeshRenderer>(ball, material(program, blend));
  for (BlendMode blend : {BlendMode::Transparent, BlendMode::Additive}) {
    ParticleSystem& p = step("particles", nullptr)->addComponent<ParticleSystem>();
    p.material = Material::create("warm-up", Color::white());
    p.material->blend = blend;
  }

  // The interface: an opaque full-screen panel (so the occluders are drawn
  // too), then one piece of every kind, blended.
  Canvas& canvas = Canvas::create(world, "warm-up canvas");
  image(world, *step("panel", &canvas), Color::white());
  image(world, *step("veil", &canvas), Color::white().withAlpha(0.5f));
  image(world, *step("rounded", &canvas), Color::white(), 40);
  image(world, *step("sprite", &canvas), Color::white()).setSprite(sprite("warm-up square", 16, 16));
  image(world, *step("rounded sprite", &canvas), Color::white(), 8).setSprite(sprite("warm-up odd", 24, 10));
  RectTransform& label = RectTransform::create(world, "warm-up text", step("text", &canvas));
  label.stretchToParent();
  Text& text = label.object().addComponent<Text>();
  text.setText("Warm 1");
  text.setFontSize(60);
  text.setSoftShadow();

  // Models under a canvas, in each blend mode.
  for (BlendMode blend : kBlends)
    for (int program = 0; program < 3; ++program) {
      SceneObject& m = world.createObject("model", step("interface model", &canvas));
      // Brings the sphere's 0.5 up to 50 in its parent's units, comparable to the text sizes of 40
      // and 60 used on this canvas.
      m.transform().setLocalScale({100, 100, 100});
      m.addComponent<MeshRenderer>(ball, material(program, blend));
    }

  // Every printable character into the glyph atlas, so texts that appear
  // later do not make their distance fields in a frame; a few dozen a step,
  // as each takes a while.
  const std::string ascii = printableAscii();
  // 94 characters at 8 a step make 12 steps, the last with 6. A larger value means fewer steps but
  // more glyph work in each.
  constexpr size_t kGlyphsPerStep = 8;
  for (size_t first = 0; first < ascii.size(); first += kGlyphsPerStep) {
    SceneObject* glyphs = step("glyphs", &canvas);
    RectTransform& r = RectTransform::create(world, "glyphs", glyphs);
    r.stretchToParent();
    Text& t = r.object().addComponent<Text>();
    t.setText(ascii.substr(first, kGlyphsPerStep));
    t.setFontSize(40);
  }
  return scene;
}

void showWarmUpStep(WarmUpScene& scene, size_t step) {
  for (size_t i = 0; i < scene.steps.size(); ++i) scene.steps[i]->setActive(i == step);
  // Every step is already off at this point, and returning keeps the index below in range.
  if (step >= scene.steps.size()) return;
  // Particles live only while active: make a couple now.
  for (ParticleSystem* p : scene.steps[step]->world().findObjectsOfType<ParticleSystem>())
    if (p->object().activeInHierarchy()) p->emit(2);
}

}  // namespace rt
