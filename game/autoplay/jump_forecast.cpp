#include "game/autoplay/jump_forecast.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "game/ball/BallController.h"
#include "game/flow/UIManager.h"
#include "game/level/Rotator.h"
#include "game/level/spikeRotate.h"
#include "runtime/geometry/Mesh.h"
#include "runtime/physics/MeshCollider.h"
#include "runtime/physics/PhysicsSystem.h"
#include "runtime/physics/RigidBody.h"
#include "runtime/physics/SphereCollider.h"
#include "runtime/render/MeshRenderer.h"
#include "runtime/scene/World.h"

namespace game {

namespace {

using rt::Quat;
using rt::Vec3;

// BallController::update turns the ball this much about its own x axis each
// frame until the level is clear, and squashAndStretch widens it while it
// rises; the probe's centre turns and its radius grows with it.
constexpr float kBallSpinDegrees = 20.0f;
constexpr float kStretchPerSecond = 0.3f;
constexpr float kStretchLimit = 0.8f;
// A ball this close above a solid surface may be touching it: a contact
// would change its motion before the jump, so the start is not exact.
constexpr float kContactSlack = 0.01f;
// How long the forecast follows a jump at most, and how far past the ring's
// walls it keeps checking spikes (the ball rises a little more before the
// pass stops it).
constexpr int kMaxFrames = 90;
constexpr float kSpikeWatchAbove = 0.8f;
constexpr float kNoRingRise = 2.0f;
// Matches the World's accumulator test.
constexpr double kTimeEpsilon = 1e-9;
// The physics layer's thin margin round convex hulls, and the distance over
// which a pair that touched still counts as touching (so the trigger is left
// only past it). A contact sample within kExitSlack of either edge could go
// either way: the forecast does not count on such a pass.
constexpr float kHullMargin = 0.002f;
constexpr float kContactHold = 0.002f;
constexpr float kExitSlack = 0.003f;

float wrap360(float degrees) {
  float d = std::fmod(degrees, 360.0f);
  return d < 0 ? d + 360.0f : d;
}

const rt::Mesh* meshOf(const rt::SceneObject& piece) {
  if (auto* c = piece.getComponent<rt::MeshCollider>(); c && c->mesh()) return c->mesh().get();
  if (auto* r = piece.getComponent<rt::MeshRenderer>(); r && r->mesh) return r->mesh.get();
  return nullptr;
}

// The smallest arc holding every angle (degrees in [0, 360)): the circle
// but for the widest gap between neighbours. Nothing for no angles.
std::optional<std::pair<float, float>> coveringArc(std::vector<float> angles) {
  if (angles.empty()) return std::nullopt;
  std::sort(angles.begin(), angles.end());
  float widest = 360.0f - angles.back() + angles.front();
  size_t after = 0;  // the first angle after the widest gap
  for (size_t k = 1; k < angles.size(); ++k)
    if (angles[k] - angles[k - 1] > widest) {
      widest = angles[k] - angles[k - 1];
      after = k;
    }
  return std::pair{angles[after], angles[after] + (360.0f - widest)};
}

// Joins arcs that overlap or touch (starts in [0, 360), ends after them); an
// arc of a whole turn or more comes back as [0, 360].
std::vector<std::pair<float, float>> mergeArcs(std::vector<std::pair<float, float>> arcs) {
  constexpr float kTouch = 1e-3f;
  std::sort(arcs.begin(), arcs.end());
  std::vector<std::pair<float, float>> merged;
  for (auto arc : arcs) {
    if (!merged.empty() && arc.first <= merged.back().second + kTouch)
      merged.back().second = std::fmax(merged.back().second, arc.second);
    else
      merged.push_back(arc);
  }
  // The last may run on past 360 into the first ones.
  while (merged.size() > 1 && merged.back().second + kTouch >= merged.front().first + 360.0f) {
    merged.front().second = std::fmax(merged.front().second + 360.0f, merged.back().second);
    merged.front().first = merged.back().first;
    merged.pop_back();
  }
  for (auto& arc : merged)
    if (arc.second - arc.first >= 360.0f - kTouch) return {{0.0f, 360.0f}};
  return merged;
}

// Physics steps the coming frame runs, as World::frame counts them.
int stepsInFrame(double& accumulator, float frameSeconds, float fixedStep) {
  accumulator += frameSeconds;
  int steps = 0;
  while (accumulator + kTimeEpsilon >= fixedStep && steps < rt::Time::kMaxStepsPerFrame) {
    accumulator -= fixedStep;
    ++steps;
  }
  if (steps == rt::Time::kMaxStepsPerFrame && accumulator > fixedStep)
    accumulator = std::fmod(accumulator, double(fixedStep));
  if (accumulator < 0) accumulator = 0;
  return steps;
}

float maxAbs(Vec3 v) { return std::fmax(std::fabs(v.x), std::fmax(std::fabs(v.y), std::fabs(v.z))); }

// The highest top of a solid platform (a passed ring's or the base) below
// `height`: what the resting ball may touch.
float supportTopBelow(rt::World& world, float height) {
  float best = -std::numeric_limits<float>::infinity();
  auto consider = [&](const rt::SceneObject& o) {
    auto* c = o.getComponent<rt::MeshCollider>();
    if (!c || c->isTrigger() || !c->mesh() || !o.activeInHierarchy()) return;
    float top = -std::numeric_limits<float>::infinity();
    rt::Mat4 m = o.transform().localToWorld();
    for (Vec3 v : c->mesh()->positions) top = std::fmax(top, m.transformPoint(v).y);
    if (top <= height && top > best) best = top;
  };
  if (rt::SceneObject* base = world.find("default")) consider(*base);
  if (rt::SceneObject* level = world.find("Level"))
    for (size_t i = 0; i < level->childCount(); ++i) {
      rt::SceneObject* ring = level->child(i);
      for (size_t k = 0; k < ring->childCount(); ++k)
        if (ring->child(k)->compareTag("inner")) consider(*ring->child(k));
    }
  return best;
}

// The lowest ring above `height` whose platform is still a trigger (not passed).
rt::SceneObject* ringAbove(rt::World& world, float height) {
  rt::SceneObject* level = world.find("Level");
  if (!level) return nullptr;
  rt::SceneObject* best = nullptr;
  for (size_t i = 0; i < level->childCount(); ++i) {
    rt::SceneObject* ring = level->child(i);
    if (!ring->activeInHierarchy() || ring->isBeingDestroyed()) continue;
    bool unpassed = false;
    for (size_t k = 0; k < ring->childCount(); ++k) {
      rt::SceneObject* part = ring->child(k);
      if (!part->compareTag("inner")) continue;
      auto* c = part->getComponent<rt::MeshCollider>();
      unpassed = c && c->isTrigger();
    }
    float y = ring->transform().position().y;
    if (!unpassed || y <= height) continue;
    if (!best || y < best->transform().position().y) best = ring;
  }
  return best;
}

// A ring above the ball as the forecast turns it.
struct TurningRing {
  const rt::SceneObject* object = nullptr;
  const Rotator* rotator = nullptr;
  std::vector<WallArc> walls;
  Vec3 position;
  Quat rotation;
  Vec3 scale{1, 1, 1};
  bool turning = false;  // the abc latch, as the forecast runs it
  int turns = 0;         // frame turns so far in the forecast
  float wallTop = 0;     // world height of the walls' tops
  // The platform's trigger (a convex hull: a flat disc), world heights.
  bool hasPlatform = false;
  float platformY = 0, platformBottom = 0, platformTop = 0;

