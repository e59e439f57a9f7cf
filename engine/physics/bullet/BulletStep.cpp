// The physics world: keeping in step with the scene, the step, and
// rewinding bodies for queries.
#include "engine/physics/bullet/BulletWorld.h"

namespace qw::engine {

// Brings Bullet up to date with the scene, and costs next to nothing when no slot is queued and no
// pose has changed. Colliders go first because placing them marks bodies to be built; joints
// follow the bodies. During the step it does nothing.
void PhysicsWorldImpl::Sync() {
  if (stepping) return;
  bool structural = !pendingColliders.empty() || !pendingBodies.empty() || !pendingJoints.empty();
  if (!structural && syncedEpoch == Transform::poseEpoch()) return;
  while (!pendingColliders.empty()) {
    // The queue is emptied before the loop, so a slot queued while placing lands in a new list and
    // the while takes it up.
    auto list = std::move(pendingColliders);
    pendingColliders.clear();
    for (ColliderSlot* s : list)
      if (s->pending) PlaceCollider(s);
  }
  {
    auto list = std::move(pendingBodies);
    pendingBodies.clear();
    for (BodySlot* b : list)
      if (b->pending) BuildBody(b);
  }
  {
    auto list = std::move(pendingJoints);
    pendingJoints.clear();
    for (JointSlot* j : list)
      if (j->pending) BuildJoint(j);
  }
  if (syncedEpoch != Transform::poseEpoch()) TakeMoved();
  syncedEpoch = Transform::poseEpoch();
}

void PhysicsWorldImpl::TakeMoved() {
  movedBodiesTaken.swap(movedBodies);
  for (BodySlot* b : movedBodiesTaken) {
    b->moved = false;
    if (!b->body) continue;
    Transform* t = b->rb->transform();
    bool childMoved = false;
    for (ColliderSlot* c : b->colliders)
      if (c->collider->transform() != t && c->collider->transform()->movedForPhysics())
        childMoved = true;
    // A changed scale, say (1, 1, 1) to (2, 1, 1), is part of the shape, so moving the body is not
    // enough and it is built again.
    if ((t->movedForPhysics() && !(t->lossyScale() == b->builtScale)) ||
        (childMoved && !RefitChildren(b))) {
      BuildBody(b);
      continue;
    }
    if (!t->movedForPhysics()) continue;
    btTransform pose = BodyPose(b);
    t->TakenByPhysics();
    b->body->setWorldTransform(pose);
    // Bullet works out a kinematic body's velocity from the distance between this pose and the new
    // one, so for those it keeps the old value.
    if (!b->rb->kinematic_) b->body->setInterpolationWorldTransform(pose);
    world.updateSingleAabb(b->body.get());
    b->body->activate(true);
  }
  movedBodiesTaken.clear();
  // Only those told of a move; a move while placing them waits for the next step.
  movedTaken.swap(movedColliders);
  for (ColliderSlot* s : movedTaken) {
    s->moved = false;
    if (!s->object) continue;
    Transform* t = s->collider->transform();
    if (!t->movedForPhysics()) continue;
    if (!(t->lossyScale() == s->builtScale)) {
      PlaceCollider(s);
      t->TakenByPhysics();
      continue;
    }
    s->object->setWorldTransform(ShapePose(s->collider));
    t->TakenByPhysics();
    world.updateSingleAabb(s->object.get());
  }
  movedTaken.clear();
}

// Goes by address, so it must run before the object is freed. Pairs dropped here get no exit
// event. Events are marked rather than erased because Report may be walking the list.
void PhysicsWorldImpl::ForgetPairs(const btCollisionObject* o) {
  std::erase_if(touching, [o](const Touch& t) { return t.key.first == o || t.key.second == o; });
  // A listener told of a contact may take an object out of the world (a
  // mine that explodes on entry): the events still to tell about it go.
  for (ContactEvent& e : events)
    if (e.pair.objA == o || e.pair.objB == o) e.gone = true;
}

void PhysicsWorldImpl::Step(float dt) {
  if (!(dt > 0)) return;
  if (dt != lastStep) {
    lastStep = dt;
    for (BodySlot* b : bodies) ApplySettings(b);
  }
  Sync();
  // Bodies rewound for queries return to their real poses before anything is simulated.
  RestoreAll();
  StepWheels(dt);
  for (JointSlot* j : joints) SetBreak(j);
  // Kept for Report, which needs the speed before the impact.
  for (BodySlot* b : bodies)
    if (b->body) b->preVelocity = b->body->getLinearVelocity();
  stepping = true;
  // With zero substeps Bullet advances by exactly dt in a single step.
  world.stepSimulation(dt, 0, dt);
  stepping = false;
  for (BodySlot* b : bodies) {
    btRigidBody* body = b->body.get();
    // Kinematic bodies are led by their transforms, and sleeping ones have not moved.
    if (!body || b->rb->kinematic_ || !body->isActive()) continue;
    const btTransform& p = body->getWorldTransform();
    Quaternion r = Qw(p.getRotation());
    Transform* t = b->rb->transform();
    // Bullet's origin is the centre of mass. With com (0, 1, 0), no rotation and the origin at (5,
    // 3, 0), the transform goes to (5, 2, 0). Rewind does the reverse.
    t->SetPositionAndRotation(Qw(p.getOrigin()) - r * b->com, r);
    t->TakenByPhysics();
  }
  // Triggers on bodies follow them.
  for (ColliderSlot* s : colliders)
    if (s->object && s->follows) {
      s->object->setWorldTransform(ShapePose(s->collider));
      s->collider->transform()->TakenByPhysics();
      world.updateSingleAabb(s->object.get());
    }
  // Taken after the step's own writes, so the next Sync does not mistake them for scene changes,
  // and before Report, so moves made by listeners are noticed.
  syncedEpoch = Transform::poseEpoch();
  Report();
}

// Moves only the Bullet body, not its Transform. The pose is saved the first time alone, so
// rewinding twice still restores the true one.
void PhysicsWorldImpl::Rewind(Rigidbody* rb, Vector3 position, Quaternion rotation) {
  Sync();
  BodySlot* b = rb ? rb->slot_ : nullptr;
  if (!b || !b->body) return;
  if (!b->rewound) {
    b->rewound = true;
    b->beforeRewind = b->body->getWorldTransform();
    rewound.push_back(b);
  }
  b->body->setWorldTransform(Pose(position + rotation * b->com, rotation));
  world.updateSingleAabb(b->body.get());
}

void PhysicsWorldImpl::RestoreAll() {
  for (BodySlot* b : rewound) {
    b->rewound = false;
    b->body->setWorldTransform(b->beforeRewind);
    world.updateSingleAabb(b->body.get());
  }
  rewound.clear();
}

}  // namespace qw::engine
