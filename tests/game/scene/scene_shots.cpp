// Renders the play scene's content offscreen as PNG files, for looking at:
//   scene_shots OUT_FOLDER
// writes
//   start_<theme>.png    the level before the first tap, one per theme
//   climb_<theme>.png    a few rings up, with passed (dark) platforms below
//   spike.png            a ring with a spike hazard, seen close
//   skins.png            the 36 ball skins in a 6 x 6 grid, 120 px each
//   pieces.png           every skin's break pieces, a spike, the popups
//   broken.png           a shattered ring flying apart
//   effects_*.png        the aura with the level-complete flash; the confetti
// A small bot jumps when the ring above shows an open sector over the ball.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "game/autoplay/taps.h"
#include "game/ball/BallController.h"
#include "game/core/ball_keys.h"
#include "game/core/pref_keys.h"
#include "game/flow/UIManager.h"
#include "game/level/Rotator.h"
#include "game/scene/palette.h"
#include "game/scene/play_layout.h"
#include "game/scene/play_scene.h"
#include "game/scene/play_templates.h"
#include "game/scene/ring_patterns.h"
#include "game/scene/skins.h"
#include "game/store/cameraFollow.h"
#include "runtime/geometry/shapes.h"
#include "runtime/loop/headless_loop.h"
#include "runtime/physics/RigidBody.h"
#include "runtime/render/Camera.h"
#include "runtime/render/MeshRenderer.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/RectTransform.h"  // before Canvas.h, whose inline accessor needs it
#include "runtime/ui/Text.h"
#include "tests/support/game_world.h"

