#include "game/autoplay/jump_forecast.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <utility>

#include "game/ball/BallController.h"
#include "game/ball/spikeRotate.h"
#include "game/flow/UIManager.h"
#include "game/level/Rotator.h"
#include "runtime/geometry/Mesh.h"
#include "runtime/physics/MeshCollider.h"
#include "runtime/physics/PhysicsSystem.h"
#include "runtime/physics/RigidBody.h"
#include "runtime/physics/SphereCollider.h"
#include "runtime/render/MeshRenderer.h"
#include "runtime/scene/Ref.h"
#include "runtime/scene/World.h"

namespace game {

namespace {

using rt::Quat;
using rt::Vec3;
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// BallController::update turns the ball this much about its own x axis each
// frame until the level is clear, and squashAndStretch widens it while it
// rises; the probe's centre turns and its radius grows with it.
constexpr float kBallSpinDegrees = 20.0f;
constexpr float kStretchPerSecond = 0.3f;
constexpr float kStretchLimit = 0.8f;
// A ball this close above a solid surface may be touching it: a contact
// would change its motion, so a start that close is not exact.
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
// which a pair that touched still counts as touching (so a trigger is left
// only past it). A contact sample within kEdgeSlack of an edge could go
// either way.
constexpr float kHullMargin = 0.002f;
constexpr float kContactHold = 0.002f;
constexpr float kEdgeSlack = 0.003f;

// ---- geometry ----

float wrap360(float degrees) {
  float d = std::fmod(degrees, 360.0f);
  return d < 0 ? d + 360.0f : d;
}

float angleOf(Vec3 p) { return std::atan2(p.x, p.z) * rt::kRadToDeg; }

float maxAbs(Vec3 v) {
  return std::fmax(std::fabs(v.x), std::fmax(std::fabs(v.y), std::fabs(v.z)));
}

float& axis(Vec3& v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; }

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

// The smallest distance between the segments [p0, p1] and [q0, q1].
float segmentDistance(Vec3 p0, Vec3 p1, Vec3 q0, Vec3 q1) {
  Vec3 d1 = p1 - p0, d2 = q1 - q0, r = p0 - q0;
  float a = d1.lengthSquared(), e = d2.lengthSquared(), f = Vec3::dot(d2, r);
  if (a <= 1e-12f && e <= 1e-12f) return r.length();
  float s = 0, t = 0;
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

const rt::Mesh* meshOf(const rt::SceneObject& piece) {
  if (auto* c = piece.getComponent<rt::MeshCollider>(); c && c->mesh()) return c->mesh().get();
  if (auto* r = piece.getComponent<rt::MeshRenderer>(); r && r->mesh) return r->mesh.get();
  return nullptr;
}

// ---- what the forecast keeps between forecasts ----

// The bot forecasts nearly every frame, and the tower's shapes hardly ever
// change: measuring them from their meshes each time was most of a headless
// bot run. So each ring's wall arcs are kept (measured again only when one
// of its wall pieces changes) and so is each mesh's vertical extent.
class ForecastMemory : public rt::WorldSystem {
 public:
  explicit ForecastMemory(rt::World&) {}

  const std::vector<WallArc>& wallsOf(const rt::SceneObject& ring);
  // The lowest and highest vertex height of the mesh in its own space.
  std::pair<float, float> heightsOf(const rt::Mesh& mesh);

  // The tower goes with its scene, and the next one is built afresh.
  void sceneUnloaded(int) override {
    rings_.clear();
    heights_.clear();
  }

 private:
  // A wall piece as its ring's arcs were measured: the piece itself, its
  // mesh and its placement in the ring then.
  struct Piece {
    rt::Ref<rt::SceneObject> object;
    uint64_t meshId = 0;
    uint64_t placement = 0;  // the piece transform's version
    bool operator==(const Piece&) const = default;
  };
  struct Rings {
    rt::Ref<rt::SceneObject> ring;
    std::vector<Piece> pieces;
    std::vector<WallArc> walls;
  };
  std::vector<Piece> piecesOf(const rt::SceneObject& ring) const;

  std::unordered_map<const rt::SceneObject*, Rings> rings_;
  std::unordered_map<uint64_t, std::pair<float, float>> heights_;
};

// ---- time ----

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

// ---- the tower ----

rt::MeshCollider* platformOf(const rt::SceneObject& ring) {
  for (size_t k = 0; k < ring.childCount(); ++k)
    if (ring.child(k)->compareTag("inner")) return ring.child(k)->getComponent<rt::MeshCollider>();
  return nullptr;
}

// The lowest and highest world height of a mesh's vertices under `m`. When
// the mesh stands upright (it turns about y only: the matrix's height row
// has no x or z part, exactly) those are its own lowest and highest heights
// carried through the matrix, the same figures the vertices give one by
// one; otherwise every vertex is carried.
std::pair<float, float> worldHeights(const rt::Mat4& m, const rt::Mesh& mesh,
                                     ForecastMemory& memory) {
  float rowY = m.at(1, 1), shift = m.at(1, 3);
  if (m.at(1, 0) == 0.0f && m.at(1, 2) == 0.0f && !mesh.positions.empty()) {
    auto [low, high] = memory.heightsOf(mesh);
    auto carry = [&](float y) { return rowY * y + shift; };
    float a = carry(low), b = carry(high);
    return rowY >= 0 ? std::pair{a, b} : std::pair{b, a};
  }
  float low = kInfinity, high = -kInfinity;
  for (Vec3 v : mesh.positions) {
    float y = m.transformPoint(v).y;
    low = std::fmin(low, y);
    high = std::fmax(high, y);
  }
  return {low, high};
}

// The highest top of a solid platform (a passed ring's or the base) below
// `height`: what the ball, whose centre is there, may touch. (A falling ball
// can sink into it by a step's motion before the contact pushes it out.)
float supportTopBelow(rt::World& world, ForecastMemory& memory, float height) {
  float best = -kInfinity;
  auto consider = [&](const rt::SceneObject& o, const rt::MeshCollider* c) {
    if (!c || c->isTrigger() || !c->mesh() || !o.activeInHierarchy()) return;
    float top = worldHeights(o.transform().localToWorld(), *c->mesh(), memory).second;
    if (top <= height && top > best) best = top;
  };
  if (rt::SceneObject* base = world.find("default"))
    consider(*base, base->getComponent<rt::MeshCollider>());
  if (rt::SceneObject* level = world.find("Level"))
    for (size_t i = 0; i < level->childCount(); ++i)
      if (rt::MeshCollider* c = platformOf(*level->child(i))) consider(c->object(), c);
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
    rt::MeshCollider* platform = platformOf(*ring);
    float y = ring->transform().position().y;
    if (!platform || !platform->isTrigger() || y <= height) continue;
    if (!best || y < best->transform().position().y) best = ring;
  }
  return best;
}

// The ring above as the forecast turns it, frame by frame.
struct TurningRing {
  const Rotator* rotator = nullptr;
  std::vector<WallArc> walls;
  Vec3 position;
  Quat rotation;
  Vec3 scale{1, 1, 1};
  bool turning = false;  // the abc latch, as the forecast runs it
  int turns = 0;         // frame turns so far
  float wallTop = 0;     // world height of the walls' tops
  // The platform's trigger (the convex hull of an annulus: a flat disc).
  bool hasPlatform = false;
  float platformY = 0, platformBottom = 0, platformTop = 0;

