/*
 * Keeps timed positions, oldest at the front, and makes a ribbon from them. simulate() adds at the
 * back, then trims the front by age and by length. ribbon() adds the live head to a copy, so the
 * stored points keep their spacing.
 */
#include "runtime/render/TrailRenderer.h"

#include "runtime/render/EffectsSystem.h"
#include "runtime/scene/SceneObject.h"
#include "runtime/scene/World.h"

namespace rt {

void TrailRenderer::onAttached() {
  world().system<EffectsSystem>();
  now_ = world().time().time;
}

void TrailRenderer::onActiveChanged(bool activeInHierarchy) {
  // A trail that comes back must not draw a streak from where it vanished.
  if (!activeInHierarchy) points_.clear();
}

void TrailRenderer::simulate(double now) {
  now_ = now;
  if (emitting && enabled()) {
    Vec3 head = transform().position();
    if (points_.empty() || Vec3::distance(points_.back().position, head) >= minVertexDistance)
      points_.push_back({head, now});
  }
  // A time of zero or less empties the trail, even of the point just added, whose age of 0 already
  // reaches the limit.
  float life = time > 0 ? time : 0;
  while (!points_.empty() && now - points_.front().time >= double(life)) points_.pop_front();

  if (maxLength > 0 && points_.size() > 1) {
    // Walk from the newest point back and cut the tail where the length runs out.
    float left = maxLength;
    for (size_t i = points_.size() - 1; i > 0; --i) {
      Vec3 a = points_[i].position;
      Vec3 b = points_[i - 1].position;
      float seg = Vec3::distance(a, b);
      if (seg >= left) {
        // With maxLength 1 and points 0.6 apart, the first segment leaves 0.4, so t is 0.67 in the
        // second: its older end moves there and becomes the tail.
        float t = seg > 1e-6f ? left / seg : 0;
        points_[i - 1].position = Vec3::lerp(a, b, t);
        points_.erase(points_.begin(), points_.begin() + long(i - 1));
        break;
      }
      left -= seg;
    }
  }
}

std::vector<TrailRenderer::Point> TrailRenderer::ribbon() const {
  std::vector<Point> out(points_.begin(), points_.end());
  if (emitting && enabled() && !out.empty()) {
    Vec3 head = transform().position();
    // A head on top of the last point would add a segment without a direction.
    if (Vec3::distance(out.back().position, head) > 1e-5f) out.push_back({head, now_});
  }
  if (out.size() < 2) out.clear();
  return out;
}

float TrailRenderer::length() const {
  float sum = 0;
  for (size_t i = 1; i < points_.size(); ++i)
    sum += Vec3::distance(points_[i].position, points_[i - 1].position);
  return sum;
}

}  // namespace rt
