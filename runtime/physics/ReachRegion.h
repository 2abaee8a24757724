// ReachRegion: where the dynamic bodies can be during one physics step (a box
// per body, grown by how far it can move), so kinematic colliders outside it
// need not be moved or even be in the Bullet world. Internal to runtime/physics.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "runtime/math/math.h"

namespace rt {

class ReachRegion {
 public:
  void clear() {
    boxes_.clear();
    reached_.clear();
    layerCount_ = 0;
    any_ = false;
  }
  // Adds a body's box; returns its index. Two debris boxes never reach each
  // other (debris does not collide with debris).
  int add(Vec3 min, Vec3 max, bool debris = false) {
    boxes_.push_back({min, max, debris});
    reached_.push_back(0);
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
    return int(boxes_.size()) - 1;
  }
  // Sorts the boxes into layers along y, so a query looks at the boxes of
  // the one or two layers it spans instead of every box. Call after the
  // last add.
  void finish() {
    layerCount_ = 0;
    if (!any_ || boxes_.size() <= 2) return;
    const float height = unionMax_.y - unionMin_.y;
    int count = int(std::ceil(height / kLayerHeight));
    count = count < 1 ? 1 : (count > kMaxLayers ? kMaxLayers : count);
    layerHeight_ = height / float(count);
    if (!(layerHeight_ > 0)) return;
    if (layers_.size() < size_t(count)) layers_.resize(size_t(count));
    layerCount_ = count;
    for (int i = 0; i < count; ++i) layers_[size_t(i)].boxes.clear();
    firstLayer_.resize(boxes_.size());
    for (uint32_t k = 0; k < boxes_.size(); ++k) {
      auto [first, last] = layerRange(boxes_[k].min.y, boxes_[k].max.y);
      firstLayer_[k] = first;
      for (int i = first; i <= last; ++i) layers_[size_t(i)].add(k, boxes_[k]);
    }
  }
  bool empty() const { return !any_; }
  // The lowest and highest points of all the bodies' boxes.
  void heights(float& low, float& high) const {
    low = unionMin_.y;
    high = unionMax_.y;
  }

  // Whether a box may overlap any body's box.
  bool touchesBox(Vec3 min, Vec3 max) const {
    if (!any_ || !boxesOverlap(unionMin_, unionMax_, min, max)) return false;
    if (layerCount_ == 0) {
      for (const Box& b : boxes_)
        if (boxesOverlap(b.min, b.max, min, max)) return true;
      return false;
    }
    auto [first, last] = layerRange(min.y, max.y);
    for (int i = first; i <= last; ++i) {
      const Layer& l = layers_[size_t(i)];
      if (l.boxes.empty() || !boxesOverlap(l.bounds.min, l.bounds.max, min, max)) continue;
      for (uint32_t k : l.boxes)
        if (seenFirst(k, i, first) && boxesOverlap(boxes_[k].min, boxes_[k].max, min, max))
          return true;
    }
    return false;
  }

  // Like touchesBox, and marks every body's box the box overlaps as reached.
  bool reachBox(Vec3 min, Vec3 max) {
    if (!touchesBox(min, max)) return false;
    // Boxes already reached need no second look.
    auto visit = [&](uint32_t k) {
      if (!reached_[k] && boxesOverlap(boxes_[k].min, boxes_[k].max, min, max)) reached_[k] = 1;
    };
    if (layerCount_ == 0) {
      for (uint32_t k = 0; k < boxes_.size(); ++k) visit(k);
      return true;
    }
    auto [first, last] = layerRange(min.y, max.y);
    for (int i = first; i <= last; ++i) {
      const Layer& l = layers_[size_t(i)];
      if (l.boxes.empty() || !boxesOverlap(l.bounds.min, l.bounds.max, min, max)) continue;
      for (uint32_t k : l.boxes) visit(k);
    }
    return true;
  }
  // Marks the bodies' boxes that overlap one another as reached.
  void reachEachOther() {
    // Sorted by their lowest point, each box only meets the boxes that start
    // below its top.
    order_.resize(boxes_.size());
    for (uint32_t k = 0; k < order_.size(); ++k) order_[k] = k;
    std::sort(order_.begin(), order_.end(), [this](uint32_t a, uint32_t b) {
      return boxes_[a].min.y < boxes_[b].min.y || (boxes_[a].min.y == boxes_[b].min.y && a < b);
    });
    for (size_t i = 0; i < order_.size(); ++i) {
      const Box& a = boxes_[order_[i]];
      for (size_t j = i + 1; j < order_.size() && boxes_[order_[j]].min.y <= a.max.y; ++j) {
        const Box& b = boxes_[order_[j]];
        if (!(a.debris && b.debris) && boxesOverlap(a.min, a.max, b.min, b.max))
          reached_[order_[i]] = reached_[order_[j]] = 1;
      }
    }
  }
  bool reached(int box) const { return box >= 0 && reached_[size_t(box)] != 0; }

  // Whether a sphere may overlap any body's box.
  bool touches(Vec3 centre, float radius) const {
    if (!any_ || !overlaps(unionMin_, unionMax_, centre, radius)) return false;
    if (layerCount_ == 0) {
      for (const Box& b : boxes_)
        if (overlaps(b.min, b.max, centre, radius)) return true;
      return false;
    }
    auto [first, last] = layerRange(centre.y - radius, centre.y + radius);
    for (int i = first; i <= last; ++i) {
      const Layer& l = layers_[size_t(i)];
      if (l.boxes.empty() || !overlaps(l.bounds.min, l.bounds.max, centre, radius)) continue;
      for (uint32_t k : l.boxes)
        if (seenFirst(k, i, first) && overlaps(boxes_[k].min, boxes_[k].max, centre, radius))
          return true;
    }
    return false;
  }

 private:
  static constexpr float kLayerHeight = 1.0f;
  static constexpr int kMaxLayers = 256;
  struct Box {
    Vec3 min, max;
    bool debris = false;
  };
  // The boxes reaching into one slice of heights, and their bounds for a
  // quick miss.
  struct Layer {
    std::vector<uint32_t> boxes;
    Box bounds{};
    void add(uint32_t index, const Box& b) {
      if (boxes.empty()) {
        bounds = b;
      } else {
        bounds.min = {std::fmin(bounds.min.x, b.min.x), std::fmin(bounds.min.y, b.min.y),
                      std::fmin(bounds.min.z, b.min.z)};
        bounds.max = {std::fmax(bounds.max.x, b.max.x), std::fmax(bounds.max.y, b.max.y),
                      std::fmax(bounds.max.z, b.max.z)};
      }
      boxes.push_back(index);
    }
  };
  // A box spanning several layers is looked at in the first one a query
  // meets it in: where it starts, or the query's first layer.
  bool seenFirst(uint32_t box, int layer, int queryFirst) const {
    return layer == queryFirst || firstLayer_[box] == layer;
  }
  std::pair<int, int> layerRange(float lo, float hi) const {
    const int last = layerCount_ - 1;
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
  std::vector<uint8_t> reached_;  // per box: something else can touch it this step
  std::vector<uint32_t> order_;
  std::vector<int> firstLayer_;  // per box: the layer holding its lowest point
  std::vector<Layer> layers_;    // kept between steps, so no allocation once warm
  int layerCount_ = 0;
  Vec3 unionMin_{}, unionMax_{};
  float layerHeight_ = 1;
  bool any_ = false;
};

}  // namespace rt
