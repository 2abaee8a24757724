/*
 * Builds and applies the vectors, rotations and 4x4 matrices of a left-handed space with column
 * vectors. Matrices are stored column by column, so m[12] to m[14] hold the translation that
 * at(0..2, 3) reads. The builders fill in only the entries that differ from a default Mat4, which
 * they rely on being the identity. Euler angles are in degrees, and euler() and eulerAngles() must
 * agree on one rotation order.
 */
#include "runtime/math/math.h"

#include <algorithm>

namespace rt {

// Lands exactly on b once it is within maxStep, so repeated calls do not overshoot. From (0, 0, 0)
// to (10, 0, 0) with a step of 3, the factor is 0.3 and the result (3, 0, 0). The zero test
// prevents a division by zero when maxStep is negative.
Vec3 Vec3::moveTowards(Vec3 a, Vec3 b, float maxStep) {
  Vec3 d = b - a;
  float dist = d.length();
  if (dist <= maxStep || dist == 0.0f) return b;
  return a + d * (maxStep / dist);
}

// The rightmost factor acts first: a vector turns about z, then x, then y. eulerAngles() undoes
// this very order, so change both together.
Quat Quat::euler(Vec3 d) {
  return angleAxis(d.y, {0, 1, 0}) * angleAxis(d.x, {1, 0, 0}) * angleAxis(d.z, {0, 0, 1});
}

namespace {
// Brings an angle into 0 up to but not including 360. fmod keeps the sign, so -90 stays -90 and
// becomes 270. A tiny negative such as -0.000001 rounds to 360 when 360 is added, hence the second
// test.
float wrap360(float deg) {
  float r = std::fmod(deg, 360.0f);
  if (r < 0) r += 360.0f;
  if (r >= 360.0f) r -= 360.0f;
  return r;
}
}  // namespace

// Gives angles for the same rotation, not always the ones it was made from: asin keeps x within 90
// degrees of level, so euler({100, 0, 0}) comes back as about (80, 180, 180).
Vec3 Quat::eulerAngles() const {
  // Inverse of q = qy * qx * qz: read the rotation matrix R = Ry Rx Rz.
  Quat q = normalized();
  float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  // Row 1, column 2 of R is -sin(x).
  float m12 = 2.0f * (yz - wx);
  // Rounding can push the sine just past 1, where asin would return NaN.
  float sx = std::clamp(-m12, -1.0f, 1.0f);
  float ax = std::asin(sx);
  float ay, az;
  // Beyond about 89.2 degrees of x, both arguments of each atan2 below shrink towards zero and the
  // angles become noise.
  if (std::fabs(sx) < 0.9999f) {
    ay = std::atan2(2.0f * (xz + wy), 1.0f - 2.0f * (xx + yy));  // m02 / m22
    az = std::atan2(2.0f * (xy + wz), 1.0f - 2.0f * (xx + zz));  // m10 / m11
  } else {
    // Gimbal lock: fold the z rotation into y.
    ay = std::atan2(-2.0f * (xz - wy), 1.0f - 2.0f * (yy + zz));
    az = 0.0f;
  }
  return {wrap360(ax * kRadToDeg), wrap360(ay * kRadToDeg), wrap360(az * kRadToDeg)};
}

Mat4 Mat4::translation(Vec3 t) {
  Mat4 r;
  r.m[12] = t.x;
  r.m[13] = t.y;
  r.m[14] = t.z;
  return r;
}

Mat4 Mat4::scale(Vec3 s) {
  Mat4 r;
  r.m[0] = s.x;
  r.m[5] = s.y;
  r.m[10] = s.z;
  return r;
}

// Expects a unit quaternion: nothing is normalised here, and any other length would distort the
// result.
Mat4 Mat4::rotation(Quat q) {
  Mat4 r;
  float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  r.at(0, 0) = 1 - 2 * (yy + zz);
  r.at(0, 1) = 2 * (xy - wz);
  r.at(0, 2) = 2 * (xz + wy);
  r.at(1, 0) = 2 * (xy + wz);
  r.at(1, 1) = 1 - 2 * (xx + zz);
  r.at(1, 2) = 2 * (yz - wx);
  r.at(2, 0) = 2 * (xz - wy);
  r.at(2, 1) = 2 * (yz + wx);
  r.at(2, 2) = 1 - 2 * (xx + yy);
  return r;
}

// Equals translation * rotation * scale without the two products. Scale acts first, so it
// multiplies whole columns of the rotation.
Mat4 Mat4::trs(Vec3 t, Quat q, Vec3 s) {
  Mat4 r = rotation(q);
  for (int row = 0; row < 3; ++row) {
    r.at(row, 0) *= s.x;
    r.at(row, 1) *= s.y;
    r.at(row, 2) *= s.z;
  }
  r.m[12] = t.x;
  r.m[13] = t.y;
  r.m[14] = t.z;
  return r;
}

// The field of view is vertical; aspect, width over height, narrows x alone.
Mat4 Mat4::perspective(float fovYDegrees, float aspect, float zNear, float zFar) {
  Mat4 r;
  float f = 1.0f / std::tan(fovYDegrees * kDegToRad * 0.5f);
  r.m[0] = f / aspect;
  r.m[5] = f;
  // Left-handed: +z goes into the screen, mapped to clip depth -1..1.
  r.m[10] = (zFar + zNear) / (zFar - zNear);
  // Copies z into w, so the later divide by w shrinks distant things. With zNear 1 and zFar 3,
  // m[10] is 2 and m[14] is -3: z = 1 gives -1 / 1 = -1 and z = 3 gives 3 / 3 = 1.
  r.m[11] = 1.0f;
  r.m[14] = -2.0f * zFar * zNear / (zFar - zNear);
  r.m[15] = 0.0f;
  return r;
}

// Maps each range to -1..1 and leaves w at 1. With left 0 and right 1080, x = 0 gives -1 and x =
// 1080 gives 1. No range may be empty, as its length is a divisor.
Mat4 Mat4::orthographic(float left, float right, float bottom, float top, float zNear,
                        float zFar) {
  Mat4 r;
  r.m[0] = 2.0f / (right - left);
  r.m[5] = 2.0f / (top - bottom);
  r.m[10] = 2.0f / (zFar - zNear);
  r.m[12] = -(right + left) / (right - left);
  r.m[13] = -(top + bottom) / (top - bottom);
  r.m[14] = -(zFar + zNear) / (zFar - zNear);
  return r;
}

// In a * b, b acts on a point first.
Mat4 Mat4::operator*(const Mat4& o) const {
  Mat4 r;
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += at(row, k) * o.at(k, c);
      r.at(row, c) = s;
    }
  return r;
}

