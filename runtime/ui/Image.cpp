#include "runtime/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "runtime/ui/RectTransform.h"

namespace rt {

namespace {
void addQuad(std::vector<Vec2>& out, Vec2 lo, Vec2 hi) {
  out.insert(out.end(), {lo, {hi.x, lo.y}, hi, lo, hi, {lo.x, hi.y}});
}

// Where the ray from the rectangle's centre at `degrees` leaves it. Angles
// are measured with the rectangle squashed to a square, so a quarter fill is
// exactly one quadrant and an eighth reaches the corner, whatever the aspect.
Vec2 boundaryPoint(const Rect& r, float degrees) {
  float a = degrees * kDegToRad;
  Vec2 d{std::cos(a), std::sin(a)};
  float t = 0.5f / std::max(std::fabs(d.x), std::fabs(d.y));
  return r.center() + Vec2{d.x * t * r.width, d.y * t * r.height};
}

float originDegrees(Image::FillOrigin o) {
  switch (o) {
    case Image::FillOrigin::Right:
      return 0;
    case Image::FillOrigin::Top:
      return 90;
    case Image::FillOrigin::Left:
      return 180;
    case Image::FillOrigin::Bottom:
      return 270;
  }
  return 270;
}
}  // namespace

void Image::setFillAmount(float amount) {
  fillAmount_ = std::isnan(amount) ? 0.0f : clamp01(amount);
}

void Image::setNativeSize() {
  if (!sprite_) return;
  rectTransform().setSize(sprite_->nativeSize());
}

void Image::fillTriangles(const Rect& r, std::vector<Vec2>& out) const {
  out.clear();
  float f = fillAmount_;
  if (type_ == Type::Simple || f >= 1) {
    addQuad(out, r.min(), r.max());
    return;
  }
  if (f <= 0) return;
  Vec2 lo = r.min(), hi = r.max();
  switch (fillMethod_) {
    case FillMethod::Horizontal:
      if (fillOrigin_ == FillOrigin::Right)
        lo.x = hi.x - r.width * f;
      else
        hi.x = lo.x + r.width * f;
      addQuad(out, lo, hi);
      return;
    case FillMethod::Vertical:
      if (fillOrigin_ == FillOrigin::Top)
        lo.y = hi.y - r.height * f;
      else
        hi.y = lo.y + r.height * f;
      addQuad(out, lo, hi);
      return;
    case FillMethod::Radial360: {
      // A fan from the centre: between two boundary points on the same edge
      // the filled region is exactly one triangle, so the fan needs only the
      // start, the corners passed on the way, and the end.
      float start = originDegrees(fillOrigin_);
      float dir = fillClockwise_ ? -1.0f : 1.0f;
      float sweep = 360.0f * f;
      std::vector<float> steps{0.0f};
      for (float phi : {45.0f, 135.0f, 225.0f, 315.0f}) {  // the corners
        float s = std::fmod(dir * (phi - start), 360.0f);
        if (s < 0) s += 360.0f;
        if (s > 0 && s < sweep) steps.push_back(s);
      }
      steps.push_back(sweep);
      std::sort(steps.begin(), steps.end());
      Vec2 c = r.center();
      for (size_t i = 0; i + 1 < steps.size(); ++i) {
        Vec2 a = boundaryPoint(r, start + dir * steps[i]);
        Vec2 b = boundaryPoint(r, start + dir * steps[i + 1]);
        out.insert(out.end(), {c, a, b});
      }
      return;
    }
  }
}

}  // namespace rt
