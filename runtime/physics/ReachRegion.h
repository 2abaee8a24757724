// ReachRegion: where the dynamic bodies can be during one physics step (a box
// per body, grown by how far it can move), so kinematic colliders outside it
// need not be moved or even be in the Bullet world. Internal to runtime/physics.
#pragma once

#include <cmath>
#include <utility>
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
  // Sorts the boxes into layers along y, so a query looks at the one or two
  // layers it spans instead of every box. Call after the last add.
  void finish() {
    layers_.clear();
    if (!any_ || boxes_.size() <= 2) return;
    const float height = unionMax_.y - unionMin_.y;
    int count = int(std::ceil(height / kLayerHeight));
    count = count < 1 ? 1 : (count > kMaxLayers ? kMaxLayers : count);
    layerHeight_ = height / float(count);
    if (!(layerHeight_ > 0)) return;
    layers_.assign(size_t(count), Layer{});
    for (const Box& b : boxes_) {
      auto [first, last] = layerRange(b.min.y, b.max.y);
      for (int i = first; i <= last; ++i) layers_[size_t(i)].grow(b);
    }
  }
  bool empty() const { return !any_; }

  // Whether a box may overlap any body's box.
  bool touchesBox(Vec3 min, Vec3 max) const {
    if (!any_ || !boxesOverlap(unionMin_, unionMax_, min, max)) return false;
    if (layers_.empty()) {
      for (const Box& b : boxes_)
        if (boxesOverlap(b.min, b.max, min, max)) return true;
      return false;
    }
    auto [first, last] = layerRange(min.y, max.y);
    for (int i = first; i <= last; ++i) {
      const Layer& l = layers_[size_t(i)];
      if (l.used && boxesOverlap(l.box.min, l.box.max, min, max)) return true;
    }
    return false;
  }

  // Whether a sphere may overlap any body's box.
  bool touches(Vec3 centre, float radius) const {
    if (!any_ || !overlaps(unionMin_, unionMax_, centre, radius)) return false;
    if (layers_.empty()) {
      for (const Box& b : boxes_)
        if (overlaps(b.min, b.max, centre, radius)) return true;
      return false;
    }
    auto [first, last] = layerRange(centre.y - radius, centre.y + radius);
    for (int i = first; i <= last; ++i) {
      const Layer& l = layers_[size_t(i)];
      if (l.used && overlaps(l.box.min, l.box.max, centre, radius)) return true;
    }
    return false;
  }

 private:
  static constexpr float kLayerHeight = 1.0f;
  static constexpr int kMaxLayers = 256;
  struct Box {
    Vec3 min, max;
  };
  // The bounds of every box reaching into one slice of heights: looser than
  // the boxes themselves, never tighter.
  struct Layer {
    Box box{};
    bool used = false;
    void grow(const Box& b) {
      if (!used) {
        box = b;
        used = true;
        return;
      }
      box.min = {std::fmin(box.min.x, b.min.x), std::fmin(box.min.y, b.min.y),
                 std::fmin(box.min.z, b.min.z)};
      box.max = {std::fmax(box.max.x, b.max.x), std::fmax(box.max.y, b.max.y),
                 std::fmax(box.max.z, b.max.z)};
    }
  };
  std::pair<int, int> layerRange(float lo, float hi) const {
    const int last = int(layers_.size()) - 1;
    int a = int(std::floor((lo - unionMin_.y) / layerHeight_));
    int b = int(std::floor((hi - unionMin_.y) / layerHeight_));
    return {a < 0 ? 0 : (a > last ? last : a), b < 0 ? 0 : (b > last ? last : b)};
  }
  static bool boxesOverlap(Vec3 aMin, Vec3 aMax, Vec3 bMin, Vec3 bMax) {
    return aMin.x <= bMax.x && bMin.x <= aMax.x && aMin.y <= bMax.y && bMin.y <= aMax.y &&
           aMin.z <= bMax.z && bMin.z <= aMax.z;
  }
  static bool overlaps(Vec3 min, Vec3 max, Vec3 c, float r) {
    float dx = c.x < min.x ? min.x - c.x : (c.x > max.x ? c.x - max.x : 0.0f);
    float dy = c.y < min.y ? min.y - c.y : (c.y > max.y ? c.y - max.y : 0.0f);
    float dz = c.z < min.z ? min.z - c.z : (c.z > max.z ? c.z - max.z : 0.0f);
    return dx * dx + dy * dy + dz * dz <= r * r;
  }

  std::vector<Box> boxes_;
  std::vector<Layer> layers_;
  Vec3 unionMin_{}, unionMax_{};
  float layerHeight_ = 1;
  bool any_ = false;
};

}  // namespace rt
