// The wheel's own model: suspension, tyre and spin, in plain vectors. The
// physics world casts the ray, measures the body and applies the force.
#include "engine/physics/WheelCollider.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/Transform.h"

namespace qw::engine {

namespace {

constexpr float kTwoPi = 2 * std::numbers::pi_v<float>;

float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }
float Sign(float v) { return v < 0 ? -1.0f : 1.0f; }

// Moves v toward 0 by at most by, never past it.
float Toward0(float v, float by) { return std::abs(v) <= by ? 0.0f : v - Sign(v) * by; }

// What the tyre can pass along one direction at a sliding speed: grip up to
// the extremum, the curve's force beyond it (N).
float Grip(const WheelFrictionCurve& c, float slide, float load) {
  float at = std::abs(slide) <= c.extremumSlip ? c.extremumSlip : slide;
  return c.Evaluate(at) * load;
}

}  // namespace

float WheelCollider::Inertia() const {
  float r = std::max(Finite(radius), 1e-3f);
  return std::max(0.5f * Finite(mass) * r * r, 1e-4f);
}

float WheelCollider::Travel() const { return std::max(0.0f, Finite(suspensionDistance)); }

float WheelCollider::rpm() const { return omega_ * 60 / kTwoPi; }

bool WheelCollider::GetGroundHit(WheelHit& hit) const {
  if (!grounded_) return false;
  hit = hit_;
  return true;
}

Vector3 WheelCollider::SuspensionTop() const { return transform()->TransformPoint(center); }

Vector3 WheelCollider::SteeredForward() const {
  Quaternion r = transform()->rotation() * Quaternion::AngleAxis(Finite(steerAngle), Vector3::Up());
  return r * Vector3::Forward();
}

void WheelCollider::GetWorldPose(Vector3& position, Quaternion& rotation) const {
  Transform* t = transform();
  position = SuspensionTop() - t->up() * (Travel() - compression_);
  rotation = t->rotation() * Quaternion::AngleAxis(Finite(steerAngle), Vector3::Up()) *
             Quaternion::AngleAxis(spin_ * 180 / std::numbers::pi_v<float>, Vector3::Right());
}

void WheelCollider::Spin(float dt) {
  if (!std::isfinite(omega_)) omega_ = 0;
  spin_ = std::fmod(spin_ + omega_ * dt, kTwoPi);
}

void WheelCollider::StepAirborne(float dt) {
  grounded_ = false;
  compression_ = 0;
  float inertia = Inertia();
  omega_ += Finite(motorTorque) * dt / inertia;
  omega_ = Toward0(omega_, std::max(0.0f, Finite(brakeTorque)) * dt / inertia);
  Spin(dt);
}

void WheelCollider::StepKinematic(const WheelContactInput* in) {
  grounded_ = in != nullptr;
  if (!in) {
    compression_ = 0;
    return;
  }
  float travel = Travel();
  compression_ = std::clamp(travel + std::max(Finite(radius), 1e-3f) - in->distance, 0.0f, travel);
  hit_ = {in->collider, in->point, in->normal, 0, 0, 0};
}

Vector3 WheelCollider::StepGrounded(const WheelContactInput& in) {
  const float dt = in.dt;
  const float r = std::max(Finite(radius), 1e-3f);
  const float travel = Travel();
  grounded_ = true;

  // Suspension: the spring pushes beyond the target position, the damper
  // against the compression speed, never harder than stopping that speed
  // within the step (a stiff damper would otherwise overshoot). A spring
  // too stiff for the step under this share of the body is softened to
  // what the step can follow (else a light body on it would fly apart).
  float x = std::clamp(travel + r - in.distance, 0.0f, travel);
  compression_ = x;
  const SuspensionSpring& s = suspensionSpring;
  float target = std::clamp(Finite(s.targetPosition), 0.0f, 1.0f) * travel;
  float compressionSpeed = -Vector3::Dot(in.slideVelocity, in.up);
  float damping = std::max(0.0f, Finite(s.damper)) * compressionSpeed;
  float damperLimit = in.massUp * std::abs(compressionSpeed) / dt;
  damping = std::clamp(damping, -damperLimit, damperLimit);
  float stiffness = std::min(std::max(0.0f, Finite(s.spring)), 2 * in.massUp / (dt * dt));
  float load = Finite(stiffness * (x - target) + damping);
  load = std::max(0.0f, load);

  // The contact's own frame: forward and right in the ground's plane.
  Vector3 n = in.normal;
  Vector3 forward = in.forward - n * Vector3::Dot(in.forward, n);
  if (forward.SqrMagnitude() < 1e-8f) forward = Vector3::Cross(Vector3::Cross(n, in.forward), n);
  forward = forward.SqrMagnitude() > 1e-12f ? forward.Normalized() : Vector3::Forward();
  Vector3 right = Vector3::Cross(n, forward);

  // Along the wheel: the rim (the wheel's inertia seen at its radius) and
  // the body's share roll together when the tyre and the brake can hold
  // that; else the tyre slides with the curve's force, and the brake slows
  // the rim on its own.
  float inertia = Inertia();
  float rimMass = inertia / (r * r);
  float bodyMass = std::max(in.massForward, 1e-4f);
  Vector3 sliding = in.slideVelocity + in.gravityStep;
  float v = Vector3::Dot(sliding, forward);
  omega_ += Finite(motorTorque) * dt / inertia;
  float rim = omega_ * r;
  float brakeImpulse = std::max(0.0f, Finite(brakeTorque)) * dt / r;
  float momentum = rimMass * rim + bodyMass * v;
  float together = std::abs(momentum) <= brakeImpulse
                       ? 0.0f
                       : (momentum - Sign(momentum) * brakeImpulse) / (rimMass + bodyMass);
  float needed = bodyMass * (together - v);
  float gripForward = Grip(forwardFriction, rim - v, load) * dt;
  float along;
  float vAfter;
  if (std::abs(needed) <= gripForward) {
    along = needed;
    rim = vAfter = together;
  } else {
    along = Sign(needed) * gripForward;
    vAfter = v + along / bodyMass;
    rim = Toward0(rim - along / rimMass, brakeImpulse / rimMass);
  }
  omega_ = rim / r;

  // Across: stop the sideways slide within the step where the tyre can,
  // with what the forward force leaves of the grip (an ellipse; full use
  // forward leaves half, so a spinning or locked wheel still steers a little).
  float sideMass = std::max(in.massSideways, 1e-4f);
  float vSide = Vector3::Dot(sliding, right);
  float gripSide = Grip(sidewaysFriction, vSide, load) * dt;
  if (gripForward > 0) {
    float used = std::min(1.0f, std::abs(along) / gripForward);
    gripSide *= std::sqrt(std::max(0.0f, 1 - used * used * 0.75f));
  }
  float across = std::clamp(-sideMass * vSide, -gripSide, gripSide);

  hit_.collider = in.collider;
  hit_.point = in.point;
  hit_.normal = n;
  hit_.force = load;
  hit_.forwardSlip = rim - vAfter;
  hit_.sidewaysSlip = vSide + across / sideMass;
  Spin(dt);

  Vector3 force = in.up * load + (forward * along + right * across) * (1 / dt);
  return std::isfinite(force.SqrMagnitude()) ? force : Vector3{};
}

}  // namespace qw::engine
