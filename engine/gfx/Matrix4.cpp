/*
 * Builds the 4 by 4 matrices that take points from model space through view to clip space, and
 * multiplies, applies and inverts them. Points are column vectors, so the right-hand matrix of a
 * product acts first: a full chain reads projection, view, model from left to right. A new matrix
 * starts as the identity, and most builders rely on that for the cells they leave alone. Inverse
 * works on the flat array instead of going through at().
 */
#include "engine/gfx/Matrix4.h"

#include <cmath>
#include <numbers>

namespace qw::engine {

Matrix4 Matrix4::operator*(const Matrix4& o) const {
  Matrix4 r;
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += at(row, k) * o.at(k, col);
      r.at(row, col) = s;
    }
  return r;
}

Vector3 Matrix4::MultiplyPoint(Vector3 p) const {
  float x = at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3);
  float y = at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3);
  float z = at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3);
  float w = at(3, 0) * p.x + at(3, 1) * p.y + at(3, 2) * p.z + at(3, 3);
  // An affine matrix gives w = 1, so the divide changes nothing. Under Perspective w is the view
  // depth, so a point behind the camera has a negative w and comes out mirrored; at depth 0 the
  // undivided values are returned.
  if (w != 0) return {x / w, y / w, z / w};
  return {x, y, z};
}

Matrix4 Matrix4::TRS(Vector3 t, Quaternion r, Vector3 s) {
  Matrix4 out;
  // The rotated unit axes are the columns of the rotation matrix. Scaling whole columns makes the
  // scale act before the rotation: with no rotation, s.x = 2 and t.x = 5, the point x = 1 lands at
  // 2 + 5 = 7.
  Vector3 ax = r * Vector3{1, 0, 0}, ay = r * Vector3{0, 1, 0}, az = r * Vector3{0, 0, 1};
  for (int i = 0; i < 3; ++i) {
    out.at(i, 0) = ax[i] * s.x;
    out.at(i, 1) = ay[i] * s.y;
    out.at(i, 2) = az[i] * s.z;
    out.at(i, 3) = t[i];
  }
  return out;
}

Matrix4 Matrix4::View(Vector3 pos, Quaternion rot) {
  Quaternion inv = Quaternion::Inverse(rot);
  Vector3 ax = inv * Vector3{1, 0, 0}, ay = inv * Vector3{0, 1, 0}, az = inv * Vector3{0, 0, 1};
  // Undoing the camera means moving by -pos first and rotating back second, so the offset itself
  // must be rotated. An unrotated camera at z = -10 gives t.z = 10, which puts the world origin at
  // view depth 10.
  Vector3 t = inv * (-pos);
  Matrix4 out;
  for (int i = 0; i < 3; ++i) {
    out.at(i, 0) = ax[i];
    out.at(i, 1) = ay[i];
    out.at(i, 2) = az[i];
    out.at(i, 3) = t[i];
  }
  return out;
}

Matrix4 Matrix4::Perspective(float fovYDegrees, float aspect, float n, float f) {
  // Dividing by 360 rather than 180 halves the angle as it becomes radians: 90 degrees gives 1 /
  // tan(45 degrees) = 1.
  float t = 1.0f / std::tan(fovYDegrees * std::numbers::pi_v<float> / 360.0f);
  Matrix4 out;
  // The identity's 1 in the last cell has to go, or w would be depth + 1.
  out.m.fill(0);
  out.at(0, 0) = t / aspect;
  out.at(1, 1) = t;
  // View z runs forward: near maps to -1, far to +1, w is the view depth.
  out.at(2, 2) = (f + n) / (f - n);
  // With n = 1 and f = 3 the row is 2z - 3: z = 1 gives -1 / 1 = -1 and z = 3 gives 3 / 3 = 1. The
  // planes must differ, and n must be above 0 for depths to be told apart.
  out.at(2, 3) = -2 * f * n / (f - n);
  out.at(3, 2) = 1;
  return out;
}

Matrix4 Matrix4::Orthographic(float halfHeight, float aspect, float n, float f) {
  Matrix4 out;
  out.at(0, 0) = 1 / (halfHeight * aspect);
  out.at(1, 1) = 1 / halfHeight;
  // The last row stays the identity's, so w is 1 and depth is linear: n = 1, f = 3 gives z - 2,
  // again -1 to 1.
  out.at(2, 2) = 2 / (f - n);
  out.at(2, 3) = -(f + n) / (f - n);
  return out;
}

Matrix4 Matrix4::Inverse() const {
  // Cofactor expansion; the renderer inverts one matrix a frame.
  const auto& a = m;
  // Collects the transposed cofactors, not yet divided by the determinant.
  std::array<float, 16> inv{};
  inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
           a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
  inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] -
           a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
  inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
           a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
  inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] -
            a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
  inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] -
           a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
  inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
           a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
  inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
           a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
  inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
            a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
  inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
           a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
  inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
           a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
  inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
            a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
  inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
            a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
  inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
           a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
  inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
           a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
  inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
            a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
  inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
            a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
  // The first column of the matrix against the first row of the cofactors gives the determinant
  // without further expansion.
  float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
  Matrix4 out;
  // Only an exact zero is caught; the caller then gets the identity, with no other sign that there
  // was no inverse.
  if (det == 0) return out;
  for (int i = 0; i < 16; ++i) out.m[i] = inv[i] / det;
  return out;
}

}  // namespace qw::engine
