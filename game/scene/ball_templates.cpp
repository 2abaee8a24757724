// The balls and what they leave behind.
//
// Ball "ballN" (under the scene's "balls", inactive until play starts), at
// local scale 0.45, tag "ball": RigidBody (mass 1.25, gravity, continuous
// collision, x and z held on the ball's line), SphereCollider (centre (0, -0.1, 0), radius 0.4),
// TrailRenderer, a MeshRenderer without a mesh (its enabled flag is what the game reads),
// BallController.
//   [0] "aura"     inactive: a pulsing translucent shell (AnimationScript)
//   [1] "auraEnd"  inactive: a short sparkle
//   [2] "body"     the visible sphere in the skin's material
//   [3] "motes"    a subtle looping sparkle (the last child)
//
// "break/ballNbreak": a root whose children are the skin's 6-10 pieces, each
// with a MeshRenderer and a small solid collider (the game adds the bodies).
//
// "FinalEffect": a ParticleSystem burst of sparkles on its root, and a ring
// of light as its child.
#include <array>
#include <cmath>
#include <string>

#include "game/ball/BallController.h"
#include "game/core/ball_keys.h"
#include "game/level/AnimationScript.h"
#include "game/scene/content_meshes.h"
#include "game/scene/effects.h"
#include "game/scene/palette.h"
#include "game/scene/play_layout.h"
#include "game/scene/play_templates.h"
#include "game/scene/skins.h"
#include "runtime/geometry/shapes.h"
#include "runtime/physics/BoxCollider.h"
#include "runtime/physics/RigidBody.h"
#include "runtime/physics/SphereCollider.h"
#include "runtime/render/MeshRenderer.h"
#include "runtime/render/ParticleSystem.h"
#include "runtime/render/TrailRenderer.h"

