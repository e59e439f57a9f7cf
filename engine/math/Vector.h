// Small vector and rotation types of the platform layer.
// Conventions: metres, degrees at interfaces, y is up, left-handed like the
// content was authored (Euler angles apply z, then x, then y).
#pragma once

#include <cmath>
#include <cstdint>

namespace qw::engine {

constexpr float kDeg2Rad = 0.017453292519943295f;
constexpr float kRad2Deg = 57.29577951308232f;

struct Vector2 {
  float x = 0, y = 0;
  constexpr Vector2() = default;
  constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
  constexpr Vector2 operator-() const { return {-x, -y}; }
  Vector2& operator+=(Vector2 o) {
    x += o.x;
    y += o.y;
    return *this;
  }
  Vector2& operator-=(Vector2 o) {
    x -= o.x;
    y -= o.y;
    return *this;
  }
  constexpr bool operator==(const Vector2&) const = default;
  float Magnitude() const { return std::sqrt(x * x + y * y); }
  // Without the root this stays constexpr and is enough for comparing lengths, provided the other
  // side is squared too.
  constexpr float SqrMagnitude() const { return x * x + y * y; }
  static constexpr float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
  static constexpr Vector2 Zero() { return {0, 0}; }
  static constexpr Vector2 One() { return {1, 1}; }
};

struct Vector3 {
  float x = 0, y = 0, z = 0;
  constexpr Vector3() = default;
  constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
  constexpr Vector3 operator-() const { return {-x, -y, -z}; }
  // False as soon as one component is NaN or infinite.
  bool IsFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }
  Vector3& operator+=(Vector3 o) {
    x += o.x;
    y += o.y;
    z += o.z;
    return *this;
  }
  Vector3& operator-=(Vector3 o) {
    x -= o.x;
    y -= o.y;
    z -= o.z;
    return *this;
  }
  Vector3& operator*=(float s) {
    x *= s;
    y *= s;
    z *= s;
    return *this;
  }
  // Exact comparison by component, with no tolerance: results of different calculations may differ
  // in the last bit, and a vector holding NaN is unequal even to itself.
  constexpr bool operator==(const Vector3&) const = default;
  // Indexes are not checked: 0 is x, 1 is y and whatever else is z.
  constexpr float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
  float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }

  float Magnitude() const { return std::sqrt(x * x + y * y + z * z); }
  constexpr float SqrMagnitude() const { return x * x + y * y + z * z; }
  // A vector no longer than 1e-5 gives the zero vector instead of a division by almost nothing.
  // Callers such as LookRotation() test for that zero to detect a missing direction.
  Vector3 Normalized() const {
    float m = Magnitude();
    return m > 1e-5f ? *this / m : Vector3{};
  }
  static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  // The order matters: Cross(Up(), Forward()) is Right(), and swapping the two gives Left().
  // Parallel inputs give zero.
  static constexpr Vector3 Cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static float Distance(Vector3 a, Vector3 b) { return (a - b).Magnitude(); }
  // t is held to 0..1, so from x = 2 to x = 6 a t of 1.5 stops at 6, where LerpUnclamped() runs on
  // to 8.
  static constexpr Vector3 Lerp(Vector3 a, Vector3 b, float t) {
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return a + (b - a) * t;
  }
  static constexpr Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
  // Moves by at most maxDelta and lands exactly on the target instead of passing it: from 0
  // towards 10 along x, a step of 4 gives 4 and a step of 12 gives 10. A negative maxDelta moves
  // away from the target.
  static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDelta) {
    Vector3 d = target - current;
    float m = d.Magnitude();
    // The test for m == 0 matters when maxDelta is negative, where the division below would
    // otherwise be 0 / 0.
    if (m <= maxDelta || m == 0) return target;
    return current + d / m * maxDelta;
  }
  static constexpr Vector3 Zero() { return {0, 0, 0}; }
  static constexpr Vector3 One() { return {1, 1, 1}; }
  static constexpr Vector3 Up() { return {0, 1, 0}; }
  static constexpr Vector3 Down() { return {0, -1, 0}; }
  static constexpr Vector3 Forward() { return {0, 0, 1}; }
  static constexpr Vector3 Back() { return {0, 0, -1}; }
  static constexpr Vector3 Right() { return {1, 0, 0}; }
  static constexpr Vector3 Left() { return {-1, 0, 0}; }
};
constexpr Vector3 operator*(float s, Vector3 v) { return v * s; }

