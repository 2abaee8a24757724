// The templates have the structure the game's behaviours rely on (child
// indices, tags, collider flags) and the geometry the play needs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "game/ball/BallController.h"
#include "game/ball/spikeRotate.h"
#include "game/ball/StackPartController.h"
#include "game/core/ball_keys.h"
#include "game/core/tower_plan.h"
#include "game/flow/coinMover.h"
#include "game/level/AnimationScript.h"
#include "game/level/Rotator.h"
#include "game/scene/colour_metrics.h"
#include "game/scene/palette.h"
#include "game/scene/play_layout.h"
#include "game/scene/play_templates.h"
#include "game/scene/ring_patterns.h"
#include "game/scene/skins.h"
#include "runtime/physics/BoxCollider.h"
#include "runtime/physics/MeshCollider.h"
#include "runtime/physics/RigidBody.h"
#include "runtime/physics/SphereCollider.h"
#include "runtime/render/MeshRenderer.h"
#include "runtime/render/ParticleSystem.h"
#include "runtime/render/TrailRenderer.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Text.h"
#include "tests/support/game_world.h"

namespace game {
namespace {

using rt::SceneObject;
using rt::Vec3;

// Builds the play scene's objects in a headless world and measures them against what the
// behaviours read from them: child order, tags, collider flags and distances. The fixture
// registers the templates before each test, since instantiating a path depends on that; the balls
// come from buildBalls instead. Small helpers reduce a mesh's vertices to angles and radii about
// the tower axis, and the tests compare these with the layout constants. Heights are mostly taken
// from the middle of a ring's platform, which stands at y 0.
class Templates : public ::testing::Test {
 protected:
  test::GameWorld game;
  rt::World& w() { return *game.world; }
  // GoogleTest makes a new fixture for each test, so every test has its own world, and destroying
  // or scaling objects in one cannot affect the next.
  void SetUp() override { registerPlayTemplates(w()); }
  // Returns a reference, so there is nothing to hand back when the path is unknown. ASSERT macros
  // need a function that returns void, so the failure is recorded with EXPECT and the throw then
  // ends the test.
  SceneObject& make(const std::string& path) {
    SceneObject* o = w().instantiate(path);
    EXPECT_NE(o, nullptr) << path;
    if (!o) throw std::runtime_error("no template " + path);
    return *o;
  }
};

// Brings an angle into -180 up to, but not including, 180: 350 gives fmod(890, 360) - 180 = -10.
// The input must be at least -540, because fmod keeps the sign of a negative sum and the result
// would then fall below -180. Differences between the angles used here stay above that.
float wrapDegrees(float d) {
  d = std::fmod(d + 540.0f, 360.0f) - 180.0f;
  return d;
}

// Angle about the tower axis, from +z toward +x (as annulus sectors are laid out).
float angleOf(Vec3 p) { return std::atan2(p.x, p.z) * rt::kRadToDeg; }

// The angular span of a mesh that covers less than a full turn.
struct Span {
  // Both in degrees: the direction of the middle, and the reach to either side of it.
  float mid, half;
  // The difference is wrapped first, so a span may lie across the ±180 seam. With mid 170 and half
  // 20, -175 is inside: -345 wraps to 15. An angle exactly on the edge is outside.
  bool contains(float degrees) const { return std::fabs(wrapDegrees(degrees - mid)) < half; }
};
// Adds up unit directions rather than averaging degrees: vertices at 170 and -170 add up to a
// direction of 180, where their numeric mean would be 0. Over a full turn the directions cancel
// and leave no usable middle, hence the limit to partial meshes. The middle is true only for
// vertices spread evenly to both sides.
Span spanOf(const rt::Mesh& m) {
  Vec3 sum{};
  for (Vec3 p : m.positions) sum += Vec3{p.x, 0, p.z}.normalized();
  Span s{angleOf(sum), 0};
  for (Vec3 p : m.positions) s.half = std::max(s.half, std::fabs(wrapDegrees(angleOf(p) - s.mid)));
  return s;
}

// Measures vertices in the mesh's own coordinates, ignoring height and the object's transform. An
// empty mesh leaves lo at 1e9 and hi at 0, which fails the range checks made on them.
void radialRange(const rt::Mesh& m, float& lo, float& hi) {
  lo = 1e9f, hi = 0;
  for (Vec3 p : m.positions) {
    float r = std::sqrt(p.x * p.x + p.z * p.z);
    lo = std::min(lo, r);
    hi = std::max(hi, r);
  }
}

// ---- rings ----

TEST_F(Templates, EveryRingHasTheStructureAndWallsOfItsPattern) {
  for (int n = 1; n <= kRingPatternCount; ++n) {
    SCOPED_TRACE("Circles/obj" + std::to_string(n));
    SceneObject& ring = make("Circles/obj" + std::to_string(n));
    EXPECT_EQ(ring.name(), "obj" + std::to_string(n) + "(Clone)");
    EXPECT_EQ(ring.getComponents<Rotator>().size(), 1u);
    ASSERT_GE(ring.childCount(), 3u);

    // The order of the children is fixed: 0 is the holder, 1 the platform, and everything from 2
    // on a wall. The holder is recognised by the name of its first child when a ring is passed.
    SceneObject* holder = ring.child(0);
    ASSERT_GT(holder->childCount(), 0u);
    EXPECT_EQ(holder->child(0)->name(), "outerChild");

    SceneObject* platform = ring.child(1);
    EXPECT_EQ(platform->tag(), "inner");
    auto* collider = platform->getComponent<rt::MeshCollider>();
    ASSERT_NE(collider, nullptr);
    EXPECT_TRUE(collider->convex());
    EXPECT_TRUE(collider->isTrigger());
    ASSERT_TRUE(collider->mesh());
    auto* renderer = platform->getComponent<rt::MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    EXPECT_TRUE(renderer->mesh);
    ASSERT_GT(platform->childCount(), 0u);
    SceneObject* burst = platform->child(0);
    EXPECT_FALSE(burst->activeSelf());
    ASSERT_GT(burst->childCount(), 0u);
    for (size_t i = 0; i < burst->childCount(); ++i)
      EXPECT_NE(burst->child(i)->getComponent<rt::ParticleSystem>(), nullptr);

    // The platform is a flat annulus the ball's line crosses.
    const rt::Mesh& disc = *collider->mesh();
    float lo, hi;
    radialRange(disc, lo, hi);
    // -kBallLineZ serves as the distance of the ball's line from the axis, so the constant has to
    // be negative. The platform must extend more than 0.4 past that line on both sides.
    EXPECT_LT(lo, -kBallLineZ - 0.4f);
    EXPECT_GT(hi, -kBallLineZ + 0.4f);
    float platformBottom = disc.boundsMin().y, platformTop = disc.boundsMax().y;
    EXPECT_NEAR(platformTop - platformBottom, kPlatformThickness, 1e-4f);

    // Walls: solid, tagged, taller than the platform, on exactly the closed sectors.
    SectorMask pattern = ringPattern(n);
    std::vector<Span> walls;
    for (size_t i = 2; i < ring.childCount(); ++i) {
      SceneObject* wall = ring.child(i);
      EXPECT_EQ(wall->tag(), "outer");
      auto* c = wall->getComponent<rt::MeshCollider>();
      ASSERT_NE(c, nullptr);
      EXPECT_FALSE(c->isTrigger());
      EXPECT_FALSE(c->convex());
      ASSERT_TRUE(c->mesh());
      // Wall and platform are compared in mesh coordinates without their transforms, so both
      // meshes have to be modelled around the same origin.
      EXPECT_LT(c->mesh()->boundsMin().y, platformBottom);
      EXPECT_GT(c->mesh()->boundsMax().y, platformTop);
      float wlo, whi;
      radialRange(*c->mesh(), wlo, whi);
      // A wall spans at least the platform's full width, leaving no gap at its inner or outer rim.
      EXPECT_LE(wlo, lo);
      EXPECT_GE(whi, hi);
      walls.push_back(spanOf(*c->mesh()));
    }
    // Sectors are probed at their middles, away from the edges that neighbours share. One wall may
    // cover several: over sectors 2 and 3 its middle is at 3 sector widths and its half is 1, so
    // the probes at 2.5 and 3.5 are inside and those at 1.5 and 4.5 outside. Counting instead of
    // just finding a wall also catches two that overlap.
    for (int k = 0; k < kRingSectors; ++k) {
      float mid = kSectorDegrees * (float(k) + 0.5f);
      int covering = int(std::count_if(walls.begin(), walls.end(),
                                       [&](const Span& s) { return s.contains(mid); }));
      EXPECT_EQ(covering, pattern[size_t(k)] ? 1 : 0) << "sector " << k;
    }
  }
}

TEST_F(Templates, APassedRingKeepsOnlyItsPlatform) {
  for (int n : {1, 11, 16, 24}) {
    SCOPED_TRACE(n);
    SceneObject& ring = make("Circles/obj" + std::to_string(n));
    // What the game's pass does: walls tagged "outer" and the holder go.
    for (size_t i = 0; i < ring.childCount(); ++i)
      if (ring.child(i)->compareTag("outer")) w().destroy(*ring.child(i));
    // The walls above are destroyed while looping by index, and the holder is still looked up as
    // child 0 here. Both depend on the child list staying put until the frame below has run; a
    // list that shrank at once would make the loop step over neighbours.
    if (ring.child(0)->child(0)->name() == "outerChild") w().destroy(*ring.child(0));
    w().frame();
    ASSERT_EQ(ring.childCount(), 1u);
    EXPECT_EQ(ring.child(0)->tag(), "inner");
  }
}

// A ball bouncing on a platform rises this far above the platform's top at
// most: its collider top (with the squash-and-stretch x scale reaching 0.57
// during a bounce) plus the rise of the bounce impulse.
float bouncePeakAbovePlatform() {
  // The impulse divided by the mass is the launch speed, and v² / 2g the height it reaches: a
  // speed of 4 would rise 16 / 19.62, about 0.82.
  float v = BallController::jumpForce / kBallMass;
  float rise = v * v / (2 * 9.81f);
  // Uses the largest scale of the bounce in place of kBallScale, to get the highest possible top.
  // A collider radius of 0.4 becomes 0.228.
  float radius = kBallColliderRadius * 0.57f;
  // The collider's offset is subtracted here and added again in the return, so the sum comes to
  // two radii plus the rise.
  float centre = radius - kBallColliderCenterY * kBallScale;  // root above the platform
  return centre + kBallColliderCenterY * kBallScale + radius + rise;
}

TEST_F(Templates, ABouncingBallNeverReachesTheWallsOfTheRingAbove) {
  // Measured from the middle of the lower ring: its platform's top is half a thickness up, and the
  // walls of the ring above reach half a wall height below kRingSpacing.
  float peak = kPlatformThickness * 0.5f + bouncePeakAbovePlatform();
  EXPECT_LT(peak, kRingSpacing - kWallHeight * 0.5f);
}

// ---- spikes ----

TEST_F(Templates, SpikesHangUnderTheRingOnTheBallsLine) {
  SceneObject& spike = make("spikeParent");
  auto* root = spike.getComponent<spikeRotate>();
  ASSERT_NE(root, nullptr);
  EXPECT_TRUE(root->isParent);
  ASSERT_GT(spike.childCount(), 1u);
  EXPECT_NE(spike.child(0)->getComponent<rt::MeshRenderer>(), nullptr);

  // Under the ring's platform, above the highest bounce from the ring below,
  // and across the ball's line.
  float lowestSafe = -kRingSpacing + kPlatformThickness * 0.5f + bouncePeakAbovePlatform();
  int parts = 0;
  for (size_t i = 1; i < spike.childCount(); ++i) {
    SceneObject* part = spike.child(i);
    auto* turn = part->getComponent<spikeRotate>();
    // Children without the behaviour are passed over, so the count after the loop is what stops a
    // template with no spike parts from passing unchecked.
    if (!turn) continue;
    ++parts;
    EXPECT_FALSE(turn->isParent);
    auto* trigger = part->getComponent<rt::MeshCollider>();
    ASSERT_NE(trigger, nullptr);
    EXPECT_TRUE(trigger->isTrigger());
    EXPECT_TRUE(trigger->convex());
    ASSERT_TRUE(trigger->mesh());
    // The parts have transforms of their own, so their vertices are taken to world space before
    // heights and radii are compared with the ring's.
    rt::Mat4 m = part->transform().localToWorld();
    float lo = 1e9f, hi = -1e9f, inner = 1e9f, outer = 0;
    for (Vec3 p : trigger->mesh()->positions) {
      Vec3 q = m.transformPoint(p);
      lo = std::min(lo, q.y);
      hi = std::max(hi, q.y);
      float r = std::sqrt(q.x * q.x + q.z * q.z);
      inner = std::min(inner, r);
      outer = std::max(outer, r);
    }
    // The ring the spikes hang from has its middle at y 0, so its platform's underside is at minus
    // half the thickness. The next ring is one spacing lower, and lowestSafe is the top of a
    // bounce from there.
    EXPECT_LT(hi, -kPlatformThickness * 0.5f);
    EXPECT_GT(lo, lowestSafe);
    EXPECT_LT(inner, -kBallLineZ - 0.3f);
    EXPECT_GT(outer, -kBallLineZ + 0.3f);
    auto* r = part->getComponent<rt::MeshRenderer>();
    ASSERT_NE(r, nullptr);
    // The visible spikes stay clear of the walls of the ring they hang under.
    Vec3 tipTop = m.transformPoint({0, kSpikeTipRadius, 0});
    EXPECT_LT(tipTop.y, -kWallHeight * 0.5f);
  }
  EXPECT_GE(parts, 2);
}

// ---- the shattered ring ----

TEST_F(Templates, BrokenQuartersMatchARingAtTheGamesScaleAndFlyTheirWay) {
  SceneObject& broken = make("broken");
  EXPECT_NE(broken.getComponent<StackPartController>(), nullptr);
  ASSERT_GE(broken.childCount(), 4u);
  // Has to come before the measuring, as localToWorld includes the root's scale; the sizes checked
  // at the end hold only at this scale.
  broken.transform().setLocalScale({135, 160, 135});
  // StackPartController pushes piece k toward these (x, z) signs.
  const float signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  // Gathered over all four pieces, since together they must have the platform's radius and
  // thickness.
  float outer = 0, bottom = 1e9f, top = -1e9f;
  for (size_t k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    SceneObject* piece = broken.child(k);
    EXPECT_NE(piece->getComponent<rt::RigidBody>(), nullptr);
    auto* r = piece->getComponent<rt::MeshRenderer>();
    ASSERT_NE(r, nullptr);
    ASSERT_TRUE(r->mesh);
    EXPECT_EQ(r->material, palette().passed);
    rt::Mat4 m = piece->transform().localToWorld();
    Vec3 centroid{};
    for (Vec3 p : r->mesh->positions) {
      Vec3 q = m.transformPoint(p);
      centroid += q;
      outer = std::max(outer, std::sqrt(q.x * q.x + q.z * q.z));
      bottom = std::min(bottom, q.y);
      top = std::max(top, q.y);
    }
    // The centroid is left as a plain sum because only its sign counts. A positive product means
    // the piece already lies on the side it is pushed to: piece 0 needs both x and z negative.
    EXPECT_GT(centroid.x * signs[k][0], 0);
    EXPECT_GT(centroid.z * signs[k][1], 0);
  }
  EXPECT_NEAR(outer, kPlatformOuterRadius, 0.02f);
  EXPECT_NEAR(top - bottom, kPlatformThickness, 0.005f);
}

// ---- balls ----

TEST_F(Templates, TheBallsAreInactiveTaggedAndBuiltAsTheBallControllerExpects) {
  SceneObject& balls = w().createObject("balls");
  buildBalls(w(), balls, kBallStartY);
  ASSERT_EQ(balls.childCount(), size_t(kSkinCount));
  for (int n = 1; n <= kSkinCount; ++n) {
    SCOPED_TRACE(n);
    SceneObject* ball = balls.child(size_t(n - 1));
    EXPECT_EQ(ball->name(), ballKey(n));
    EXPECT_EQ(ball->tag(), "ball");
    EXPECT_FALSE(ball->activeSelf());
    ASSERT_EQ(ball->childCount(), 4u);
    EXPECT_EQ(ball->transform().localScale(), (Vec3{kBallScale, kBallScale, kBallScale}));
    EXPECT_EQ(ball->transform().position(), (Vec3{kBallLineX, kBallStartY, kBallLineZ}));

    auto* body = ball->getComponent<rt::RigidBody>();
    ASSERT_NE(body, nullptr);
    EXPECT_FLOAT_EQ(body->mass(), 1.25f);
    EXPECT_TRUE(body->useGravity());
    EXPECT_TRUE(body->continuousCollision());
    // Exactly these two flags: the ball can move only up and down its line, while its rotation
    // stays free.
    EXPECT_EQ(body->constraints(), rt::RigidBodyConstraints::FreezePositionX |
                                       rt::RigidBodyConstraints::FreezePositionZ);
    auto* sphere = ball->getComponent<rt::SphereCollider>();
    ASSERT_NE(sphere, nullptr);
    // In the ball's local units, so the lowest point of the collider is 0.1 + 0.4 = 0.5 below the
    // root before scaling.
    EXPECT_EQ(sphere->center(), (Vec3{0, -0.1f, 0}));
    EXPECT_FLOAT_EQ(sphere->radius(), 0.4f);
    EXPECT_FALSE(sphere->isTrigger());
    auto* trail = ball->getComponent<rt::TrailRenderer>();
    ASSERT_NE(trail, nullptr);
    EXPECT_NEAR(trail->maxLength, 0.5f, 0.15f);
    EXPECT_EQ(trail->startColor.r, skin(n).trail.r);
    auto* rootRenderer = ball->getComponent<rt::MeshRenderer>();
    ASSERT_NE(rootRenderer, nullptr);
    EXPECT_TRUE(rootRenderer->enabled());
    // The root's renderer is present and enabled but draws nothing; the mesh that is seen belongs
    // to child 2.
    EXPECT_FALSE(rootRenderer->mesh);
    auto* controller = ball->getComponent<BallController>();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->blackMaterial, palette().passed);
    EXPECT_FALSE(controller->changeMaterial);

    // Children are found by index: 0 the aura and 1 a particle effect, both inactive at first, 2
    // the visible body, 3 particles that loop from the start.
    EXPECT_FALSE(ball->child(0)->activeSelf());
    EXPECT_NE(ball->child(0)->getComponent<AnimationScript>(), nullptr);
    EXPECT_FALSE(ball->child(1)->activeSelf());
    EXPECT_NE(ball->child(1)->getComponent<rt::ParticleSystem>(), nullptr);
    EXPECT_TRUE(ball->child(2)->activeSelf());
    auto* visible = ball->child(2)->getComponent<rt::MeshRenderer>();
    ASSERT_NE(visible, nullptr);
    EXPECT_TRUE(visible->mesh);
    EXPECT_EQ(visible->material, skinMaterial(n));
    auto* last = ball->child(3)->getComponent<rt::ParticleSystem>();
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(last->settings.looping);
    EXPECT_TRUE(last->settings.playOnAwake);
  }
}

// The aura is a glow around the ball: on every skin its colour stands far
// from the skin's own (a cream shell on a white ball would not show).
TEST_F(Templates, EverySkinsAuraStandsOutFromTheSkin) {
  SceneObject& balls = w().createObject("balls");
  buildBalls(w(), balls, kBallStartY);
  for (const Skin& s : skins()) {
    SCOPED_TRACE(s.name);
    // Looked up by the skin's number, which starts at 1, and not by its place in the list.
    auto* aura = balls.child(size_t(s.number - 1))->child(0)->getComponent<rt::MeshRenderer>();
    ASSERT_TRUE(aura && aura->material);
    // Opacity is taken out of the colour comparison and checked separately below. The glow must
    // differ from the mean colour as well as the base, since the two can be far apart on a
    // patterned skin.
    rt::Color glow = aura->material->color.withAlpha(1);
    EXPECT_GE(colour_metrics::deltaE(glow, skinMeanColour(s)), 30.0f);
    EXPECT_GE(colour_metrics::deltaE(glow, s.base), 30.0f);
    EXPECT_GE(aura->material->color.a, 0.3f) << "a shell that shows";
  }
}

TEST_F(Templates, TheBallStartsWithItsColliderOnTheBasePlatform) {
  // With a centre of -0.1 and a radius of 0.4 this is kBallStartY - 0.5 * kBallScale. A higher
  // start would let the ball drop at first, a lower one would put it inside the base.
  float bottom = kBallStartY + (kBallColliderCenterY - kBallColliderRadius) * kBallScale;
  EXPECT_NEAR(bottom, kBaseTopY, 1e-5f);
}

TEST_F(Templates, EverySkinShattersIntoItsOwnPieces) {
  for (const Skin& s : skins()) {
    SCOPED_TRACE(s.name);
    SceneObject& shattered = make("break/" + ballKey(s.number) + "break");
    ASSERT_EQ(shattered.childCount(), size_t(s.breakPieces));
    for (size_t i = 0; i < shattered.childCount(); ++i) {
      SceneObject* piece = shattered.child(i);
      auto* r = piece->getComponent<rt::MeshRenderer>();
      ASSERT_NE(r, nullptr);
      EXPECT_TRUE(r->mesh);
      // A piece may wear either of the skin's two materials, but none from another skin.
      EXPECT_TRUE(r->material == skinMaterial(s.number) ||
                  r->material == skinSecondMaterial(s.number));
      auto* c = piece->getComponent<rt::Collider>();
      ASSERT_NE(c, nullptr);
      EXPECT_FALSE(c->isTrigger());
      EXPECT_EQ(piece->getComponent<rt::RigidBody>(), nullptr) << "the game adds the bodies";
      // Checks each piece's origin, not its vertices: the pieces start within the body of the ball
      // they replace.
      EXPECT_LT(piece->transform().localPosition().length(), kBallBodyRadius * kBallScale);
    }
  }
}

TEST_F(Templates, TheFinalEffectIsAParticleBurstOnItsRoot) {
  SceneObject& fx = make("FinalEffect");
  auto* p = fx.getComponent<rt::ParticleSystem>();
  ASSERT_NE(p, nullptr);
  EXPECT_FALSE(p->settings.looping);
  EXPECT_FALSE(p->settings.bursts.empty());
}

// ---- interface popups ----

TEST_F(Templates, PopupsCarryTheirTextWhereTheGameWritesIt) {
  // Here the text is on the root itself, while the three popups below carry it on their first
  // child.
  SceneObject& score = make("scoreText");
  EXPECT_NE(score.getComponent<rt::Text>(), nullptr);
  EXPECT_NE(score.getComponent<rt::RectTransform>(), nullptr);
  for (const char* path : {"GreetTxt", "GreetTxts", "textParent"}) {
    SCOPED_TRACE(path);
    SceneObject& o = make(path);
    EXPECT_NE(o.getComponent<rt::RectTransform>(), nullptr);
    ASSERT_GT(o.childCount(), 0u);
    rt::Text* t = o.child(0)->getComponent<rt::Text>();
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->shadow().enabled);
  }
  SceneObject& coin = make("coin");
  EXPECT_NE(coin.getComponent<coinMover>(), nullptr);
  auto* img = coin.getComponent<rt::Image>();
  ASSERT_NE(img, nullptr);
  EXPECT_TRUE(img->sprite());
  // The coin's image must not take touches meant for what lies beneath it.
  EXPECT_FALSE(img->raycastTarget());
  EXPECT_NEAR(coin.getComponent<rt::RectTransform>()->size().x, 60, 10);
}

}  // namespace
}  // namespace game
