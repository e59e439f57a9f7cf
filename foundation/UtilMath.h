// Util's numbers, angles and rotations for movement, aiming, vehicles, water
// and the world builder: a sign-keeping power, closed-form solvers of degree
// 2, 3 and 4 (aiming at a moving target with a falling projectile), the range
// of a 45-degree shot, table-driven trigonometry, modulo and snapping with
// fixed tie rules, pitch and roll, and look steps with a pitch limit.
// Angles are degrees unless radians are stated. Pure functions, any thread,
// except those that change an object's transform (main thread).
#pragma once

#include <array>
#include <cstdint>

#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector.h"

namespace qw::engine {
class Transform;
}

namespace qw::Util {

// ---- Fast trigonometry tables, divisions + 1 entries ----
// sinArray[i] = sin(2 pi i / 128), cosArray likewise; aSinArray[i] =
// asin(2i / 128 - 1), aCosArray likewise, radians.
using TrigTable = std::array<float, 129>;
extern const TrigTable sinArray;
extern const TrigTable cosArray;
extern const TrigTable aSinArray;
extern const TrigTable aCosArray;

// ---- Numbers ----
// x^y keeping the sign of x.
double SafePow(double x, double y);
constexpr bool IsZero(double d) { return d > -1e-9 && d < 1e-9; }
constexpr float Pow2(float x) { return x * x; }
constexpr int Clamp(int n, int min, int max) { return n < min ? min : (n > max ? max : n); }
// In [0, b) for b > 0; b == 0 gives 0 rather than a fault.
float Mod(float a, float b);
int Mod(int a, int b);
// value / increment to the nearest integer (ties to even), times increment.
// An increment of 0 leaves the value as it is.
float Snap(float value, float increment);
engine::Vector2 Snap(engine::Vector2 value, float increment);
engine::Vector3 Snap(engine::Vector3 value, float increment);

// Real roots of c0 + c1 x + c2 x^2 (+ c3 x^3 (+ c4 x^4)), lowest power first.
// The roots go into s; the result is how many were written. A leading
// coefficient of zero solves the equation of lower degree.
int SolveQuadratic(const std::array<double, 3>& c, std::array<double, 2>& s);
int SolveCubic(const std::array<double, 4>& c, std::array<double, 3>& s);
int SolveQuartic(const std::array<double, 5>& c, std::array<double, 4>& s);

// Horizontal range of a shot at 45 degrees; heightDifference is how far the
// shooter stands above the target, gravityY the scene's vertical gravity.
float BallisticRange(float speed, float heightDifference, float gravityY = -9.81f);

// ---- Fast trigonometry (radians; nearest table entry, no interpolation) ----
float FastSin(float angle);
float FastCos(float angle);
float FastASin(float x);
float FastACos(float x);

// ---- Rotations ----
float Pitch(engine::Quaternion q);  // radians
float Roll(engine::Quaternion q);   // radians
// Identity for a (near) zero direction.
engine::Quaternion SafeLookRotation(engine::Vector3 direction,
                                    engine::Vector3 up = engine::Vector3::Up());
// A pitch wrapped into (-180, 180] and clamped to [-limit, limit].
float LimitPitch(float pitch, float limit);
// A look step on the object's local rotation: pitch - deltaY (limited), yaw +
// deltaX, roll kept.
void DeltaRotate(engine::Transform& transform, float deltaX, float deltaY, float limit);
// The same pitch limit; roll set to 0.
void LimitEuler(engine::Transform& transform, float limit);
// A world position in the coordinates of one navigation tile.
engine::Vector3 ToTileSpace(engine::Vector3 world, int tileX, int tileZ, float tileWidth,
                            float tileDepth);
// Distance at which a camera with this vertical field of view (degrees)
// frames a box of this size.
float MinDistanceToBounds(float verticalFieldOfView, engine::Vector3 boundsSize);

// ---- Colours and strips of the interface ----
// White to red below one half, red to black above.
engine::Color FractionToColor(float p);
// The texture rectangle that shows the wanted fraction of a strip of stars.
void UpdateCrimeVisual(engine::Rect& uvRect, float wanted);

}  // namespace qw::Util
