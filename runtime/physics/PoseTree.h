// PoseTree: the world poses of the kinematic colliders' objects and of all
// their parents, computed each step only where a dynamic body can reach.
//
// Each node knows how far its colliders and those of its children can reach
// from its origin (whatever the children's rotations), so a turning ring far
// from the ball is skipped with all its pieces after one pose computation.
// Internal to runtime/physics.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/math/math.h"
#include "runtime/physics/BodySlot.h"
#include "runtime/physics/ReachRegion.h"

namespace rt {

class SceneObject;

struct PoseNode {
  SceneObject* object = nullptr;
  SceneObject* parentObject = nullptr;  // object->parent() when the tree was built
  int32_t parent = -1;                  // index of the parent's node
  uint32_t subtreeEnd = 0;              // index past this node's descendants
  uint32_t firstSlot = 0, slotCount = 0;
  uint64_t version = ~uint64_t(0);  // transform version the local values were read at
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
};

class PoseTree {
 public:
  // Nodes for these slots' objects and all their parents, depth first.
  void rebuild(const std::vector<BodySlot*>& slots);
  // Re-reads the local transforms that changed since the last call. False
  // when an object has a different parent: rebuild then.
  bool refresh();
  // A slot's reach changed (its shape did).
  void markReachDirty() { reachDirty_ = true; }

  // Calls near(slot, node), with the node's world pose computed, for every
  // slot on a node whose reach may touch the region; far subtrees are skipped
  // whole. The caller tests the slot's own shape.
  template <class Near>
  void sweep(const ReachRegion& region, Near&& near) {
    const uint32_t n = uint32_t(nodes_.size());
    for (uint32_t i = 0; i < n;) {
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
      if (!region.touches(node.position, node.reach * parentScale)) {
        i = node.subtreeEnd;
        continue;
      }
      for (uint32_t k = 0; k < node.slotCount; ++k) near(*slots_[node.firstSlot + k], node);
      ++i;
    }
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
  void recomputeReach();

  std::vector<PoseNode> nodes_;
  std::vector<BodySlot*> slots_;  // grouped by node
  bool reachDirty_ = true;
};

}  // namespace rt
