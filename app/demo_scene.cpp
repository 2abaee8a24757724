/*
 * Builds a scene in two halves: a lit tower of turning rings with a ball bouncing on the third,
 * and a canvas that holds the interface. registerDemoScene hands the World a builder that runs
 * buildTower and then buildInterface. Both create objects and attach components; after that the
 * motion comes from two behaviours, Spinner for turning and BouncingBall for the ball's height,
 * aura and landing effects. The small helpers take repeated set-up out of the two builders. Tower
 * sizes are in world units, interface sizes in canvas units.
 */
#include "app/demo_scene.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "runtime/geometry/shapes.h"
#include "runtime/render/Camera.h"
#include "runtime/render/MeshRenderer.h"
#include "runtime/render/ParticleSystem.h"
#include "runtime/render/TrailRenderer.h"
#include "runtime/scene/World.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/RectMask.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/ScrollView.h"
#include "runtime/ui/Text.h"
#include "runtime/ui/sprite_paint.h"
#if RINGRISE_HAVE_AUDIO
#include "runtime/audio/AudioSource.h"
#include "runtime/audio/synth.h"
#endif

namespace app {

using namespace rt;

namespace {

// ---- palette (the "dusk" look) ----
constexpr Color kSkyTop = Color::rgb(0xffd6b0);
constexpr Color kSkyBottom = Color::rgb(0x8a6fd1);
constexpr Color kTheme = Color::rgb(0xff5a8c);
constexpr Color kDeadly = Color::rgb(0x2a1f33);
constexpr Color kDeadlyRim = Color::rgb(0xff3b1f);
constexpr Color kPole = Color::rgb(0xe6e6ea);
constexpr Color kBall = Color::rgb(0xffd23f);
constexpr Color kBallStripe = Color::rgb(0xff7a1a);
constexpr Color kInk = Color::rgb(0x2d2a4a);
constexpr Color kCard = Color::rgb(0xfdfbff);
constexpr Color kGreen = Color::rgb(0x3ccf6e);
constexpr Color kGreenEdge = Color::rgb(0x24934c);

constexpr float kRingSpacing = 1.8f;
// Negative z is the camera's side of the pole. A distance of 1.2 from the axis falls between the
// rings' inner radius of 0.28 and outer radius of 2.1, so the ball comes down on the sectors.
constexpr float kBallZ = -1.2f;
constexpr float kBallRadius = 0.3f;

// x, y, width and height. buildInterface places the title from it and demoTitleRect returns it, so
// the two stay in agreement.
constexpr Rect kTitleRect{130, 775, 600, 90};

// Turns its object about the world's up axis.
class Spinner : public Behaviour {
 public:
  float degreesPerSecond = 40;
  void update() override {
    // Scaling by deltaTime keeps the speed in degrees per second at any frame rate. World space
    // keeps the axis upright even if the object or its parent is tilted.
    transform().rotate({0, 1, 0}, degreesPerSecond * world().time().deltaTime, Space::World);
  }
};

// A ball that bounces on the ring below it: a trail follows, each landing
// bursts particles and plays a blip.
class BouncingBall : public Behaviour {
 public:
  // Height of the surface the ball lands on; at its lowest the ball's centre is kBallRadius above
  // it.
  float floorY = 0;
  float height = 0.95f;
  // Seconds from one landing to the next. update divides by it, so it must not be 0.
  float period = 0.8f;
  // Not owned. land tests it for null but cannot tell whether the component still exists, so it
  // has to live as long as the ball does.
  ParticleSystem* burst = nullptr;
  Ref<SceneObject> aura;
#if RINGRISE_HAVE_AUDIO
  AudioSource* blip = nullptr;
#endif

