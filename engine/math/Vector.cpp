/*
 * Holds the longer quaternion routines: reading Euler angles back, blending two rotations and
 * building one from a viewing direction. Each deals with the inputs where its plain formula would
 * divide by zero or leave the range of asin or acos.
 */
#include "engine/math/Vector.h"

#include <algorithm>

namespace qw::engine {

namespace {
float Wrap360(float a) {
  a = std::fmod(a, 360.0f);
  // fmod keeps the sign, so -90 becomes 270. A tiny negative such as -1e-9 rounds to exactly 360
  // here, which the next line turns into 0.
  if (a < 0) a += 360.0f;
  if (a >= 360.0f) a -= 360.0f;
  return a;
}
}  // namespace

Vector3 Quaternion::EulerAngles() const {
  // Matrix of the rotation, then decomposed as Ry * Rx * Rz.
  Quaternion q = Normalized();
  float sinX = 2.0f * (q.w * q.x - q.y * q.z);
  sinX = std::clamp(sinX, -1.0f, 1.0f);
  float ex, ey, ez;
  // Near x = 90 or -90 degrees, y and z turn about the same line and only their combination is
  // defined: Euler(90, 30, 10) reads back as about (90, 20, 0).
  if (std::fabs(sinX) > 0.99999f) {
    // Gimbal lock: put all of the remaining rotation in y.
    ex = std::asin(sinX);
    ey = std::atan2(-2.0f * (q.x * q.z - q.w * q.y), 1.0f - 2.0f * (q.y * q.y + q.z * q.z));
    ez = 0;
  } else {
    ex = std::asin(sinX);
    ey = std::atan2(2.0f * (q.x * q.z + q.w * q.y), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
    ez = std::atan2(2.0f * (q.x * q.y + q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z));
  }
  return {Wrap360(ex * kRad2Deg), Wrap360(ey * kRad2Deg), Wrap360(ez * kRad2Deg)};
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  float d = Dot(a, b);
  // q and -q are the same rotation; flipping one makes the blend take the shorter way.
  if (d < 0) {
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  // sin(theta) nears 0 for almost equal rotations, so these are blended linearly and renormalised
  // instead of divided by it.
  if (d > 0.9995f) {
    Quaternion r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                 a.w + (b.w - a.w) * t};
    return r.Normalized();
  }
  float theta = std::acos(d);
  float s = std::sin(theta);
  float wa = std::sin((1 - t) * theta) / s, wb = std::sin(t * theta) / s;
  return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
  Vector3 f = forward.Normalized();
  if (f.SqrMagnitude() == 0) return Identity();
  Vector3 r = Vector3::Cross(up, f).Normalized();
  // Looking along up leaves no sideways direction. With the default up and f = (0, 1, 0), this
  // choice gives u = (0, 0, -1).
  if (r.SqrMagnitude() == 0) r = Vector3::Right();
  Vector3 u = Vector3::Cross(f, r);
  // Columns r, u, f form the rotation matrix.
  float m00 = r.x, m01 = u.x, m02 = f.x;
  float m10 = r.y, m11 = u.y, m12 = f.y;
  float m20 = r.z, m21 = u.z, m22 = f.z;
  float trace = m00 + m11 + m22;
  Quaternion q;
  // Each branch divides by four times a component known to be large. Looking along (0, 0, -1)
  // gives the diagonal -1, 1, -1 and trace -1, so w is 0 and cannot be the divisor; the m11 branch
  // has s = 4 and yields (0, 1, 0, 0).
  if (trace > 0) {
    float s = std::sqrt(trace + 1.0f) * 2;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.Normalized();
}

}  // namespace qw::engine
