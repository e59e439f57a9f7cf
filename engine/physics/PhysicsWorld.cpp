// The physics world's public face and the physics components' calls into
// it; the world itself is engine/physics/bullet.
#include "engine/physics/PhysicsWorld.h"

#include "engine/physics/Physics.h"
#include "engine/physics/bullet/BulletWorld.h"

namespace qw::engine {

// Bullet's own check runs first, so PairCollides is asked just about pairs that Bullet would let
// collide.
bool FilteringDispatcher::needsCollision(const btCollisionObject* a, const btCollisionObject* b) {
  return btCollisionDispatcher::needsCollision(a, b) && world_->PairCollides(a, b);
}

// ---- PhysicsWorld ------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Scene* scene) : impl_(std::make_unique<PhysicsWorldImpl>(scene)) {}
// Defaulted here, where PhysicsWorldImpl is a complete type, as deleting it through the smart
// pointer requires.
PhysicsWorld::~PhysicsWorld() = default;

Vector3 PhysicsWorld::gravity() const { return Qw(impl_->world.getGravity()); }
void PhysicsWorld::SetGravity(Vector3 g) {
  impl_->world.setGravity(Bt(g));
  // Bullet keeps a gravity vector on each body, and its world setter skips sleeping ones, so every
  // body's own settings are applied again afterwards.
  for (BodySlot* b : impl_->bodies) impl_->ApplySettings(b);
}

void PhysicsWorld::Step(float dt) { impl_->Step(dt); }
void PhysicsWorld::SyncTransforms() { impl_->Sync(); }
int PhysicsWorld::bodyCount() const { return static_cast<int>(impl_->bodies.size()); }
int PhysicsWorld::colliderCount() const { return static_cast<int>(impl_->colliders.size()); }

std::optional<RaycastHit> PhysicsWorld::Raycast(Vector3 origin, Vector3 direction,
                                                float maxDistance, int layerMask,
                                                bool hitTriggers) {
  auto hits = impl_->Ray(origin, direction, maxDistance, layerMask, hitTriggers, false);
  if (hits.empty()) return std::nullopt;
  return hits.front();
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(Vector3 origin, Vector3 direction,
                                                 float maxDistance, int layerMask,
                                                 bool hitTriggers) {
  return impl_->Ray(origin, direction, maxDistance, layerMask, hitTriggers, true);
}

// Sweeps a sphere along the direction and returns the nearest accepted hit. Colliders the sphere
// already overlaps at the origin are gathered first and left out, so a cast that starts inside
// something reports what lies beyond it.
std::optional<RaycastHit> PhysicsWorld::SphereCast(Vector3 origin, float radius, Vector3 direction,
                                                   float maxDistance, int layerMask,
                                                   bool hitTriggers) {
  // Written as negated comparisons so that NaN fails too. An infinite distance is refused because
  // the sweep needs a finite end point.
  if (!(radius > 0) || !(direction.SqrMagnitude() > 0) || !(maxDistance > 0) ||
      !std::isfinite(maxDistance))
    return std::nullopt;
  btSphereShape sphere(radius);
  std::vector<Collider*> start =
      impl_->Overlap(&sphere, Pose(origin, Quaternion::Identity()), layerMask, hitTriggers);
  // With a unit direction the sweep is exactly maxDistance long, so a hit fraction converts to a
  // distance: fraction 0.25 of a 20 m cast is 5 m.
  Vector3 d = direction.Normalized();
  btTransform from = Pose(origin, Quaternion::Identity());
  btTransform to = Pose(origin + d * maxDistance, Quaternion::Identity());
  struct Cb : btCollisionWorld::ConvexResultCallback {
    PhysicsWorldImpl* w;
    int mask;
    bool triggers;
    float length;
    const std::vector<Collider*>* skip;
    std::optional<RaycastHit> best;
    // Bullet's group filter is bypassed; layer and trigger are judged in addSingleResult, where
    // the collider that was hit is known.
    bool needsCollision(btBroadphaseProxy*) const override { return true; }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
      const btCollisionObject* o = r.m_hitCollisionObject;
      // For a body, m_triangleIndex carries the index of the child shape. On a static mesh the
      // same field numbers a triangle, so other objects pass -1.
      int child = o->getUserIndex() == kBody && r.m_localShapeInfo
                      ? r.m_localShapeInfo->m_triangleIndex
                      : -1;
      Collider* c = w->ColliderOf(o, child);
      // Returning the fraction unchanged lets the sweep go on as if this collider were not there.
      // Lowering it here would hide accepted colliders behind it.
      if (!PhysicsWorldImpl::Accepts(c, mask, triggers) ||
          std::find(skip->begin(), skip->end(), c) != skip->end())
        return m_closestHitFraction;
      btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                  : o->getWorldTransform().getBasis() * r.m_hitNormalLocal;
      // Bullet does not report hits farther than this fraction, so lowering it with each accepted
      // hit leaves the nearest one in best.
      m_closestHitFraction = r.m_hitFraction;
      best = w->MakeHit(o, child, r.m_hitPointLocal, n, r.m_hitFraction * length);
      return r.m_hitFraction;
    }
  } cb;
  cb.w = impl_.get();
  cb.mask = layerMask;
  cb.triggers = hitTriggers;
  cb.length = maxDistance;
  cb.skip = &start;
  impl_->world.convexSweepTest(&sphere, from, to, cb);
  return cb.best;
}

std::vector<Collider*> PhysicsWorld::OverlapBox(Vector3 center, Vector3 halfExtents,
                                                Quaternion rotation, int layerMask,
                                                bool hitTriggers) {
  // The sign of a half extent does not matter: (-1, 2, 3) queries the same box as (1, 2, 3).
  btBoxShape box({std::abs(halfExtents.x), std::abs(halfExtents.y), std::abs(halfExtents.z)});
  box.setMargin(0);
  return impl_->Overlap(&box, Pose(center, rotation), layerMask, hitTriggers);
}

bool PhysicsWorld::CheckBox(Vector3 center, Vector3 halfExtents, Quaternion rotation, int layerMask,
                            bool hitTriggers) {
  // Runs the whole overlap query and builds its list; it does not stop at the first collider
  // found.
  return !OverlapBox(center, halfExtents, rotation, layerMask, hitTriggers).empty();
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(Vector3 center, float radius, int layerMask,
                                                   bool hitTriggers) {
  // A zero or negative radius becomes a tiny sphere, so the call works as a point query, whereas
  // SphereCast returns no hit for such a radius.
  btSphereShape sphere(std::max(radius, 1e-4f));
  return impl_->Overlap(&sphere, Pose(center, Quaternion::Identity()), layerMask, hitTriggers);
}

void PhysicsWorld::RewindBody(Rigidbody* body, Vector3 position, Quaternion rotation) {
  impl_->Rewind(body, position, rotation);
}
void PhysicsWorld::RestorePoses() { impl_->RestoreAll(); }

void PhysicsWorld::ExclusionChanged(Collider* a, Collider* b, bool ignore) {
  // Lifting an exclusion needs no work here, and a collider without a slot has no contacts in this
  // world to drop.
  if (!ignore || !a->slot_ || !b->slot_) return;
  // Drop what the pair had found, so a contact in progress stops at once.
  auto objectOf = [](ColliderSlot* s) -> btCollisionObject* {
    // A static collider has its own Bullet object, while one on a body shares the body's, which is
    // null until the body is built.
    if (s->object) return s->object.get();
    return s->body && s->body->body ? s->body->body.get() : nullptr;
  };
  btCollisionObject* oa = objectOf(a->slot_);
  btCollisionObject* ob = objectOf(b->slot_);
  if (!oa || !ob || !oa->getBroadphaseHandle() || !ob->getBroadphaseHandle()) return;
  auto* cache = impl_->broadphase.getOverlappingPairCache();
  // The pair stays in the cache and loses just its collision algorithm and the contacts held
  // there. If other colliders of the two bodies still touch, Bullet creates a new algorithm when
  // it next processes the pair.
  if (btBroadphasePair* p = cache->findPair(oa->getBroadphaseHandle(), ob->getBroadphaseHandle()))
    cache->cleanOverlappingPair(*p, &impl_->dispatcher);
}

// ---- components ----------------------------------------------------------------

Collider::~Collider() {
  if (slot_ && scene()) scene()->physics().impl_->RemoveCollider(this);
  // Kept apart from the slot: disabling a collider preserves its exclusions, and only destruction
  // forgets them.
  if (ignoredPairs_ > 0) Physics::ForgetCollider(*this);
}
void Collider::OnEnable() { scene()->physics().impl_->AddCollider(this); }
void Collider::OnDisable() {
  if (slot_) scene()->physics().impl_->RemoveCollider(this);
}
void Collider::OnDestroy() {
  if (slot_) scene()->physics().impl_->RemoveCollider(this);
}
void Collider::ShapeChanged() {
  if (!slot_) return;
  // Colliders on a body are parts of one shape, so the whole body is marked; a static collider is
  // marked alone.
  if (slot_->body)
    scene()->physics().impl_->MarkBody(slot_->body);
  else
    scene()->physics().impl_->MarkCollider(slot_);
}
Rigidbody* Collider::attachedRigidbody() const {
  if (slot_ && slot_->body) return slot_->body->rb;
  return PhysicsWorldImpl::OwnerBody(this);
}

Rigidbody::~Rigidbody() {
  if (slot_ && scene()) scene()->physics().impl_->RemoveBody(this);
}
void Rigidbody::OnEnable() { scene()->physics().impl_->AddBody(this); }
void Rigidbody::OnDisable() {
  if (slot_) scene()->physics().impl_->RemoveBody(this);
}
void Rigidbody::OnDestroy() {
  if (slot_) scene()->physics().impl_->RemoveBody(this);
}

void Rigidbody::Changed() {
  if (slot_) scene()->physics().impl_->MarkBody(slot_);
}

// The built body, or null while the component is not in a world.
static btRigidBody* Built(BodySlot* slot, Scene* scene) {
  if (!slot) return nullptr;
  // A pending slot is synced before its body is handed out, so callers see the latest fields. The
  // result can still be null, and callers check for that.
  if (slot->pending) scene->physics().SyncTransforms();
  return slot->body.get();
}

// The body a velocity is set on. One still to be built takes the pending
// value when it is built, and one to be rebuilt carries its old body's
// velocity over, so neither syncs the world now: a spawn sets a velocity,
// and a sync walks every body.
static btRigidBody* ForVelocity(BodySlot* slot) { return slot ? slot->body.get() : nullptr; }
// The same holds for reading one, except that a pending build of a
// kinematic body starts it at rest.
static btRigidBody* ForVelocityRead(BodySlot* slot, Scene* scene, bool kinematic) {
  // Right after a spawn the slot is pending and has no body, so this returns null and velocity()
  // falls back to pendingVelocity_: setting (0, 0, 5) reads back as (0, 0, 5) without a sync.
  return slot && slot->pending && !kinematic ? slot->body.get() : Built(slot, scene);
}

void Rigidbody::SetMass(float mass) {
  // Bullet treats mass 0 as immovable, so the floor keeps a body dynamic: SetMass(0) stores
  // 0.0001. NaN or infinity keeps the old mass.
  mass_ = std::isfinite(mass) ? std::max(mass, 1e-4f) : mass_;
  Changed();
}
void Rigidbody::SetDrag(float drag) {
  // Negative drag becomes 0 and a non-finite value keeps the old one. Unlike mass, drag goes to
  // the body at once through ApplySettings, without marking it for a rebuild.
  drag_ = std::isfinite(drag) ? std::max(0.0f, drag) : drag_;
  if (slot_) scene()->physics().impl_->ApplySettings(slot_);
}
void Rigidbody::SetAngularDrag(float drag) {
  angularDrag_ = std::isfinite(drag) ? std::max(0.0f, drag) : angularDrag_;
  if (slot_) scene()->physics().impl_->ApplySettings(slot_);
}
void Rigidbody::SetKinematic(bool kinematic) {
  if (kinematic_ == kinematic) return;
  kinematic_ = kinematic;
  Changed();
}
void Rigidbody::SetUseGravity(bool use) {
  useGravity_ = use;
  if (slot_) scene()->physics().impl_->ApplySettings(slot_);
}
void Rigidbody::SetFreezeRotation(bool freeze) {
  freezeRotation_ = freeze;
  if (slot_) scene()->physics().impl_->ApplySettings(slot_);
}
void Rigidbody::SetCollisionDetection(CollisionDetection mode) {
  detection_ = mode;
  if (slot_) scene()->physics().impl_->ApplySettings(slot_);
}

Vector3 Rigidbody::centerOfMass() const {
  if (Built(slot_, scene())) return slot_->com;
  return centerOfMass_.value_or(Vector3{});
}
void Rigidbody::SetCenterOfMass(Vector3 local) {
  centerOfMass_ = local;
  // Bullet puts a body's origin at its centre of mass, so moving the centre calls for a rebuild
  // and not just new settings.
  Changed();
}
void Rigidbody::ResetCenterOfMass() {
  centerOfMass_.reset();
  Changed();
}
Vector3 Rigidbody::worldCenterOfMass() const {
  if (btRigidBody* b = Built(slot_, scene())) return Qw(b->getCenterOfMassPosition());
  return transform()->TransformPoint(centerOfMass_.value_or(Vector3{}));
}

Vector3 Rigidbody::velocity() const {
  if (btRigidBody* b = ForVelocityRead(slot_, scene(), kinematic_))
    return Qw(b->getLinearVelocity());
  return pendingVelocity_;
}
void Rigidbody::SetVelocity(Vector3 v) {
  if (!v.IsFinite()) return;
  // Stored even when a body exists or is kinematic, as the getter falls back to it whenever there
  // is no body to read.
  pendingVelocity_ = v;
  if (btRigidBody* b = ForVelocity(slot_); b && !kinematic_) {
    b->setLinearVelocity(Bt(v));
    // Bullet does not move a sleeping body, so a new velocity would have no effect without waking
    // it; this also restarts its sleep timer.
    b->activate(true);
  }
}
Vector3 Rigidbody::angularVelocity() const {
  if (btRigidBody* b = ForVelocityRead(slot_, scene(), kinematic_))
    return Qw(b->getAngularVelocity());
  return pendingAngular_;
}
void Rigidbody::SetAngularVelocity(Vector3 w) {
  if (!w.IsFinite()) return;
  pendingAngular_ = w;
  if (btRigidBody* b = ForVelocity(slot_); b && !kinematic_) {
    b->setAngularVelocity(Bt(w));
    b->activate(true);
  }
}
Vector3 Rigidbody::GetPointVelocity(Vector3 worldPoint) const {
  // Adds the spin's share to the linear velocity: velocity (1, 0, 0), spin (0, 2, 0) and an arm of
  // (0, 0, 3) give (7, 0, 0). Without a body the pending linear velocity alone is returned.
  if (btRigidBody* b = Built(slot_, scene()))
    return Qw(b->getVelocityInLocalPoint(Bt(worldPoint) - b->getCenterOfMassPosition()));
  return pendingVelocity_;
}

void Rigidbody::AddForceAtPosition(Vector3 force, Vector3 worldPoint, ForceMode mode) {
  btRigidBody* b = Built(slot_, scene());
  if (!b || kinematic_) return;
  if (!std::isfinite(force.SqrMagnitude())) return;
  btVector3 f = Bt(force);
  btVector3 rel = Bt(worldPoint) - b->getCenterOfMassPosition();
  // The mass is recovered from its inverse, and the floor avoids dividing by zero for a body with
  // no inverse mass. Multiplying by it cancels Bullet's division: an acceleration of 3 on mass 4
  // becomes a force of 12, which yields 3 again.
  float m = 1 / std::max(b->getInvMass(), 1e-12f);
  switch (mode) {
    case ForceMode::Force:
      // Forces add up and act over the next step, while the impulse cases change the velocity
      // immediately.
      b->applyForce(f, rel);
      break;
    case ForceMode::Acceleration:
      b->applyForce(f * m, rel);
      break;
    case ForceMode::Impulse:
      b->applyImpulse(f, rel);
      break;
    case ForceMode::VelocityChange:
      b->applyImpulse(f * m, rel);
      break;
  }
  b->activate(true);
}
void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
  // Applied at the centre of mass, the force has no lever arm and so adds no spin.
  if (btRigidBody* b = Built(slot_, scene()))
    AddForceAtPosition(force, Qw(b->getCenterOfMassPosition()), mode);
}
void Rigidbody::AddRelativeForce(Vector3 localForce, ForceMode mode) {
  AddForce(transform()->TransformDirection(localForce), mode);
}
void Rigidbody::AddTorque(Vector3 torque, ForceMode mode) {
  btRigidBody* b = Built(slot_, scene());
  if (!b || kinematic_ || !std::isfinite(torque.SqrMagnitude())) return;
  btVector3 t = Bt(torque);
  // Acceleration and velocity change ignore the inertia: scale by it.
  btMatrix3x3 inertia = b->getInvInertiaTensorWorld();
  // The matrix fetched above is the inverse inertia, so inverting it gives the inertia itself. An
  // all-zero matrix has determinant 0 and no inverse, hence the fallback to identity.
  bool invertible = std::abs(inertia.determinant()) > 1e-20f;
  btMatrix3x3 scale = invertible ? inertia.inverse() : btMatrix3x3::getIdentity();
  switch (mode) {
    case ForceMode::Force:
      b->applyTorque(t);
      break;
    // With inertia 2 about an axis, a wanted 3 rad/s² becomes a torque of 6, which Bullet divides
    // by 2 again.
    case ForceMode::Acceleration:
      b->applyTorque(scale * t);
      break;
    case ForceMode::Impulse:
      b->applyTorqueImpulse(t);
      break;
    case ForceMode::VelocityChange:
      // Written straight to the spin, so no inertia is involved. The angular factor must be
      // multiplied in by hand, because this setter does not apply it as the torque calls do, and
      // locked axes would start turning.
      b->setAngularVelocity(b->getAngularVelocity() + t * b->getAngularFactor());
      break;
  }
  b->activate(true);
}
void Rigidbody::AddRelativeTorque(Vector3 localTorque, ForceMode mode) {
  AddTorque(transform()->TransformDirection(localTorque), mode);
}

// Both moves go through the transform and leave the Bullet body untouched here.
void Rigidbody::MovePosition(Vector3 position) { transform()->SetPosition(position); }
void Rigidbody::MoveRotation(Quaternion rotation) { transform()->SetRotation(rotation); }
bool Rigidbody::IsSleeping() const {
  btRigidBody* b = Built(slot_, scene());
  return b && b->getActivationState() == ISLAND_SLEEPING;
}
void Rigidbody::WakeUp() {
  if (btRigidBody* b = Built(slot_, scene())) b->activate(true);
}
void Rigidbody::Sleep() {
  if (btRigidBody* b = Built(slot_, scene()); b && !kinematic_) {
    // Velocities are cleared first, so that a later wake-up does not resume the old motion.
    b->setLinearVelocity({0, 0, 0});
    b->setAngularVelocity({0, 0, 0});
    b->setActivationState(ISLAND_SLEEPING);
  }
}

WheelCollider::~WheelCollider() {
  if (slot_ && scene()) scene()->physics().impl_->RemoveWheel(this);
}
void WheelCollider::OnEnable() { scene()->physics().impl_->AddWheel(this); }
void WheelCollider::OnDisable() {
  if (slot_) scene()->physics().impl_->RemoveWheel(this);
}
void WheelCollider::OnDestroy() {
  if (slot_) scene()->physics().impl_->RemoveWheel(this);
}
Rigidbody* WheelCollider::attachedRigidbody() const {
  // While wheelsDirty is set the slot's body may be out of date, so the owner is looked up from
  // the transform instead.
  if (slot_ && slot_->body && !scene()->physics().impl_->wheelsDirty) return slot_->body->rb;
  return PhysicsWorldImpl::OwnerBody(transform());
}

Joint::~Joint() {
  if (slot_ && scene()) scene()->physics().impl_->RemoveJoint(this);
}
void Joint::OnEnable() {
  // A broken joint stays out of the world even when its component is enabled again.
  if (!broken_) scene()->physics().impl_->AddJoint(this);
}
void Joint::OnDisable() {
  if (slot_) scene()->physics().impl_->RemoveJoint(this);
}
void Joint::OnDestroy() {
  if (slot_) scene()->physics().impl_->RemoveJoint(this);
}
void Joint::Changed() {
  // Without a slot there is nothing to mark.
  if (slot_) scene()->physics().impl_->MarkJoint(slot_);
}

}  // namespace qw::engine
