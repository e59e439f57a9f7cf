// The physics world: rays, sweeps and overlaps.
#include "engine/physics/bullet/BulletWorld.h"

namespace qw::engine {

// Layer 3 is bit 8, so a mask of 10 (8 + 2) lets it through and a mask of 2 does not. A null
// collider is refused.
bool PhysicsWorldImpl::Accepts(const Collider* c, int mask, bool triggers) {
  return c && (triggers || !c->isTrigger) && (mask & (1 << c->gameObject()->layer()));
}

RaycastHit PhysicsWorldImpl::MakeHit(const btCollisionObject* o, int child, const btVector3& point,
                                     const btVector3& normal, float distance) {
  RaycastHit h;
  h.collider = ColliderOf(o, child);
  // Filled only when a body's own shape is hit. A trigger that follows a body reports null here,
  // though BodyOf would name the body.
  h.rigidbody = o->getUserIndex() == kBody ? BodyOf(o) : nullptr;
  h.point = Qw(point);
  // A zero normal is passed on as it is, since normalizing it would divide by zero.
  h.normal = Qw(normal.length2() > 0 ? normal.normalized() : normal);
  h.distance = distance;
  return h;
}

std::vector<RaycastHit> PhysicsWorldImpl::Ray(Vector3 origin, Vector3 direction, float maxDistance,
                                              int mask, bool triggers, bool all) {
  std::vector<RaycastHit> hits;
  // Written as negations so that NaN is refused along with zero and negative values. An infinite
  // length would give an end point Bullet cannot use.
  if (!(direction.SqrMagnitude() > 0) || !(maxDistance > 0) || !std::isfinite(maxDistance))
    return hits;
  Sync();
  Vector3 d = direction.Normalized();
  btVector3 from = Bt(origin), to = Bt(origin + d * maxDistance);
  struct Cb : btCollisionWorld::RayResultCallback {
    PhysicsWorldImpl* w;
    int mask;
    bool triggers, all;
    float length;
    btVector3 from, to;
    std::vector<RaycastHit>* hits;
    // Replaces Bullet's own group and mask test. The layer belongs to the collider, which is known
    // only once a child has been hit, so Accepts decides later.
    bool needsCollision(btBroadphaseProxy*) const override { return true; }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
      const btCollisionObject* o = r.m_collisionObject;
      // For a compound, Bullet passes the child number in m_triangleIndex. Without shape info -1
      // is used, which ColliderOf turns into the first collider.
      int child = o->getUserIndex() == kBody && r.m_localShapeInfo
                      ? r.m_localShapeInfo->m_triangleIndex
                      : -1;
      // Returning the fraction unchanged lets the ray go on, so a refused collider does not hide
      // those behind it.
      if (!Accepts(w->ColliderOf(o, child), mask, triggers)) return m_closestHitFraction;
      // A ray from inside a shape does not hit it.
      if (r.m_hitFraction <= 0) return m_closestHitFraction;
      btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                  : o->getWorldTransform().getBasis() * r.m_hitNormalLocal;
      RaycastHit h =
          w->MakeHit(o, child, from.lerp(to, r.m_hitFraction), n, r.m_hitFraction * length);
      // With all set the fraction stays where it was, so farther shapes are still tested.
      // Otherwise each hit shortens the ray: after hits at 0.6 and then 0.3 only the second is
      // kept, and anything beyond 0.3 is dropped.
      if (all) {
        hits->push_back(h);
        return m_closestHitFraction;
      }
      m_closestHitFraction = r.m_hitFraction;
      m_collisionObject = o;
      hits->assign(1, h);
      return r.m_hitFraction;
    }
  } cb;
  cb.w = this;
  cb.mask = mask;
  cb.triggers = triggers;
  cb.all = all;
  cb.length = maxDistance;
  cb.from = from;
  cb.to = to;
  cb.hits = &hits;
  world.rayTest(from, to, cb);
  // Bullet reports hits in no useful order; callers get the nearest first.
  std::sort(hits.begin(), hits.end(),
            [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
  return hits;
}

// The probe is never added to the world and does not own the shape, which the caller must keep
// alive during the call.
std::vector<Collider*> PhysicsWorldImpl::Overlap(btCollisionShape* shape, const btTransform& pose,
                                                 int mask, bool triggers) {
  Sync();
  btCollisionObject probe;
  probe.setCollisionShape(shape);
  probe.setWorldTransform(pose);
  struct Cb : btCollisionWorld::ContactResultCallback {
    PhysicsWorldImpl* w;
    const btCollisionObject* probe;
    int mask;
    bool triggers;
    std::vector<Collider*> found;
    bool needsCollision(btBroadphaseProxy*) const override { return true; }
    btScalar addSingleResult(btManifoldPoint& p, const btCollisionObjectWrapper* a, int, int ia,
                             const btCollisionObjectWrapper* b, int, int ib) override {
      // Bullet also reports points that are near but still apart; a positive distance is no
      // overlap.
      if (p.getDistance() > 0) return 0;
      // The probe may arrive as either side of the pair.
      bool aIsProbe = a->getCollisionObject() == probe;
      const btCollisionObject* o = aIsProbe ? b->getCollisionObject() : a->getCollisionObject();
      int child = aIsProbe ? ib : ia;
      // Compound children come through as their own wrappers.
      if (o->getUserIndex() == kBody) {
        const btCollisionObjectWrapper* ow = aIsProbe ? b : a;
        child = ow->m_index >= 0 ? ow->m_index : child;
      }
      Collider* c = w->ColliderOf(o, child);
      // One collider can give several contact points but is listed once.
      if (Accepts(c, mask, triggers) && std::find(found.begin(), found.end(), c) == found.end())
        found.push_back(c);
      return 0;
    }
  } cb;
  cb.w = this;
  cb.probe = &probe;
  cb.mask = mask;
  cb.triggers = triggers;
  world.contactTest(&probe, cb);
  return cb.found;
}

}  // namespace qw::engine