  void update() override {
    // phase_ runs from 0 at one landing to 1 at the next.
    phase_ += world().time().deltaTime / period;
    if (phase_ >= 1) {
      // Keeping the fraction carries the overshoot into the next bounce, so the rhythm does not
      // drift. After a long frame a phase of 2.4 becomes 0.4, with a single landing.
      phase_ -= std::floor(phase_);
      land();
    }
    // 4 * p * (1 - p) is a parabola: 0 at both landings, 1 halfway. With the default height, phase
    // 0.3 gives 0.84 * 0.95, about 0.8 above the lowest point.
    float y = floorY + kBallRadius + height * 4 * phase_ * (1 - phase_);
    // Sets the position alone, which leaves the rotation to the Spinner on the same object.
    transform().setPosition({0, y, kBallZ});
    if (SceneObject* a = aura.get()) {
      // The scale swings between 0.94 and 1.06, once in about 0.7 seconds (2 pi / 9).
      float pulse = 1.0f + 0.06f * std::sin(float(world().time().time) * 9.0f);
      a->transform().setLocalScale({pulse, pulse, pulse});
    }
  }
  // Fires the burst and the blip once at the start, without waiting for phase_ to reach 1.
  void start() override { land(); }

 private:
  void land() {
    if (burst) burst->play();
#if RINGRISE_HAVE_AUDIO
    if (blip) blip->play();
#endif
  }
  float phase_ = 0.3f;  // starts on the way up, so the first frames show motion
};

MaterialPtr litMaterial(const char* name, Color color, float gloss = 0) {
  auto m = Material::create(name, color);
  m->glossiness = gloss;
  return m;
}

// A ring of twelve 30-degree sectors; `gap` leaves sectors open, `deadly`
// marks the taller dark pieces. As in the game, each unbroken run of one kind
// is a single piece, so only the ends of a run have faces across the ring.
enum class Sector { Gap, Platform, Deadly };

// Meshes are cached by kind and sector count, so equal runs share one. The returned reference
// points into a static map, whose entries stay in place when others are added. A mesh begins at
// angle 0 and buildRing turns the piece to where it belongs; a run of three sectors spans 90
// degrees in 12 steps.
const MeshPtr& runMesh(Sector kind, int sectors) {
  static std::map<std::pair<Sector, int>, MeshPtr> cache;
  MeshPtr& m = cache[{kind, sectors}];
  if (!m) {
    const bool tall = kind == Sector::Deadly;
    m = makeAnnulusSector(0.28f, tall ? 2.16f : 2.1f, tall ? 0.34f : 0.22f, 0, 30.0f * float(sectors),
                          4 * sectors);
  }
  return m;
}

// The start sectors are expected in 0 to 11, as buildTower passes them; then adding 12 in kindOf
// is enough to avoid a negative remainder. A sector that falls in both ranges counts as gap.
void buildRing(World& world, SceneObject& parent, float y, int gapStart, int gapSize, int deadlyStart,
               int deadlySize, const MaterialPtr& platform, const MaterialPtr& deadly) {
  SceneObject& ring = world.createObject("ring", &parent);
  ring.transform().setLocalPosition({0, y, 0});
  // Higher rings turn faster: 35 degrees per second at y = 0, 56.6 at y = 3.6.
  ring.addComponent<Spinner>().degreesPerSecond = 35.0f + y * 6.0f;
  auto kindOf = [&](int i) {
    // Wraps the index, so -1 becomes 11 and a run can be followed across sector 0.
    i = (i % 12 + 12) % 12;
    if ((i - gapStart + 12) % 12 < gapSize) return Sector::Gap;
    return (i - deadlyStart + 12) % 12 < deadlySize ? Sector::Deadly : Sector::Platform;
  };
  // Runs start after a change of kind; the gap guarantees there is one.
  for (int i = 0; i < 12; ++i) {
    // With the gap at 3 to 5 and deadly sectors 8 and 9, pieces start at 6 (platform, 2 sectors),
    // 8 (deadly, 2) and 10 (platform, 5, on through 0 to 2). Sectors 0 to 2 start nothing, because
    // the sector before each is of the same kind.
    const Sector kind = kindOf(i);
    if (kind == Sector::Gap || kindOf(i - 1) == kind) continue;
    int length = 1;
    while (length < 12 && kindOf(i + length) == kind) ++length;
    const bool isDeadly = kind == Sector::Deadly;
    SceneObject& piece = world.createObject(isDeadly ? "outer" : "platform", &ring);
    piece.transform().setLocalEulerAngles({0, float(i) * 30.0f, 0});
    piece.addComponent<MeshRenderer>(runMesh(kind, length), isDeadly ? deadly : platform);
  }
}

void buildTower(World& world, int ringCount) {
  SceneObject& camObj = world.createObject("Main Camera");
  camObj.setTag("MainCamera");
  camObj.transform().setPosition({0, 6.6f, -8.4f});
  camObj.transform().setEulerAngles({27, 0, 0});
  Camera& cam = camObj.addComponent<Camera>();
  cam.fieldOfView = 60;
  cam.backgroundTop = kSkyTop;
  cam.backgroundBottom = kSkyBottom;

  auto platform = litMaterial("theme", kTheme, 0.25f);
  auto passed = litMaterial("black", Color::rgb(0x3a3550), 0.2f);
  auto deadly = litMaterial("deadly", kDeadly, 0.6f);
  deadly->rim = kDeadlyRim.withAlpha(0.9f);
  auto pole = litMaterial("pole", kPole, 0.1f);

  SceneObject& tower = world.createObject("tower");
  SceneObject& poleObj = world.createObject("pole", &tower);
  // Room for at least four rings, plus 4 to spare. Lifting a centred cylinder by half its height
  // less 3 keeps its foot at y = -3: four rings give a height of 11.2, the centre at 2.6 and the
  // top at 8.2.
  float towerHeight = float(std::max(ringCount, 4)) * kRingSpacing + 4;
  poleObj.transform().setLocalPosition({0, towerHeight * 0.5f - 3, 0});
  poleObj.addComponent<MeshRenderer>(makeCylinder(0.2f, towerHeight, 12), pole);
  // Gap and deadly sectors per ring (first sector, count), repeating upwards;
  // the lowest ring is already passed.
  struct Layout {
    int gapStart, gapSize, deadlyStart, deadlySize;
  };
  static constexpr Layout kLayouts[] = {{3, 3, 8, 2}, {0, 2, 6, 3}, {5, 2, 10, 2}, {9, 2, 2, 4}};
  for (int i = 0; i < ringCount; ++i) {
    const Layout& l = kLayouts[i % 4];
    // Ring 4 uses the first row again, turned by 5 sectors: its gap starts at 8 and its deadly run
    // at (8 + 5) % 12 = 1.
    int turn = i / 4 * 5;  // later rounds of the table turn, so rings differ
    buildRing(world, tower, float(i) * kRingSpacing, (l.gapStart + turn) % 12, l.gapSize,
              (l.deadlyStart + turn) % 12, l.deadlySize, i == 0 ? passed : platform, deadly);
  }

  // The ball, its trail, its aura and the burst it makes on landing.
  SceneObject& ball = world.createObject("ball");
  ball.transform().setPosition({0, 2 * kRingSpacing + kBallRadius, kBallZ});
  auto ballMat = litMaterial("ball", kBall, 0.9f);
  ballMat->pattern = SurfacePattern::Stripes;
  ballMat->secondColor = kBallStripe;
  ball.addComponent<MeshRenderer>(makeSphere(kBallRadius, 32, 16), ballMat);
  ball.addComponent<Spinner>().degreesPerSecond = 90;

  TrailRenderer& trail = ball.addComponent<TrailRenderer>();
  trail.time = 0.3f;
  trail.startWidth = 0.42f;
  trail.endWidth = 0.05f;
  trail.startColor = kTheme.withAlpha(0.85f);
  trail.endColor = kTheme.withAlpha(0);

  // As a child of the ball the aura follows it with no code of its own; BouncingBall changes just
  // its scale.
  SceneObject& aura = world.createObject("aura", &ball);
  auto auraMat = litMaterial("aura", Color::rgb(0xfff3a0, 0.28f), 0.8f);
  auraMat->blend = BlendMode::Transparent;
  auraMat->emission = Color::rgb(0xffe066, 0.35f);
  aura.addComponent<MeshRenderer>(makeSphere(kBallRadius * 1.45f, 24, 12), auraMat);

  // Kept apart from the ball, so the emitter stays at the ring while the ball rises.
  SceneObject& burstObj = world.createObject("ring burst");
  burstObj.transform().setPosition({0, 2 * kRingSpacing + 0.2f, kBallZ});
  ParticleSystem& burst = burstObj.addComponent<ParticleSystem>();
  burst.settings.shape = EmitterShape::Ring;
  burst.settings.radius = 0.35f;
  burst.settings.bursts = {ParticleBurst{0, 28}};
  burst.settings.speedMin = 1.6f;
  burst.settings.speedMax = 2.6f;
  burst.settings.lifetimeMin = 0.7f;
  burst.settings.lifetimeMax = 1.0f;
  burst.settings.sizeMin = 0.1f;
  burst.settings.sizeMax = 0.18f;
  burst.settings.colorStart = Color::rgb(0xffe3f0);
  burst.settings.colorEnd = kTheme.withAlpha(0);
  burst.settings.gravity = -0.1f;  // sparks drift up and away from the ring
  burst.settings.drag = 1.2f;

  BouncingBall& bounce = ball.addComponent<BouncingBall>();
  // Ring 2 sits at y = 3.6 and its platforms are 0.22 high, so half of that above the centre is
  // their top face, at 3.71.
  bounce.floorY = 2 * kRingSpacing + 0.11f;
  bounce.burst = &burst;
  bounce.aura = &aura;
#if RINGRISE_HAVE_AUDIO
  // A square wave rising from 420 to 880 over 0.12 seconds. Normalising comes last because the
  // filter and the envelope change the level.
  synth::Samples s = synth::sweep(synth::Wave::Square, 420, 880, 0.12f);
  synth::low_pass(s, 5000);
  synth::apply_envelope(s, synth::Envelope::percussive(0.004f, 0.11f));
  synth::normalize(s, 0.5f);
  AudioSource& source = ball.addComponent<AudioSource>();
  source.setClip(AudioClip::create("jump", std::move(s)));
  source.setVolume(0.6f);
  bounce.blip = &source;
#endif
}

// ---- the interface ----

RectTransform& box(World& world, const char* name, SceneObject* parent, Vec2 anchor, Vec2 position,
                   Vec2 size) {
  // Both anchors at one point give the rectangle a fixed size whatever the parent's size; the
  // position is then an offset from that point.
  RectTransform& r = RectTransform::create(world, name, parent);
  r.setAnchors(anchor, anchor);
  r.setSize(size);
  r.setAnchoredPosition(position);
  return r;
}

Image& image(World& world, const char* name, SceneObject* parent, Vec2 anchor, Vec2 position, Vec2 size,
             Color color, float radius = 0) {
  RectTransform& r = box(world, name, parent, anchor, position, size);
  Image& img = r.object().addComponent<Image>();
  img.setColor(color);
  img.setCornerRadius(radius);
  return img;
}

Text& label(World& world, const char* name, SceneObject* parent, Vec2 anchor, Vec2 position, Vec2 size,
            const std::string& s, float fontSize, Color color, bool shadow) {
  RectTransform& r = box(world, name, parent, anchor, position, size);
  Text& t = r.object().addComponent<Text>();
  t.setText(s);
  t.setFontSize(fontSize);
  t.setColor(color);
  if (shadow) t.setSoftShadow();
  return t;
}

// A label filling its parent.
Text& innerLabel(World& world, SceneObject& parent, const std::string& s, float fontSize, Color color) {
  RectTransform& r = RectTransform::create(world, "label", &parent);
  r.stretchToParent();
  Text& t = r.object().addComponent<Text>();
  t.setText(s);
  t.setFontSize(fontSize);
  t.setColor(color);
  return t;
}

SpriteRef coinSprite() {
  // Later shapes cover earlier ones. The second disc is 2 units off centre, so the darker rim
  // shows 8 wide on one side and 4 on the opposite one.
  Sprite s("coin", 96, 96);
  paintCircle(s, {48, 48}, 46, Color::rgb(0xd99a1e));
  paintCircle(s, {48, 50}, 40, Color::rgb(0xffc93c));
  paintRing(s, {48, 50}, 31, 5, Color::rgb(0xe8a822));
  paintRoundedRect(s, {42, 34}, {54, 66}, 5, Color::rgb(0xfff1b8));
  return Sprite::share(std::move(s));
}

void buildInterface(World& world) {
  Canvas& canvas = Canvas::create(world, "Canvas");
  SceneObject* root = &canvas.object();
  const Vec2 top{0.5f, 1}, topRight{1, 1}, bottom{0.5f, 0}, center{0.5f, 0.5f};

  // Level bar: a track, its fill, and the two level circles at its ends.
  Image& track = image(world, "level track", root, top, {0, -170}, {600, 40}, Color::white().withAlpha(0.45f), 20);
  Image& fill = image(world, "level fill", &track.object(), center, {0, 0}, {600, 40}, kTheme, 20);
  fill.setType(Image::Type::Filled);
  fill.setFillMethod(Image::FillMethod::Horizontal);
  // The fill is as large as its track and is shown to 62 percent, 372 of 600 units.
  fill.setFillAmount(0.62f);
  for (int side = 0; side < 2; ++side) {
    // A corner radius of half the side makes a circle. Centred 330 from the middle, it reaches in
    // to 275 and so overlaps the bar's end at 300 by 25.
    Image& c = image(world, side ? "next level" : "current level", root, top, {side ? 330.0f : -330.0f, -170},
                     {110, 110}, side ? Color::white() : kTheme, 55);
    innerLabel(world, c.object(), side ? "13" : "12", 48, side ? kTheme : Color::white());
  }

  label(world, "score", root, top, {0, -340}, {700, 190}, "128", 150, Color::white(), true);

  // Coins, top right.
  Image& coin = image(world, "coin icon", root, topRight, {-215, -70}, {72, 72}, Color::white());
  coin.setSprite(coinSprite());
  Text& coins = label(world, "coins", root, topRight, {-95, -70}, {150, 80}, "2,450", 46, Color::white(), true);
  coins.setAlignment(TextAlignment::MiddleLeft);

  // The card with dark text, a radial timer, a vertical meter and a model.
  Image& card = image(world, "card", root, bottom, {0, 640}, {900, 500}, kCard, 48);
  card.setBottomEdge(10, Color::rgb(0xc9c2dc));
  SceneObject* cardObj = &card.object();
  Text& title = label(world, "title", cardObj, {0, 0}, {0, 0}, {kTitleRect.width, kTitleRect.height},
                      "Ringrise demo", 72, kInk, false);
  title.setAlignment(TextAlignment::MiddleLeft);
  // Placed so the title's rectangle is exactly demoTitleRect() in the canvas.
  title.rectTransform().setPivot({0, 0});
  // 90 and 390 follow from the card's placement on a canvas 1080 wide: 540 - 450 and 640 - 250.
  // The title lands at (40, 385) inside the card. If the card is moved or resized, these two
  // numbers must change with it.
  title.rectTransform().setAnchoredPosition({kTitleRect.x - 90, kTitleRect.y - 390});  // card corner (90, 390)
  Text& body = label(world, "body", cardObj, {0.5f, 0}, {-60, 320}, {700, 120},
                     "Every widget, lit meshes, a trail and particles, drawn by the runtime.", 38,
                     Color::rgb(0x6b6688), false);
  body.setOverflow(TextOverflow::Wrap);
  body.setAlignment(TextAlignment::UpperLeft);

  // The timer is three stacked discs: a pale back, the 70 percent fill and a hole, which leaves a
  // ring 65 - 42 = 23 units wide. The hole is painted in the card's colour, so the two colours
  // have to stay the same.
  Image& dial = image(world, "timer back", cardObj, {1, 1}, {-110, -110}, {130, 130}, Color::rgb(0xe9e4f5), 65);
  Image& dialFill = image(world, "timer", &dial.object(), center, {0, 0}, {130, 130}, kTheme, 65);
  dialFill.setType(Image::Type::Filled);
  dialFill.setFillMethod(Image::FillMethod::Radial360);
  dialFill.setFillOrigin(Image::FillOrigin::Top);
  dialFill.setFillAmount(0.7f);
  image(world, "timer hole", &dial.object(), center, {0, 0}, {84, 84}, kCard, 42);

  Image& meter = image(world, "meter", cardObj, {1, 0}, {-60, 180}, {36, 220}, Color::rgb(0xe9e4f5), 18);
  Image& meterFill = image(world, "meter fill", &meter.object(), center, {0, 0}, {36, 220}, kGreen, 18);
  meterFill.setType(Image::Type::Filled);
  meterFill.setFillMethod(Image::FillMethod::Vertical);
  meterFill.setFillAmount(0.45f);

  // A 3D model on the card: a glossy two-tone ball, lit like the scene.
  SceneObject& model = world.createObject("ball model", cardObj);
  model.transform().setLocalPosition({-330, -140, 0});
  // The sphere is made with radius 1, so this scale is its radius in the card's units.
  model.transform().setLocalScale({62, 62, 62});
  auto modelMat = litMaterial("model", Color::rgb(0x4fb0ff), 0.9f);
  modelMat->pattern = SurfacePattern::Halves;
  modelMat->secondColor = Color::white();
  model.addComponent<MeshRenderer>(makeSphere(1, 32, 16), modelMat);
  model.addComponent<Spinner>().degreesPerSecond = 60;

  // The button: a pill with a darker bottom edge and a label.
  Image& play = image(world, "play button", cardObj, {0.5f, 0}, {0, 100}, {420, 120}, kGreen, 60);
  play.setBottomEdge(12, kGreenEdge);
  Button& button = play.object().addComponent<Button>();
  // The listener keeps a reference to the World, so the World must outlive the button.
  button.addListener([&world] { world.log().info("demo: PLAY tapped"); });
  Text& playLabel = innerLabel(world, play.object(), "PLAY", 60, Color::white());
  playLabel.setShadow(TextShadow{true, Color{0, 0, 0, 0.25f}, {0, -3}, 3});

  // A horizontal scroll view of level tiles, clipped at its edges.
  Image& strip = image(world, "levels", root, bottom, {0, 230}, {940, 200}, Color::white().withAlpha(0.3f), 30);
  strip.object().addComponent<RectMask>();
  ScrollView& scroll = strip.object().addComponent<ScrollView>();
  RectTransform& content = RectTransform::create(world, "content", &strip.object());
  // With anchors and pivot on the left, the content's x is its left edge. Starting at -60 shows
  // the strip already scrolled a little: the first tile spans 35 to 185 in the content, so its
  // first 25 units are clipped.
  content.setAnchors({0, 0.5f}, {0, 0.5f});
  content.setPivot({0, 0.5f});
  // Twelve tiles at a pitch of 170, plus 20, make 2060 units against the strip's 940, which leaves
  // something to scroll. The 12 must match the loop below.
  content.setSize({12 * 170.0f + 20, 180});
  content.setAnchoredPosition({-60, 0});
  scroll.setContent(&content);
  for (int i = 0; i < 12; ++i) {
    bool done = i < 4;
    Image& tile = image(world, "tile", &content.object(), {0, 0.5f}, {110.0f + float(i) * 170.0f, 0}, {150, 150},
                        done ? kTheme : Color::white(), 32);
    tile.setBottomEdge(8, done ? Color::rgb(0xc23a68) : Color::rgb(0xc9c2dc));
    innerLabel(world, tile.object(), std::to_string(i + 1), 60, done ? Color::white() : kInk);
  }
}

}  // namespace

void registerDemoScene(World& world, int buildIndex, int ringCount) {
  // ringCount is captured by value, so the builder does not depend on this call's arguments still
  // existing when it runs. The minimum of 3 makes sure that the ring under the ball is there.
  world.registerScene(buildIndex, "demo", [ringCount](World& w) {
    buildTower(w, std::max(ringCount, 3));
    buildInterface(w);
  });
}

Rect demoTitleRect() { return kTitleRect; }

}  // namespace app
