// The tower's templates: the 24 rings, the spike and the shattered ring.
//
// "Circles/objN" (N = 1..24, walls from ring_patterns):
//   root            Rotator
//   [0] "wallTrim"  removed when the ring is passed
//       [0] "outerChild"  glowing strips along the walls' top edges
//   [1] "inner"     tag "inner": the platform, a full annulus; convex trigger
//                   MeshCollider, MeshRenderer (the Rotator gives it the theme)
//       [0] "passBurst"  inactive; its children carry the pass burst's
//                        ParticleSystems
//   [2..] "wall"    tag "outer": one solid piece per run of closed sectors
//
// "spikeParent":
//   root            spikeRotate (isParent)
//   [0] "spikeBody" a collar round the pole (MeshRenderer: the game picks
//                   pink or yellow)
//   [1..3] "spike"  spiked rollers hanging under the ring, across the ball's
//                   line: spikeRotate, convex trigger MeshCollider, a
//                   MeshRenderer that follows the body's material
//
// "broken" (instantiated at local scale (135, 160, 135)):
//   root            StackPartController
//   [0..3] "quarterN"  RigidBody + MeshRenderer, meshes built at 1/135 across
//                      and 1/160 in height so that they match a real ring
#include <array>
#include <cmath>
#include <string>
#include <utility>

#include "game/ball/StackPartController.h"
#include "game/ball/spikeRotate.h"
#include "game/level/Rotator.h"
#include "game/scene/MaterialMirror.h"
#include "game/scene/content_meshes.h"
#include "game/scene/effects.h"
#include "game/scene/palette.h"
#include "game/scene/play_layout.h"
#include "game/scene/play_templates.h"
#include "game/scene/ring_patterns.h"
#include "runtime/geometry/shapes.h"
#include "runtime/physics/MeshCollider.h"
#include "runtime/physics/RigidBody.h"
#include "runtime/render/MeshRenderer.h"
#include "runtime/render/ParticleSystem.h"

