// TrailRenderer: a fading ribbon behind a moving object.
//
// The trail is simulated after every frame's updates (by EffectsSystem, with or
// without a renderer): while emitting, a point is dropped where the object is
// whenever it has moved minVertexDistance from the last one; points older than
// `time` game seconds fall off the tail, and with maxLength > 0 the ribbon is
// also cut to that length. Width and colour go from start (at the object) to
// end (at the tail); the ribbon always faces the camera.
#pragma once

#include <deque>
#include <vector>

#include "runtime/math/math.h"
#include "runtime/render/Material.h"
#include "runtime/scene/Component.h"

namespace rt {

class TrailRenderer : public Component {
 public:
  struct Point {
    Vec3 position;
    double time;  // game time it was dropped
  };

  float time = 0.3f;       // seconds a point lives
  float maxLength = 0;     // metres; 0 means no length limit
  float minVertexDistance = 0.03f;
  float startWidth = 0.25f;
  float endWidth = 0.0f;
  Color startColor = Color::white();
  Color endColor = Color::white().withAlpha(0);
  // Optional; its colour tints the ribbon and its blend mode is used
  // (Transparent when none is given).
  MaterialPtr material;
  // While false no new points are dropped; the ribbon fades out as usual.
  bool emitting = true;

  // Drops every point at once (after a teleport, a respawn).
  void clear() { points_.clear(); }
  // Oldest first; the object's current position is the head when emitting.
  const std::deque<Point>& points() const { return points_; }
  // Points to draw, head (current position) last; empty when nothing shows.
  std::vector<Point> ribbon() const;
  float length() const;

  // One simulation step at game time `now` (EffectsSystem calls it).
  void simulate(double now);

 protected:
  void onActiveChanged(bool activeInHierarchy) override;
  void onAttached() override;

 private:
  std::deque<Point> points_;
  double now_ = 0;
};

}  // namespace rt
