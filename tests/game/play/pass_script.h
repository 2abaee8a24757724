// A scripted climb: the real play scene, a tower without walls or spikes (so
// that every jump goes through and only the counting of passes is on trial),
// taps at scripted frames, and a watch on what the physics sees of each
// platform. The physics tests contacts where the ball stands as a step
// begins, that is where the frame before left it (turned by its spin): the
// watch keeps those poses and tells which kind of crossing each platform saw.
#pragma once

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "game/ball/spikeRotate.h"
#include "runtime/geometry/Mesh.h"
#include "runtime/physics/PhysicsSystem.h"
#include "runtime/physics/SphereCollider.h"
#include "tests/support/play_fixture.h"

namespace game::test {

// How a rising ball crossed a platform, as the physics' step poses show it.
enum class Crossing {
  None,         // not crossed (yet)
  Through,      // seen in the platform, then clear above with the centre above
  HairUnder,    // a step began with the collider a hair (within the contact hold)
                // under the platform, and the next began with it clear above
  CentreBelow,  // seen in the platform, then clear above while the ball's
                // centre was still under the platform
  Over,         // under it at one step, clear above at the next (not a hair)
};

inline const char* crossingName(Crossing c) {
  switch (c) {
    case Crossing::None: return "none";
    case Crossing::Through: return "through";
    case Crossing::HairUnder: return "hair under";
    case Crossing::CentreBelow: return "centre below";
    case Crossing::Over: return "over";
  }
  return "?";
}

struct PassScript : PlayWorld {
  // The hull's margin round a platform, and the distance within which a
  // pair that touched still counts as touching.
  static constexpr float kHullMargin = 0.002f;
  static constexpr float kHold = rt::PhysicsSystem::kContactHoldDistance;

  BallController* ball = nullptr;

  // The play scene at `level` (seed `seed`) with a tower of `rings` rings,
  // the ball in play on the base. Walls and spikes go at the first step.
  PassScript(int level, uint64_t seed, int rings = 40) : PlayWorld(level, seed) {
    ui().circleCount = rings;
    frames(1);
    camera().startGameFromHere();
    frames(40);
    camera().enableLevel();  // past the shield offer, which this scene has no screen for
    frames(5);
    ball = this->PlayWorld::ball();
  }

  // One frame, with the way kept clear and the ball watched.
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) {
      clearTheWay();
      int64_t steps = world->time().physicsStepCount;
      world->frame();
      if (world->time().physicsStepCount != steps && havePose_)
        sample(pose_, ball->transform().position().y);
      pose_ = poseNow();
      havePose_ = ball != nullptr;
    }
  }
  // A tap for the next frame (two frames: down, then up), as a finger gives it.
  void tap() {
    pressAt(*world, {30, 300});
    step();
    releaseAt(*world, {30, 300});
    step();
  }
  // Waits `frames` frames, taps, and so on; then lets the ball settle.
  void play(const std::vector<int>& waits, int settle = 60) {
    for (int w : waits) {
      step(w);
      tap();
    }
    step(settle);
  }

  // The platforms of the tower, bottom first.
  std::vector<rt::SceneObject*> platforms() {
    std::vector<rt::SceneObject*> out;
    for (rt::SceneObject* ring : rings())
      if (rt::SceneObject* floor = platformOf(*ring)) out.push_back(floor);
    return out;
  }
  static rt::SceneObject* platformOf(rt::SceneObject& ring) {
    for (size_t k = 0; k < ring.childCount(); ++k)
      if (ring.child(k)->compareTag("inner")) return ring.child(k);
    return nullptr;
  }
  static bool isTrigger(rt::SceneObject& platform) {
    auto* c = platform.getComponent<rt::MeshCollider>();
    return c && c->isTrigger();
  }
  // How the ball crossed each platform it crossed (by the platform's height).
  const std::map<float, Crossing>& crossings() const { return crossings_; }
  bool saw(Crossing kind) const {
    return std::any_of(crossings_.begin(), crossings_.end(),
                       [kind](const auto& c) { return c.second == kind; });
  }

 private:
  struct Pose {
    float low = 0, high = 0;  // the ball's collider's extent
  };
  struct Watch {
    bool inside = false;  // a step began with the collider in the platform
    float lastGapUnder = -1;  // platform underside minus collider top, last step
  };
  Pose pose_;
  bool havePose_ = false;
  std::map<float, Watch> watches_;
  std::map<float, Crossing> crossings_;

  void clearTheWay() {
    for (rt::SceneObject* ring : rings())
      for (size_t i = 0; i < ring->childCount(); ++i)
        if (ring->child(i)->compareTag("outer") && !ring->child(i)->isBeingDestroyed())
          world->destroy(*ring->child(i));
    for (spikeRotate* s : world->findObjectsOfType<spikeRotate>(true))
      if (!s->object().isBeingDestroyed()) world->destroy(s->object());
  }

  Pose poseNow() const {
    Pose p;
    if (!ball) return p;
    rt::SphereCollider* s = ball->sphere();
    float y = ball->transform().localToWorld().transformPoint(s->center()).y;
    float r = s->effectiveRadius();
    p.low = y - r;
    p.high = y + r;
    return p;
  }

  // `at`: where the step began; `centreAfter`: the ball's centre after it,
  // where the trigger's end finds it.
  void sample(const Pose& at, float centreAfter) {
    for (rt::SceneObject* floor : platforms()) {
      if (!isTrigger(*floor)) continue;
      auto* c = floor->getComponent<rt::MeshCollider>();
      if (!c->mesh()) continue;
      rt::Mat4 m = floor->transform().localToWorld();
      float bottom = 1e9f, top = -1e9f;
      for (rt::Vec3 v : c->mesh()->positions) {
        float y = m.transformPoint(v).y;
        bottom = std::fmin(bottom, y - kHullMargin);
        top = std::fmax(top, y + kHullMargin);
      }
      float height = floor->transform().position().y;
      Watch& w = watches_[height];
      float under = bottom - at.high;
      bool clearAbove = at.low > top + kHold;
      if (!crossings_.count(height) || crossings_[height] == Crossing::None) {
        if (clearAbove) {
          Crossing kind = Crossing::Over;
          if (w.inside)
            kind = centreAfter < height ? Crossing::CentreBelow : Crossing::Through;
          else if (w.lastGapUnder > 0 && w.lastGapUnder <= kHold)
            kind = Crossing::HairUnder;
          if (w.inside || w.lastGapUnder >= 0) crossings_[height] = kind;
        }
      }
      if (!clearAbove && under <= 0) w.inside = true;
      w.lastGapUnder = under > 0 ? under : -1;
    }
  }
};

}  // namespace game::test