namespace game {

namespace {

using rt::MeshPtr;
using rt::SceneObject;
using rt::Vec3;

// ---- meshes, built once ----

MeshPtr platformMesh() {
  static const MeshPtr m = rt::makeAnnulusSector(kPlatformInnerRadius, kPlatformOuterRadius,
                                                 kPlatformThickness, 0, 360, 48);
  return m;
}

float sectorStart(int sector) { return float(sector) * kSectorDegrees; }

MeshPtr wallMesh(const SectorRun& run) {
  return rt::makeAnnulusSector(kWallInnerRadius, kWallOuterRadius, kWallHeight,
                               sectorStart(run.first), sectorStart(run.first + run.count),
                               run.count * 2);
}

// The hot rims: a strip along the outer top edge of every wall, and a bar
// across the top at both ends of it, which frames the gaps.
MeshPtr rimMesh(const std::vector<SectorRun>& runs) {
  constexpr float kStripWidth = 0.1f, kStripThickness = 0.035f, kEndDegrees = 2.5f;
  const float y = kWallHeight * 0.5f + kStripThickness * 0.5f - 0.005f;
  const rt::Mat4 lift = rt::Mat4::translation({0, y, 0});
  std::vector<PlacedMesh> parts;
  for (const SectorRun& run : runs) {
    float a0 = sectorStart(run.first), a1 = sectorStart(run.first + run.count);
    parts.push_back({rt::makeAnnulusSector(kWallOuterRadius - kStripWidth, kWallOuterRadius + 0.01f,
                                           kStripThickness, a0, a1, run.count * 2),
                     lift});
    if (run.count >= kRingSectors) continue;  // a closed ring has no ends
    for (auto [from, to] : {std::pair{a0, a0 + kEndDegrees}, std::pair{a1 - kEndDegrees, a1}})
      parts.push_back(
          {rt::makeAnnulusSector(kWallInnerRadius, kWallOuterRadius, kStripThickness, from, to, 1),
           lift});
  }
  return mergeMeshes("wallRims", parts);
}

struct RingMeshes {
  std::vector<SectorRun> runs;
  std::vector<MeshPtr> walls;  // one per run
  MeshPtr rims;
};

const RingMeshes& ringMeshes(int number) {
  static std::array<RingMeshes, kRingPatternCount> cache;
  static std::array<bool, kRingPatternCount> built{};
  size_t i = size_t(number - 1);
  if (!built[i]) {
    RingMeshes& r = cache[i];
    r.runs = closedRuns(ringPattern(number));
    for (const SectorRun& run : r.runs) r.walls.push_back(wallMesh(run));
    r.rims = rimMesh(r.runs);
    built[i] = true;
  }
  return cache[i];
}

// ---- the ring ----

void addPassBurst(rt::World& world, SceneObject& platform) {
  SceneObject& burst = world.createObject("passBurst", &platform);
  burst.setActive(false);
  SceneObject& ring = world.createObject("burstRing", &burst);
  auto& ringFx = ring.addComponent<rt::ParticleSystem>();
  ringFx.settings = passBurstRing();
  ringFx.material = particleMaterial();
  // The ring's circle goes round the tower axis: the emitter sits on it.
  ring.transform().setLocalPosition({0, kPlatformThickness * 0.5f, 0});
  SceneObject& sparks = world.createObject("burstSparks", &burst);
  auto& sparkFx = sparks.addComponent<rt::ParticleSystem>();
  sparkFx.settings = passBurstSparks();
  sparkFx.material = particleMaterial();
  sparks.transform().setLocalPosition({kBallLineX, kPlatformThickness * 0.5f, kBallLineZ});
}

void buildRing(rt::World& world, SceneObject& root, int number) {
  const Palette& pal = palette();
  const RingMeshes& meshes = ringMeshes(number);
  root.addComponent<Rotator>();

  SceneObject& trim = world.createObject("wallTrim", &root);
  SceneObject& rims = world.createObject("outerChild", &trim);
  rims.addComponent<rt::MeshRenderer>(meshes.rims, pal.deadlyGlow);

  SceneObject& platform = world.createObject("inner", &root);
  platform.setTag("inner");
  platform.addComponent<rt::MeshRenderer>(platformMesh(), pal.themes.front().material);
  auto& collider = platform.addComponent<rt::MeshCollider>();
  collider.setMesh(platformMesh());
  collider.setConvex(true);
  collider.setTrigger(true);
  addPassBurst(world, platform);

  for (MeshPtr wall : meshes.walls) {
    SceneObject& piece = world.createObject("wall", &root);
    piece.setTag("outer");
    piece.addComponent<rt::MeshRenderer>(wall, pal.deadly);
    auto& c = piece.addComponent<rt::MeshCollider>();
    c.setMesh(wall);
    c.setConvex(false);
  }
}

// ---- the spike ----

inline constexpr float kRollerLength = kSpikeOuterRadius - kSpikeInnerRadius;
inline constexpr float kRollerMid = (kSpikeOuterRadius + kSpikeInnerRadius) * 0.5f;

MeshPtr spikeBodyMesh() {
  // A collar round the pole that the rollers turn in.
  static const MeshPtr m = rt::makeCylinder(kSpikeInnerRadius - 0.04f, 0.18f, 36);
  return m;
}

MeshPtr rollerMesh() {
  static const MeshPtr m = makeSpikedRoller(kRollerLength, 0.05f, kSpikeTipRadius, 11, 6);
  return m;
}

// The touching part: a cylinder round the roller, a little inside the tips.
MeshPtr rollerHull() {
  static const MeshPtr m =
      mergeMeshes("rollerHull", {{rt::makeCylinder(kSpikeTriggerRadius, kRollerLength, 12),
                                  rt::Mat4::rotation(rt::Quat::euler(0, 0, 90))}});
  return m;
}

void buildSpike(rt::World& world, SceneObject& root) {
  const Palette& pal = palette();
  root.addComponent<spikeRotate>().isParent = true;

  SceneObject& body = world.createObject("spikeBody", &root);
  body.transform().setLocalPosition({0, kSpikeHeight, 0});
  auto& bodyRenderer = body.addComponent<rt::MeshRenderer>(spikeBodyMesh(), pal.pinkSpike);

  for (int k = 0; k < kSpikeArms; ++k) {
    float a = kBallLineDegrees + 360.0f * float(k) / float(kSpikeArms);
    SceneObject& spike = world.createObject("spike", &root);
    spike.transform().setLocalPosition({kRollerMid * std::sin(a * rt::kDegToRad), kSpikeHeight,
                                        kRollerMid * std::cos(a * rt::kDegToRad)});
    // Local x points out from the pole: the roller spins about its own length.
    spike.transform().setLocalEulerAngles({0, a - 90, 0});
    spike.addComponent<spikeRotate>().isParent = false;
    auto& trigger = spike.addComponent<rt::MeshCollider>();
    trigger.setMesh(rollerHull());
    trigger.setConvex(true);
    trigger.setTrigger(true);
    spike.addComponent<rt::MeshRenderer>(rollerMesh(), pal.pinkSpike);
    spike.addComponent<MaterialMirror>().source = &bodyRenderer;
  }
}

// ---- the shattered ring ----

inline constexpr Vec3 kBrokenScale{135, 160, 135};

// Quarter k covers the angles whose direction matches StackPartController's
// push for piece k: 0 toward (-x, -z), 1 (+x, -z), 2 (+x, +z), 3 (-x, +z).
constexpr float kQuarterStart[4] = {180, 90, 0, 270};

MeshPtr quarterMesh(int k) {
  static const std::array<MeshPtr, 4> meshes = [] {
    std::array<MeshPtr, 4> out;
    const float gap = 1.5f;  // degrees of crack between neighbouring quarters
    for (int i = 0; i < 4; ++i) {
      MeshPtr unit =
          rt::makeAnnulusSector(kPlatformInnerRadius, kPlatformOuterRadius, kPlatformThickness,
                                kQuarterStart[i] + gap, kQuarterStart[i] + 90 - gap, 12);
      // Shrunk so the template's scale brings it back to a ring's size.
      rt::Mat4 shrink =
          rt::Mat4::scale({1 / kBrokenScale.x, 1 / kBrokenScale.y, 1 / kBrokenScale.z});
      out[size_t(i)] = mergeMeshes("ringQuarter", {{unit, shrink}});
    }
    return out;
  }();
  return meshes[size_t(k)];
}

void buildBroken(rt::World& world, SceneObject& root) {
  root.addComponent<StackPartController>();
  for (int k = 0; k < 4; ++k) {
    SceneObject& piece = world.createObject("quarter" + std::to_string(k), &root);
    piece.addComponent<rt::MeshRenderer>(quarterMesh(k), palette().passed);
    // No collider: the quarters fly clear of the falling ball and the rings.
    piece.addComponent<rt::RigidBody>();
  }
}

}  // namespace

void registerRingTemplates(rt::World& world) {
  for (int n = 1; n <= kRingPatternCount; ++n)
    world.registerTemplate("Circles/obj" + std::to_string(n),
                           [n](rt::World& w, SceneObject& root) { buildRing(w, root, n); });
  world.registerTemplate("spikeParent", buildSpike);
  world.registerTemplate("broken", buildBroken);
}

}  // namespace game
