/*
 * Takes a prop through a repeating cycle: Initialize records its pose and colliders and joins it
 * to the world, a break of that joint starts a timed wait, and ResetProp restores the pose and the
 * joint. The server's copy is kinematic with its colliders off in between.
 */
#include "entities/mapobjects/Destructible.h"

#include "world/SceneManager.h"
#include "world/ShManager.h"

namespace qw {

void Destructible::Initialize() {
  engine::Transform* t = MainT();
  originalPosition = t->position();
  originalRotation = t->rotation();
  colliders.clear();
  for (engine::Collider* c : Go()->GetComponents<engine::Collider>()) colliders.emplace_back(c);
  if (!rb) rb = Go()->GetComponent<engine::Rigidbody>();
  if (engine::Rigidbody* body = rb.Get()) body->SetKinematic(false);
  AddJoint();
}

void Destructible::AddJoint() {
  if (fixedJoint) return;
  engine::Rigidbody* body = rb.Get();
  if (!body) return;
  auto* joint = Go()->AddComponent<engine::FixedJoint>();
  // Both limits grow with mass: a 2 kg prop gives way at 2 * 6000 = 12000.
  joint->breakForce = joint->breakTorque = body->mass() * kBreakPerMass;
  fixedJoint = joint;
}

void Destructible::SetSolid(bool solid) {
  if (engine::Rigidbody* body = rb.Get()) body->SetKinematic(!solid);
  for (const auto& c : colliders)
    if (engine::Collider* collider = c.Get()) collider->SetEnabled(solid);
}

void Destructible::OnJointBreak(engine::Joint* joint) {
  if (joint != fixedJoint.Get()) return;
  fixedJoint.Reset();
  // The server's broken prop blocks nothing until it is put back; a
  // client's falls freely.
  if (ShManager::isServer) SetSolid(false);
  // On the scene manager, so hiding the prop does not end the wait.
  if (SceneManager* sm = SceneManager::Current())
    sm->StartRoutine(ResetAfter(this));
  else
    StartRoutine(ResetAfter(this));
}

// Static and given a handle, because the wait can outlive the prop; a destroyed prop is then
// skipped.
engine::Routine Destructible::ResetAfter(engine::Handle<Destructible> prop) {
  co_await engine::WaitSeconds{kResetSeconds};
  if (Destructible* d = prop.Get()) d->ResetProp();
}

void Destructible::ResetProp() {
  engine::Transform* t = MainT();
  t->SetPositionAndRotation(originalPosition, originalRotation);
  if (engine::Rigidbody* body = rb.Get()) {
    body->SetVelocity({});
    body->SetAngularVelocity({});
  }
  // Added after the pose is restored, because a fixed joint holds the body in the pose it has when
  // the joint is made.
  AddJoint();
  if (ShManager::isServer) SetSolid(true);
}

}  // namespace qw
