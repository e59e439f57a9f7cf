/*
 * Checks the numeric helpers against values worked out by hand: polynomial solvers, table-based
 * trigonometry, rounding and modulo rules, rotation limits, interface geometry and transform
 * arithmetic. The solvers return a root count and fill the front of a fixed array, so the tests
 * compare just that many entries, sorted where the order is not promised. Tolerances are used
 * where floating-point results may differ slightly, and exact comparison where a tie rule or a
 * special case is being pinned.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Scene.h"
#include "foundation/TransformStruct.h"
#include "foundation/UtilMath.h"

namespace qw {
namespace {

using engine::Quaternion;
using engine::Vector3;

std::vector<double> Sorted(const double* roots, int n) {
  // Takes the first n entries, since the array is larger than the number of roots found and the
  // rest mean nothing.
  std::vector<double> v(roots, roots + n);
  std::sort(v.begin(), v.end());
  return v;
}

void ExpectRoots(std::vector<double> got, std::vector<double> want) {
  // The sizes are asserted first because the loop indexes both lists. A failure leaves this
  // helper, but the calling test goes on.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_FALSE(std::isnan(got[i]));
    EXPECT_NEAR(got[i], want[i], 1e-6) << i;
  }
}

TEST(Solvers, QuadraticRootsInOrder) {
  std::array<double, 2> s{};
  // Coefficients run from the constant term upwards, so {-4, 0, 1} is x^2 - 4. The larger root
  // comes first.
  ASSERT_EQ(Util::SolveQuadratic({-4, 0, 1}, s), 2);
  EXPECT_DOUBLE_EQ(s[0], 2);
  EXPECT_DOUBLE_EQ(s[1], -2);
  // A double root is counted once: (x + 1)^2 gives a single -1.
  ASSERT_EQ(Util::SolveQuadratic({1, 2, 1}, s), 1);
  EXPECT_DOUBLE_EQ(s[0], -1);
  EXPECT_EQ(Util::SolveQuadratic({1, 0, 1}, s), 0);
}

TEST(Solvers, CubicCases) {
  std::array<double, 3> s{};
  // This is -(x - 1)(x - 2)(x - 3). The leading coefficient is -1, so the solver must not assume
  // that it is 1.
  int n = Util::SolveCubic({6, -11, 6, -1}, s);
  ExpectRoots(Sorted(s.data(), n), {1, 2, 3});
  n = Util::SolveCubic({4, -3, 0, 1}, s);
  ExpectRoots(Sorted(s.data(), n), {-2.1958233454456});
  // Double root: (x - 1)^2 (x + 2) = x^3 - 3x + 2.
  n = Util::SolveCubic({2, -3, 0, 1}, s);
  ExpectRoots(Sorted(s.data(), n), {-2, 1});
  n = Util::SolveCubic({0, 0, 0, 1}, s);
  ExpectRoots(Sorted(s.data(), n), {0});
}

TEST(Solvers, QuarticCases) {
  std::array<double, 4> s{};
  // (x-1)(x-2)(x-3)(x-4) = x^4 - 10x^3 + 35x^2 - 50x + 24.
  int n = Util::SolveQuartic({24, -50, 35, -10, 1}, s);
  ExpectRoots(Sorted(s.data(), n), {1, 2, 3, 4});
  // r = 0: x^4 - x^2 = x^2 (x - 1)(x + 1); the cubic gives 0, 1, -1 and the
  // 0 root is added again.
  n = Util::SolveQuartic({0, 0, -1, 0, 1}, s);
  // Unlike the double roots above, the 0 is reported twice here, so callers cannot rely on
  // distinct roots.
  ExpectRoots(Sorted(s.data(), n), {-1, 0, 0, 1});
  EXPECT_EQ(Util::SolveQuartic({1, 0, 0, 0, 1}, s), 0);  // x^4 + 1
}

TEST(Solvers, ZeroLeadingCoefficientSolvesTheLowerDegree) {
  std::array<double, 2> s2{};
  // With no square term this is 3x - 6 = 0, giving 2 instead of a division by zero. A bare
  // constant has no root, and the all-zero equation also reports none although any x satisfies it.
  ASSERT_EQ(Util::SolveQuadratic({-6, 3, 0}, s2), 1);
  EXPECT_DOUBLE_EQ(s2[0], 2);
  EXPECT_EQ(Util::SolveQuadratic({5, 0, 0}, s2), 0);
  EXPECT_EQ(Util::SolveQuadratic({0, 0, 0}, s2), 0);

  std::array<double, 3> s3{};
  int n = Util::SolveCubic({-4, 0, 1, 0}, s3);
  ExpectRoots(Sorted(s3.data(), n), {-2, 2});

  std::array<double, 4> s4{};
  n = Util::SolveQuartic({6, -11, 6, -1, 0}, s4);
  ExpectRoots(Sorted(s4.data(), n), {1, 2, 3});
  // The two leading zeros pass this down from quartic through cubic and quadratic to the same 3x -
  // 6.
  n = Util::SolveQuartic({-6, 3, 0, 0, 0}, s4);
  ExpectRoots(Sorted(s4.data(), n), {2});
}

TEST(FastTrig, NearestTableEntry) {
  const float pi = 3.14159265f;
  // Entry 96 fits 128 steps to a turn: -90 degrees wraps to 270, and 270 / 360 * 128 = 96.
  EXPECT_FLOAT_EQ(Util::FastSin(-pi / 2), Util::sinArray[96]);
  EXPECT_NEAR(Util::sinArray[96], -1, 1e-6);
  // Arguments outside -1 to 1 go to the nearest end of the table. Entry i stands for 2i / 128 - 1,
  // so 0 is -1, 64 is 0 and 128 is 1.
  EXPECT_FLOAT_EQ(Util::FastASin(2), Util::aSinArray[128]);
  EXPECT_NEAR(Util::aSinArray[128], pi / 2, 1e-6);
  EXPECT_FLOAT_EQ(Util::FastACos(-5), Util::aCosArray[0]);
  EXPECT_NEAR(Util::FastCos(0), 1, 1e-6);
  EXPECT_NEAR(Util::FastCos(pi), -1, 1e-6);
  EXPECT_NEAR(Util::FastSin(2 * pi + pi / 2), 1, 1e-6);
  // NaN has no meaningful index and must not reach the array as one, so it reads entry 0.
  EXPECT_FLOAT_EQ(Util::FastSin(std::nanf("")), Util::sinArray[0]);
  for (int i = 0; i <= 128; ++i)
    EXPECT_NEAR(Util::aSinArray[i], std::asin(2.0 * i / 128 - 1), 1e-6);
}

TEST(ModAndSnap, FixedTieRules) {
  EXPECT_FLOAT_EQ(Util::Mod(-1.0f, 5.0f), 4);
  // The built-in % would give -1 here; this one wraps into the range from 0 up to the divisor.
  EXPECT_EQ(Util::Mod(-1, 5), 4);
  EXPECT_EQ(Util::Mod(7, 5), 2);
  // Adding the divisor before a second % would overflow int with these operands. A zero divisor,
  // in the next line, gives 0.
  EXPECT_EQ(Util::Mod(2147483646, 2147483647), 2147483646);
  EXPECT_EQ(Util::Mod(3, 0), 0);
  EXPECT_FLOAT_EQ(Util::Mod(7.5f, 2.0f), 1.5f);

  struct Case {
    float value, increment, snapped;
  };
  // Ties go to the even multiple, so 2.5 becomes 2 while 3.5 becomes 4. For 0.74 in steps of 0.5
  // the quotient 1.48 rounds to 1, giving 0.5. An increment of 0 leaves the value alone.
  for (Case c : {Case{2.5f, 1, 2}, Case{3.5f, 1, 4}, Case{0.74f, 0.5f, 0.5f}, Case{-2.5f, 1, -2},
                 Case{1.3f, 0, 1.3f}})
    EXPECT_FLOAT_EQ(Util::Snap(c.value, c.increment), c.snapped) << c.value;
  EXPECT_EQ(Util::Snap(Vector3(2.5f, 3.5f, 0.74f), 0.5f), Vector3(2.5f, 3.5f, 0.5f));
  EXPECT_EQ(Util::Snap(engine::Vector2(2.5f, 3.5f), 1), engine::Vector2(2, 4));
}

TEST(Numbers, PowersClampAndBallistics) {
  // std::pow gives NaN for a negative base with a fractional exponent. Here the sign is kept and
  // the root taken of 8.
  EXPECT_DOUBLE_EQ(Util::SafePow(-8, 1.0 / 3), -2);
  EXPECT_DOUBLE_EQ(Util::SafePow(9, 0.5), 3);
  EXPECT_TRUE(Util::IsZero(5e-10));
  EXPECT_FALSE(Util::IsZero(1e-9));
  EXPECT_EQ(Util::Clamp(11, 0, 10), 10);
  EXPECT_EQ(Util::Clamp(-1, 0, 10), 0);
  // Level ground: the range of a 45-degree shot is v^2 / g.
  EXPECT_NEAR(Util::BallisticRange(20, 0, -10), 40, 1e-3);
  EXPECT_GT(Util::BallisticRange(20, 5, -10), 40);
}

TEST(Rotations, PitchRollAndLookRotation) {
  EXPECT_NEAR(Util::Pitch(Quaternion::Euler(30, 0, 0)), 30 * engine::kDeg2Rad, 1e-5);
  // Roll is read from the fast arcsine table, where entry 64 stands for an angle of zero.
  EXPECT_NEAR(Util::Roll(Quaternion::Identity()), Util::aSinArray[64], 1e-7);
  // A zero vector has no direction to look along, so the result is the identity.
  EXPECT_EQ(Util::SafeLookRotation(Vector3::Zero()), Quaternion::Identity());
  Quaternion look = Util::SafeLookRotation({1, 0, 0});
  Vector3 f = look * Vector3::Forward();
  EXPECT_NEAR(f.x, 1, 1e-5);
}

TEST(Rotations, DeltaRotateLimitsThePitch) {
  struct Case {
    float pitch, deltaY, limit, expected;
  };
  // The angle is wrapped to the signed range before it is clamped. Without that step 350 would be
  // cut to 80 instead of being read as -10. In the second case from the end, 0 + 90 = 90 is cut to
  // 80.
  for (Case c : {Case{350, 0, 80, -10}, Case{100, 0, 80, 80}, Case{10, 30, 80, -20},
                 Case{0, -90, 80, 80}, Case{190, 0, 180, -170}})
    EXPECT_NEAR(Util::LimitPitch(c.pitch - c.deltaY, c.limit), c.expected, 1e-4) << c.pitch;

  engine::Scene scene;
  engine::Transform& t = *scene.CreateObject("view")->transform();
  t.SetLocalRotation(Quaternion::Euler(350, 20, 0));
  Util::DeltaRotate(t, 15, 0, 80);
  Vector3 e = t.localRotation().EulerAngles();
  EXPECT_NEAR(e.x, 350, 1e-3);  // -10, read back in [0, 360)
  EXPECT_NEAR(e.y, 35, 1e-3);

  t.SetLocalRotation(Quaternion::Euler(60, 20, 30));
  // The pitch of 60 is cut to 45, the yaw is kept and the roll of 30 is removed.
  Util::LimitEuler(t, 45);
  e = t.localRotation().EulerAngles();
  EXPECT_NEAR(e.x, 45, 1e-3);
  EXPECT_NEAR(e.y, 20, 1e-3);
  // A roll near zero may read back as almost 360. Shifting by 180 around the fmod folds both sides
  // to about 0.
  EXPECT_NEAR(std::fmod(e.z + 180, 360) - 180, 0, 1e-3);
}

TEST(Interface, ColoursStripsAndFraming) {
  EXPECT_EQ(Util::FractionToColor(0), (engine::Color{1, 1, 1, 1}));
  // The first half fades white to red, so green and blue are 1 - 2 * 0.25 = 0.5. The second half
  // fades red to black.
  EXPECT_EQ(Util::FractionToColor(0.25f), (engine::Color{1, 0.5f, 0.5f, 1}));
  EXPECT_EQ(Util::FractionToColor(0.5f), (engine::Color{1, 0, 0, 1}));
  EXPECT_EQ(Util::FractionToColor(1), (engine::Color{0, 0, 0, 1}));
  engine::Rect uv;
  Util::UpdateCrimeVisual(uv, 0.4f);
  EXPECT_EQ(uv, (engine::Rect{0.6f, 0, 1, 1}));
  // Half of 90 degrees has a tangent of 1, so the distance equals the extent of 4.
  EXPECT_NEAR(Util::MinDistanceToBounds(90, {2, 4, 1}), 4, 1e-5);
  EXPECT_EQ(Util::ToTileSpace({10, 2, 30}, 1, 2, 8, 12), Vector3(2, 2, 6));
}

TEST(TransformStruct, SumOfDifferenceRestoresTheTarget) {
  TransformStruct a({1, 2, 3}, Quaternion::Euler(10, 20, 30), {2, 4, 0.5f});
  TransformStruct b({-4, 0, 9}, Quaternion::Euler(-40, 75, 5), {1, 3, 6});
  TransformStruct sum = a + (b - a);
  EXPECT_EQ(sum.position, b.position);
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(sum.scale[i], b.scale[i]);
  // q and -q describe the same rotation, so the absolute dot product is compared with 1.
  EXPECT_NEAR(std::fabs(Quaternion::Dot(sum.rotation, b.rotation)), 1, 1e-6);
  EXPECT_EQ(TransformStruct::identity.scale, Vector3::One());
  EXPECT_EQ(TransformStruct::identity.rotation, Quaternion::Identity());

  engine::Scene scene;
  auto* parent = scene.CreateObject("parent");
  parent->transform()->SetLocalPosition({0, 10, 0});
  parent->transform()->SetLocalScale({2, 2, 2});
  auto* child = scene.CreateObject("child", parent->transform());
  child->transform()->SetLocalPosition({1, 0, 0});
  child->transform()->SetLocalScale({3, 3, 3});
  TransformStruct fromObject(*child->transform());
  // The position is in world space: the parent's scale of 2 doubles the offset of 1, and its
  // height of 10 is added.
  EXPECT_EQ(fromObject.position, Vector3(2, 10, 0));
  EXPECT_EQ(fromObject.scale, Vector3(3, 3, 3));  // local scale
}

}  // namespace
}  // namespace qw