struct Vector4 {
  float x = 0, y = 0, z = 0, w = 0;
  constexpr bool operator==(const Vector4&) const = default;
};

// A rotation, with (x, y, z) the axis scaled by the sine of half the angle and w the cosine of
// that half. The operators and Inverse() expect unit length and do not check it.
struct Quaternion {
  // w starts at 1, so a default quaternion is the identity and not an invalid all-zero one.
  float x = 0, y = 0, z = 0, w = 1;
  constexpr Quaternion() = default;
  constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  // Compares components, not rotations: q and -q turn vectors alike but are unequal here. Angle()
  // treats them as the same.
  constexpr bool operator==(const Quaternion&) const = default;
  bool IsFinite() const {
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(z) && std::isfinite(w);
  }

  static constexpr Quaternion Identity() { return {0, 0, 0, 1}; }

  // The right-hand rotation is applied first: (a * b) * v equals a * (b * v). Rounding errors
  // build up over long chains, since the result is not renormalised.
  constexpr Quaternion operator*(Quaternion r) const {
    return {w * r.x + x * r.w + y * r.z - z * r.y, w * r.y + y * r.w + z * r.x - x * r.z,
            w * r.z + z * r.w + x * r.y - y * r.x, w * r.w - x * r.x - y * r.y - z * r.z};
  }
  constexpr Vector3 operator*(Vector3 v) const {
    // v' = q v q^-1, expanded.
    float x2 = x * 2, y2 = y * 2, z2 = z * 2;
    float xx = x * x2, yy = y * y2, zz = z * z2;
    float xy = x * y2, xz = x * z2, yz = y * z2;
    float wx = w * x2, wy = w * y2, wz = w * z2;
    // A quarter turn about y has y = w = 0.707, so yy and wy are both 1 and Forward() comes out as
    // Right().
    return {(1 - (yy + zz)) * v.x + (xy - wz) * v.y + (xz + wy) * v.z,
            (xy + wz) * v.x + (1 - (xx + zz)) * v.y + (yz - wx) * v.z,
            (xz - wy) * v.x + (yz + wx) * v.y + (1 - (xx + yy)) * v.z};
  }
  static constexpr float Dot(Quaternion a, Quaternion b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  }
  // Negating the axis part inverts only a unit quaternion; for another length the product with q
  // is not the identity.
  static constexpr Quaternion Inverse(Quaternion q) { return {-q.x, -q.y, -q.z, q.w}; }
  // Falls back to the identity where Vector3::Normalized() gives zero, because an all-zero
  // quaternion stands for no rotation.
  Quaternion Normalized() const {
    float m = std::sqrt(Dot(*this, *this));
    return m < 1e-6f ? Identity() : Quaternion{x / m, y / m, z / m, w / m};
  }
  static Quaternion AngleAxis(float degrees, Vector3 axis) {
    Vector3 a = axis.Normalized();
    // Half the angle, because rotating a vector applies the quaternion on both sides: 90 degrees
    // stores the sine and cosine of 45.
    float h = degrees * kDeg2Rad * 0.5f;
    float s = std::sin(h);
    return {a.x * s, a.y * s, a.z * s, std::cos(h)};
  }
  // Rotates about z, then x, then y.
  static Quaternion Euler(float xDeg, float yDeg, float zDeg) {
    return AngleAxis(yDeg, Vector3::Up()) * AngleAxis(xDeg, Vector3::Right()) *
           AngleAxis(zDeg, Vector3::Forward());
  }
  static Quaternion Euler(Vector3 e) { return Euler(e.x, e.y, e.z); }
  // Euler angles in [0, 360), the inverse of Euler().
  Vector3 EulerAngles() const;
  static float Angle(Quaternion a, Quaternion b) {
    // The absolute value makes q and -q count as equal, so the result lies between 0 and 180.
    float d = std::fabs(Dot(a.Normalized(), b.Normalized()));
    d = d > 1 ? 1 : d;
    // Close to 1, acos magnifies rounding noise, so angles below roughly 0.16 degrees are reported
    // as 0.
    return d > 0.999999f ? 0.0f : 2.0f * std::acos(d) * kRad2Deg;
  }
  // Expects unit quaternions; t is clamped to 0..1.
  static Quaternion Slerp(Quaternion a, Quaternion b, float t);
  // Turns Forward() onto forward and keeps the y axis as near to up as that allows. A forward too
  // short to normalise gives the identity.
  static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::Up());
};

}  // namespace qw::engine
