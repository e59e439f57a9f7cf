// What the physics world tells components about contacts: a component that
// also derives from ContactListener, on a body's object (or a static
// collider's object), hears of that body's contacts and trigger overlaps
// after each step, and of its joints breaking. Main thread only.
#pragma once

#include <vector>

#include "engine/math/Vector.h"

namespace qw::engine {

class Collider;
class Rigidbody;
class Joint;

struct ContactPoint {
  Vector3 point;
  // Unit length, pointing from the other collider toward this one.
  Vector3 normal;
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
  float separation = 0;  // negative while penetrating
};

struct Collision {
  Collider* collider = nullptr;      // the other collider
  Rigidbody* rigidbody = nullptr;    // the other body, or null for a static collider
  Collider* thisCollider = nullptr;  // the own collider of the first contact
  // The other side's velocity minus this side's, before the step: its dot
  // with a contact normal is the closing speed.
  Vector3 relativeVelocity;
  // Total impulse the contact applied to this side in the step (N s).
  Vector3 impulse;
  std::vector<ContactPoint> contacts;
};

class ContactListener {
 public:
  virtual ~ContactListener() = default;
  virtual void OnCollisionEnter(const Collision&) {}
  virtual void OnCollisionStay(const Collision&) {}
  virtual void OnCollisionExit(const Collision&) {}
  // other: the collider met; own: the own collider (the trigger or the
  // collider entering one).
  virtual void OnTriggerEnter(Collider* /*other*/, Collider* /*own*/) {}
  virtual void OnTriggerStay(Collider* /*other*/, Collider* /*own*/) {}
  virtual void OnTriggerExit(Collider* /*other*/, Collider* /*own*/) {}
  virtual void OnJointBreak(Joint*) {}
};

}  // namespace qw::engine
