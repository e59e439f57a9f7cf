/*
 * Supplies the closed-form equation solvers, table trigonometry, wrapping and snapping, and the
 * pitch-limited look steps. Each solver divides by its leading coefficient, shifts the variable to
 * remove the second-highest power, and hands smaller equations to the solver below it, so a change
 * to SolveQuadratic or SolveCubic reaches SolveQuartic. The Fast functions turn their argument
 * into an index and read tables that are filled once during static initialisation and never
 * written again. Initialisers of static objects in other source files must not rely on those
 * tables being filled yet.
 */
#include "foundation/UtilMath.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/core/Transform.h"
#include "foundation/Util.h"

namespace qw::Util {

namespace {

template <class F>
TrigTable MakeTable(F f) {
  TrigTable t{};
  // The bound is inclusive: entry 128 holds the full turn, or the value at x = 1, so the 129
  // entries of TrigTable must stay equal to divisions + 1.
  for (int i = 0; i <= divisions; ++i) t[i] = static_cast<float>(f(i));
  return t;
}

// The nearest table index (ties to even), held to 0..divisions; a value that
// is not a number reads entry 0.
int TableIndex(float scaled) {
  double r = RoundHalfEven(scaled);
  // Written as a negated test so that NaN, which fails every comparison, also lands here instead
  // of reaching the cast.
  if (!(r >= 0)) return 0;
  return r > divisions ? divisions : static_cast<int>(r);
}

// The square root of a value that must not be negative; one within the
// zero tolerance counts as 0.
std::optional<double> NonNegativeRoot(double x) {
  if (IsZero(x)) return 0.0;
  if (x < 0) return std::nullopt;
  return std::sqrt(x);
}

// The table index of an angle in radians, wrapped into one turn.
int AngleIndex(float angle) {
  // Rounding down also wraps negative angles: -pi/2 becomes 3 pi/2 and reads entry 96. An angle
  // just short of a full turn can round to entry 128, which matches entry 0.
  float wrapped = angle - std::floor(angle / PI2) * PI2;
  return TableIndex(wrapped * (divisions / PI2));
}

}  // namespace

const TrigTable sinArray = MakeTable([](int i) { return std::sin(2 * M_PI * i / divisions); });
const TrigTable cosArray = MakeTable([](int i) { return std::cos(2 * M_PI * i / divisions); });
const TrigTable aSinArray = MakeTable([](int i) { return std::asin(2.0 * i / divisions - 1); });
const TrigTable aCosArray = MakeTable([](int i) { return std::acos(2.0 * i / divisions - 1); });

// SafePow(-2, 2) gives -4. Negating the base first also avoids the NaN that pow returns for a
// negative base with a fractional exponent.
double SafePow(double x, double y) { return x >= 0 ? std::pow(x, y) : -std::pow(-x, y); }

float Mod(float a, float b) {
  if (b == 0) return 0;
  // Rounding down, unlike fmod, keeps the result from going negative for b > 0: Mod(-30, 360)
  // gives 330.
  return a - std::floor(a / b) * b;
}

int Mod(int a, int b) {
  if (b == 0) return 0;
  // In 64 bits, so (a rem b) + b cannot overflow.
  int64_t wide = b;
  return static_cast<int>(((a % wide) + wide) % wide);
}

float Snap(float value, float increment) {
  if (increment == 0) return value;
  // With an increment of 5, both 7.5 and 12.5 snap to 10, because 1.5 and 2.5 both round to 2.
  return static_cast<float>(RoundHalfEven(value / increment)) * increment;
}
engine::Vector2 Snap(engine::Vector2 v, float increment) {
  return {Snap(v.x, increment), Snap(v.y, increment)};
}
engine::Vector3 Snap(engine::Vector3 v, float increment) {
  return {Snap(v.x, increment), Snap(v.y, increment), Snap(v.z, increment)};
}

int SolveQuadratic(const std::array<double, 3>& c, std::array<double, 2>& s) {
  if (IsZero(c[2])) {  // linear: c0 + c1 x = 0
    if (IsZero(c[1])) return 0;
    s[0] = -c[0] / c[1];
    return 1;
  }
  // Solves x^2 + 2px + q = 0 as -p plus or minus sqrt(p^2 - q). For {6, -5, 1}, p is -2.5 and the
  // root 0.5, giving 3 and then 2. A double root is written once.
  double p = c[1] / (2 * c[2]);
  double q = c[0] / c[2];
  double d = p * p - q;
  if (IsZero(d)) {
    s[0] = -p;
    return 1;
  }
  if (d < 0) return 0;
  double root = std::sqrt(d);
  s[0] = root - p;
  s[1] = -root - p;
  return 2;
}

int SolveCubic(const std::array<double, 4>& c, std::array<double, 3>& s) {
  if (IsZero(c[3])) {
    std::array<double, 2> r{};
    int n = SolveQuadratic({c[0], c[1], c[2]}, r);
    for (int i = 0; i < n; ++i) s[i] = r[i];
    return n;
  }
  // Substituting x = y - a/3 leaves y^3 + 3py + 2q = 0, and the sign of d = q^2 + p^3 selects the
  // case. With c[3] not zero each case writes at least one root. The roots are not sorted.
  double a = c[2] / c[3], b = c[1] / c[3], cc = c[0] / c[3];
  double sqA = a * a;
  double p = (-sqA / 3 + b) / 3;
  double q = (2.0 / 27 * a * sqA - a * b / 3 + cc) / 2;
  double cbP = p * p * p;
  double d = q * q + cbP;
  int n;
  if (IsZero(d)) {
    if (IsZero(q)) {
      s[0] = 0;
      n = 1;
    } else {
      double u = std::cbrt(-q);
      s[0] = 2 * u;
      s[1] = -u;
      n = 2;
    }
  } else if (d < 0) {
    // Rounding can push the cosine a hair past 1; acos would give NaN.
    double cosine = std::clamp(-q / std::sqrt(-cbP), -1.0, 1.0);
    // Three real roots, found with cosines. d < 0 forces p below zero, so both square roots are
    // defined. For {-6, 11, -6, 1}, phi is pi/6 and y is 1, 0 and -1; taking off a/3 = -2 gives 3,
    // 2 and 1.
    double phi = std::acos(cosine) / 3;
    double t = 2 * std::sqrt(-p);
    s[0] = t * std::cos(phi);
    s[1] = -t * std::cos(phi + M_PI / 3);
    s[2] = -t * std::cos(phi - M_PI / 3);
    n = 3;
  } else {
    double root = std::sqrt(d);
    // Cardano's formula for the single real root; cbrt accepts negative arguments, where pow would
    // give NaN.
    s[0] = std::cbrt(root - q) - std::cbrt(root + q);
    n = 1;
  }
  double sub = a / 3;
  for (int i = 0; i < n; ++i) s[i] -= sub;
  return n;
}

int SolveQuartic(const std::array<double, 5>& c, std::array<double, 4>& s) {
  if (IsZero(c[4])) {
    std::array<double, 3> r{};
    int n = SolveCubic({c[0], c[1], c[2], c[3]}, r);
    for (int i = 0; i < n; ++i) s[i] = r[i];
    return n;
  }
  // Substituting x = y - a/4 leaves y^4 + py^2 + qy + r = 0.
  double a = c[3] / c[4], b = c[2] / c[4], cc = c[1] / c[4], d = c[0] / c[4];
  double sqA = a * a;
  double p = -3.0 / 8 * sqA + b;
  double q = 1.0 / 8 * sqA * a - 1.0 / 2 * a * b + cc;
  double r = -3.0 / 256 * sqA * sqA + 1.0 / 16 * sqA * b - 1.0 / 4 * a * cc + d;
  int n;
  if (IsZero(r)) {
    std::array<double, 3> roots{};
    // Without a constant term y factors out, leaving a cubic and the root 0. If q is zero too, the
    // cubic also yields 0 and that root is listed twice.
    n = SolveCubic({q, p, 0, 1}, roots);
    for (int i = 0; i < n; ++i) s[i] = roots[i];
    s[n++] = 0;
  } else {
    std::array<double, 3> roots{};
    // A root z of this resolvent cubic splits the quartic into two quadratics. Its leading
    // coefficient is 1, so roots[0] is set in every case.
    SolveCubic({1.0 / 2 * r * p - 1.0 / 8 * q * q, -r, -1.0 / 2 * p, 1}, roots);
    double z = roots[0];
    // For {4, 0, -5, 0, 1}, z is 2, u is 0 and v is 3, giving -1, -2, 2 and 1. Here z * z - r may
    // round to just below zero, which is why the tolerance is needed.
    auto rootU = NonNegativeRoot(z * z - r);
    auto rootV = NonNegativeRoot(2 * z - p);
    if (!rootU || !rootV) return 0;
    double u = *rootU, v = *rootV;
    std::array<double, 2> first{}, second{};
    // Multiplied out, the quadratics need 2uv = q. As u and v are not negative, a negative q has
    // to flip the sign of v in both.
    int n1 = SolveQuadratic({z - u, q < 0 ? -v : v, 1}, first);
    int n2 = SolveQuadratic({z + u, q < 0 ? v : -v, 1}, second);
    n = 0;
    for (int i = 0; i < n1; ++i) s[n++] = first[i];
    for (int i = 0; i < n2; ++i) s[n++] = second[i];
  }
  double sub = a / 4;
  for (int i = 0; i < n; ++i) s[i] -= sub;
  return n;
}

float BallisticRange(float speed, float heightDifference, float gravityY) {
  // At 45 degrees the horizontal and vertical speeds are equal. The flight time multiplies the
  // horizontal speed: speed 20 on level ground reaches about 40.8. Gravity must be negative, and a
  // target above the top of the arc gives NaN.
  float v = speed * 0.70710677f;
  float g = -gravityY;
  return v / g * (v + std::sqrt(v * v + 2 * g * heightDifference));
}

float FastSin(float angle) { return sinArray[AngleIndex(angle)]; }
float FastCos(float angle) { return cosArray[AngleIndex(angle)]; }

// Maps -1..1 onto entries 0..128, so 0.5 reads entry 96. Arguments outside that range read the end
// entries instead of giving NaN.
float FastASin(float x) { return aSinArray[TableIndex((x * 0.5f + 0.5f) * divisions)]; }
float FastACos(float x) { return aCosArray[TableIndex((x * 0.5f + 0.5f) * divisions)]; }

float Pitch(engine::Quaternion q) {
  return std::atan2(2 * (q.w * q.x - q.y * q.z), 1 - 2 * (q.x * q.x + q.z * q.z));
}

// The table is coarse near its ends: the last two entries lie about 10 degrees apart.
float Roll(engine::Quaternion q) { return FastASin(2 * (q.x * q.y + q.z * q.w)); }

engine::Quaternion SafeLookRotation(engine::Vector3 direction, engine::Vector3 up) {
  if (direction.SqrMagnitude() < 1e-10f) return engine::Quaternion::Identity();
  return engine::Quaternion::LookRotation(direction, up);
}

float LimitPitch(float pitch, float limit) {
  pitch = Mod(pitch, 360.0f);
  // Without this step an angle of 350, meaning -10, would be clamped to the positive limit.
  if (pitch > 180) pitch -= 360;
  return std::clamp(pitch, -limit, limit);
}

void DeltaRotate(engine::Transform& transform, float deltaX, float deltaY, float limit) {
  engine::Vector3 e = transform.localRotation().EulerAngles();
  transform.SetLocalRotation(
      engine::Quaternion::Euler(LimitPitch(e.x - deltaY, limit), e.y + deltaX, e.z));
}

void LimitEuler(engine::Transform& transform, float limit) {
  engine::Vector3 e = transform.localRotation().EulerAngles();
  transform.SetLocalRotation(engine::Quaternion::Euler(LimitPitch(e.x, limit), e.y, 0));
}

engine::Vector3 ToTileSpace(engine::Vector3 world, int tileX, int tileZ, float tileWidth,
                            float tileDepth) {
  return {world.x - tileWidth * tileX, world.y, world.z - tileDepth * tileZ};
}

float MinDistanceToBounds(float verticalFieldOfView, engine::Vector3 boundsSize) {
  float edge = std::max({boundsSize.x, boundsSize.y, boundsSize.z});
  // Dividing the whole longest edge, not half of it, leaves a margin: at this distance the view is
  // twice as high as that edge.
  return edge / std::tan(verticalFieldOfView * 0.5f * engine::kDeg2Rad);
}

engine::Color FractionToColor(float p) {
  // Both branches meet at pure red at one half; 0.25 gives green and blue of 0.5, 0.75 gives red
  // of 0.5. The clamps hold values outside 0..1 at white or black.
  if (p < 0.5f) {
    float gb = 1 - std::clamp(2 * p, 0.0f, 1.0f);
    return {1, gb, gb, 1};
  }
  return {1 - std::clamp(2 * (p - 0.5f), 0.0f, 1.0f), 0, 0, 1};
}

void UpdateCrimeVisual(engine::Rect& uvRect, float wanted) { uvRect = {1 - wanted, 0, 1, 1}; }

}  // namespace qw::Util
