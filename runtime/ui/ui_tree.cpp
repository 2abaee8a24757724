#include "runtime/ui/ui_tree.h"

#include <cmath>

#include "runtime/scene/SceneObject.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/RectMask.h"
#include "runtime/ui/RectTransform.h"

namespace rt {

namespace {

Mat4 withOffset(Mat4 m, const RectTransform* r) {
  if (r) {
    Vec2 d = r->drawOffset();
    m.m[12] += d.x;
    m.m[13] += d.y;
  }
  return m;
}

Rect boundsOf(const Mat4& m, const Rect& r) {
  Vec3 c[4] = {m.transformPoint({r.x, r.y, 0}), m.transformPoint({r.x, r.y + r.height, 0}),
               m.transformPoint({r.x + r.width, r.y + r.height, 0}),
               m.transformPoint({r.x + r.width, r.y, 0})};
  Vec2 lo{c[0].x, c[0].y}, hi = lo;
  for (const Vec3& p : c) {
    lo = {std::fmin(lo.x, p.x), std::fmin(lo.y, p.y)};
    hi = {std::fmax(hi.x, p.x), std::fmax(hi.y, p.y)};
  }
  return Rect::fromMinMax(lo, hi);
}

void visit(SceneObject& o, int parentIndex, bool isRoot, std::vector<UiNode>& out) {
  if (!o.activeSelf()) return;
  RectTransform* rect = nullptr;
  CanvasGroup* group = nullptr;
  bool masks = false;
  // One pass over the components finds everything the node needs.
  for (auto& c : o.components()) {
    Component* comp = c.get();
    if (comp->isBeingDestroyed()) continue;
    if (!rect)
      if (auto* r = dynamic_cast<RectTransform*>(comp)) {
        rect = r;
        continue;
      }
    if (!group)
      if (auto* g = dynamic_cast<CanvasGroup*>(comp)) {
        if (g->enabled()) group = g;
        continue;
      }
    if (auto* m = dynamic_cast<RectMask*>(comp))
      if (m->enabled()) masks = true;
  }
  // A nested canvas is a tree of its own.
  if (!isRoot && rect && rect->isCanvasRoot()) return;

  UiNode node;
  node.object = &o;
  node.rect = rect;
  const Mat4 local = o.transform().localMatrix();
  if (parentIndex < 0) {
    node.canvasMatrix = local;
    node.drawMatrix = withOffset(local, rect);
  } else {
    const UiNode& parent = out[size_t(parentIndex)];
    node.canvasMatrix = parent.canvasMatrix * local;
    node.drawMatrix = parent.drawMatrix * withOffset(local, rect);
    node.alpha = parent.alpha;
    node.blocksRaycasts = parent.blocksRaycasts;
    node.interactable = parent.interactable;
    node.clipped = parent.clipped;
    node.clip = parent.clip;
    node.depth = parent.depth + 1;
  }
  if (group) {
    node.alpha *= group->alpha();
    node.blocksRaycasts = node.blocksRaycasts && group->blocksRaycasts();
    node.interactable = node.interactable && group->interactable();
  }
  if (masks && rect) {
    Rect mine = boundsOf(node.canvasMatrix, rect->rect());
    node.clip = node.clipped ? node.clip.intersect(mine) : mine;
    node.clipped = true;
  }
  int index = int(out.size());
  out.push_back(node);
  for (size_t i = 0; i < o.childCount(); ++i) visit(*o.child(i), index, false, out);
}

}  // namespace

void collectUiNodes(Canvas& canvas, std::vector<UiNode>& out) {
  out.clear();
  canvas.refresh();
  SceneObject& root = canvas.object();
  if (!root.activeInHierarchy() || !canvas.enabled()) return;
  visit(root, -1, true, out);
}

bool nodeLocalPoint(const UiNode& node, Vec2 canvasPoint, Vec2& local) {
  // The widget's plane is origin + u * X + v * Y; seen straight along the
  // canvas's z axis that is a 2 x 2 system in x and y. Its determinant is 0
  // when the plane is edge-on or the widget is scaled to nothing.
  const float* m = node.canvasMatrix.m;
  float ax = m[0], ay = m[1];  // image of the local x axis
  float bx = m[4], by = m[5];  // image of the local y axis
  float det = ax * by - bx * ay;
  if (!(std::fabs(det) > 1e-9f)) return false;
  float px = canvasPoint.x - m[12], py = canvasPoint.y - m[13];
  local = {(px * by - bx * py) / det, (ax * py - px * ay) / det};
  return true;
}

}  // namespace rt
