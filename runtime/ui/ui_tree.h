// The interface tree of a canvas as the renderer draws it and the event
// system hit-tests it: active objects in pre-order (an object, then its
// children in index order; later nodes are drawn on top), each with its
// matrices, group alpha and clip rectangle already worked out.
#pragma once

#include <vector>

#include "runtime/math/math.h"
#include "runtime/ui/Rect.h"

namespace rt {

class Canvas;
class RectTransform;
class SceneObject;

struct UiNode {
  SceneObject* object = nullptr;
  RectTransform* rect = nullptr;  // nullptr for plain objects (3D meshes under a tile)
  Mat4 canvasMatrix;              // object space -> canvas units (layout, hits)
  Mat4 drawMatrix;                // canvasMatrix with draw offsets (what to draw)
  float alpha = 1;                // product of the CanvasGroup alphas on the way down
  bool blocksRaycasts = true;     // no CanvasGroup above turned raycasts off
  bool interactable = true;       // no CanvasGroup above turned interaction off
  bool clipped = false;           // a RectMask at or above clips this node
  Rect clip;                      // the clip rectangle in canvas units, when clipped
  int depth = 0;                  // 0 for the canvas root
};

// Replaces `out` with the canvas's active objects in draw order. Objects under
// a nested Canvas are left to that canvas. Reuse `out` across frames to avoid
// allocations.
void collectUiNodes(Canvas& canvas, std::vector<UiNode>& out);

// Where a canvas-space point meets a node's plane, in the node's own space;
// false when the plane is edge-on.
bool nodeLocalPoint(const UiNode& node, Vec2 canvasPoint, Vec2& local);

}  // namespace rt