  TurningRing(const rt::SceneObject& ring, ForecastMemory& memory) {
    rotator = ring.getComponent<Rotator>();
    walls = memory.wallsOf(ring);
    position = ring.transform().position();
    rotation = ring.transform().rotation();
    scale = ring.transform().lossyScale();
    turning = rotator && rotator->abc && rotator->enabled();
    wallTop = position.y;
    for (const WallArc& arc : walls) wallTop = std::fmax(wallTop, position.y + arc.top * scale.y);
    if (rt::MeshCollider* trigger = platformOf(ring); trigger && trigger->mesh()) {
      auto [low, high] =
          worldHeights(trigger->object().transform().localToWorld(), *trigger->mesh(), memory);
      platformBottom = low - kHullMargin;
      platformTop = high + kHullMargin;
      platformY = trigger->object().transform().position().y;
      hasPlatform = true;
    }
  }

  // Rotator::update for one frame, with the ball's body at `body`.
  void update(Vec3 body) {
    if (!rotator || !rotator->enabled()) return;
    if (!turning && Vec3::distance(position, body) <= Rotator::kWakeDistance) turning = true;
    if (turning) ++turns;
  }

  // Lowers `clearance` to the least angular room the probe (of radius
  // `reach`, moving from `from` to `to` in one step) leaves to the walls.
  void meetWalls(Vec3 from, Vec3 to, float reach, float& clearance) const {
    float turned = rotator ? rotator->rotateSpeed * float(turns) : 0.0f;
    Quat now = rotation * Quat::angleAxis(turned, {0, 1, 0});
    Vec3 a = toLocal(from, now), b = toLocal(to, now);
    for (const WallArc& arc : walls) {
      // The part of the move level with the wall.
      float low = arc.bottom - reach, high = arc.top + reach;
      float t0 = 0, t1 = 1, dy = b.y - a.y;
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
        float half = rho > reach ? std::asin(reach / rho) * rt::kRadToDeg : 180.0f;
        clearance = std::fmin(clearance, degreesFromArc(arc, angleOf(p)) - half);
      }
    }
  }

