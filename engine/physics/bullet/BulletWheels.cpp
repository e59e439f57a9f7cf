// The physics world: every wheel's ray and forces just before each step.
#include "engine/physics/bullet/BulletWorld.h"

namespace qw::engine {

// Registering twice does nothing, since a set slot marks the wheel as known. The carrying body
// isn't looked up here: the dirty flag leaves that to the next StepWheels.
void PhysicsWorldImpl::AddWheel(WheelCollider* w) {
  if (w->slot_) return;
  auto* s = new WheelSlot;
  s->wheel = w;
  w->slot_ = s;
  wheels.push_back(s);
  wheelsDirty = true;
}

// Takes the slot out of the list before deleting it, so StepWheels can't meet a dangling pointer.
void PhysicsWorldImpl::RemoveWheel(WheelCollider* w) {
  WheelSlot* s = w->slot_;
  if (!s) return;
  // What carried the body changed.
  if (s->body && s->body->body) s->body->body->activate(true);
  wheels.erase(std::remove(wheels.begin(), wheels.end(), s), wheels.end());
  w->slot_ = nullptr;
  w->grounded_ = false;
  delete s;
}

// A wheel with no Rigidbody above it gets a null body, and StepWheels then passes it over.
void PhysicsWorldImpl::FindWheelBodies() {
  wheelsDirty = false;
  for (WheelSlot* w : wheels) {
    Rigidbody* rb = OwnerBody(w->wheel->transform());
    w->body = rb ? rb->slot_ : nullptr;
  }
}

// Gives one wheel's part of that effective mass, split evenly among the grounded wheels. With
// inverse mass 0.001, a push straight through the centre of mass (arm zero) and four wheels, it is
// 1 / (0.001 * 4) = 250. A body that can't be moved gives 0.
float PhysicsWorldImpl::ShareOf(btRigidBody* body, const btVector3& rel, const btVector3& dir,
                                int count) {
  // The body's inverse effective mass at a point along a direction.
  btVector3 arm = rel.cross(dir);
  float inv = body->getInvMass() + arm.dot(body->getInvInertiaTensorWorld() * arm);
  return inv > 1e-12f ? 1 / (inv * std::max(count, 1)) : 0;
}

// Two passes: every ray is cast before any force is worked out, because ShareOf divides by the
// body's final count of grounded wheels. In a single pass the first wheel would divide by 1 and
// take the whole mass.
void PhysicsWorldImpl::StepWheels(float dt) {
  if (wheels.empty()) return;
  if (wheelsDirty) FindWheelBodies();
  for (WheelSlot* w : wheels)
    if (w->body) w->body->groundedWheels = 0;
  for (WheelSlot* w : wheels) {
    w->active = w->hit = false;
    BodySlot* b = w->body;
    if (!b || !b->body) continue;
    btRigidBody* body = b->body.get();
    if (w->fresh) {
      w->fresh = false;
      body->activate(true);
    }
    // A sleeping dynamic body is skipped unless a motor turns this wheel; a NaN torque reads as 0
    // and doesn't wake it.
    if (!b->rb->kinematic_ && !body->isActive()) {
      if (Finite(w->wheel->motorTorque) == 0) continue;
      body->activate(true);
    }
    w->active = true;
    WheelCollider* wheel = w->wheel;
    Vector3 top = wheel->SuspensionTop();
    Vector3 down = wheel->transform()->up() * -1.0f;
    float length = wheel->Travel() + std::max(Finite(wheel->radius), 1e-3f);
    btVector3 from = Bt(top), to = Bt(top + down * length);
    WheelRay ray(from, to);
    ray.self = body;
    ray.layer = wheel->gameObject()->layer();
    // The exact test for other convex shapes: the library's approximate
    // one is off by millimetres, which a stiff spring turns into shaking.
    ray.m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    WheelCandidates candidates(from, to, ray);
    broadphase.rayTest(from, to, candidates);
    if (!ray.hasHit()) continue;
    w->hit = true;
    w->distance = ray.m_closestHitFraction * length;
    w->point = ray.m_hitPointWorld;
    // A zero normal can't be normalised, so straight up stands in for it.
    w->normal =
        ray.m_hitNormalWorld.length2() > 0 ? ray.m_hitNormalWorld.normalized() : btVector3(0, 1, 0);
    w->ground = ray.m_collisionObject;
    w->collider = ColliderOf(ray.m_collisionObject, ray.child);
    ++b->groundedWheels;
  }
  for (WheelSlot* w : wheels) {
    if (!w->active) continue;
    WheelCollider* wheel = w->wheel;
    BodySlot* b = w->body;
    btRigidBody* body = b->body.get();
    if (!w->hit) {
      if (b->rb->kinematic_)
        wheel->StepKinematic(nullptr);
      else
        wheel->StepAirborne(dt);
      continue;
    }
    WheelContactInput in;
    in.dt = dt;
    in.distance = w->distance;
    in.point = Qw(w->point);
    in.normal = Qw(w->normal);
    in.collider = w->collider;
    if (b->rb->kinematic_) {
      wheel->StepKinematic(&in);
      continue;
    }
    Vector3 up = wheel->transform()->up();
    in.up = up;
    in.forward = wheel->SteeredForward();
    // Forces act at the wheel's centre on its suspension.
    float r = std::max(Finite(wheel->radius), 1e-3f);
    float travel = wheel->Travel();
    // The ray starts at the top of the travel and ends at the tyre's rim, so the radius comes off.
    // With radius 0.4 and travel 0.3, distance 0.6 gives 0.2, and distance 0.35 clamps to 0, fully
    // compressed.
    float extension = std::clamp(w->distance - r, 0.0f, travel);
    btVector3 at = Bt(wheel->SuspensionTop() - up * extension);
    btVector3 rel = at - body->getCenterOfMassPosition();
    // Measured where the force acts, so the tyre's grip stops exactly the
    // motion it means to stop.
    btVector3 velocity = body->getVelocityInLocalPoint(rel);
    btRigidBody* ground = nullptr;
    // Only kBody objects carry a BodySlot in their user pointer, so the cast depends on this
    // check. Taking off the ground's own velocity leaves no slide for a wheel riding along with a
    // moving platform.
    if (w->ground->getUserIndex() == kBody) {
      auto* gb = static_cast<BodySlot*>(w->ground->getUserPointer());
      ground = gb->body.get();
      velocity -= ground->getVelocityInLocalPoint(w->point - ground->getCenterOfMassPosition());
    }
    in.slideVelocity = Qw(velocity);
    in.gravityStep = Qw(body->getGravity() * dt);
    btVector3 n = w->normal;
    btVector3 fwd = Bt(in.forward);
    // Flattens the heading onto the ground plane, so that it and n.cross(fwd) are unit directions
    // along the surface. A heading almost along the normal leaves nothing to normalise, hence the
    // fallback.
    fwd -= n * fwd.dot(n);
    if (fwd.length2() < 1e-8f) fwd = Bt(up);
    fwd.normalize();
    int count = b->groundedWheels;
    in.massUp = ShareOf(body, rel, Bt(up), count);
    in.massForward = ShareOf(body, rel, fwd, count);
    in.massSideways = ShareOf(body, rel, n.cross(fwd), count);
    Vector3 force = wheel->StepGrounded(in);
    body->applyForce(Bt(force), rel);
    // Ground with mass gets the opposite force at the contact point, and is woken so that a
    // sleeping body feels the load.
    if (ground && ground->getInvMass() > 0 &&
        !(ground->getCollisionFlags() & btCollisionObject::CF_KINEMATIC_OBJECT)) {
      ground->applyForce(Bt(force * -1.0f), w->point - ground->getCenterOfMassPosition());
      ground->activate(true);
    }
  }
}

}  // namespace qw::engine
