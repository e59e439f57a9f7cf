// A 4 by 4 matrix, column-major as OpenGL takes it, for the forward
// renderer's model, view and projection. Plain data.
#pragma once

#include <array>

#include "engine/math/Vector.h"

namespace qw::engine {

struct Matrix4 {
  std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  float& at(int row, int col) { return m[col * 4 + row]; }
  float at(int row, int col) const { return m[col * 4 + row]; }

  Matrix4 operator*(const Matrix4& o) const;
  Vector3 MultiplyPoint(Vector3 p) const;  // with the divide by w

  // Translation, then rotation, then scale applied to a point (T * R * S).
  static Matrix4 TRS(Vector3 t, Quaternion r, Vector3 s);
  // World to view space for a camera at pos with rotation rot; the view
  // looks along +z with y up, like the world.
  static Matrix4 View(Vector3 pos, Quaternion rot);
  static Matrix4 Perspective(float fovYDegrees, float aspect, float nearZ, float farZ);
  static Matrix4 Orthographic(float halfHeight, float aspect, float nearZ, float farZ);
  Matrix4 Inverse() const;
};

}  // namespace qw::engine