// Skips the fourth row and any divide by w, so a perspective matrix does not give finished screen
// positions here.
Vec3 Mat4::transformPoint(Vec3 p) const {
  return {at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3),
          at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3),
          at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)};
}

// Leaves out column 3: a direction has no position to translate.
Vec3 Mat4::transformVector(Vec3 v) const {
  return {at(0, 0) * v.x + at(0, 1) * v.y + at(0, 2) * v.z,
          at(1, 0) * v.x + at(1, 1) * v.y + at(1, 2) * v.z,
          at(2, 0) * v.x + at(2, 1) * v.y + at(2, 2) * v.z};
}

Mat4 Mat4::inverse() const {
  // Cofactor expansion of a general 4x4 matrix.
  const float* a = m;
  float inv[16];
  // inv holds the cofactors already transposed, so dividing by the determinant is all that
  // remains.
  inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] +
           a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
  inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] -
           a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
  inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] +
           a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
  inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] -
            a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
  inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] -
           a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
  inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] +
           a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
  inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] -
           a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
  inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] +
            a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
  inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] +
           a[5] * a[3] * a[14] + a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
  inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] -
           a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
  inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] +
            a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
  inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] -
            a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
  inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] -
           a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
  inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] +
           a[4] * a[3] * a[10] + a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
  inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] -
            a[4] * a[3] * a[9] - a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
  inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] +
            a[4] * a[2] * a[9] + a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
  // Reuses the cofactors of the first row, which sit in inv[0], inv[4], inv[8] and inv[12] after
  // the transpose.
  float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
  Mat4 r;
  // A matrix that cannot be inverted yields a default Mat4, with no error. The limit is absolute,
  // so a uniform scale of 1e-7, with determinant 1e-21, counts as singular too.
  if (std::fabs(det) < 1e-20f) return r;
  float id = 1.0f / det;
  for (int i = 0; i < 16; ++i) r.m[i] = inv[i] * id;
  return r;
}

}  // namespace rt