namespace {

using namespace game;
using GameWorld = game::test::GameWorld;

// Whether sector `sector` of template number `n` is open.
bool open(int n, int sector) { return !ringPattern(n)[size_t(((sector % 12) + 12) % 12)]; }

// The lowest ring above the ball that still has its walls.
rt::SceneObject* nextRing(rt::World& w, float ballY) {
  rt::SceneObject* level = w.find("Level");
  rt::SceneObject* best = nullptr;
  if (!level) return nullptr;
  for (size_t i = 0; i < level->childCount(); ++i) {
    rt::SceneObject* ring = level->child(i);
    if (ring->childCount() < 2) continue;
    float y = ring->transform().position().y;
    if (y > ballY + 0.2f && (!best || y < best->transform().position().y)) best = ring;
  }
  return best;
}

// Taps when the sector over the ball stays open for the rise to the ring.
void botFrame(rt::World& w, rt::SceneObject& ball) {
  auto* body = ball.getComponent<rt::RigidBody>();
  if (!body || body->velocity().y > 0.5f) return;
  rt::SceneObject* ring = nextRing(w, ball.transform().position().y);
  if (!ring) return;
  int n = std::atoi(ring->name().c_str());
  auto* rot = ring->getComponent<Rotator>();
  float speed = rot && rot->abc ? rot->rotateSpeed : 0;
  rt::Vec3 local = ring->transform().worldToLocal().transformPoint(ball.transform().position());
  float angle = std::atan2(local.x, local.z) * rt::kRadToDeg;
  for (int f = 0; f <= 14; f += 2) {
    float a = angle - speed * float(f);
    for (float edge : {-9.0f, 9.0f})
      if (!open(n, int(std::floor((a + edge + 720.0f) / kSectorDegrees)))) return;
  }
  tapEmpty(w);
}

std::string themeName(int i) { return palette().themes[size_t(i)].name; }

struct Session {
  GameWorld game;
  rt::World& w() { return *game.world; }
  explicit Session(int theme, const char* ball = "ball1") {
    game.prefs().setString(keys::kCurrentBall, ball);
    game.prefs().setInt(keys::kLevel, 3);
    w().registerScene(1, "play", buildPlayScene);
    w().loadSceneNow(1);
    if (auto* ui = w().findObjectOfType<UIManager>()) ui->bgInt = theme;
  }
  void startPlay() {
    w().frame();
    if (auto* cam = w().findObjectOfType<cameraFollow>()) cam->startGameFromHere();
  }
  rt::SceneObject* ball() {
    auto* b = w().findObjectOfType<BallController>();
    return b ? &b->object() : nullptr;
  }
  bool capture(const std::string& path, int frames = 1) {
    rt::CaptureOptions c;
    c.path = path;
    c.frames = frames;
    int rc = rt::runCapture(w(), c);
    if (rc != 0)
      for (const auto& line : w().log().captured()) std::fprintf(stderr, "%s\n", line.c_str());
    return rc == 0;
  }
};

// A spike on the second ring, as the game places one (not parented).
void addSpike(rt::World& w, int theme) {
  rt::SceneObject* level = w.find("Level");
  if (!level || level->childCount() < 2) return;
  rt::SceneObject* spike = w.instantiate("spikeParent");
  spike->child(0)->getComponent<rt::MeshRenderer>()->material =
      theme % 2 ? palette().yellowSpike : palette().pinkSpike;
  spike->transform().setPosition(level->child(1)->transform().position());
}

bool shootTower(const std::string& out, int theme) {
  Session s(theme);
  addSpike(s.w(), theme);
  s.startPlay();
  s.w().frame();
  bool ok = s.capture(out + "/start_" + themeName(theme) + ".png", 40);
  // Climb with the bot (a shot just after the first pass), then capture mid-level.
  bool passShot = false;
  for (int i = 0; i < 900; ++i) {
    rt::SceneObject* ball = s.ball();
    if (!ball) break;
    botFrame(s.w(), *ball);
    s.w().frame();
    auto* b = ball->getComponent<BallController>();
    if (b->hitCount == 1 && !passShot) {
      passShot = true;
      ok = s.capture(out + "/pass_" + themeName(theme) + ".png", 4) && ok;
    }
    if (b->hitCount >= 4 || b->isOver) break;
  }
  for (int i = 0; i < 50; ++i) s.w().frame();
  ok = s.capture(out + "/climb_" + themeName(theme) + ".png", 1) && ok;
  if (auto* b = s.w().findObjectOfType<BallController>())
    std::printf("%s: passed %d rings%s\n", themeName(theme).c_str(), b->hitCount,
                b->isOver ? " (died)" : "");
  return ok;
}

bool shootSpike(const std::string& out) {
  Session s(0);
  rt::SceneObject* level = s.w().find("Level");
  rt::SceneObject* ring = level ? level->child(1) : nullptr;
  if (!ring) return false;
  rt::SceneObject* spike = s.w().instantiate("spikeParent");
  spike->transform().setPosition(ring->transform().position());
  auto* cam = rt::Camera::main(s.w());
  if (auto* follow = cam->object().getComponent<cameraFollow>()) follow->setEnabled(false);
  rt::Vec3 at = ring->transform().position();
  cam->object().transform().setPosition({1.2f, at.y + 0.5f, at.z - 6.5f});
  cam->object().transform().setEulerAngles({5, -10, 0});
  return s.capture(out + "/spike.png", 8);
}

// The ball's aura, the level-complete flash and the final landing's confetti.
bool shootEffects(const std::string& out) {
  Session s(1, "ball7");
  s.startPlay();
  for (int i = 0; i < 30; ++i) s.w().frame();
  rt::SceneObject* ball = s.ball();
  rt::SceneObject& cam = rt::Camera::main(s.w())->object();
  if (!ball || cam.childCount() < 4) return false;
  ball->child(0)->setActive(true);
  cam.child(2)->setActive(true);
  bool ok = s.capture(out + "/effects_flash.png", 5);
  cam.child(2)->setActive(false);
  cam.child(3)->setActive(true);
  ok = s.capture(out + "/effects_confetti.png", 40) && ok;
  return ok;
}

// A plain lit scene of ball bodies in a grid, as a store page would show them.
bool shootSkins(const std::string& out) {
  GameWorld game;
  rt::World& w = *game.world;
  auto& camObj = w.createObject("cam");
  camObj.setTag("MainCamera");
  auto& cam = camObj.addComponent<rt::Camera>();
  cam.fieldOfView = 30;
  cam.backgroundTop = rt::Color::rgb(0xF4F1FA);
  cam.backgroundBottom = rt::Color::rgb(0xD9D3EA);
  const float spacing = 1.0f, dist = 6 * spacing / (2 * std::tan(15 * rt::kDegToRad));
  camObj.transform().setPosition({0, 0, -dist});
  rt::MeshPtr sphere = rt::makeSphere(0.42f, 40, 24);
  auto& labels = rt::Canvas::create(w, "labels");
  for (const Skin& s : skins()) {
    int i = s.number - 1, col = i % 6, row = i / 6;
    auto& ball = w.createObject(ballKey(s.number));
    ball.transform().setPosition({(float(col) - 2.5f) * spacing, (2.5f - float(row)) * spacing, 0});
    ball.transform().setEulerAngles({-25, 30, 10});
    ball.addComponent<rt::MeshRenderer>(sphere, skinMaterial(s.number));
    auto& tag = rt::RectTransform::create(w, "n", &labels.object());
    tag.setAnchors({0, 0}, {0, 0});
    tag.setSize({60, 30});
    tag.setAnchoredPosition({float(col) * 120 + 20 + 180, float(5 - row) * 120 + 12 + 600});
    auto& t = tag.object().addComponent<rt::Text>();
    t.setText(std::to_string(s.number));
    t.setFontSize(20);
    t.setColor(rt::Color::rgb(0x3A3550));
  }
  rt::CaptureOptions c;
  c.path = out + "/skins.png";
  c.width = 720;
  c.height = 720;
  c.frames = 1;
  labels.setEnabled(false);
  return rt::runCapture(w, c) == 0;
}

bool shootPieces(const std::string& out) {
  GameWorld game;
  rt::World& w = *game.world;
  registerPlayTemplates(w);
  auto& camObj = w.createObject("cam");
  camObj.setTag("MainCamera");
  auto& cam = camObj.addComponent<rt::Camera>();
  cam.fieldOfView = 40;
  cam.backgroundTop = palette().themes[2].top;
  cam.backgroundBottom = palette().themes[2].bottom;
  camObj.transform().setPosition({0, 1.2f, -9});
  camObj.transform().setEulerAngles({8, 0, 0});
  for (const Skin& s : skins()) {
    int i = s.number - 1, col = i % 9, row = i / 9;
    rt::SceneObject* pieces = w.instantiate("break/" + ballKey(s.number) + "break");
    pieces->transform().setPosition({(float(col) - 4) * 0.55f, 2.6f - float(row) * 0.55f, 0});
    // Spread the pieces a little, as a moment after the break.
    for (size_t k = 0; k < pieces->childCount(); ++k) {
      rt::Transform& t = pieces->child(k)->transform();
      t.setLocalPosition(t.localPosition() * 1.6f);
    }
  }
  rt::SceneObject* spike = w.instantiate("spikeParent");
  spike->transform().setPosition({0, -0.6f, 0});
  spike->transform().setLocalScale({0.6f, 0.6f, 0.6f});
  auto& canvas = rt::Canvas::create(w, "ui");
  for (auto [path, x, y] : {std::tuple{"scoreText", 300.f, 500.f},
                            {"GreetTxt", 540.f, 380.f},
                            {"GreetTxts", 540.f, 250.f},
                            {"textParent", 540.f, 130.f},
                            {"coin", 850.f, 500.f}}) {
    rt::SceneObject* o = w.instantiate(path);
    o->setParent(&canvas.object(), false);
    o->transform().setLocalPosition({x - 540, y - 960, 0});
    if (std::string(path) == "textParent")
      o->child(0)->getComponent<rt::Text>()->setText("No Internet");
    if (std::string(path) == "scoreText") o->getComponent<rt::Text>()->setText("+12");
  }
  rt::CaptureOptions c;
  c.path = out + "/pieces.png";
  c.frames = 12;
  return rt::runCapture(w, c) == 0;
}

// A shattered ring as the game makes it, a moment into the break.
bool shootBroken(const std::string& out) {
  GameWorld game;
  rt::World& w = *game.world;
  registerPlayTemplates(w);
  auto& camObj = w.createObject("cam");
  camObj.setTag("MainCamera");
  auto& cam = camObj.addComponent<rt::Camera>();
  cam.backgroundTop = palette().themes[1].top;
  cam.backgroundBottom = palette().themes[1].bottom;
  camObj.transform().setPosition({0, 3, -8});
  camObj.transform().setEulerAngles({20, 0, 0});
  rt::SceneObject* broken = w.instantiate("broken");
  broken->transform().setLocalScale({135, 160, 135});
  rt::CaptureOptions c;
  c.path = out + "/broken.png";
  c.frames = 1;
  return rt::runCapture(w, c) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string out = argc > 1 ? argv[1] : ".";
  std::filesystem::create_directories(out);
  bool ok = true;
  for (int t = 0; t < int(palette().themes.size()); ++t) ok = shootTower(out, t) && ok;
  ok = shootSpike(out) && ok;
  ok = shootEffects(out) && ok;
  ok = shootSkins(out) && ok;
  ok = shootPieces(out) && ok;
  ok = shootBroken(out) && ok;
  std::printf("%s\n", ok ? "shots written" : "some shots failed");
  return ok ? 0 : 1;
}
