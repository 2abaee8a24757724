#include "game/scene/play_scene.h"

#include <string>

#include "game/flow/UIManager.h"
#include "game/level/AnimationScript.h"
#include "game/scene/HomeBallModel.h"
#include "game/scene/ThemeBackdrop.h"
#include "game/scene/effects.h"
#include "game/scene/palette.h"
#include "game/scene/play_layout.h"
#include "game/scene/play_templates.h"
#include "game/scene/play_wiring.h"
#include "game/scene/sound_clips.h"
#include "game/scene/ui_sprites.h"
#include "game/sound/SoundManager.h"
#include "game/store/cameraFollow.h"
#include "runtime/audio/AudioSystem.h"
#include "runtime/geometry/shapes.h"
#include "runtime/physics/MeshCollider.h"
#include "runtime/render/Camera.h"
#include "runtime/render/MeshRenderer.h"
#include "runtime/render/ParticleSystem.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Text.h"

namespace game {

namespace {

using rt::Color;
using rt::SceneObject;
using rt::Vec2;
using rt::Vec3;

const Color kInk = Color::rgb(0x3A3550);  // dark text on light shapes
// Translucent backing (22% alpha) shared by the level bar and the coin counter.
const Color kPanelShade{0.12f, 0.08f, 0.22f, 0.22f};
// Height of the level's closing message above the screen's middle (canvas
// units; it drifts up another 36 as it pops in).
constexpr float kLevelMessageY = 430;

// ---- the tower's fixed parts ----

// The tower's fixed meshes are the same on every level: they are made once
// (and a renderer uploads them once), not on every load of the scene.
constexpr float kPoleHeight = kPoleTop - kPoleBottom;

// Twenty sides: the pole runs the height of the screen, so each side is a
// sliver a few pixels wide and as tall as the frame, which a software
// rasteriser shades in whole blocks along its edges; at forty sides that was
// 5 % of a level-400 frame. Its light looks as smooth across twenty.
const rt::MeshPtr& poleMesh() {
  static const rt::MeshPtr m = rt::makeCylinder(kPoleRadius, kPoleHeight, 20);
  return m;
}

const rt::MeshPtr& baseDiscMesh() {
  static const rt::MeshPtr m = rt::makeCylinder(kBaseRadius, kBaseThickness, 56);
  return m;
}

const rt::MeshPtr& baseRimMesh() {
  static const rt::MeshPtr m = rt::makeAnnulusSector(kBaseRadius - 0.02f, kBaseRadius + 0.04f,
                                                     kBaseThickness * 0.45f, 0, 360, 56);
  return m;
}

void buildPole(rt::World& world) {
  SceneObject& pole = world.createObject("Pole");
  pole.transform().setPosition({0, kPoleBottom + kPoleHeight * 0.5f, 0});
  pole.addComponent<rt::MeshRenderer>(poleMesh(), palette().pole);
}

void buildBasePlatform(rt::World& world) {
  SceneObject& base = world.createObject("default");
  base.transform().setPosition({0, kBaseTopY - kBaseThickness * 0.5f, 0});
  const rt::MeshPtr& disc = baseDiscMesh();
  base.addComponent<rt::MeshRenderer>(disc, palette().base);
  auto& collider = base.addComponent<rt::MeshCollider>();
  collider.setMesh(disc);
  // A gold band round the edge: the pedestal the tower stands on.
  SceneObject& band = world.createObject("rim", &base);
  band.addComponent<rt::MeshRenderer>(baseRimMesh(), palette().baseRim);
}

// ---- the camera ----

void addParticles(rt::World& world, SceneObject& parent, const char* name, Vec3 at,
                  const rt::ParticleSettings& settings, rt::MaterialPtr material) {
  SceneObject& o = world.createObject(name, &parent);
  o.transform().setLocalPosition(at);
  auto& fx = o.addComponent<rt::ParticleSystem>();
  fx.settings = settings;
  fx.material = std::move(material);
}

SceneObject& buildCamera(rt::World& world, SceneObject& levelObj, SceneObject& hand) {
  SceneObject& cam = world.createObject("Main Camera");
  cam.setTag("MainCamera");
  // The offset runs from camera to ball, hence the subtraction. The follower gets the same
  // constant below, so the starting view and the followed view agree; change both together.
  cam.transform().setPosition(Vec3{kBallLineX, kBallStartY, kBallLineZ} - kCameraOffset);
  cam.transform().setEulerAngles({kCameraPitchDegrees, 0, 0});
  auto& camera = cam.addComponent<rt::Camera>();
  camera.fieldOfView = kCameraFieldOfView;
  // The first theme is the starting look here, and buildBackground starts from the same entry.
  camera.backgroundTop = palette().themes.front().top;
  camera.backgroundBottom = palette().themes.front().bottom;
  auto& follow = cam.addComponent<cameraFollow>();
  follow.offset = kCameraOffset;
  // Plain pointers to objects that must already exist, which is why buildPlayScene makes the level
  // container and the interface before the camera.
  follow.levelObj = &levelObj;
  follow.hand = &hand;

  // [0] soft motes drifting in front of the tower, [1] an empty mark.
  rt::ParticleSettings dust;
  dust.looping = true;
  dust.playOnAwake = true;
  dust.duration = 4;
  // Drops any bursts the settings start with, leaving the steady rate as the one source. At 3
  // motes a second living 2.5 to 4 seconds, about ten are in the air at once.
  dust.bursts.clear();
  dust.rateOverTime = 3;
  dust.shape = rt::EmitterShape::Sphere;
  dust.radius = 3.5f;
  dust.speedMin = 0.05f;
  dust.speedMax = 0.2f;
  dust.lifetimeMin = 2.5f;
  dust.lifetimeMax = 4.0f;
  dust.sizeMin = 0.04f;
  dust.sizeMax = 0.09f;
  dust.sizeAtEnd = 1;
  dust.colorStart = Color{1, 1, 1, 0.5f};
  // Same white at zero alpha, so a mote fades away instead of popping out.
  dust.colorEnd = Color{1, 1, 1, 0};
  addParticles(world, cam, "dust", {0, 0, 7}, dust, particleMaterial());
  // Holds child index 1, so the flash stays at 2 and the landing confetti at 3. Keep the creation
  // order of the camera's children.
  world.createObject("cameraMark", &cam);

  // [2] the level-complete flash, [3] the final landing's confetti.
  SceneObject& flash = world.createObject("levelFlash", &cam);
  // The emitters hang under an inactive parent, so the whole flash waits until this one object is
  // switched on.
  flash.setActive(false);
  addParticles(world, flash, "puffs", {0, 0, 4}, flashPuffs(), glowParticleMaterial());
  addParticles(world, flash, "glitter", {0, 0, 5}, flashGlitter(), particleMaterial());

  SceneObject& landing = world.createObject("landingConfetti", &cam);
  landing.setActive(false);
  const uint32_t colours[] = {0xFF4F9A, 0xFFD23F, 0x3FD6FF, 0x7CFF6B, 0xB77CFF};
  // One emitter per colour, all at the same point. Seeds 101 to 105 keep the five from sharing a
  // random sequence.
  uint64_t seed = 101;
  for (uint32_t c : colours)
    addParticles(world, landing, "confetti", {0, -2.2f, 6}, confetti(Color::rgb(c), seed++),
                 particleMaterial());
  return cam;
}

// ---- the interface ----

rt::RectTransform& uiObject(rt::World& world, const char* name, SceneObject& parent, Vec2 anchor,
                            Vec2 position, Vec2 size) {
  auto& r = rt::RectTransform::create(world, name, &parent);
  r.place(anchor, anchor, r.pivot(), size, position);
  return r;
}

rt::Text& label(rt::World& world, SceneObject& parent, float size, Color color, const char* text) {
  auto& r = rt::RectTransform::create(world, "label", &parent);
  r.stretchToParent();
  auto& t = r.object().addComponent<rt::Text>();
  t.setFontSize(size);
  t.setColor(color);
  t.setText(text);
  t.setAlignment(rt::TextAlignment::MiddleCenter);
  return t;
}

// A radius of half the height rounds the ends fully: 52 on a 104-unit square gives a disc. Callers
// that set a sprite pass 0 and let the sprite supply the outline.
rt::Image& image(SceneObject& o, Color color, float cornerRadius) {
  auto& img = o.addComponent<rt::Image>();
  img.setColor(color);
  img.setCornerRadius(cornerRadius);
  img.setRaycastTarget(false);  // the HUD never swallows a jump tap
  return img;
}

rt::Image& buildBackground(rt::World& world, rt::Camera& camera) {
  rt::Canvas& canvas = rt::Canvas::create(world, "bgCanvas", -100);
  // Canvases draw over the 3D scene, so this one stays off and the camera's
  // gradient shows the theme instead (ThemeBackdrop).
  canvas.setEnabled(false);
  auto& bg = rt::RectTransform::create(world, "BackGround", &canvas.object());
  bg.stretchToParent();
  rt::Image& img = image(bg.object(), Color::white(), 0);
  img.setSprite(palette().themes.front().background);
  // Sits on the canvas object, which stays active: only the canvas component was disabled above.
  auto& backdrop = canvas.object().addComponent<ThemeBackdrop>();
  backdrop.background = &img;
  backdrop.camera = &camera;
  return img;
}

// Borrowed pointers to widgets that live in the world. Each is null until its builder has run, and
// buildPlayScene dereferences the hand, so use a Hud only after buildHud returns it.
struct Hud {
  SceneObject* canvas = nullptr;
  SceneObject* fill = nullptr;
  rt::Text* level = nullptr;
  rt::Text* nextLevel = nullptr;
  rt::Text* score = nullptr;
  rt::Text* coins = nullptr;
  SceneObject* hand = nullptr;
};

// A level number inside its badge: long numbers (levels go past 9999) get
// smaller rather than spill over the disc's edge.
rt::Text& badgeNumber(rt::World& world, SceneObject& badge, Color color) {
  // The label first fills the badge; the trim below leaves 82 by 58 units of a 104-unit disc.
  rt::Text& t = label(world, badge, 50, color, "1");
  // The disc's curve leaves less room at its sides; one line only, so a long
  // number shrinks instead of wrapping.
  t.rectTransform().setSizeDelta({-22, -46});
  t.setOverflow(rt::TextOverflow::ShrinkToFit);
  // Shrinking runs from 50 down to this size and no further.
  t.setMinFontSize(16);
  return t;
}

void buildLevelBar(rt::World& world, SceneObject& front, Hud& hud) {
  // 520 wide: its badges keep clear of the home screen's settings panel at the left.
  constexpr float kBadge = 104, kBarWidth = 520, kBarHeight = 34;
  auto& bar = uiObject(world, "LevelBar", front, {0.5f, 1}, {0, -205}, {kBarWidth, kBarHeight});
  image(bar.object(), kPanelShade, kBarHeight * 0.5f);

  // [0] the fill, between the two badges.
  auto& fill = rt::RectTransform::create(world, "LevelFill", &bar.object());
  fill.setAnchors({0, 0}, {1, 1});
  fill.setSizeDelta({-kBadge + 12, -10});
  fill.setAnchoredPosition({0, 0});
  rt::Image& fillImage = image(fill.object(), Color::white(), (kBarHeight - 10) * 0.5f);
  fillImage.setType(rt::Image::Type::Filled);
  fillImage.setFillMethod(rt::Image::FillMethod::Horizontal);
  fillImage.setFillOrigin(rt::Image::FillOrigin::Left);
  fillImage.setFillAmount(0);
  hud.fill = &fill.object();

  // [1] the next level: an outline that fills up white when the bar is full.
  auto& next = uiObject(world, "NextLevelBadge", bar.object(), {1, 0.5f}, {0, 0}, {kBadge, kBadge});
  rt::Image& nextFill = image(next.object(), Color::white(), kBadge * 0.5f);
  nextFill.setType(rt::Image::Type::Filled);
  nextFill.setFillMethod(rt::Image::FillMethod::Vertical);
  nextFill.setFillOrigin(rt::Image::FillOrigin::Bottom);
  nextFill.setFillAmount(0);
  hud.nextLevel = &badgeNumber(world, next.object(), Color::white());
  hud.nextLevel->setText("2");
  hud.nextLevel->setSoftShadow();
  auto& ring = rt::RectTransform::create(world, "outline", &next.object());
  ring.stretchToParent();
  image(ring.object(), Color::white(), 0).setSprite(badgeRingSprite());

  // [2] the current level: a full white disc with a dark number.
  auto& current = uiObject(world, "LevelBadge", bar.object(), {0, 0.5f}, {0, 0}, {kBadge, kBadge});
  image(current.object(), Color::white(), kBadge * 0.5f).setBottomEdge(6, Color{0, 0, 0, 0.15f});
  hud.level = &badgeNumber(world, current.object(), kInk);
}

void buildScore(rt::World& world, SceneObject& front, Hud& hud) {
  // The label the game writes is a dark offset copy; its child 0 is the white face.
  auto& shadow = uiObject(world, "Score", front, {0.5f, 1}, {0, -342}, {600, 170});
  auto& t = shadow.object().addComponent<rt::Text>();
  t.setFontSize(136);
  t.setColor(Color{0.12f, 0.08f, 0.25f, 0.28f});
  t.setText("0");
  hud.score = &t;
  // Raised 7 units from the shadow's centre, so the dark copy peeks out below. It has to stay the
  // first child.
  auto& face = uiObject(world, "ScoreFace", shadow.object(), {0.5f, 0.5f}, {0, 7}, {600, 170});
  auto& ft = face.object().addComponent<rt::Text>();
  ft.setFontSize(136);
  ft.setColor(Color::white());
  ft.setText("0");
}

void buildCoinDisplay(rt::World& world, SceneObject& front, Hud& hud) {
  auto& display = rt::RectTransform::create(world, "coinDisplay", &front);
  display.setAnchors({1, 1}, {1, 1});
  // The coin icon below is anchored at this same fraction, so its centre lies on the pivot and
  // scaling the counter leaves the coin in place.
  display.setPivot({kCoinPivotX, 0.5f});
  display.setSize({kCoinCounterWidth, kCoinCounterHeight});
  display.setAnchoredPosition(kCoinCounterAt);
  image(display.object(), kPanelShade, kCoinCounterHeight * 0.5f);

  auto& text = uiObject(world, "label", display.object(), {0, 0.5f}, {0, 0},
                        {kCoinAmountWidth, kCoinCounterHeight});
  // The pivot moves to the left edge before the position is set, so kCoinAmountLeft is where the
  // amount's box begins. Right alignment then keeps the last digit still as the number grows.
  text.setPivot({0, 0.5f});
  text.setAnchoredPosition({kCoinAmountLeft, 0});
  auto& t = text.object().addComponent<rt::Text>();
  t.setFontSize(52);
  t.setColor(Color::white());
  t.setAlignment(rt::TextAlignment::MiddleRight);
  t.setSoftShadow();
  t.setText("0");
  hud.coins = &t;

  auto& icon = uiObject(world, "coinIcon", display.object(), {kCoinPivotX, 0.5f}, {0, 0},
                        {kCoinIconSize, kCoinIconSize});
  image(icon.object(), Color::white(), 0).setSprite(coinSprite());
}

void buildHand(rt::World& world, SceneObject& front, Hud& hud) {
  auto& hand = uiObject(world, "hand", front, {0.5f, 0}, {90, 430}, {170, 170});
  hand.object().setActive(false);
  image(hand.object(), Color::white(), 0).setSprite(handSprite());
  auto& pulse = hand.object().addComponent<AnimationScript>();
  pulse.isScaling = true;
  pulse.startScale = {1, 1, 1};
  pulse.endScale = {0.85f, 0.85f, 1};
  pulse.scaleSpeed = 6;
  pulse.scaleRate = 0.4f;
  // As a child, the caption hides and pulses with the hand. Its -90 cancels the hand's +90,
  // centring the text on the screen at full scale.
  auto& caption = uiObject(world, "caption", hand.object(), {0.5f, 0}, {-90, -50}, {600, 80});
  rt::Text& t = label(world, caption.object(), 54, Color::white(), "TAP TO JUMP");
  t.setSoftShadow();
  hud.hand = &hand.object();
}

// Later siblings draw over earlier ones, so the order of these calls is also the drawing order.
Hud buildHud(rt::World& world) {
  Hud hud;
  rt::Canvas& canvas = rt::Canvas::create(world, "frontCanvas", 0);
  SceneObject& front = canvas.object();
  hud.canvas = &front;
  buildCoinDisplay(world, front, hud);
  buildLevelBar(world, front, hud);
  buildScore(world, front, hud);
  buildHand(world, front, hud);
  // "LEVEL COMPLETED" stays on until the next level: it stands between the
  // score and the band where the clear and chest screens put their titles.
  uiObject(world, "txtPos", front, {0.5f, 0.5f}, {0, kLevelMessageY}, {10, 10});
  // Created last to stay on top of the other widgets.
  auto& layer = rt::RectTransform::create(world, "frontBg", &front);
  layer.stretchToParent();
  return hud;
}

// ---- the controllers ----

const SoundClips& clips() {
  // Made on the first call and kept, so building the scene again reuses the same clips.
  static const SoundClips made = makeSoundClips();
  return made;
}

void buildControllers(rt::World& world, const Hud& hud) {
  const Palette& pal = palette();
  SceneObject& uiObj = world.createObject("UIManager");
  auto& ui = uiObj.addComponent<UIManager>();
  for (const Theme& t : pal.themes) {
    ui.bgSprites.push_back(t.background);
    ui.currentMaterial.push_back(t.material);
  }
  ui.pinkMaterial = pal.pinkSpike;
  ui.yellowMaterial = pal.yellowSpike;
  ui.lvlTxt = hud.level;
  ui.nxtLvlTxt = hud.nextLevel;
  ui.fillLvlImage = hud.fill;
  ui.coinText = hud.coins;
  ui.crntScrParent = hud.score;
  ui.frontCanvas = hud.canvas;
  ui.goodGreetTxt.assign(std::begin(kGoodGreetings), std::end(kGoodGreetings));
  ui.badGreetTxt.assign(std::begin(kBadGreetings), std::end(kBadGreetings));

  SceneObject& soundObj = world.createObject("SoundManager");
  assignSoundClips(soundObj.addComponent<SoundManager>(), clips());
  // Every clip is made ahead of its first sound where the game has time for
  // it (see AudioSystem::makeClipsAhead); the scene's build makes none.
  const auto all = allSoundClips(clips());
  world.system<rt::AudioSystem>().addClipsToMakeAhead(all);
}

}  // namespace

void buildPlayScene(rt::World& world) {
  if (!world.hasTemplate("Circles/obj1")) registerPlayTemplates(world);
  wirePlayEvents(world);

  buildPole(world);
  buildBasePlatform(world);
  world.createObject("Level");
  SceneObject& levelObj = world.createObject("levelObj");
  SceneObject& balls = world.createObject("balls");
  buildBalls(world, balls, kBallStartY);
  buildHomeBallModel(world, balls);

  Hud hud = buildHud(world);
  SceneObject& cam = buildCamera(world, levelObj, *hud.hand);
  buildBackground(world, *cam.getComponent<rt::Camera>());
  buildControllers(world, hud);
}

}  // namespace game