namespace game {

namespace {

using rt::Color;
using rt::MeshPtr;
using rt::SceneObject;
using rt::Vec3;

MeshPtr bodyMesh() {
  static const MeshPtr m = rt::makeSphere(kBallBodyRadius, 40, 24);
  return m;
}

MeshPtr auraMesh() {
  static const MeshPtr m = rt::makeSphere(0.64f, 32, 18);
  return m;
}

rt::MaterialPtr auraMaterial(const Skin& s) {
  static std::array<rt::MaterialPtr, kSkinCount> cache;
  rt::MaterialPtr& m = cache[size_t(s.number - 1)];
  if (!m) {
    // A saturated colour far from the skin's own: a cream shell on a white
    // ball would not show.
    Color glow = skinAuraColour(s);
    m = rt::Material::create("ball" + std::to_string(s.number) + "_aura", glow.withAlpha(0.4f));
    m->blend = rt::BlendMode::Additive;
    m->unlit = true;
    m->rim = glow.withAlpha(0.9f);
  }
  return m;
}

// ---- the ball ----

void addAura(rt::World& world, SceneObject& ball, const Skin& s) {
  SceneObject& aura = world.createObject("aura", &ball);
  aura.setActive(false);
  aura.addComponent<rt::MeshRenderer>(auraMesh(), auraMaterial(s));
  auto& pulse = aura.addComponent<AnimationScript>();
  pulse.isScaling = true;
  pulse.startScale = {1, 1, 1};
  pulse.endScale = {1.18f, 1.18f, 1.18f};
  pulse.scaleSpeed = 5.0f;
  pulse.scaleRate = 0.35f;
}

void buildBall(rt::World& world, SceneObject& parent, const Skin& s, float startY) {
  SceneObject& ball = world.createObject(ballKey(s.number), &parent);
  ball.setActive(false);
  ball.setTag("ball");
  ball.transform().setLocalPosition({kBallLineX, startY, kBallLineZ});
  ball.transform().setLocalScale({kBallScale, kBallScale, kBallScale});

  auto& body = ball.addComponent<rt::RigidBody>();
  body.setMass(kBallMass);
  body.setUseGravity(true);
  body.setContinuousCollision(true);
  // The ball climbs on its line: contacts with the turning rings must not drag
  // it round the tower. Rotation stays free (the game spins it).
  body.setConstraints(rt::RigidBodyConstraints::FreezePositionX |
                      rt::RigidBodyConstraints::FreezePositionZ);
  auto& sphere = ball.addComponent<rt::SphereCollider>();
  sphere.setCenter({0, kBallColliderCenterY, 0});
  sphere.setRadius(kBallColliderRadius);

  auto& trail = ball.addComponent<rt::TrailRenderer>();
  trail.time = 0.3f;
  trail.maxLength = 0.5f;
  trail.startWidth = 2 * kBallBodyRadius * kBallScale * 0.85f;
  trail.endWidth = 0.02f;
  trail.startColor = s.trail.withAlpha(0.85f);
  trail.endColor = s.trail.withAlpha(0);
  trail.material = skinTrailMaterial(s.number);

  ball.addComponent<rt::MeshRenderer>();  // no mesh: the body draws the ball
  auto& controller = ball.addComponent<BallController>();
  controller.blackMaterial = palette().passed;
  controller.changeMaterial = false;

  addAura(world, ball, s);

  SceneObject& auraEnd = world.createObject("auraEnd", &ball);
  auraEnd.setActive(false);
  auto& sparkle = auraEnd.addComponent<rt::ParticleSystem>();
  sparkle.settings = auraEndSparkle(s.trail);
  sparkle.material = particleMaterial();

  SceneObject& visible = world.createObject("body", &ball);
  visible.addComponent<rt::MeshRenderer>(bodyMesh(), skinMaterial(s.number));

  SceneObject& motes = world.createObject("motes", &ball);
  auto& moteFx = motes.addComponent<rt::ParticleSystem>();
  moteFx.settings = ballMotes(s.trail);
  moteFx.material = particleMaterial();
}

// ---- the shattered ball ----

struct PieceShape {
  MeshPtr mesh;
  float colliderRadius;  // spheres for every style but chunks
  bool box;
};

// The ball's world radius, which the pieces fill.
inline constexpr float kWorldBallRadius = kBallBodyRadius * kBallScale;

// A small fixed scatter of angles per piece, so the pieces look broken, not
// stacked (no random draws: the templates are the same on every run).
Vec3 tumble(int i) {
  return {float((i * 97) % 360), float((i * 151 + 40) % 360), float((i * 53 + 10) % 360)};
}

// Pieces large enough to read as the ball's own, in its colours, as they fly.
inline constexpr float kPieceScale = 1.4f;

PieceShape pieceShape(const Skin& s, int i) {
  switch (s.breakStyle) {
    case BreakStyle::Shards:
      return {makeShard((0.15f + 0.02f * float(i % 3)) * kPieceScale, 0.15f * float(i % 3 - 1)),
              0.04f * kPieceScale, false};
    case BreakStyle::Chunks: {
      float side = (0.075f + 0.012f * float(i % 3)) * kPieceScale;
      return {rt::makeBox({side, side * 0.9f, side * 1.1f}), side * 0.5f, true};
    }
    case BreakStyle::Gems:
      return {makeGem((0.06f + 0.01f * float(i % 3)) * kPieceScale), 0.045f * kPieceScale, false};
    case BreakStyle::Slices:
      return {makeSphereWedge(kWorldBallRadius, 360.0f / float(s.breakPieces), 8), 0.05f, false};
  }
  return {makeGem(0.06f), 0.045f, false};
}

// Meshes per skin and piece, built once.
const std::vector<PieceShape>& pieceShapes(const Skin& s) {
  static std::array<std::vector<PieceShape>, kSkinCount> cache;
  auto& shapes = cache[size_t(s.number - 1)];
  if (shapes.empty())
    for (int i = 0; i < s.breakPieces; ++i) shapes.push_back(pieceShape(s, i));
  return shapes;
}

void buildBreak(rt::World& world, SceneObject& root, const Skin& s) {
  const auto& shapes = pieceShapes(s);
  const int n = s.breakPieces;
  for (int i = 0; i < n; ++i) {
    SceneObject& piece = world.createObject("piece" + std::to_string(i), &root);
    const PieceShape& shape = shapes[size_t(i)];
    if (s.breakStyle == BreakStyle::Slices) {
      // Segments round the middle, like a peeled orange.
      float a = 360.0f * float(i) / float(n);
      float r = kWorldBallRadius * 0.45f;
      piece.transform().setLocalPosition(
          {r * std::sin(a * rt::kDegToRad), 0, r * std::cos(a * rt::kDegToRad)});
      piece.transform().setLocalEulerAngles({0, a, 0});
    } else {
      // Spread through the ball's volume, evenly over the directions.
      float y = 1 - 2 * (float(i) + 0.5f) / float(n);
      float ring = std::sqrt(std::max(0.0f, 1 - y * y));
      float a = 2.39996f * float(i);
      Vec3 dir{ring * std::cos(a), y, ring * std::sin(a)};
      piece.transform().setLocalPosition(dir * (kWorldBallRadius * 0.6f));
      piece.transform().setLocalEulerAngles(tumble(i));
    }
    rt::MaterialPtr mat = (s.pattern != rt::SurfacePattern::None && i % 3 == 2)
                              ? skinSecondMaterial(s.number)
                              : skinMaterial(s.number);
    piece.addComponent<rt::MeshRenderer>(shape.mesh, mat);
    if (shape.box) {
      auto& c = piece.addComponent<rt::BoxCollider>();
      float side = shape.colliderRadius * 2;
      c.setSize({side, side, side});
    } else {
      piece.addComponent<rt::SphereCollider>().setRadius(shape.colliderRadius);
    }
  }
}

// ---- the last plunge ----

void buildFinalEffect(rt::World& world, SceneObject& root) {
  auto& sparkles = root.addComponent<rt::ParticleSystem>();
  sparkles.settings = finalSparkles();
  sparkles.material = particleMaterial();
  SceneObject& ring = world.createObject("ring", &root);
  auto& ringFx = ring.addComponent<rt::ParticleSystem>();
  ringFx.settings = finalRing();
  ringFx.material = glowParticleMaterial();
}

}  // namespace

void buildBalls(rt::World& world, SceneObject& ballsParent, float startY) {
  for (const Skin& s : skins()) buildBall(world, ballsParent, s, startY);
}

void registerBallTemplates(rt::World& world) {
  for (const Skin& s : skins()) {
    const Skin* skinPtr = &s;
    world.registerTemplate(
        "break/" + ballKey(s.number) + "break",
        [skinPtr](rt::World& w, SceneObject& root) { buildBreak(w, root, *skinPtr); });
  }
  world.registerTemplate("FinalEffect", buildFinalEffect);
}

}  // namespace game