 private:
  Vec3 toLocal(Vec3 world, Quat now) const {
    Vec3 p = now.inverse() * (world - position);
    return {p.x / scale.x, p.y / scale.y, p.z / scale.z};
  }
};

// ---- spikes ----

// One touching part of a spike hazard, as a capsule round its shape (a
// sphere when the shape is round, a segment along its length when it is a
// bar or a roller), and the root it turns with.
struct TurningSpike {
  Vec3 a, b;  // the capsule's segment, world, now
  float radius = 0;
  Vec3 rootPosition;
  Quat rootRotation;
  float degreesPerFrame = 0;

  // The gap between the spike and the probe's path over one step (triggers
  // see a body anywhere along the way it moves during a step).
  float gapTo(Vec3 from, Vec3 to, float probeRadius, int frames) const {
    Quat turn = Quat::angleAxis(degreesPerFrame * float(frames), {0, 1, 0});
    Quat q = rootRotation * turn * rootRotation.inverse();
    auto turned = [&](Vec3 p) { return rootPosition + q * (p - rootPosition); };
    return segmentDistance(from, to, turned(a), turned(b)) - radius - probeRadius;
  }
};

// The capsule round a part's trigger: exact for spheres and cylinders, and
// never smaller than the shape for anything else.
std::optional<TurningSpike> capsuleOf(const rt::SceneObject& part) {
  TurningSpike s;
  if (auto* sphere = part.getComponent<rt::SphereCollider>();
      sphere && sphere->enabled() && sphere->isTrigger()) {
    s.a = s.b = part.transform().localToWorld().transformPoint(sphere->center());
    s.radius = sphere->effectiveRadius();
    return s;
  }
  auto* hull = part.getComponent<rt::MeshCollider>();
  if (!hull || !hull->enabled() || !hull->isTrigger() || !hull->mesh() ||
      hull->mesh()->positions.empty())
    return std::nullopt;
  const std::vector<Vec3>& points = hull->mesh()->positions;
  Vec3 lo = points.front(), hi = points.front();
  for (Vec3 p : points) {
    lo = {std::fmin(lo.x, p.x), std::fmin(lo.y, p.y), std::fmin(lo.z, p.z)};
    hi = {std::fmax(hi.x, p.x), std::fmax(hi.y, p.y), std::fmax(hi.z, p.z)};
  }
  Vec3 size = hi - lo;
  int longest = 0;
  for (int i = 1; i < 3; ++i)
    if (axis(size, i) > axis(size, longest)) longest = i;
  float across = 0;
  for (int i = 0; i < 3; ++i)
    if (i != longest) across = std::fmax(across, axis(size, i));
  Vec3 from = (lo + hi) * 0.5f, to = from;
  if (axis(size, longest) > 1.5f * across) {  // a bar: its length is the segment
    axis(from, longest) = axis(lo, longest);
    axis(to, longest) = axis(hi, longest);
  }
  rt::Mat4 m = part.transform().localToWorld();
  s.a = m.transformPoint(from);
  s.b = m.transformPoint(to);
  for (Vec3 p : points) {
    Vec3 w = m.transformPoint(p);
    s.radius = std::fmax(s.radius, segmentDistance(w, w, s.a, s.b));
  }
  s.radius += kHullMargin;
  return s;
}

std::vector<TurningSpike> spikesOf(rt::World& world, const BallController& ball) {
  std::vector<TurningSpike> out;
  // spikeRotate turns its root only while the ball's look is on.
  auto* look = ball.object().getComponent<rt::MeshRenderer>();
  bool ballShown = look && look->enabled();
  for (spikeRotate* part : world.findObjectsOfType<spikeRotate>()) {
    if (part->isParent) continue;
    std::optional<TurningSpike> s = capsuleOf(part->object());
    if (!s) continue;
    rt::SceneObject* root = part->object().parent();
    auto* rootTurn = root ? root->getComponent<spikeRotate>() : nullptr;
    s->rootPosition = root ? root->transform().position() : s->a;
    if (root) s->rootRotation = root->transform().rotation();
    if (rootTurn && rootTurn->isParent && rootTurn->enabled() && ballShown)
      s->degreesPerFrame = rootTurn->rotateSpeed;
    out.push_back(*s);
  }
  return out;
}

// ---- the pass ----

// Follows the probe through the ring's platform trigger. The physics layer
// finds contacts where the bodies stand as a step begins (the probe where the
// last step left the ball, turned by the ball's latest spin) and reports them
// after the step, when the ball has moved on: the trigger is entered at the
// first such sample touching the platform and left at the first clear above
// it by the hold distance; BallController then counts the pass if the ball's
// centre, after that step, is above the platform. A sample too near an edge
// to call makes the pass uncertain, unless both ways lead to the same end.
class PassWatch {
 public:
  // `ring` may be none (no ring above: nothing to pass).
  PassWatch(const TurningRing* ring, float margin) : ring_(ring), margin_(margin) {}

