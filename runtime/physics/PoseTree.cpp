#include "runtime/physics/PoseTree.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <unordered_map>

#include "runtime/physics/bullet_convert.h"
#include "runtime/scene/SceneObject.h"

namespace rt {

void PoseTree::rebuild(const std::vector<BodySlot*>& slots) {
  releaseMarks();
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
  cells_.assign(size_t(count), nullptr);
  // Every node is read at the first refresh.
  marks_.assign(size_t(count), Transform::kMoved);
  for (int i = 0; i < count; ++i) {
    const size_t at = size_t(newIndex[size_t(i)]);
    PoseNode& node = nodes_[at];
    node.object = objects[size_t(i)];
    node.parentObject = node.object->parent();
    node.parent = parentOf[size_t(i)] < 0 ? -1 : newIndex[size_t(parentOf[size_t(i)])];
    cells_[at] = node.object->trackingCell();
    node.object->transform().setChangeMark(&marks_[at]);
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

  // Height indexes for the nodes with many children, and for the roots.
  heights_.clear();
  rootHeights_ = -1;
  auto childCount = [this](uint32_t first, uint32_t end) {
    uint32_t n = 0;
    for (uint32_t c = first; c < end; c = nodes_[c].subtreeEnd) ++n;
    return n;
  };
  if (childCount(0, uint32_t(count)) >= kIndexedChildren) {
    rootHeights_ = int32_t(heights_.size());
    heights_.emplace_back();
  }
  for (uint32_t i = 0; i < uint32_t(count); ++i) {
    PoseNode& node = nodes_[i];
    if (childCount(i + 1, node.subtreeEnd) < kIndexedChildren) continue;
    node.heights = int32_t(heights_.size());
    heights_.emplace_back();
  }
  candidates_.clear();
  hierarchySeen_ = ~uint64_t(0);
  reachDirty_ = true;
}

PoseTree::~PoseTree() { releaseMarks(); }

void PoseTree::releaseMarks() {
  for (size_t i = 0; i < nodes_.size(); ++i) {
    if (!cells_[i] || !*cells_[i]) continue;  // gone with its object
    Transform& t = nodes_[i].object->transform();
    if (t.changeMark() == &marks_[i]) t.setChangeMark(nullptr);
  }
}

bool PoseTree::refresh(uint64_t hierarchyVersion) {
  const uint32_t n = uint32_t(nodes_.size());
  if (hierarchyVersion != hierarchySeen_) {
    // Something moved to another parent: every node is checked, each object
    // read only once its own tracking cell says it still exists (a parent
    // destroyed after its collider child moved away is never touched).
    // Without such a move, every node still hangs where it did, above a live
    // collider.
    for (uint32_t i = 0; i < n; ++i)
      if (!*cells_[i] || nodes_[i].object->parent() != nodes_[i].parentObject) return false;
    hierarchySeen_ = hierarchyVersion;
  }
  // Only the transforms marked as moved are read now; those only turned
  // about their vertical are read when a sweep comes near them.
  constexpr uint64_t kMovedBytes = 0x0101010101010101ull * Transform::kMoved;
  for (uint32_t i = 0; i < n; i += 8) {
    uint64_t word = 0;
    std::memcpy(&word, marks_.data() + i, std::min<size_t>(8, n - i));
    if (!(word & kMovedBytes)) continue;
    for (uint32_t k = i; k < std::min(n, i + 8); ++k)
      if (marks_[k] & Transform::kMoved) readLocals(k);
  }
  if (reachDirty_) recomputeReach();
  return true;
}

void PoseTree::readLocals(uint32_t i) {
  PoseNode& node = nodes_[i];
  marks_[i] = 0;
  const Transform& t = node.object->transform();
  Vec3 position = t.localPosition();
  Vec3 scale = t.localScale();
  if (!(position == node.localPosition)) {
    node.localPosition = position;
    reachDirty_ = true;
  }
  if (!(scale == node.localScale)) {
    node.localScale = scale;
    node.localMaxScale = maxAbsComponent(scale);
    reachDirty_ = true;
  }
  const Quat rotation = t.localRotation();
  // A tilt changes what the heights of the pieces below can be.
  if (turnsAboutVertical(rotation) != turnsAboutVertical(node.localRotation)) reachDirty_ = true;
  node.localRotation = rotation;
}

void PoseTree::readRotation(uint32_t i) {
  marks_[i] = 0;
  nodes_[i].localRotation = nodes_[i].object->transform().localRotation();
}

void PoseTree::indexHeights(HeightIndex& index, int32_t parent, uint32_t first, uint32_t end) {
  const float parentScale = parent < 0 ? 1 : nodes_[size_t(parent)].chainScale;
  index.entries.clear();
  index.widest = 0;
  index.valid = false;
  for (uint32_t c = first; c < end; c = nodes_[c].subtreeEnd) {
    const PoseNode& node = nodes_[c];
    const float r = node.reach * parentScale + kHeightSlack;
    const float low = node.position.y - r, high = node.position.y + r;
    // A NaN height (a broken transform) cannot be sorted: the children are
    // then visited one by one, as without an index.
    if (!(low <= high)) return;
    index.entries.push_back({low, high, c});
  }
  std::sort(index.entries.begin(), index.entries.end(),
            [](const HeightIndex::Entry& a, const HeightIndex::Entry& b) { return a.low < b.low; });
  for (const auto& e : index.entries) index.widest = std::max(index.widest, e.high - e.low);
  index.valid = true;
}

void PoseTree::recomputeReach() {
  // World scales as the sweep computes them, parents first.
  for (PoseNode& node : nodes_) {
    node.ownReach = node.childReach = 0;
    node.slabScale = node.parent < 0
                         ? node.localScale
                         : Vec3::scale(nodes_[size_t(node.parent)].slabScale, node.localScale);
    node.slabLow = std::numeric_limits<float>::infinity();
    node.slabHigh = -std::numeric_limits<float>::infinity();
    node.slabValid = true;
  }
  for (const BodySlot* slot : slots_) {
    PoseNode& node = nodes_[size_t(slot->node)];
    node.ownReach = std::max(node.ownReach, slot->localReach);
    // The shape's heights about the object, as built for the scale the
    // object has now (one built for another scale is rebuilt by the sweep,
    // which must then see it).
    if (!(slot->shapeScale == node.slabScale)) {
      node.slabValid = false;
      continue;
    }
    node.slabLow = std::min(node.slabLow, slot->scaledCenter.y + slot->boundsMin.y());
    node.slabHigh = std::max(node.slabHigh, slot->scaledCenter.y + slot->boundsMax.y());
  }
  for (size_t i = nodes_.size(); i-- > 0;) {
    PoseNode& node = nodes_[i];
    node.reach = node.localMaxScale * std::max(node.ownReach, node.childReach);
    if (!(node.slabLow <= node.slabHigh)) node.slabValid = false;  // NaN
    if (node.parent < 0) continue;
    PoseNode& p = nodes_[size_t(node.parent)];
    p.childReach = std::max(p.childReach, node.localPosition.length() + node.reach);
    if (!node.slabValid || !turnsAboutVertical(node.localRotation)) {
      p.slabValid = false;
      continue;
    }
    // Turned about the vertical only, a child keeps its heights.
    const float offset = p.slabScale.y * node.localPosition.y;
    p.slabLow = std::min(p.slabLow, offset + node.slabLow);
    p.slabHigh = std::max(p.slabHigh, offset + node.slabHigh);
  }
  ++layout_;
  reachDirty_ = false;
}

}  // namespace rt