  Quat rotationNow() const {
    float degrees = rotator ? rotator->rotateSpeed * float(turns) : 0.0f;
    return rotation * Quat::angleAxis(degrees, {0, 1, 0});
  }
  Vec3 toLocal(Vec3 world, Quat now) const {
    Vec3 p = now.inverse() * (world - position);
    return {p.x / scale.x, p.y / scale.y, p.z / scale.z};
  }
};

// The smallest distance between the segments [p0, p1] and [q0, q1].
float segmentDistance(Vec3 p0, Vec3 p1, Vec3 q0, Vec3 q1) {
  Vec3 d1 = p1 - p0, d2 = q1 - q0, r = p0 - q0;
  float a = d1.lengthSquared(), e = d2.lengthSquared(), f = Vec3::dot(d2, r);
  float s = 0, t = 0;
  if (a <= 1e-12f && e <= 1e-12f) return r.length();
  if (a <= 1e-12f) {
    t = std::clamp(f / e, 0.0f, 1.0f);
  } else {
    float c = Vec3::dot(d1, r);
    if (e <= 1e-12f) {
      s = std::clamp(-c / a, 0.0f, 1.0f);
    } else {
      float b = Vec3::dot(d1, d2), denom = a * e - b * b;
      s = denom > 1e-12f ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
      t = (b * s + f) / e;
      if (t < 0) {
        t = 0;
        s = std::clamp(-c / a, 0.0f, 1.0f);
      } else if (t > 1) {
        t = 1;
        s = std::clamp((b - c) / a, 0.0f, 1.0f);
      }
    }
  }
  return Vec3::distance(p0 + d1 * s, q0 + d2 * t);
}

// One touching part of a spike hazard, as a capsule round its shape (a
// sphere when the shape is round, a segment along its length when it is a
// bar or a roller), and the root it turns with.
struct TurningSpike {
  Vec3 a, b;         // the capsule's segment, world, now
  float radius = 0;
  Vec3 rootPosition;
  Quat rootRotation;
  float degreesPerFrame = 0;