  void sample(float probeY, float radius, float ballY) {
    if (!ring_ || !ring_->hasPlatform) return;
    float below = ring_->platformBottom - (probeY + radius);
    float above = probeY - radius - ring_->platformTop;
    if (state_ == State::Below) {
      if (below < kEdgeSlack && above <= 0) {
        state_ = State::Inside;
        // Touching by a hair: the next sample shows whether it matters.
        shakyEnter_ = below > -kEdgeSlack;
      } else if (above > 0) {
        state_ = State::Missed;  // over it between two samples
      }
    } else if (state_ == State::Inside) {
      // Had the last sample not touched, this one would have to.
      if (shakyEnter_ && above > 0) uncertain_ = true;
      shakyEnter_ = false;
      if (above > kContactHold - kEdgeSlack) {
        // Leaving now or at a later, higher sample: what counts now counts then.
        counts_ = ballY > ring_->platformY + margin_;
        if (!counts_ && above <= kContactHold + kEdgeSlack) uncertain_ = true;
        state_ = State::Left;
      }
    }
  }
  bool decided() const {
    return !ring_ || !ring_->hasPlatform || state_ == State::Left || state_ == State::Missed;
  }
  PassVerdict verdict() const {
    if (!ring_ || !ring_->hasPlatform) return PassVerdict::Unknown;
    if (uncertain_) return PassVerdict::Uncertain;
    if (state_ == State::Missed) return PassVerdict::Skipped;
    if (state_ == State::Left) return counts_ ? PassVerdict::Counts : PassVerdict::Early;
    return PassVerdict::Unknown;
  }

 private:
  enum class State { Below, Inside, Left, Missed };
  const TurningRing* ring_;
  float margin_;
  State state_ = State::Below;
  bool shakyEnter_ = false, uncertain_ = false, counts_ = false;
};

}  // namespace

float degreesFromArc(const WallArc& arc, float degrees) {
  float span = arc.toDegrees - arc.fromDegrees;
  if (span >= 360.0f) return -180.0f;
  float d = wrap360(degrees - arc.fromDegrees);
  if (d <= span) return -std::fmin(d, span - d);
  return std::fmin(d - span, 360.0f - d);
}

