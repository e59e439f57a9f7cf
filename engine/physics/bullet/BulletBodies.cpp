// The physics world: bodies built, refitted and set up, and joints.
#include "engine/physics/bullet/BulletWorld.h"

namespace qw::engine {

// Only registers the body: b->body stays null until BuildBody runs, so other methods test it
// before use. A second call for the same component returns at once.
void PhysicsWorldImpl::AddBody(Rigidbody* rb) {
  if (rb->slot_) return;
  auto* b = new BodySlot;
  b->rb = rb;
  b->world = this;
  rb->slot_ = b;
  bodies.push_back(b);
  rb->transform()->AddPoseWatcher(b);
  b->PoseChanged();
  pendingBodies.push_back(b);
  wheelsDirty = true;
  // Colliders below it may now belong to it.
  std::vector<Collider*> below;
  rb->gameObject()->GetComponentsInChildren<Collider>(below);
  for (Collider* c : below)
    if (c->slot_) MarkCollider(c->slot_);
}

// Undoes AddBody. Each list that holds the slot's raw pointer has to drop it before the delete at
// the end.
void PhysicsWorldImpl::RemoveBody(Rigidbody* rb) {
  BodySlot* b = rb->slot_;
  if (!b) return;
  rb->transform()->RemovePoseWatcher(b);
  if (b->moved)
    movedBodies.erase(std::remove(movedBodies.begin(), movedBodies.end(), b), movedBodies.end());
  // The live velocities go back to the component, because the slot dies here; if the body is added
  // again, BuildBody starts from them.
  rb->pendingVelocity_ = b->body ? Qw(b->body->getLinearVelocity()) : rb->pendingVelocity_;
  rb->pendingAngular_ = b->body ? Qw(b->body->getAngularVelocity()) : rb->pendingAngular_;
  // Constraints refer to the Bullet body, so they go before it leaves the world. Passing b as the
  // exception keeps UnbuildJoint from erasing from the list this loop walks.
  for (JointSlot* j : b->joints) UnbuildJoint(j, b);
  if (b->body) {
    world.removeRigidBody(b->body.get());
    ForgetPairs(b->body.get());
  }
  auto owned = b->colliders;
  for (ColliderSlot* c : owned) {
    c->body = nullptr;
    MarkCollider(c);
  }
  for (ColliderSlot* c : colliders)
    if (c->follows == rb) MarkCollider(c);
  bodies.erase(std::remove(bodies.begin(), bodies.end(), b), bodies.end());
  pendingBodies.erase(std::remove(pendingBodies.begin(), pendingBodies.end(), b),
                      pendingBodies.end());
  rewound.erase(std::remove(rewound.begin(), rewound.end(), b), rewound.end());
  for (WheelSlot* w : wheels)
    if (w->body == b) {
      w->body = nullptr;
      // Makes GetGroundHit return false until a later step finds ground again, so no contact made
      // under the removed body is reported.
      w->wheel->grounded_ = false;
    }
  wheelsDirty = true;
  rb->slot_ = nullptr;
  delete b;
}

// The moved flag stands for membership in movedBodies, so several pose changes between two syncs
// leave one entry.
void BodySlot::PoseChanged() {
  if (moved) return;
  moved = true;
  world->movedBodies.push_back(this);
}

// Bullet places a body by its centre of mass, not by its object's origin. An object at (5, 0, 0)
// turned 180 degrees about the up axis, with com (0, 0, 1), gives a body at (5, 0, -1). The com
// must be up to date before this is called.
btTransform PhysicsWorldImpl::BodyPose(const BodySlot* b) const {
  Transform* t = b->rb->transform();
  Quaternion r = t->rotation();
  return Pose(t->position() + r * b->com, r);
}

// Makes the Bullet body from the current colliders and settings, replacing one that exists. The
// first build takes the component's pending velocities, a rebuild carries over those of the old
// body. The old body is taken out and freed before the shapes it points to are replaced.
void PhysicsWorldImpl::BuildBody(BodySlot* b) {
  b->pending = false;
  Rigidbody* rb = b->rb;
  btVector3 velocity = Bt(rb->pendingVelocity_), angular = Bt(rb->pendingAngular_);
  if (b->body) {
    velocity = b->body->getLinearVelocity();
    angular = b->body->getAngularVelocity();
    for (JointSlot* j : b->joints) UnbuildJoint(j, b);
    // They are pending now and join the rebuilt body again; a joint
    // removed meanwhile must not be left in the list.
    b->joints.clear();
    world.removeRigidBody(b->body.get());
    ForgetPairs(b->body.get());
    b->body.reset();
  }
  Transform* t = rb->transform();
  Quaternion inv = Quaternion::Inverse(t->rotation());
  Vector3 origin = t->position();
  b->builtScale = t->lossyScale();
  // Child poses in the object's frame; the centre of mass is their
  // volume-weighted middle unless set.
  std::vector<btTransform> local;
  Vector3 weighted;
  float volume = 0;
  for (ColliderSlot* c : b->colliders) {
    BuildShape(c);
    Transform* ct = c->collider->transform();
    ct->TakenByPhysics();
    // Only the body's position and rotation are taken out, not its scale, so child offsets are in
    // metres and already include scaling.
    local.push_back(
        Pose(inv * (ct->TransformPoint(c->collider->center) - origin), inv * ct->rotation()));
    btVector3 lo, hi;
    c->shape->getAabb(btTransform::getIdentity(), lo, hi);
    btVector3 e = hi - lo;
    // The weight is the volume of the shape's box in its own axes, not its true volume, so turning
    // a child does not change it. Volumes 1 at x = 0 and 3 at x = 4 put the centre at x = 3. The
    // floor keeps a flat shape from weighing nothing and the sum above zero.
    float v = std::max(1e-6f, e.x() * e.y() * e.z());
    weighted += Qw(local.back().getOrigin()) * v;
    volume += v;
  }
  b->com = rb->centerOfMass_ ? *rb->centerOfMass_ : (volume > 0 ? weighted / volume : Vector3{});
  btCollisionShape* shape;
  b->empty.reset();
  if (b->colliders.empty()) {
    b->empty = std::make_unique<btEmptyShape>();
    b->compound.reset();
    shape = b->empty.get();
  } else {
    b->compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b->colliders.size()));
    for (size_t i = 0; i < b->colliders.size(); ++i) {
      btTransform child = local[i];
      // Children are placed relative to the centre of mass, which is the body's origin: with com
      // at x = 3, children at 0 and 4 go to -3 and 1. Their order matches b->colliders, and
      // RefitChildren relies on that.
      child.setOrigin(child.getOrigin() - Bt(b->com));
      b->compound->addChildShape(child, b->colliders[i]->shape.get());
      b->colliders[i]->childIndex = static_cast<int>(i);
    }
    shape = b->compound.get();
    // One shape centred on the centre of mass needs no compound around it:
    // the pair tests of plain shapes are much cheaper.
    if (b->colliders.size() == 1) {
      // With no centre of mass set, a single collider is its own centre, so only a turn relative
      // to the object keeps the compound in use. The compound is still kept when bypassed;
      // RefitChildren compares it with the body's shape to notice this case.
      const btTransform& only = b->compound->getChildTransform(0);
      if (only.getOrigin().length2() < 1e-12f &&
          only.getRotation().angleShortestPath(btQuaternion::getIdentity()) < 1e-5f)
        shape = b->colliders[0]->shape.get();
    }
  }
  // Bullet takes mass 0 as immovable, so a dynamic body gets a small floor instead.
  float mass = rb->kinematic_ ? 0 : std::max(rb->mass_, 1e-4f);
  btVector3 inertia(0, 0, 0);
  if (mass > 0) {
    // An empty shape cannot compute an inertia, so the body turns as if its mass sat 1 m from each
    // axis.
    if (shape != b->empty.get())
      shape->calculateLocalInertia(mass, inertia);
    else
      inertia = {mass, mass, mass};
  }
  btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
  info.m_startWorldTransform = BodyPose(b);
  info.m_friction = Collider::kDefaultFriction;
  // A body has one friction, the lowest among its colliders and the default; a collider above the
  // default does not raise it.
  for (ColliderSlot* c : b->colliders)
    info.m_friction = std::min(info.m_friction, c->collider->friction);
  b->body = std::make_unique<btRigidBody>(info);
  b->body->setUserIndex(kBody);
  b->body->setUserPointer(b);
  // Must come before addRigidBody, which gives world gravity to a dynamic body unless the flag
  // against it is already set.
  ApplySettings(b);
  int group = btBroadphaseProxy::DefaultFilter, mask = btBroadphaseProxy::AllFilter;
  if (rb->kinematic_) {
    b->body->setCollisionFlags(b->body->getCollisionFlags() |
                               btCollisionObject::CF_KINEMATIC_OBJECT);
    b->body->setActivationState(DISABLE_DEACTIVATION);
    group = btBroadphaseProxy::KinematicFilter;
    // AllFilter has every bit set, so the exclusive or clears these two: kinematic bodies make no
    // pairs with static or other kinematic ones.
    mask = btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter ^
           btBroadphaseProxy::KinematicFilter;
  } else {
    b->body->setLinearVelocity(velocity);
    b->body->setAngularVelocity(angular);
  }
  if (b->colliders.empty())
    b->body->setCollisionFlags(b->body->getCollisionFlags() |
                               btCollisionObject::CF_NO_CONTACT_RESPONSE);
  world.addRigidBody(b->body.get(), group, mask);
  t->TakenByPhysics();
  for (JointSlot* j : b->joints) MarkJoint(j);
}

