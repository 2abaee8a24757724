// Conversions between our math types and Bullet's. Internal to the physics
// layer: nothing outside runtime/physics includes Bullet headers.
#pragma once

#include <btBulletDynamicsCommon.h>

#include "runtime/math/math.h"

namespace rt {

inline btVector3 toBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline btQuaternion toBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Vec3 toRt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline Quat toRt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

inline float maxAbsComponent(Vec3 v) {
  return std::fmax(std::fabs(v.x), std::fmax(std::fabs(v.y), std::fabs(v.z)));
}

}  // namespace rt