namespace {

bool isWallPiece(const rt::SceneObject& piece) {
  return piece.compareTag("outer") && piece.activeSelf() && !piece.isBeingDestroyed();
}

// The arcs of one wall piece (a child of its ring), in the ring's space.
void addArcsOf(const rt::SceneObject& piece, std::vector<WallArc>& out) {
  const rt::Mesh* mesh = meshOf(piece);
  if (!mesh || mesh->positions.empty()) return;
  rt::Mat4 m = piece.transform().localMatrix();
  WallArc extent;
  extent.innerRadius = extent.bottom = kInfinity;
  extent.outerRadius = extent.top = -kInfinity;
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
  std::vector<float> angles;
  auto add = [&](Vec3 v) {
    Vec3 p = m.transformPoint(v);
    if (std::hypot(p.x, p.z) > 1e-4f) angles.push_back(wrap360(angleOf(p)));
  };
  auto closeSpan = [&] {
    if (auto span = coveringArc(std::move(angles))) spans.push_back(*span);
    angles.clear();
  };
  if (!mesh->convexParts.empty()) {
    for (const std::vector<Vec3>& part : mesh->convexParts) {
      for (Vec3 v : part) add(v);
      closeSpan();
    }
  } else if (mesh->indices.size() >= 3) {
    for (size_t k = 0; k + 2 < mesh->indices.size(); k += 3) {
      for (size_t j = 0; j < 3; ++j) add(mesh->positions[mesh->indices[k + j]]);
      closeSpan();
    }
  } else {
    for (Vec3 v : mesh->positions) add(v);
    closeSpan();
  }
  for (auto [from, to] : mergeArcs(std::move(spans))) {
    WallArc arc = extent;
    arc.fromDegrees = from;
    arc.toDegrees = to;
    out.push_back(arc);
  }
}

std::vector<ForecastMemory::Piece> ForecastMemory::piecesOf(const rt::SceneObject& ring) const {
  std::vector<Piece> pieces;
  for (size_t i = 0; i < ring.childCount(); ++i) {
    rt::SceneObject* piece = ring.child(i);
    if (!isWallPiece(*piece)) continue;
    const rt::Mesh* mesh = meshOf(*piece);
    pieces.push_back({piece, mesh ? mesh->id : 0, piece->transform().version()});
  }
  return pieces;
}

const std::vector<WallArc>& ForecastMemory::wallsOf(const rt::SceneObject& ring) {
  Rings& kept = rings_[&ring];
  std::vector<Piece> pieces = piecesOf(ring);
  if (kept.ring.get() != &ring || kept.pieces != pieces) {
    kept.ring = const_cast<rt::SceneObject*>(&ring);
    kept.walls = wallArcsOf(ring);
    kept.pieces = std::move(pieces);
  }
  return kept.walls;
}

std::pair<float, float> ForecastMemory::heightsOf(const rt::Mesh& mesh) {
  auto [at, made] = heights_.try_emplace(mesh.id);
  if (made) {
    float low = kInfinity, high = -kInfinity;
    for (Vec3 v : mesh.positions) {
      low = std::fmin(low, v.y);
      high = std::fmax(high, v.y);
    }
    at->second = {low, high};
  }
  return at->second;
}

}  // namespace

std::vector<WallArc> wallArcsOf(const rt::SceneObject& ring) {
  std::vector<WallArc> out;
  for (size_t i = 0; i < ring.childCount(); ++i)
    if (isWallPiece(*ring.child(i))) addArcsOf(*ring.child(i), out);
  return out;
}