// Takes turned child colliders into the existing compound without a rebuild. False means the
// change needs BuildBody; some children may already have been updated by then without new bounds
// or inertia, so the caller must not carry on with the body as it is.
bool PhysicsWorldImpl::RefitChildren(BodySlot* b) {
  if (!b->body || !b->compound || b->body->getCollisionShape() != b->compound.get()) return false;
  Transform* t = b->rb->transform();
  const Quaternion inv = Quaternion::Inverse(t->rotation());
  const Vector3 origin = t->position();
  constexpr float kSamePlace = 1e-8f;  // m², far below a visible move
  bool turned = false;
  for (size_t i = 0; i < b->colliders.size(); ++i) {
    ColliderSlot* c = b->colliders[i];
    Transform* ct = c->collider->transform();
    // A collider on the body's own object moves with the body, so its place in the compound stays
    // the same.
    if (ct == t || !ct->movedForPhysics()) continue;
    if (!(ct->lossyScale() == c->builtScale)) return false;
    btTransform now =
        Pose(inv * (ct->TransformPoint(c->collider->center) - origin), inv * ct->rotation());
    now.setOrigin(now.getOrigin() - Bt(b->com));
    const btTransform& built = b->compound->getChildTransform(static_cast<int>(i));
    // A shifted child would move the centre of mass, which needs a full build; a pure turn leaves
    // it where it was. The limit equals 0.1 mm.
    if ((now.getOrigin() - built.getOrigin()).length2() > kSamePlace) return false;
    // A ball is the same however it is turned (a character's head turns
    // with every look).
    if (c->shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE) continue;
    if (now.getRotation().angleShortestPath(built.getRotation()) > 1e-5f) {
      // The last argument puts off the bounds update, which is done once after the loop.
      b->compound->updateChildTransform(static_cast<int>(i), now, false);
      turned = true;
    }
  }
  if (turned) {
    b->compound->recalculateLocalAabb();
    const float mass = b->rb->kinematic_ ? 0 : std::max(b->rb->mass_, 1e-4f);
    if (mass > 0) {
      btVector3 inertia(0, 0, 0);
      b->compound->calculateLocalInertia(mass, inertia);
      b->body->setMassProps(mass, inertia);
      b->body->updateInertiaTensor();
    }
    // Turned children change the bounding sphere, from which the continuous collision sizes are
    // taken.
    ApplySettings(b);
    world.updateSingleAabb(b->body.get());
  }
  // The body's own transform is left to the caller, which still has to
  // move the body if it moved.
  for (ColliderSlot* c : b->colliders)
    if (c->collider->transform() != t) c->collider->transform()->TakenByPhysics();
  return true;
}

