// PoseTree: the world poses of the kinematic colliders' objects and of all
// their parents, computed each step only where a dynamic body can reach.
//
// Each node knows how far its colliders and those of its children can reach
// from its origin (whatever the children's rotations), so a turning ring far
// from the ball is skipped with all its pieces. A node with many children
// (the rings of a tower, or the tower's roots) keeps them sorted by the
// heights their reach spans while it stays where it is, so a step looks only
// at the few within the bodies' heights instead of at every one.
//
// A step's cost follows what changed and what is near, not the tower's size:
// each node's transform marks a byte of the tree when it changes, refresh
// reads only the transforms marked as moved, and a transform only turned
// about its vertical (a turning ring) is read when the sweep comes near it.
// Internal to runtime/physics.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/math/math.h"
#include "runtime/physics/BodySlot.h"
#include "runtime/physics/ReachRegion.h"

namespace rt {

class SceneObject;
class Tracked;

struct PoseNode {
  SceneObject* object = nullptr;
  SceneObject* parentObject = nullptr;  // object->parent() when the tree was built
  int32_t parent = -1;                  // index of the parent's node
  uint32_t subtreeEnd = 0;              // index past this node's descendants
  uint32_t firstSlot = 0, slotCount = 0;
  int32_t heights = -1;  // its children's HeightIndex, for a node with many
  Vec3 localPosition{};
  Quat localRotation{};
  Vec3 localScale{1, 1, 1};
  float localMaxScale = 1;
  float ownReach = 0;    // farthest collider point on this object, object units
  float reach = 0;       // of the whole subtree, in the parent's units before its scale
  float childReach = 0;  // scratch for the reach pass
  // World pose, valid for the nodes visited by the last sweep.
  Vec3 position{};
  Quat rotation{};
  Vec3 scale{1, 1, 1};
  float chainScale = 1;  // product of the largest scale axes from the root down to here
  // The heights of the subtree's shapes about the node, while every turn
  // below it is about the vertical and its world scale is slabScale: then,
  // turned about the vertical itself, the node's pieces reach from
  // position.y + slabLow to position.y + slabHigh.
  Vec3 slabScale{1, 1, 1};
  float slabLow = 0, slabHigh = 0;
  bool slabValid = false;
};

// Whether a rotation turns about the vertical axis only (as rings turn).
inline bool turnsAboutVertical(const Quat& q) { return q.x == 0 && q.z == 0; }

class PoseTree {
 public:
  // A node with at least this many children keeps them sorted by height.
  static constexpr uint32_t kIndexedChildren = 8;

  PoseTree() = default;
  ~PoseTree();
  PoseTree(const PoseTree&) = delete;
  PoseTree& operator=(const PoseTree&) = delete;

  // Nodes for these slots' objects and all their parents, depth first.
  void rebuild(const std::vector<BodySlot*>& slots);
  // Re-reads the local transforms that changed since the last call. False
  // when an object has a different parent or was destroyed: rebuild then.
  // Both can only happen once an object moved to another parent, which the
  // world's hierarchy version tells; while it stays, no object is checked.
  bool refresh(uint64_t hierarchyVersion);
  // A slot's reach changed (its shape did).
  void markReachDirty() { reachDirty_ = true; }

  // Calls near(slot, node), with the node's world pose computed, for every
  // slot on a node whose reach may touch the region, in the nodes' depth-
  // first order; far subtrees are skipped whole. The caller tests the slot's
  // own shape.
  template <class Near>
  void sweep(const ReachRegion& region, Near&& near) {
    if (region.empty() || nodes_.empty()) return;
    region.heights(regionLow_, regionHigh_);
    visitChildren(region, near, -1, 0, uint32_t(nodes_.size()));
  }

  // The same products as Quat's, inlined for the per-step pass.
  static Quat multiply(const Quat& a, const Quat& b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
  }
  static Vec3 rotate(const Quat& q, Vec3 v) {
    Vec3 u{q.x, q.y, q.z};
    Vec3 t = cross(u, v) * 2.0f;
    return v + t * q.w + cross(u, t);
  }
  static Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }

  size_t nodeCount() const { return nodes_.size(); }
  size_t slotCount() const { return slots_.size(); }

 private:
  // The children of one node (or the roots), sorted by the lowest point of
  // their reach spheres, made while the parent's pose and the tree's layout
  // stay as they were for two sweeps in a row.
  struct HeightIndex {
    struct Entry {
      float low, high;
      uint32_t node;
    };
    // What the entries were measured under (and the last sweep saw).
    struct Key {
      Vec3 position{};
      Quat rotation{};
      Vec3 scale{};
      float chainScale = 0;
      uint64_t layout = 0;
      bool operator==(const Key& o) const {
        return position == o.position && rotation == o.rotation && scale == o.scale &&
               chainScale == o.chainScale && layout == o.layout;
      }
    };
    std::vector<Entry> entries;
    float widest = 0;  // the largest high - low among the entries
    Key key, lastSeen;
    bool valid = false, seen = false;
  };
  // Candidates' heights are widened by this much (metres) so rounding in
  // the exact reach test never makes the index miss one.
  static constexpr float kHeightSlack = 0.01f;