JumpForecast forecastJump(rt::World& world, const BallController& ball,
                          const ForecastMargins& margins) {
  JumpForecast out;
  rt::RigidBody* rigidBody = ball.rigidBody();
  rt::SphereCollider* sphere = ball.sphere();
  rt::SceneObject* body = ball.body();
  if (!rigidBody || !sphere || ball.isOver || !body || !body->activeSelf()) return out;
  if (sphere->radius() != BallController::kRestRadius) return out;  // mid-jump

  const rt::Time& time = world.time();
  const float frameSeconds = rt::Time::kFrameSeconds * time.timeScale;
  const float fixed = time.fixedDeltaTime;
  double accumulator = time.fixedAccumulator;
  auto* physics = world.findSystem<rt::PhysicsSystem>();
  const Vec3 gravity = physics ? physics->gravity() : Vec3{0, -9.81f, 0};
  UIManager* ui = world.findObjectOfType<UIManager>();
  const bool spins = !(ui && ui->isLevelClear);

  const rt::Transform& t = ball.transform();
  Vec3 position = t.position();
  Vec3 velocity = rigidBody->velocity();
  const Quat rotation = t.rotation();
  const Vec3 scale = t.lossyScale();
  const Vec3 bodyOffset = body->transform().position() - position;

  // ---- the tap's own frame: its steps run before the jump ----
  // A touch of the platform under the ball (found where a step begins)
  // bounces it, and that impulse would come on top of the jump: a start that
  // may touch is not exact.
  const Vec3 restCentre = Vec3::scale(scale, sphere->center());
  const float restRadius = sphere->radius() * maxAbs(scale);
  auto restBottom = [&](Vec3 p) { return (p + rotation * restCentre).y - restRadius; };
  ForecastMemory& memory = world.system<ForecastMemory>();
  const float support = supportTopBelow(world, memory, position.y);
  int steps = stepsInFrame(accumulator, frameSeconds, fixed);
  for (int i = 0; i < steps; ++i) {
    if (restBottom(position) <= support + kContactSlack) return out;
    velocity += gravity * fixed;
    position += velocity * fixed;
  }
  if (steps > 0 && restBottom(position) <= support + kContactSlack) return out;
  out.exact = true;

  // ---- what the jump meets ----
  rt::SceneObject* above = ringAbove(world, position.y);
  std::optional<TurningRing> ring;
  if (above) ring.emplace(*above, memory);
  out.ringAbove = ring.has_value();
  const std::vector<TurningSpike> spikes = spikesOf(world, ball);
  PassWatch pass(ring ? &*ring : nullptr, margins.passMetres);

  // The tap frame's update: the ring may wake and turn, the ball spins, and
  // the jump (BallController::jump) sends it straight up with the small
  // probe high in it, widening as it rises.
  if (ring) ring->update(position + bodyOffset);
  velocity = {0, BallController::kJumpSpeed, 0};
  float stretch = scale.x;
  auto stretchFrame = [&] {
    if (velocity.y < 0) return;
    stretch = stretch < kStretchLimit ? stretch + kStretchPerSecond * frameSeconds : kStretchLimit;
  };
  stretchFrame();

  const float startY = position.y;
  float wallClearance = kInfinity, spikeClearance = kInfinity;
  bool wallsBehind = !ring || ring->walls.empty();
  const float watchTop = ring ? ring->wallTop + kSpikeWatchAbove : startY + kNoRingRise;
  bool done = false;
  for (int frame = 1; frame <= kMaxFrames && !done; ++frame) {
    Quat spin = spins ? rotation * Quat::angleAxis(kBallSpinDegrees * float(frame), {1, 0, 0})
                      : rotation;
    Vec3 worldScale{stretch, scale.y, scale.z};
    Vec3 offset = spin * Vec3::scale(worldScale, BallController::kJumpCenter);
    float radius = BallController::kJumpRadius * maxAbs(worldScale);
    steps = stepsInFrame(accumulator, frameSeconds, fixed);
    for (int i = 0; i < steps && !done; ++i) {
      Vec3 before = position + offset;
      // The probe turns with the ball and may dip below its centre: touching
      // the platform under the ball it would bounce the jump faster.
      if (before.y - radius <= support + kContactSlack) {
        out.exact = false;
        return out;
      }
      velocity += gravity * fixed;
      position += velocity * fixed;
      Vec3 after = position + offset;
      // Walls stop the ball anywhere along a step, and triggers (spikes, the
      // platform) see it anywhere along the step's motion too.
      if (!wallsBehind) ring->meetWalls(before, after, radius + margins.wallMetres, wallClearance);
      for (const TurningSpike& s : spikes)
        spikeClearance = std::fmin(spikeClearance, s.gapTo(before, after, radius, frame));
      pass.sample(before.y, radius, position.y);

      float probeBottom = std::fmin(before.y, after.y) - radius;
      if (!wallsBehind && probeBottom > ring->wallTop + margins.wallMetres) {
        wallsBehind = true;
        out.framesToClear = frame;
      }
      done = (wallsBehind && probeBottom > watchTop && pass.decided()) || velocity.y <= 0;
    }
    if (ring) ring->update(position + bodyOffset);
    stretchFrame();
  }

  out.wallClearanceDegrees = wallClearance;
  out.spikeClearance = spikeClearance;
  out.pass = pass.verdict();
  out.passCounts = !ring || !ring->hasPlatform || out.pass == PassVerdict::Counts;
  out.safe = wallsBehind && out.passCounts && wallClearance >= margins.wallDegrees &&
             spikeClearance >= margins.spikeMetres;
  return out;
}

}  // namespace game