void PhysicsWorldImpl::ApplySettings(BodySlot* b) {
  Rigidbody* rb = b->rb;
  btRigidBody* body = b->body.get();
  if (!body) return;
  // The library takes off (1 - d)^dt each step; the component asks for
  // a factor of 1 - drag × dt.
  auto damping = [&](float drag) {
    // With drag 2 and a step of 0.02 s, keep is 0.96 and the result is 1 - 0.96^50, about 0.87;
    // Bullet's (1 - 0.87)^0.02 then gives 0.96 again. The value holds only for this step length. A
    // drag of 50 or more at that step stops the body fully.
    float keep = std::clamp(1 - drag * lastStep, 0.0f, 1.0f);
    return keep <= 0 ? 1.0f : 1 - std::pow(keep, 1 / lastStep);
  };
  body->setDamping(damping(rb->drag_), damping(rb->angularDrag_));
  if (rb->useGravity_) {
    body->setFlags(body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    body->setGravity(world.getGravity());
  } else {
    body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body->setGravity({0, 0, 0});
  }
  body->setAngularFactor(rb->freezeRotation_ ? 0 : 1);
  // Every mode but Discrete gets the same sweep, used once a step moves the body more than half
  // its bounding radius: for 1 m and 0.02 s, above 25 m/s. A threshold of 0 turns the sweep off.
  if (rb->detection_ != CollisionDetection::Discrete && !b->colliders.empty()) {
    btVector3 center;
    btScalar radius;
    body->getCollisionShape()->getBoundingSphere(center, radius);
    body->setCcdMotionThreshold(radius * 0.5f);
    body->setCcdSweptSphereRadius(radius * 0.4f);
  } else {
    body->setCcdMotionThreshold(0);
  }
}

void PhysicsWorldImpl::AddJoint(Joint* j) {
  if (j->slot_) return;
  auto* s = new JointSlot;
  s->joint = j;
  j->slot_ = s;
  joints.push_back(s);
  pendingJoints.push_back(s);
}

void PhysicsWorldImpl::MarkJoint(JointSlot* s) {
  if (s->pending) return;
  s->pending = true;
  pendingJoints.push_back(s);
}

// Takes the constraint out of the world and the joint off its bodies' lists. With except given,
// that body's list is left for the caller, who may be iterating over it, and the joint is queued
// to be built again.
void PhysicsWorldImpl::UnbuildJoint(JointSlot* s, BodySlot* except) {
  if (s->constraint) world.removeConstraint(s->constraint.get());
  s->constraint.reset();
  for (BodySlot* b : {s->a, s->b})
    if (b && b != except)
      b->joints.erase(std::remove(b->joints.begin(), b->joints.end(), s), b->joints.end());
  if (except) {
    // The body is being rebuilt or removed: build again when it is back.
    MarkJoint(s);
  }
  s->a = s->b = nullptr;
}

void PhysicsWorldImpl::RemoveJoint(Joint* j) {
  JointSlot* s = j->slot_;
  if (!s) return;
  UnbuildJoint(s);
  joints.erase(std::remove(joints.begin(), joints.end(), s), joints.end());
  // The joint may still be queued from an earlier change, and the queue must not keep a pointer to
  // the deleted slot.
  pendingJoints.erase(std::remove(pendingJoints.begin(), pendingJoints.end(), s),
                      pendingJoints.end());
  j->slot_ = nullptr;
  delete s;
}

void PhysicsWorldImpl::BuildJoint(JointSlot* s) {
  s->pending = false;
  if (s->constraint) UnbuildJoint(s);
  Joint* j = s->joint;
  if (j->broken_) return;
  Rigidbody* own = j->GetComponent<Rigidbody>();
  if (!own || !own->slot_ || !own->slot_->body) return;
  BodySlot* a = own->slot_;
  Rigidbody* other = j->connectedBody.Get();
  // Without a connected body in the world, b stays null and the joint ties its own body to a fixed
  // point in the scene.
  BodySlot* b = other && other->slot_ ? other->slot_ : nullptr;
  if (b && !b->body) return;
  // The anchor in each body's frame, holding the pose they have now.
  btTransform worldA = a->body->getWorldTransform();
  // The anchor is given from the object's origin while Bullet's frame starts at the centre of
  // mass, hence the subtraction.
  btTransform anchor = worldA * Pose(j->anchor - a->com, Quaternion::Identity());
  btTransform frameA = worldA.inverse() * anchor;
  btRigidBody& fixed = btTypedConstraint::getFixedBody();
  btRigidBody& bodyB = b ? *b->body : fixed;
  // Both frames describe the same world point, so the present pose is the rest pose. With
  // unrotated bodies at x = 0 and x = 3 and the anchor at x = 1, the frames lie at 1 and -2.
  btTransform frameB =
      (b ? b->body->getWorldTransform().inverse() : btTransform::getIdentity()) * anchor;
  if (auto* spring = dynamic_cast<SpringJoint*>(j)) {
    auto c = std::make_unique<btGeneric6DofSpring2Constraint>(*a->body, bodyB, frameA, frameB);
    c->setLinearLowerLimit({1, 1, 1});  // lower above upper: free
    c->setLinearUpperLimit({0, 0, 0});
    c->setAngularLowerLimit({1, 1, 1});
    c->setAngularUpperLimit({0, 0, 0});
    // Only the three linear axes get springs; rotation stays free.
    for (int i = 0; i < 3; ++i) {
      c->enableSpring(i, true);
      c->setStiffness(i, spring->spring);
      c->setDamping(i, spring->damper);
    }
    c->setEquilibriumPoint();
    s->constraint = std::move(c);
  } else {
    s->constraint = std::make_unique<btFixedConstraint>(*a->body, bodyB, frameA, frameB);
  }
  // No step length equals -1, so SetBreak cannot skip the new constraint.
  s->builtFor = -1;
  SetBreak(s);
  // The true argument turns off collisions between the two joined bodies.
  world.addConstraint(s->constraint.get(), true);
  s->a = a;
  s->b = b;
  a->joints.push_back(s);
  if (b) b->joints.push_back(s);
  a->body->activate(true);
}

void PhysicsWorldImpl::SetBreak(JointSlot* s) {
  if (!s->constraint || s->builtFor == lastStep) return;
  s->builtFor = lastStep;
  // Bullet has one threshold for both limits and measures it as an impulse, so the smaller limit
  // is multiplied by the step: 500 and 800 at 0.02 s give 10. It must be set again when the step
  // length changes; an infinite limit never breaks.
  float limit = std::min(s->joint->breakForce, s->joint->breakTorque);
  s->constraint->setBreakingImpulseThreshold(std::isfinite(limit) ? std::max(0.0f, limit) * lastStep
                                                                  : SIMD_INFINITY);
}

}  // namespace qw::engine
