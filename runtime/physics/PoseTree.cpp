#include "runtime/physics/PoseTree.h"

#include <algorithm>
#include <unordered_map>

#include "runtime/physics/bullet_convert.h"
#include "runtime/scene/SceneObject.h"

namespace rt {

void PoseTree::rebuild(const std::vector<BodySlot*>& slots) {
  // Gather every object and its parents, parents before children.
  std::unordered_map<SceneObject*, int> index;
  std::vector<SceneObject*> objects;
  std::vector<int> parentOf;
  std::vector<SceneObject*> chain;
  for (BodySlot* slot : slots) {
    chain.clear();
    SceneObject* o = slot->object;
    while (o && !index.count(o)) {
      chain.push_back(o);
      o = o->parent();
    }
    int parent = o ? index[o] : -1;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      index[*it] = int(objects.size());
      objects.push_back(*it);
      parentOf.push_back(parent);
      parent = int(objects.size()) - 1;
    }
  }

  // Depth-first order, children in the order they were met, so a far node's
  // whole subtree is one range to skip.
  const int count = int(objects.size());
  std::vector<std::vector<int>> children(static_cast<size_t>(count));
  std::vector<int> roots;
  for (int i = 0; i < count; ++i)
    (parentOf[size_t(i)] < 0 ? roots : children[size_t(parentOf[size_t(i)])]).push_back(i);
  std::vector<int> newIndex(size_t(count), -1);
  nodes_.assign(size_t(count), PoseNode{});
  int next = 0;
  struct Visit {
    int node;
    size_t child;
  };
  std::vector<Visit> stack;
  for (int root : roots) {
    stack.push_back({root, 0});
    newIndex[size_t(root)] = next++;
    while (!stack.empty()) {
      Visit& top = stack.back();
      const auto& kids = children[size_t(top.node)];
      if (top.child < kids.size()) {
        int kid = kids[top.child++];
        newIndex[size_t(kid)] = next++;
        stack.push_back({kid, 0});
      } else {
        nodes_[size_t(newIndex[size_t(top.node)])].subtreeEnd = uint32_t(next);
        stack.pop_back();
      }
    }
  }
  for (int i = 0; i < count; ++i) {
    PoseNode& node = nodes_[size_t(newIndex[size_t(i)])];
    node.object = objects[size_t(i)];
    node.parentObject = node.object->parent();
    node.parent = parentOf[size_t(i)] < 0 ? -1 : newIndex[size_t(parentOf[size_t(i)])];
  }

  // Slots grouped by node, in their given order within a node.
  slots_.assign(slots.begin(), slots.end());
  for (BodySlot* slot : slots_) slot->node = newIndex[size_t(index[slot->object])];
  std::stable_sort(slots_.begin(), slots_.end(),
                   [](const BodySlot* a, const BodySlot* b) { return a->node < b->node; });
  for (uint32_t k = 0; k < slots_.size(); ++k) {
    PoseNode& node = nodes_[size_t(slots_[k]->node)];
    if (node.slotCount == 0) node.firstSlot = k;
    ++node.slotCount;
  }
  reachDirty_ = true;
}

bool PoseTree::refresh() {
  // Children before parents: a node's object is known to be alive once one
  // of its children (or its own collider) still hangs under it, so a parent
  // that was destroyed after its child moved away is never touched.
  for (size_t i = nodes_.size(); i-- > 0;) {
    PoseNode& node = nodes_[i];
    if (node.object->parent() != node.parentObject) return false;
    const Transform& t = node.object->transform();
    if (t.version() == node.version) continue;
    node.version = t.version();
    Vec3 position = t.localPosition();
    Vec3 scale = t.localScale();
    if (!(position == node.localPosition) || !(scale == node.localScale)) reachDirty_ = true;
    node.localPosition = position;
    node.localRotation = t.localRotation();
    node.localScale = scale;
    node.localMaxScale = maxAbsComponent(scale);
  }
  if (reachDirty_) recomputeReach();
  return true;
}

void PoseTree::recomputeReach() {
  for (PoseNode& node : nodes_) node.ownReach = node.childReach = 0;
  for (const BodySlot* slot : slots_) {
    PoseNode& node = nodes_[size_t(slot->node)];
    node.ownReach = std::max(node.ownReach, slot->localReach);
  }
  for (size_t i = nodes_.size(); i-- > 0;) {
    PoseNode& node = nodes_[i];
    node.reach = node.localMaxScale * std::max(node.ownReach, node.childReach);
    if (node.parent >= 0) {
      PoseNode& p = nodes_[size_t(node.parent)];
      p.childReach = std::max(p.childReach, node.localPosition.length() + node.reach);
    }
  }
  reachDirty_ = false;
}

}  // namespace rt
