// The physics world's private half on the rigid-body library: the slots
// beside each collider, body, joint and wheel that hold the library's
// objects, and PhysicsWorldImpl, the world that owns them. Only
// engine/physics includes this header (scripts/check-layers holds that), so
// the library appears nowhere else. Colliders of a body are children of one
// compound shape around the centre of mass; static colliders and triggers
// are objects of their own (a trigger on a body follows it from the body's
// pose at each step). Wheels cast their rays and push their bodies just
// before each step. Main thread only.
#pragma once

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CollisionMatrix.h"
#include "engine/physics/Joint.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsEvents.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/WheelCollider.h"

namespace qw::engine {

inline btVector3 Bt(Vector3 v) { return {v.x, v.y, v.z}; }
inline btQuaternion Bt(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
inline Vector3 Qw(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline Quaternion Qw(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
inline btTransform Pose(Vector3 p, Quaternion r) { return btTransform(Bt(r), Bt(p)); }

inline float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }

inline float MaxAbs(Vector3 s) { return std::max({std::abs(s.x), std::abs(s.y), std::abs(s.z)}); }

enum Owner : int { kStatic = 1, kBody = 2 };

// An object's listeners, looked up again only when its components change.
// Components are only appended and removed, and an instance id is never
// reused, so the same count and the same last component's id mean the same
// components. Each listener is kept with its component's place and id and
// used only while the component there still has that id.
struct HeardCache {
  size_t components = ~size_t{0};
  int64_t last = 0;  // the last component's instance id
  bool heard = false;
  struct Listener {
    size_t index;
    int64_t id;
    ContactListener* listener;
  };
  std::vector<Listener> listeners;
};

struct BodySlot;

struct PhysicsWorldImpl;

// Told when its collider's pose changes, so a step visits the colliders
// that moved instead of every collider of the map.
struct ColliderSlot final : PoseWatcher {
  void PoseChanged() override;
  PhysicsWorldImpl* world = nullptr;
  bool moved = false;  // in the world's list of moved colliders
  HeardCache heard;
  Collider* collider = nullptr;
  BodySlot* body = nullptr;  // set when a child of a body's compound
  int childIndex = -1;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btTriangleIndexVertexArray> meshArray;
  std::vector<btVector3> meshVertices;
  std::vector<int> meshIndices;
  std::unique_ptr<btCollisionObject> object;  // own object: static or trigger
  Rigidbody* follows = nullptr;               // a trigger's body
  Vector3 builtScale{1, 1, 1};
  bool pending = true;
};

struct JointSlot;

// Told when its object's pose or one of its colliders' changes, as a
// collider slot is.
struct BodySlot final : PoseWatcher {
  void PoseChanged() override;
  PhysicsWorldImpl* world = nullptr;
  bool moved = false;  // in the world's list of moved bodies
  HeardCache heard;
  Rigidbody* rb = nullptr;
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btEmptyShape> empty;
  std::vector<ColliderSlot*> colliders;  // by child index
  std::vector<JointSlot*> joints;        // joints that name this body
  Vector3 com;                           // centre of mass in the object's frame
  Vector3 builtScale{1, 1, 1};
  btVector3 preVelocity{0, 0, 0};
  int groundedWheels = 0;  // in the step being prepared
  bool pending = true;
  bool rewound = false;
  btTransform beforeRewind;
};

struct JointSlot {
  Joint* joint = nullptr;
  std::unique_ptr<btTypedConstraint> constraint;
  BodySlot* a = nullptr;
  BodySlot* b = nullptr;
  float builtFor = -1;  // the step the break threshold was set for
  bool pending = true;
};

struct WheelSlot {
  WheelCollider* wheel = nullptr;
  BodySlot* body = nullptr;  // the carrying body, found again when bodies change
  bool fresh = true;         // wakes its body at its first step
  // This step's ray.
  bool active = false;
  bool hit = false;
  float distance = 0;
  btVector3 point, normal;
  const btCollisionObject* ground = nullptr;
  Collider* collider = nullptr;
};

// Filters pairs by layer and by the pairwise exclusions.
struct PhysicsWorldImpl;
class FilteringDispatcher final : public btCollisionDispatcher {
 public:
  FilteringDispatcher(btCollisionConfiguration* c, PhysicsWorldImpl* w)
      : btCollisionDispatcher(c), world_(w) {}
  bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override;

 private:
  PhysicsWorldImpl* world_;
};

struct PairState {
  Handle<Component> a, b;  // the owning colliders, checked before an exit is told
  const btCollisionObject* objA = nullptr;
  const btCollisionObject* objB = nullptr;
  bool trigger = false;
};

struct PhysicsWorldImpl {
  Scene* scene;
  btDefaultCollisionConfiguration config;
  FilteringDispatcher dispatcher{&config, this};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

  std::vector<ColliderSlot*> colliders;                   // every registered collider
  std::vector<ColliderSlot*> movedColliders, movedTaken;  // told of a move since the last step
  std::vector<BodySlot*> bodies;
  std::vector<BodySlot*> movedBodies, movedBodiesTaken;
  std::vector<JointSlot*> joints;
  std::vector<WheelSlot*> wheels;
  bool wheelsDirty = false;  // bodies came or went: find the wheels' bodies again
  std::vector<ColliderSlot*> pendingColliders;
  std::vector<BodySlot*> pendingBodies;
  std::vector<JointSlot*> pendingJoints;
  std::vector<BodySlot*> rewound;
  // The pairs in touch after the last step, sorted by key (the two objects,
  // lower address first), and this step's, kept to spare allocations.
  struct Touch {
    std::pair<const void*, const void*> key;
    PairState pair;
    const btPersistentManifold* manifold;  // the pair's first this step
    int order;                             // that manifold's index
  };
  std::vector<Touch> touching, touchingNow;
  std::vector<const Touch*> touchOrder;
  // Per-step report buffers, kept to spare an allocation every step.
  struct ContactEvent {
    enum Kind { Enter, Stay, Exit } kind;
    bool trigger;
    const btPersistentManifold* manifold;  // null for an exit
    PairState pair;
    bool gone = false;  // a side left the world while the events were told
  };
  std::vector<ContactEvent> events;
  std::vector<ContactListener*> listeners;
  uint64_t syncedEpoch = ~0ull;
  float lastStep = 0.04f;
  bool stepping = false;

  explicit PhysicsWorldImpl(Scene* s) : scene(s) {
    world.setGravity({0, -9.81f, 0});
    // Resting contacts report at once rather than after the library's
    // default delay.
    world.getSolverInfo().m_splitImpulse = true;
    // Six passes, as is usual for games: stacks hold, a crowded step stays cheap.
    world.getSolverInfo().m_numIterations = 6;
  }

  ~PhysicsWorldImpl() {
    for (WheelSlot* w : wheels) {
      w->wheel->slot_ = nullptr;
      delete w;
    }
    for (JointSlot* j : joints) {
      if (j->constraint) world.removeConstraint(j->constraint.get());
      j->joint->slot_ = nullptr;
      delete j;
    }
    for (ColliderSlot* c : colliders) {
      c->collider->transform()->RemovePoseWatcher(c);
      DetachCollider(c);
      c->collider->slot_ = nullptr;
      delete c;
    }
    for (BodySlot* b : bodies) {
      b->rb->transform()->RemovePoseWatcher(b);
      if (b->body) world.removeRigidBody(b->body.get());
      b->rb->slot_ = nullptr;
      delete b;
    }
  }

  // ---- ownership ---------------------------------------------------------

  Collider* ColliderOf(const btCollisionObject* o, int child) const;

  static Rigidbody* BodyOf(const btCollisionObject* o);

  static GameObject* ObjectOf(const btCollisionObject* o);

  template <class F>
  static void ForEachCollider(const btCollisionObject* o, F&& f) {
    if (o->getUserIndex() == kStatic) {
      f(static_cast<ColliderSlot*>(o->getUserPointer())->collider);
    } else if (o->getUserIndex() == kBody) {
      for (ColliderSlot* c : static_cast<BodySlot*>(o->getUserPointer())->colliders) f(c->collider);
    }
  }

  bool PairCollides(const btCollisionObject* a, const btCollisionObject* b) const;

  // ---- shapes --------------------------------------------------------------

  // The collider's shape with its object's scale in it, centred on its
  // centre.
  void BuildShape(ColliderSlot* s);

  // World pose of the collider's shape centre.
  static btTransform ShapePose(const Collider* c);

  // ---- colliders -------------------------------------------------------------

  void DetachCollider(ColliderSlot* s);

  void MarkCollider(ColliderSlot* s);

  void MarkBody(BodySlot* b);

  void AddCollider(Collider* c);

  void RemoveCollider(Collider* c);

  static Rigidbody* OwnerBody(const Collider* c);
  static Rigidbody* OwnerBody(const Transform* from);

  // Places a pending collider: into its body, or as an object of its own.
  void PlaceCollider(ColliderSlot* s);

  // ---- bodies ----------------------------------------------------------------

  void AddBody(Rigidbody* rb);

  void RemoveBody(Rigidbody* rb);

  btTransform BodyPose(const BodySlot* b) const;

  void BuildBody(BodySlot* b);

  // Children that moved with their body, or only turned where they are,
  // leave its make-up as it was (the centre of mass is where the children
  // are): their poses in the compound are brought up to date in place, which
  // spares rebuilding the body (and forgetting its contacts) each time a
  // character moves. False when the body must be built again.
  bool RefitChildren(BodySlot* b);

  // Drags, gravity, rotation lock and swept tests, from the component.
  void ApplySettings(BodySlot* b);

  // ---- joints ----------------------------------------------------------------

  void AddJoint(Joint* j);

  void MarkJoint(JointSlot* s);

  void UnbuildJoint(JointSlot* s, BodySlot* except = nullptr);

  void RemoveJoint(Joint* j);

  void BuildJoint(JointSlot* s);

  void SetBreak(JointSlot* s);

  // ---- keeping in step with the scene ------------------------------------------

  void Sync();

  // Objects that the game moved since the last look.
  void TakeMoved();

  void ForgetPairs(const btCollisionObject* o);

  // ---- the step --------------------------------------------------------------

  void Step(float dt);

  // ---- wheels ----------------------------------------------------------------

  void AddWheel(WheelCollider* w);

  void RemoveWheel(WheelCollider* w);

  // The nearest ground below the top of a wheel's travel: any collider
  // that is not a trigger, not of the wheel's own body and on a layer that
  // collides with the wheel's.
  struct WheelRay final : btCollisionWorld::ClosestRayResultCallback {
    WheelRay(const btVector3& from, const btVector3& to) : ClosestRayResultCallback(from, to) {}
    const btCollisionObject* self = nullptr;
    int layer = 0;
    int child = -1;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      if (o == self || !o->hasContactResponse()) return false;
      if (o->getUserIndex() != kStatic && o->getUserIndex() != kBody) return false;
      return !CollisionMatrix::AnyIgnored() ||
             !CollisionMatrix::GetIgnoreLayerCollision(layer, ObjectOf(o)->layer());
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
      if (r.m_hitFraction <= 0) return m_closestHitFraction;  // starts inside
      child = r.m_collisionObject->getUserIndex() == kBody && r.m_localShapeInfo
                  ? r.m_localShapeInfo->m_triangleIndex
                  : -1;
      return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
    }
  };

  // The broadphase's candidates for a wheel's ray. Boxes, the usual ground,
  // are tested exactly by their slabs, far cheaper than the library's
  // general convex test; every other shape goes to the library.
  struct WheelCandidates final : btBroadphaseRayCallback {
    WheelCandidates(const btVector3& a, const btVector3& b, WheelRay& r)
        : from(btQuaternion::getIdentity(), a), to(btQuaternion::getIdentity(), b), ray(r) {
      btVector3 d = (b - a).normalized();
      for (int i = 0; i < 3; ++i) {
        m_rayDirectionInverse[i] = d[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / d[i];
        m_signs[i] = m_rayDirectionInverse[i] < 0;
      }
      m_lambda_max = d.dot(b - a);
    }
    btTransform from, to;
    WheelRay& ray;
    bool process(const btBroadphaseProxy* proxy) override {
      if (ray.m_closestHitFraction == 0) return false;
      auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
      if (!ray.needsCollision(o->getBroadphaseHandle())) return true;
      const btCollisionShape* shape = o->getCollisionShape();
      if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE)
        HitBox(o, static_cast<const btBoxShape*>(shape));
      else
        btCollisionWorld::rayTestSingle(from, to, o, shape, o->getWorldTransform(), ray);
      return true;
    }
    void HitBox(const btCollisionObject* o, const btBoxShape* box) {
      const btTransform& pose = o->getWorldTransform();
      btVector3 p = pose.invXform(from.getOrigin()), d = pose.invXform(to.getOrigin()) - p;
      btVector3 half = box->getHalfExtentsWithMargin();
      float enter = 0, leave = 1, side = 0;
      int axis = -1;
      for (int i = 0; i < 3; ++i) {
        if (std::abs(d[i]) < 1e-12f) {
          if (p[i] < -half[i] || p[i] > half[i]) return;
          continue;
        }
        float t0 = (-half[i] - p[i]) / d[i], t1 = (half[i] - p[i]) / d[i];
        float s = -1;  // in through the lower face
        if (t0 > t1) {
          std::swap(t0, t1);
          s = 1;
        }
        if (t0 > enter) {
          enter = t0;
          axis = i;
          side = s;
        }
        leave = std::min(leave, t1);
        if (enter > leave) return;
      }
      if (axis < 0 || enter >= ray.m_closestHitFraction) return;  // from inside, or farther
      btVector3 n(0, 0, 0);
      n[axis] = side;
      btCollisionWorld::LocalRayResult hit(o, nullptr, pose.getBasis() * n, enter);
      ray.addSingleResult(hit, true);
    }
  };

  void FindWheelBodies();

  static float ShareOf(btRigidBody* body, const btVector3& rel, const btVector3& dir, int count);

  // Casts every wheel's ray, then steps each wheel and pushes its body (and
  // the ground's body back). Sleeping bodies keep their wheels as they were
  // until the body wakes or a motor drives it.
  void StepWheels(float dt);

  // ---- reports ---------------------------------------------------------------

  static void Listeners(GameObject* o, std::vector<ContactListener*>& out);

  static bool HasListener(GameObject* o, HeardCache& c);
  // The enabled listeners of a side's objects (SideObjects), from their
  // caches.
  static void SideListeners(const btCollisionObject* o, std::vector<ContactListener*>& out);
  static void CachedListeners(GameObject* o, HeardCache& c, std::vector<ContactListener*>& out);

  Vector3 VelocityOf(const btCollisionObject* o) const;

  // The report to side `self` (0: body0 of the manifold, 1: body1).
  Collision MakeCollision(const btPersistentManifold* m, int self);

  // The objects told about a side: the collider's or body's object, and a
  // trigger's body's object.
  static void SideObjects(const btCollisionObject* o, GameObject* out[2]);
  static bool SideHeard(const btCollisionObject* o);

  static bool Swept(const btCollisionObject* o);

  void Report();

  // ---- rewinding ---------------------------------------------------------------

  void Rewind(Rigidbody* rb, Vector3 position, Quaternion rotation);

  void RestoreAll();

  // ---- queries -----------------------------------------------------------------

  static bool Accepts(const Collider* c, int mask, bool triggers);

  RaycastHit MakeHit(const btCollisionObject* o, int child, const btVector3& point,
                     const btVector3& normal, float distance);

  std::vector<RaycastHit> Ray(Vector3 origin, Vector3 direction, float maxDistance, int mask,
                              bool triggers, bool all);

  // Colliders overlapping a shape at a pose.
  std::vector<Collider*> Overlap(btCollisionShape* shape, const btTransform& pose, int mask,
                                 bool triggers);
};

}  // namespace qw::engine
