// ReachRegion: where the dynamic bodies can be during one physics step (a box
// per body, grown by how far it can move), so kinematic colliders outside it
// need not be moved or even be in the Bullet world. Internal to runtime/physics.
#pragma once

#include <vector>

#include "runtime/math/math.h"

namespace rt {

class ReachRegion {
 public:
  void clear() {
    boxes_.clear();
    any_ = false;
  }
  void add(Vec3 min, Vec3 max) {
    boxes_.push_back({min, max});
    if (!any_) {
      unionMin_ = min;
      unionMax_ = max;
      any_ = true;
    } else {
      unionMin_ = {std::fmin(unionMin_.x, min.x), std::fmin(unionMin_.y, min.y),
                   std::fmin(unionMin_.z, min.z)};
      unionMax_ = {std::fmax(unionMax_.x, max.x), std::fmax(unionMax_.y, max.y),
                   std::fmax(unionMax_.z, max.z)};
    }
  }
  bool empty() const { return !any_; }

  // Whether a sphere may overlap any body's box.
  bool touches(Vec3 centre, float radius) const {
    if (!any_ || !overlaps(unionMin_, unionMax_, centre, radius)) return false;
    if (boxes_.size() == 1) return true;
    for (const Box& b : boxes_)
      if (overlaps(b.min, b.max, centre, radius)) return true;
    return false;
  }

 private:
  struct Box {
    Vec3 min, max;
  };
  static bool overlaps(Vec3 min, Vec3 max, Vec3 c, float r) {
    float dx = c.x < min.x ? min.x - c.x : (c.x > max.x ? c.x - max.x : 0.0f);
    float dy = c.y < min.y ? min.y - c.y : (c.y > max.y ? c.y - max.y : 0.0f);
    float dz = c.z < min.z ? min.z - c.z : (c.z > max.z ? c.z - max.z : 0.0f);
    return dx * dx + dy * dy + dz * dz <= r * r;
  }

  std::vector<Box> boxes_;
  Vec3 unionMin_{}, unionMax_{};
  bool any_ = false;
};

}  // namespace rt
