// SvPlayer: the aim of a computer-controlled player (straight at the
// target, or the launch velocity that makes a falling projectile meet it),
// its turning, and the trigger decision of its tick.
#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/time/Time.h"
#include "entities/core/ShPlayer.h"
#include "entities/items/ShGun.h"
#include "foundation/UtilMath.h"
#include "foundation/UtilRandom.h"
#include "server/player/SvPlayer.h"

namespace qw {

using engine::Quaternion;
using engine::Vector3;

namespace {

constexpr float kAimSpread = 4;       // m, the miss radius of a smart aim
constexpr float kShortFlight = 0.5f;  // s: below this no gravity correction
constexpr float kRad2Deg = 57.29578f;

// AimSimple and AimSmart stamp aimTime with this number and FireLogic compares against it, so an
// aim is good for the frame it was made in and no longer.
std::int64_t Frame() { return engine::Time::Get().frameCount(); }

// Draws points in the cube from -1 to 1 and keeps the first one inside the ball. The ball fills
// about 52% of the cube, so two draws are enough on average.
Vector3 InsideUnitSphere() {
  while (true) {
    const Vector3 p{Util::RandomRange(-1.0f, 1.0f), Util::RandomRange(-1.0f, 1.0f),
                    Util::RandomRange(-1.0f, 1.0f)};
    if (p.SqrMagnitude() <= 1) return p;
  }
}

}  // namespace

// Without a target neither aim nor aimTime changes, so the old stamp keeps FireLogic from shooting
// on a stale direction.
void SvPlayer::AimSimple() {
  ShEntity* target = targetEntity.Get();
  if (!target) return;
  aimTime = Frame();
  aim = target->GetOrigin() - player->GetOrigin();
  LookAt(aim);
}

// The result tells whether a ballistic solution was found, not whether the player aimed: the
// fallback to AimSimple also sets aim and the frame stamp, so FireLogic may still fire after
// false. With no weapon the speed is 0, which InBallisticRange refuses.
bool SvPlayer::AimSmart() {
  ShEntity* target = targetEntity.Get();
  if (!target) return false;
  const Vector3 point = target->GetOrigin() + InsideUnitSphere() * kAimSpread;
  ShMountable* weapon = player->ActiveWeapon();
  const float speed = weapon ? weapon->WeaponVelocity() : 0;
  if (AimVector(point, speed)) {
    aimTime = Frame();
    LookAt(aim);
    return true;
  }
  AimSimple();
  return false;
}

// Writes aim, flatD and flatMag before any test, so they are set even when the answer is false.
// AimVector relies on aim holding the plain offset to the target at this point.
bool SvPlayer::InBallisticRange(Vector3 target, float speed, Vector3& flatD, float& flatMag) {
  aim = target - player->GetOrigin();
  flatD = {aim.x, 0, aim.z};
  flatMag = flatD.Magnitude();
  if (speed <= 1) return false;
  // Checked after the speed test, which keeps the division sound. A target 40 m away at 100 m/s
  // takes 0.4 s and passes without asking for the range.
  if (flatMag / speed < kShortFlight) return true;
  // The range wants how far the shooter stands above the target: -aim.y.
  return Util::BallisticRange(speed, -aim.y, Gravity().y) >= flatMag;
}

Vector3 SvPlayer::Gravity() const { return player->gameObject()->scene()->physics().gravity(); }

// Turns aim from an offset into a launch velocity. A short flight keeps the offset, a slow or
// absent target gets the closed formula, and a moving one needs the quartic. On false, aim still
// holds the offset.
bool SvPlayer::AimVector(Vector3 target, float speed) {
  Vector3 flatD;
  float flatMag = 0;
  if (!InBallisticRange(target, speed, flatD, flatMag)) return false;
  // Past this line flatMag is at least half the speed, so above 0.5, and the divisions by it below
  // cannot meet zero.
  if (flatMag / speed < kShortFlight) return true;
  const float g = Gravity().y;
  const float G = -g;
  ShEntity* aimed = targetEntity.Get();
  const Vector3 v = aimed ? aimed->Velocity() : Vector3::Zero();
  if (v.SqrMagnitude() < 1) {
    const float s2 = speed * speed;
    // With speed 20, G 10, flatMag 20 and level ground this is 160000 - 40000 = 120000. The root
    // is about 346.4, and atan2(53.6, 200) gives 15 degrees. Subtracting the root picks the
    // flatter of the two arcs; adding it would give 75 degrees.
    const float discriminant = s2 * s2 - G * (G * flatMag * flatMag + 2 * aim.y * s2);
    if (discriminant <= 0) return false;
    const float theta = std::atan2(s2 - std::sqrt(discriminant), G * flatMag);
    aim = (flatD / flatMag * std::cos(theta) + Vector3::Up() * std::sin(theta)) * speed;
    return true;
  }
  const Vector3 a = aim;
  const double gd = g;
  // Coefficients of t^0 to t^4, from requiring that the offset a + v*t - g/2*t^2 (g along y only)
  // be exactly speed * t long. The speed therefore appears only in the t^2 term.
  const std::array<double, 5> c{
      static_cast<double>(a.SqrMagnitude()), 2.0 * Vector3::Dot(a, v),
      static_cast<double>(v.SqrMagnitude()) - gd * a.y - static_cast<double>(speed) * speed,
      -gd * v.y, gd * gd / 4};
  std::array<double, 4> roots{};
  const int n = Util::SolveQuartic(c, roots);
  // 0 stands for no root yet. The smallest positive root wins, the earliest meeting: from -1, 3
  // and 1.5, t becomes 3 and then 1.5.
  float t = 0;
  for (int i = 0; i < n; ++i) {
    const auto r = static_cast<float>(roots[static_cast<std::size_t>(i)]);
    if (r > 0 && (t == 0 || r < t)) t = r;
  }
  if (t <= 0) return false;
  // The average velocity needed to arrive after t, with the drop made up for. g is negative, so
  // the last term raises the aim: g = -10 and t = 2 add 10 m/s upward.
  aim = (a + v * t - Vector3{0, g / 2 * t * t, 0}) / t;
  return true;
}

float SvPlayer::AngleOnTarget() const {
  const Vector3 f = player->GetMount()->WeaponTransform()->forward();
  const float m = std::sqrt(f.SqrMagnitude() * aim.SqrMagnitude());
  if (m < 1e-15f) return 0;
  // Rounding can push the cosine just past 1, where acos gives NaN; the clamp prevents that.
  return std::acos(std::clamp(Vector3::Dot(f, aim) / m, -1.0f, 1.0f)) * kRad2Deg;
}

Vector3 SvPlayer::PredictedTarget() const {
  ShEntity* target = targetEntity.Get();
  const float d = target ? player->Distance(*target) : 0;
  // Not normalised: after a ballistic aim this is a heading, not a point.
  return player->GetOrigin() + aim * d;
}

void SvPlayer::LookAt(Vector3 direction) {
  LookAt(Util::SafeLookRotation(direction, player->MainT()->up()));
}

// One call is one step of at most orientSpeed degrees, so a large turn needs repeated calls.
void SvPlayer::LookAt(Quaternion rotation) {
  if (ShPlayer::IsDown(player->stance)) return;
  const Quaternion current = player->GetRotation();
  // A quaternion and its negative are the same rotation, hence the absolute value. The cap at 1
  // keeps acos defined.
  const float d = std::min(std::fabs(Quaternion::Dot(rotation, current)), 1.0f);
  Quaternion next = rotation;
  // Above this limit the gap is under about 0.16 degrees and the rotation is taken over whole.
  // Otherwise an orientSpeed of 10 and a gap of 40 degrees give a slerp fraction of 0.25.
  if (d <= 0.999999f) {
    const float angle = 2 * std::acos(d) * kRad2Deg;
    if (angle != 0)
      next = Quaternion::Slerp(current, rotation, std::min(orientSpeed / angle, 1.0f));
  }
  player->SetRotation(next);
  Util::LimitEuler(*player->ViewT(), player->GetMount()->viewAngleLimit);
}

void SvPlayer::FireLogic() {
  ShEntity* target = targetEntity.Get();
  ShMountable* weapon = player->ActiveWeapon();
  if (!target || !weapon) return;
  const float d = player->Distance(*target);
  auto* gun = dynamic_cast<ShGun*>(weapon);
  // An empty gun spends this tick on the reload, or on nothing if it cannot reload; the trigger is
  // not considered.
  if (gun && gun->currentClip == 0) {
    if (gun->CanReload()) gun->Reload();
    return;
  }
  if (aimTime != Frame() || d >= weapon->Range() || !weapon->CanUse() ||
      player->Perlin(0.5f) >= kBurstThreshold)
    return;
  // 600 / d degrees: 6 at 100 m, any angle within 3.3 m (d = 0 gives infinity).
  if (AngleOnTarget() >= 600 / d) return;
  // The recoil allowed shrinks with distance: 2 at 4 m, 1.04 at 100 m. Weapons that are not guns
  // skip this test.
  if (gun && gun->curRecoil >= 4 / d + 1) return;
  player->Fire(weapon->index);
}

}  // namespace qw