  void releaseMarks();
  void readLocals(uint32_t i);
  void readRotation(uint32_t i);
  void recomputeReach();
  void indexHeights(HeightIndex& index, int32_t parent, uint32_t first, uint32_t end);

  // The world pose of node i from its parent's; returns the scale its reach
  // is multiplied by.
  float pose(uint32_t i) {
    if (marks_[i]) readRotation(i);
    PoseNode& node = nodes_[i];
    float parentScale = 1;
    if (node.parent < 0) {
      node.position = node.localPosition;
      node.rotation = node.localRotation;
      node.scale = node.localScale;
    } else {
      // Unit quaternions multiplied stay unit to rounding over a few
      // levels, so there is no normalizing here.
      const PoseNode& p = nodes_[size_t(node.parent)];
      node.rotation = multiply(p.rotation, node.localRotation);
      node.scale = Vec3::scale(p.scale, node.localScale);
      node.position = p.position + rotate(p.rotation, Vec3::scale(p.scale, node.localPosition));
      parentScale = p.chainScale;
    }
    node.chainScale = parentScale * node.localMaxScale;
    return parentScale;
  }

  HeightIndex::Key keyOf(int32_t parent) const {
    HeightIndex::Key k;
    if (parent >= 0) {
      const PoseNode& p = nodes_[size_t(parent)];
      k.position = p.position;
      k.rotation = p.rotation;
      k.scale = p.scale;
      k.chainScale = p.chainScale;
    }
    k.layout = layout_;
    return k;
  }

  template <class Near>
  void visit(const ReachRegion& region, Near& near, uint32_t i) {
    const float parentScale = pose(i);
    PoseNode& node = nodes_[i];
    // Above or below every body: out of reach, whatever its turn about the
    // vertical (the pieces' own tests would all fail on their heights).
    if (node.slabValid && turnsAboutVertical(node.rotation) && node.scale == node.slabScale &&
        (node.position.y + node.slabLow > regionHigh_ + kHeightSlack ||
         node.position.y + node.slabHigh < regionLow_ - kHeightSlack))
      return;
    if (!region.touches(node.position, node.reach * parentScale)) return;
    for (uint32_t k = 0; k < node.slotCount; ++k) near(*slots_[node.firstSlot + k], node);
    if (i + 1 < node.subtreeEnd) visitChildren(region, near, int32_t(i), i + 1, node.subtreeEnd);
  }

  // The children of `parent` (-1: the roots), which take the nodes from
  // `first` to `end`.
  template <class Near>
  void visitChildren(const ReachRegion& region, Near& near, int32_t parent, uint32_t first,
                     uint32_t end) {
    const int32_t h = parent < 0 ? rootHeights_ : nodes_[size_t(parent)].heights;
    if (h < 0) {
      for (uint32_t c = first; c < end; c = nodes_[c].subtreeEnd) visit(region, near, c);
      return;
    }
    HeightIndex& index = heights_[size_t(h)];
    const HeightIndex::Key key = keyOf(parent);
    if (!(index.valid && index.key == key)) {
      // Measured while visiting every child; kept once the parent stood
      // still for two sweeps.
      for (uint32_t c = first; c < end; c = nodes_[c].subtreeEnd) visit(region, near, c);
      if (index.seen && index.lastSeen == key) {
        indexHeights(index, parent, first, end);
        index.key = key;
      } else {
        index.valid = false;
      }
      index.lastSeen = key;
      index.seen = true;
      return;
    }
    // Those whose heights meet the region's, in their depth-first order.
    const auto& entries = index.entries;
    const float from = regionLow_ - index.widest;
    auto it = std::lower_bound(entries.begin(), entries.end(), from,
                               [](const HeightIndex::Entry& e, float y) { return e.low < y; });
    const size_t mark = candidates_.size();
    for (; it != entries.end() && it->low <= regionHigh_; ++it)
      if (it->high >= regionLow_) candidates_.push_back(it->node);
    // A few: sorted in place.
    for (size_t k = mark + 1; k < candidates_.size(); ++k)
      for (size_t j = k; j > mark && candidates_[j - 1] > candidates_[j]; --j)
        std::swap(candidates_[j - 1], candidates_[j]);
    // Deeper visits push theirs above `stop` and take them off again.
    const size_t stop = candidates_.size();
    for (size_t k = mark; k < stop; ++k) visit(region, near, candidates_[k]);
    candidates_.resize(mark);
  }

  std::vector<PoseNode> nodes_;
  std::vector<std::shared_ptr<Tracked*>> cells_;  // per node: cleared once its object is gone
  std::vector<uint8_t> marks_;  // per node: its transform's change mark
  std::vector<BodySlot*> slots_;                  // grouped by node
  std::vector<HeightIndex> heights_;
  int32_t rootHeights_ = -1;
  std::vector<uint32_t> candidates_;  // a stack of the visits in progress
  uint64_t hierarchySeen_ = ~uint64_t(0);  // the world's hierarchy version at the last refresh
  uint64_t layout_ = 0;               // bumped whenever reaches or local places change
  float regionLow_ = 0, regionHigh_ = 0;  // the heights the region spans, this sweep
  bool reachDirty_ = true;
};

}  // namespace rt