  Vec3 turned(Vec3 p, int frames) const {
    Quat turn = Quat::angleAxis(degreesPerFrame * float(frames), {0, 1, 0});
    Quat q = rootRotation * turn * rootRotation.inverse();
    return rootPosition + q * (p - rootPosition);
  }
};

// The capsule round a part's trigger: exact for spheres and cylinders, and
// never smaller than the shape for anything else.
bool capsuleOf(const rt::SceneObject& part, TurningSpike& s) {
  if (auto* sphere = part.getComponent<rt::SphereCollider>();
      sphere && sphere->enabled() && sphere->isTrigger()) {
    s.a = s.b = part.transform().localToWorld().transformPoint(sphere->center());
    s.radius = sphere->effectiveRadius();
    return true;
  }
  auto* hull = part.getComponent<rt::MeshCollider>();
  if (!hull || !hull->enabled() || !hull->isTrigger() || !hull->mesh() ||
      hull->mesh()->positions.empty())
    return false;
  const std::vector<Vec3>& points = hull->mesh()->positions;
  Vec3 lo = points.front(), hi = points.front();
  for (Vec3 p : points) {
    lo = {std::fmin(lo.x, p.x), std::fmin(lo.y, p.y), std::fmin(lo.z, p.z)};
    hi = {std::fmax(hi.x, p.x), std::fmax(hi.y, p.y), std::fmax(hi.z, p.z)};
  }
  Vec3 size = hi - lo, mid = (lo + hi) * 0.5f;
  const float sizes[3] = {size.x, size.y, size.z};
  int axis = 0;
  for (int i = 1; i < 3; ++i)
    if (sizes[i] > sizes[axis]) axis = i;
  float across = 0;
  for (int i = 0; i < 3; ++i)
    if (i != axis) across = std::fmax(across, sizes[i]);
  Vec3 from = mid, to = mid;
  if (sizes[axis] > 1.5f * across) {  // a bar: its length is the segment
    float* f = axis == 0 ? &from.x : axis == 1 ? &from.y : &from.z;
    float* t = axis == 0 ? &to.x : axis == 1 ? &to.y : &to.z;
    *f = axis == 0 ? lo.x : axis == 1 ? lo.y : lo.z;
    *t = axis == 0 ? hi.x : axis == 1 ? hi.y : hi.z;
  }
  rt::Mat4 m = part.transform().localToWorld();
  s.a = m.transformPoint(from);
  s.b = m.transformPoint(to);
  s.radius = 0;
  for (Vec3 p : points) s.radius = std::fmax(s.radius, segmentDistance(m.transformPoint(p), m.transformPoint(p), s.a, s.b));
  s.radius += kHullMargin;
  return true;
}

std::vector<TurningSpike> spikesOf(rt::World& world, const BallController& ball) {
  std::vector<TurningSpike> out;
  // spikeRotate turns its root only while the ball's look is on.
  auto* look = ball.object().getComponent<rt::MeshRenderer>();
  bool ballShown = look && look->enabled();
  for (spikeRotate* part : world.findObjectsOfType<spikeRotate>()) {
    if (part->isParent) continue;
    TurningSpike s;
    if (!capsuleOf(part->object(), s)) continue;
    rt::SceneObject* root = part->object().parent();
    auto* rootTurn = root ? root->getComponent<spikeRotate>() : nullptr;
    if (root) {
      s.rootPosition = root->transform().position();
      s.rootRotation = root->transform().rotation();
    } else {
      s.rootPosition = s.a;
    }
    if (rootTurn && rootTurn->isParent && rootTurn->enabled() && ballShown)
      s.degreesPerFrame = rootTurn->rotateSpeed;
    out.push_back(s);
  }
  return out;
}

// Checks the probe's move during one physics step against the ring's walls;
// lowers `clearance` to the smallest room seen.
void checkWalls(const TurningRing& ring, Vec3 from, Vec3 to, float reach, float& clearance) {
  Quat now = ring.rotationNow();
  Vec3 a = ring.toLocal(from, now), b = ring.toLocal(to, now);
  for (const WallArc& arc : ring.walls) {
    float low = arc.bottom - reach, high = arc.top + reach;
    float t0 = 0, t1 = 1;
    float dy = b.y - a.y;
    if (std::fabs(dy) < 1e-9f) {
      if (a.y < low || a.y > high) continue;
    } else {
      float ta = (low - a.y) / dy, tb = (high - a.y) / dy;
      t0 = std::fmax(0.0f, std::fmin(ta, tb));
      t1 = std::fmin(1.0f, std::fmax(ta, tb));
      if (t0 > t1) continue;
    }
    for (float t : {t0, 0.5f * (t0 + t1), t1}) {
      Vec3 p = Vec3::lerp(a, b, t);
      float rho = std::hypot(p.x, p.z);
      if (rho < arc.innerRadius - reach || rho > arc.outerRadius + reach) continue;
      float angle = std::atan2(p.x, p.z) * rt::kRadToDeg;
      float half = rho > reach ? std::asin(reach / rho) * rt::kRadToDeg : 180.0f;
      clearance = std::fmin(clearance, degreesFromArc(arc, angle) - half);
    }
  }
}

}  // namespace

float degreesFromArc(const WallArc& arc, float degrees) {
  float span = arc.toDegrees - arc.fromDegrees;
  if (span >= 360.0f) return -180.0f;
  float d = wrap360(degrees - arc.fromDegrees);
  if (d <= span) return -std::fmin(d, span - d);
  return std::fmin(d - span, 360.0f - d);
}

std::vector<WallArc> wallArcsOf(const rt::SceneObject& ring) {
  std::vector<WallArc> out;
  rt::Mat4 toRing = ring.transform().worldToLocal();
  for (size_t i = 0; i < ring.childCount(); ++i) {
    const rt::SceneObject& piece = *ring.child(i);
    if (!piece.compareTag("outer") || !piece.activeSelf() || piece.isBeingDestroyed()) continue;
    const rt::Mesh* mesh = meshOf(piece);
    if (!mesh || mesh->positions.empty()) continue;
    rt::Mat4 m = toRing * piece.transform().localToWorld();
    WallArc extent;
    extent.innerRadius = extent.bottom = std::numeric_limits<float>::infinity();
    extent.outerRadius = extent.top = -std::numeric_limits<float>::infinity();
    for (Vec3 v : mesh->positions) {
      Vec3 p = m.transformPoint(v);
      float rho = std::hypot(p.x, p.z);
      extent.innerRadius = std::fmin(extent.innerRadius, rho);
      extent.outerRadius = std::fmax(extent.outerRadius, rho);
      extent.bottom = std::fmin(extent.bottom, p.y);
      extent.top = std::fmax(extent.top, p.y);
    }
    // The angles the piece covers: the union of its convex parts' spans (its
    // triangles' when it lists no parts), each part far narrower than a turn.
    std::vector<std::pair<float, float>> spans;
    auto addSpan = [&](auto&& forEachPoint) {
      std::vector<float> angles;
      forEachPoint([&](Vec3 v) {
        Vec3 p = m.transformPoint(v);
        if (std::hypot(p.x, p.z) > 1e-4f) angles.push_back(wrap360(std::atan2(p.x, p.z) * rt::kRadToDeg));
      });
      if (auto span = coveringArc(angles)) spans.push_back(*span);
    };
    if (!mesh->convexParts.empty()) {
      for (const std::vector<Vec3>& part : mesh->convexParts)
        addSpan([&](auto&& f) { for (Vec3 v : part) f(v); });
    } else if (mesh->indices.size() >= 3) {
      for (size_t k = 0; k + 2 < mesh->indices.size(); k += 3)
        addSpan([&](auto&& f) {
          for (size_t j = 0; j < 3; ++j) f(mesh->positions[mesh->indices[k + j]]);
        });
    } else {
      addSpan([&](auto&& f) { for (Vec3 v : mesh->positions) f(v); });
    }
    for (auto [from, to] : mergeArcs(std::move(spans))) {
      WallArc arc = extent;
      arc.fromDegrees = from;
      arc.toDegrees = to;
      out.push_back(arc);
    }
  }
  return out;
}

JumpForecast forecastJump(rt::World& world, const BallController& ball, const ForecastMargins& margins) {
  JumpForecast out;
  const rt::SceneObject& ballObject = ball.object();
  rt::RigidBody* body = ball.rigidBody();
  rt::SphereCollider* sphere = ball.sphere();
  rt::SceneObject* look = ball.body();
  if (!body || !sphere || ball.isOver || !look || !look->activeSelf()) return out;
  if (sphere->radius() != BallController::kRestRadius) return out;  // mid-jump

  const rt::Time& time = world.time();
  const float frameSeconds = rt::Time::kFrameSeconds * time.timeScale;
  const float fixed = time.fixedDeltaTime;
  double accumulator = time.fixedAccumulator;
  auto* physics = world.findSystem<rt::PhysicsSystem>();
  const Vec3 gravity = physics ? physics->gravity() : Vec3{0, -9.81f, 0};
  UIManager* ui = world.findObjectOfType<UIManager>();
  const bool spins = !(ui && ui->isLevelClear);

  const rt::Transform& t = ballObject.transform();
  Vec3 position = t.position();
  Vec3 velocity = body->velocity();
  const Quat rotation = t.rotation();
  Vec3 scale = t.lossyScale();
  auto spinAfter = [&](int frames) {
    return spins ? rotation * Quat::angleAxis(kBallSpinDegrees * float(frames), {1, 0, 0}) : rotation;
  };
  const Vec3 bodyOffset = look->transform().position() - position;

  // ---- the tap's own frame: its steps run before the jump ----
  // A touch of the platform under the ball (at the start of a step, where
  // contacts are found) bounces it: its impulse would come on top of the
  // jump, so a start that may touch is not exact.
  Vec3 restCentre = Vec3::scale(scale, sphere->center());
  float restRadius = sphere->radius() * maxAbs(scale);
  auto bottom = [&](Vec3 p) { return (p + rotation * restCentre).y - restRadius; };
  const float support = supportTopBelow(world, bottom(position) + 0.05f);
  int steps = stepsInFrame(accumulator, frameSeconds, fixed);
  if (steps > 0) {
    bool free = bottom(position) > support + kContactSlack;
    for (int i = 0; i < steps && free; ++i) {
      velocity += gravity * fixed;
      position += velocity * fixed;
      free = bottom(position) > support + kContactSlack;
    }
    if (!free) return out;
  }
  out.exact = true;

  // ---- what the jump meets ----
  TurningRing ring;
  if (rt::SceneObject* above = ringAbove(world, position.y)) {
    ring.object = above;
    ring.rotator = above->getComponent<Rotator>();
    ring.walls = wallArcsOf(*above);
    ring.position = above->transform().position();
    ring.rotation = above->transform().rotation();
    ring.scale = above->transform().lossyScale();
    ring.turning = ring.rotator && ring.rotator->abc && ring.rotator->enabled();
    ring.wallTop = ring.position.y;
    for (const WallArc& arc : ring.walls)
      ring.wallTop = std::fmax(ring.wallTop, ring.position.y + arc.top * ring.scale.y);
    for (size_t k = 0; k < above->childCount(); ++k) {
      rt::SceneObject* part = above->child(k);
      auto* trigger = part->compareTag("inner") ? part->getComponent<rt::MeshCollider>() : nullptr;
      if (!trigger || !trigger->mesh()) continue;
      rt::Mat4 m = part->transform().localToWorld();
      ring.platformBottom = std::numeric_limits<float>::infinity();
      ring.platformTop = -std::numeric_limits<float>::infinity();
      for (Vec3 v : trigger->mesh()->positions) {
        float y = m.transformPoint(v).y;
        ring.platformBottom = std::fmin(ring.platformBottom, y - kHullMargin);
        ring.platformTop = std::fmax(ring.platformTop, y + kHullMargin);
      }
      ring.platformY = part->transform().position().y;
      ring.hasPlatform = true;
    }
    out.ringAbove = true;
  }
  std::vector<TurningSpike> spikes = spikesOf(world, ball);
  auto latchRing = [&](Vec3 ballPosition) {
    if (!ring.rotator || !ring.rotator->enabled()) return;
    if (!ring.turning &&
        Vec3::distance(ring.position, ballPosition + bodyOffset) <= Rotator::kWakeDistance)
      ring.turning = true;
    if (ring.turning) ++ring.turns;
  };
  latchRing(position);  // the tap frame's update

  // The jump (BallController::jump): straight up, the small probe high in the ball.
  velocity = {0, BallController::kJumpSpeed, 0};
  const Vec3 probeCentre = BallController::kJumpCenter;
  float stretch = scale.x;
  auto stretchFrame = [&] {
    if (velocity.y >= 0) stretch = stretch < kStretchLimit ? stretch + kStretchPerSecond * frameSeconds : kStretchLimit;
  };
  stretchFrame();

  const float startY = position.y;
  float wallClearance = std::numeric_limits<float>::infinity();
  float spikeClearance = std::numeric_limits<float>::infinity();
  bool wallsBehind = !out.ringAbove || ring.walls.empty();
  enum class PassState { Below, Inside, Left, Missed };
  PassState pass = PassState::Below;
  bool passCounts = false, passUncertain = false, shakyEnter = false;
  for (int frame = 1; frame <= kMaxFrames; ++frame) {
    Quat spin = spinAfter(frame);
    Vec3 worldScale{stretch, scale.y, scale.z};
    Vec3 offset = spin * Vec3::scale(worldScale, probeCentre);
    float radius = BallController::kJumpRadius * maxAbs(worldScale);
    steps = stepsInFrame(accumulator, frameSeconds, fixed);
    bool done = false;
    for (int i = 0; i < steps; ++i) {
      Vec3 before = position + offset;
      // The probe turns with the ball and may dip below its centre: touching
      // the platform under the ball, it would bounce the jump faster.
      if (before.y - radius <= support + kContactSlack) {
        out.exact = false;
        return out;
      }
      velocity += gravity * fixed;
      position += velocity * fixed;
      Vec3 after = position + offset;
      if (!wallsBehind) checkWalls(ring, before, after, radius + margins.wallMetres, wallClearance);
      // Spikes are triggers: they touch only where a step begins (walls
      // stop the ball anywhere along a step).
      for (const TurningSpike& s : spikes) {
        float gap = segmentDistance(before, before, s.turned(s.a, frame), s.turned(s.b, frame)) -
                    s.radius - radius;
        spikeClearance = std::fmin(spikeClearance, gap);
      }
      // The pass. The physics layer finds contacts where the bodies stand as
      // a step begins (the probe where the last step left the ball, turned by
      // the ball's latest spin) and reports them after the step, when the
      // ball has moved on: the trigger is entered at the first such sample
      // that touches the platform and left at the first that is clear above
      // it by the hold distance, and BallController then compares the
      // ball's centre, after that step, with the platform. A sample too
      // close to either edge to call makes the pass uncertain.
      if (ring.hasPlatform && pass == PassState::Below) {
        float below = ring.platformBottom - (before.y + radius);
        float above = before.y - radius - ring.platformTop;
        if (below < kExitSlack && above <= 0) {
          pass = PassState::Inside;
          // Touching by a hair: whether it counts shows at the next sample.
          shakyEnter = below > -kExitSlack;
        } else if (above > 0) {
          pass = PassState::Missed;  // over it between two samples
        }
      } else if (ring.hasPlatform && pass == PassState::Inside) {
        float above = before.y - radius - ring.platformTop;
        // Had the last sample missed the platform, this one must touch it.
        if (shakyEnter && above > 0) passUncertain = true;
        shakyEnter = false;
        if (above > kContactHold - kExitSlack) {
          // Leaving now or at a later, higher sample: a pass that counts now
          // counts then too.
          bool countsNow = position.y > ring.platformY + margins.passMetres;
          if (countsNow || above > kContactHold + kExitSlack) {
            pass = PassState::Left;
            passCounts = countsNow;
          } else {
            passUncertain = true;
            pass = PassState::Left;
          }
        }
      }
      float probeBottom = std::fmin(before.y, after.y) - radius;
      if (!wallsBehind && probeBottom > ring.wallTop + margins.wallMetres) {
        wallsBehind = true;
        out.framesToClear = frame;
      }
      float watchTop = out.ringAbove ? ring.wallTop + kSpikeWatchAbove : startY + kNoRingRise;
      bool passDecided = !ring.hasPlatform || pass == PassState::Left || pass == PassState::Missed;
      if (wallsBehind && probeBottom > watchTop && passDecided) done = true;
      if (velocity.y <= 0) done = true;  // the top of the jump: nothing more to meet
    }
    if (done) break;
    latchRing(position);
    stretchFrame();
  }

  out.wallClearanceDegrees = wallClearance;
  out.spikeClearance = spikeClearance;
  if (ring.hasPlatform) {
    if (passUncertain)
      out.pass = PassVerdict::Uncertain;
    else if (pass == PassState::Missed)
      out.pass = PassVerdict::Skipped;
    else if (pass == PassState::Left)
      out.pass = passCounts ? PassVerdict::Counts : PassVerdict::Early;
  }
  out.passCounts = !ring.hasPlatform || out.pass == PassVerdict::Counts;
  out.safe = wallsBehind && out.passCounts && wallClearance >= margins.wallDegrees &&
             spikeClearance >= margins.spikeMetres;
  return out;
}

}  // namespace game
