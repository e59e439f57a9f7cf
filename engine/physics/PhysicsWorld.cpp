// The physics world on the rigid-body library. Everything of the library
// stays in this file: slots beside each collider, body and joint hold its
// objects. Colliders of a body are children of one compound shape around
// the centre of mass; static colliders and triggers are objects of their
// own (a trigger on a body follows it from the body's pose at each step).
// Wheels cast their rays and push their bodies just before each step.
#include "engine/physics/PhysicsWorld.h"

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
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/WheelCollider.h"

namespace qw::engine {

namespace {

btVector3 Bt(Vector3 v) { return {v.x, v.y, v.z}; }
btQuaternion Bt(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
Vector3 Qw(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
Quaternion Qw(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
btTransform Pose(Vector3 p, Quaternion r) { return btTransform(Bt(r), Bt(p)); }

float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }

float MaxAbs(Vector3 s) { return std::max({std::abs(s.x), std::abs(s.y), std::abs(s.z)}); }

enum Owner : int { kStatic = 1, kBody = 2 };

}  // namespace

// Whether an object has listeners, looked up again only when its
// components change.
struct HeardCache {
  size_t components = ~size_t{0};
  const Component* last = nullptr;
  bool heard = false;
};

struct BodySlot;

struct ColliderSlot {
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

struct BodySlot {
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

  std::vector<ColliderSlot*> colliders;  // every registered collider
  std::vector<BodySlot*> bodies;
  std::vector<JointSlot*> joints;
  std::vector<WheelSlot*> wheels;
  bool wheelsDirty = false;  // bodies came or went: find the wheels' bodies again
  std::vector<ColliderSlot*> pendingColliders;
  std::vector<BodySlot*> pendingBodies;
  std::vector<JointSlot*> pendingJoints;
  std::vector<BodySlot*> rewound;
  std::map<std::pair<const void*, const void*>, PairState> touching;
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
      DetachCollider(c);
      c->collider->slot_ = nullptr;
      delete c;
    }
    for (BodySlot* b : bodies) {
      if (b->body) world.removeRigidBody(b->body.get());
      b->rb->slot_ = nullptr;
      delete b;
    }
  }

  // ---- ownership ---------------------------------------------------------

  Collider* ColliderOf(const btCollisionObject* o, int child) const {
    if (o->getUserIndex() == kStatic)
      return static_cast<ColliderSlot*>(o->getUserPointer())->collider;
    if (o->getUserIndex() != kBody) return nullptr;
    auto* b = static_cast<BodySlot*>(o->getUserPointer());
    if (b->colliders.empty()) return nullptr;
    if (child < 0 || child >= static_cast<int>(b->colliders.size())) child = 0;
    return b->colliders[child]->collider;
  }

  static Rigidbody* BodyOf(const btCollisionObject* o) {
    if (o->getUserIndex() == kBody) return static_cast<BodySlot*>(o->getUserPointer())->rb;
    if (o->getUserIndex() == kStatic)
      return static_cast<ColliderSlot*>(o->getUserPointer())->follows;
    return nullptr;
  }

  static GameObject* ObjectOf(const btCollisionObject* o) {
    if (o->getUserIndex() == kBody)
      return static_cast<BodySlot*>(o->getUserPointer())->rb->gameObject();
    return static_cast<ColliderSlot*>(o->getUserPointer())->collider->gameObject();
  }

  template <class F>
  static void ForEachCollider(const btCollisionObject* o, F&& f) {
    if (o->getUserIndex() == kStatic) {
      f(static_cast<ColliderSlot*>(o->getUserPointer())->collider);
    } else if (o->getUserIndex() == kBody) {
      for (ColliderSlot* c : static_cast<BodySlot*>(o->getUserPointer())->colliders) f(c->collider);
    }
  }

  bool PairCollides(const btCollisionObject* a, const btCollisionObject* b) const {
    if (a->getUserIndex() == 0 || b->getUserIndex() == 0) return false;
    // A query's probe is none of the world's objects and has no layer: its
    // mask decides what it meets.
    const auto ours = [](const btCollisionObject* o) {
      return o->getUserIndex() == kBody || o->getUserIndex() == kStatic;
    };
    if (CollisionMatrix::AnyIgnored() && ours(a) && ours(b) &&
        CollisionMatrix::GetIgnoreLayerCollision(ObjectOf(a)->layer(), ObjectOf(b)->layer()))
      return false;
    bool anyExcluded = false;
    ForEachCollider(a, [&](Collider* c) { anyExcluded |= c->ignoredPairs_ > 0; });
    if (!anyExcluded) return true;
    bool excluded = false;
    ForEachCollider(a, [&](Collider* ca) {
      ForEachCollider(b, [&](Collider* cb) { excluded |= Physics::GetIgnoreCollision(ca, cb); });
    });
    return !excluded;
  }

  // ---- shapes --------------------------------------------------------------

  // The collider's shape with its object's scale in it, centred on its
  // centre.
  void BuildShape(ColliderSlot* s) {
    Collider* c = s->collider;
    Vector3 scale = c->transform()->lossyScale();
    s->builtScale = scale;
    s->meshArray.reset();
    // By class, not by kind(): a collider class of another module answers
    // a kind without being that class; it gets the box of its bounds.
    if (auto* sphere = dynamic_cast<SphereCollider*>(c)) {
      s->shape = std::make_unique<btSphereShape>(std::max(1e-4f, sphere->radius * MaxAbs(scale)));
      return;
    }
    if (auto* cap = dynamic_cast<CapsuleCollider*>(c)) {
      int axis = std::clamp(cap->direction, 0, 2);
      float across = 0, along = std::abs(scale[axis]);
      for (int i = 0; i < 3; ++i)
        if (i != axis) across = std::max(across, std::abs(scale[i]));
      float r = std::max(1e-4f, cap->radius * across);
      float h = std::max(0.0f, cap->height * along - 2 * r);
      if (axis == 0)
        s->shape = std::make_unique<btCapsuleShapeX>(r, h);
      else if (axis == 2)
        s->shape = std::make_unique<btCapsuleShapeZ>(r, h);
      else
        s->shape = std::make_unique<btCapsuleShape>(r, h);
      return;
    }
    auto* mc = dynamic_cast<MeshCollider*>(c);
    if (!mc) {
      Vector3 size;
      if (auto* box = dynamic_cast<BoxCollider*>(c))
        size = Vector3::Scale(box->size, scale);
      else
        size = c->bounds().size;
      btVector3 half(std::abs(size.x) / 2, std::abs(size.y) / 2, std::abs(size.z) / 2);
      auto shape = std::make_unique<btBoxShape>(half);
      // The library's margin would round the corners of thin boxes.
      shape->setMargin(std::min<btScalar>(0.04f, half.minAxis() * 0.5f));
      s->shape = std::move(shape);
      return;
    }
    s->meshVertices.clear();
    s->meshIndices.clear();
    if (mc->mesh)
      for (Vector3 v : mc->mesh->vertices) s->meshVertices.push_back(Bt(Vector3::Scale(v, scale)));
    bool hull =
        mc->convex || c->gameObject()->GetComponentInParent<Rigidbody>() != nullptr || c->isTrigger;
    if (s->meshVertices.empty()) {
      s->shape = std::make_unique<btSphereShape>(1e-4f);
    } else if (hull) {
      auto h = std::make_unique<btConvexHullShape>();
      for (auto& v : s->meshVertices) h->addPoint(v, false);
      h->recalcLocalAabb();
      s->shape = std::move(h);
    } else {
      // Only whole triangles whose corners exist.
      int n = static_cast<int>(s->meshVertices.size());
      const auto& in = mc->mesh->indices;
      for (size_t i = 0; i + 2 < in.size(); i += 3)
        if (in[i] >= 0 && in[i] < n && in[i + 1] >= 0 && in[i + 1] < n && in[i + 2] >= 0 &&
            in[i + 2] < n)
          s->meshIndices.insert(s->meshIndices.end(), {in[i], in[i + 1], in[i + 2]});
      if (s->meshIndices.empty()) {
        s->shape = std::make_unique<btSphereShape>(1e-4f);
        return;
      }
      s->meshArray = std::make_unique<btTriangleIndexVertexArray>(
          static_cast<int>(s->meshIndices.size() / 3), s->meshIndices.data(),
          static_cast<int>(3 * sizeof(int)), n, &s->meshVertices[0][0],
          static_cast<int>(sizeof(btVector3)));
      s->shape = std::make_unique<btBvhTriangleMeshShape>(s->meshArray.get(), true);
    }
  }

  // World pose of the collider's shape centre.
  static btTransform ShapePose(const Collider* c) {
    Transform* t = c->transform();
    return Pose(t->TransformPoint(c->center), t->rotation());
  }

  // ---- colliders -------------------------------------------------------------

  void DetachCollider(ColliderSlot* s) {
    if (s->object) {
      world.removeCollisionObject(s->object.get());
      ForgetPairs(s->object.get());
      s->object.reset();
    }
    if (s->body) {
      MarkBody(s->body);
      auto& list = s->body->colliders;
      list.erase(std::remove(list.begin(), list.end(), s), list.end());
      s->body = nullptr;
    }
    s->follows = nullptr;
  }

  void MarkCollider(ColliderSlot* s) {
    if (s->pending) return;
    s->pending = true;
    pendingColliders.push_back(s);
  }

  void MarkBody(BodySlot* b) {
    if (b->pending) return;
    b->pending = true;
    pendingBodies.push_back(b);
  }

  void AddCollider(Collider* c) {
    if (c->slot_) return;
    auto* s = new ColliderSlot;
    s->collider = c;
    c->slot_ = s;
    colliders.push_back(s);
    pendingColliders.push_back(s);
  }

  void RemoveCollider(Collider* c) {
    ColliderSlot* s = c->slot_;
    if (!s) return;
    DetachCollider(s);
    colliders.erase(std::remove(colliders.begin(), colliders.end(), s), colliders.end());
    pendingColliders.erase(std::remove(pendingColliders.begin(), pendingColliders.end(), s),
                           pendingColliders.end());
    for (WheelSlot* w : wheels)
      if (w->wheel->hit_.collider == c) w->wheel->hit_.collider = nullptr;
    c->slot_ = nullptr;
    delete s;
  }

  static Rigidbody* OwnerBody(const Collider* c) { return OwnerBody(c->transform()); }
  static Rigidbody* OwnerBody(const Transform* from) {
    for (const Transform* t = from; t; t = t->parent())
      if (auto* rb = t->gameObject()->GetComponent<Rigidbody>(); rb && rb->slot_) return rb;
    return nullptr;
  }

  // Places a pending collider: into its body, or as an object of its own.
  void PlaceCollider(ColliderSlot* s) {
    s->pending = false;
    DetachCollider(s);
    Rigidbody* rb = OwnerBody(s->collider);
    if (rb && !s->collider->isTrigger) {
      s->body = rb->slot_;
      s->body->colliders.push_back(s);
      MarkBody(s->body);
      return;
    }
    BuildShape(s);
    s->follows = rb;
    s->object = std::make_unique<btCollisionObject>();
    s->object->setCollisionShape(s->shape.get());
    s->object->setWorldTransform(ShapePose(s->collider));
    s->object->setUserIndex(kStatic);
    s->object->setUserPointer(s);
    int group = btBroadphaseProxy::StaticFilter;
    int mask = btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter;
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (s->collider->isTrigger) {
      flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
      if (rb) {
        // Moves with its body, so it must meet the static world too.
        flags = btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE;
        group = btBroadphaseProxy::KinematicFilter;
        mask = btBroadphaseProxy::AllFilter;
        s->object->setActivationState(DISABLE_DEACTIVATION);
      }
    }
    s->object->setCollisionFlags(flags);
    // A static object counts as asleep, so resting bodies on it cost nothing.
    if (!rb) s->object->setActivationState(ISLAND_SLEEPING);
    world.addCollisionObject(s->object.get(), group, mask);
  }

  // ---- bodies ----------------------------------------------------------------

  void AddBody(Rigidbody* rb) {
    if (rb->slot_) return;
    auto* b = new BodySlot;
    b->rb = rb;
    rb->slot_ = b;
    bodies.push_back(b);
    pendingBodies.push_back(b);
    wheelsDirty = true;
    // Colliders below it may now belong to it.
    std::vector<Collider*> below;
    rb->gameObject()->GetComponentsInChildren<Collider>(below);
    for (Collider* c : below)
      if (c->slot_) MarkCollider(c->slot_);
  }

  void RemoveBody(Rigidbody* rb) {
    BodySlot* b = rb->slot_;
    if (!b) return;
    rb->pendingVelocity_ = b->body ? Qw(b->body->getLinearVelocity()) : rb->pendingVelocity_;
    rb->pendingAngular_ = b->body ? Qw(b->body->getAngularVelocity()) : rb->pendingAngular_;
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
        w->wheel->grounded_ = false;
      }
    wheelsDirty = true;
    rb->slot_ = nullptr;
    delete b;
  }

  btTransform BodyPose(const BodySlot* b) const {
    Transform* t = b->rb->transform();
    Quaternion r = t->rotation();
    return Pose(t->position() + r * b->com, r);
  }

  void BuildBody(BodySlot* b) {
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
      local.push_back(
          Pose(inv * (ct->TransformPoint(c->collider->center) - origin), inv * ct->rotation()));
      btVector3 lo, hi;
      c->shape->getAabb(btTransform::getIdentity(), lo, hi);
      btVector3 e = hi - lo;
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
        child.setOrigin(child.getOrigin() - Bt(b->com));
        b->compound->addChildShape(child, b->colliders[i]->shape.get());
        b->colliders[i]->childIndex = static_cast<int>(i);
      }
      shape = b->compound.get();
      // One shape centred on the centre of mass needs no compound around it:
      // the pair tests of plain shapes are much cheaper.
      if (b->colliders.size() == 1) {
        const btTransform& only = b->compound->getChildTransform(0);
        if (only.getOrigin().length2() < 1e-12f &&
            only.getRotation().angleShortestPath(btQuaternion::getIdentity()) < 1e-5f)
          shape = b->colliders[0]->shape.get();
      }
    }
    float mass = rb->kinematic_ ? 0 : std::max(rb->mass_, 1e-4f);
    btVector3 inertia(0, 0, 0);
    if (mass > 0) {
      if (shape != b->empty.get())
        shape->calculateLocalInertia(mass, inertia);
      else
        inertia = {mass, mass, mass};
    }
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    info.m_startWorldTransform = BodyPose(b);
    info.m_friction = Collider::kDefaultFriction;
    for (ColliderSlot* c : b->colliders)
      info.m_friction = std::min(info.m_friction, c->collider->friction);
    b->body = std::make_unique<btRigidBody>(info);
    b->body->setUserIndex(kBody);
    b->body->setUserPointer(b);
    ApplySettings(b);
    int group = btBroadphaseProxy::DefaultFilter, mask = btBroadphaseProxy::AllFilter;
    if (rb->kinematic_) {
      b->body->setCollisionFlags(b->body->getCollisionFlags() |
                                 btCollisionObject::CF_KINEMATIC_OBJECT);
      b->body->setActivationState(DISABLE_DEACTIVATION);
      group = btBroadphaseProxy::KinematicFilter;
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

  // Children that moved with their body, or only turned where they are,
  // leave its make-up as it was (the centre of mass is where the children
  // are): their poses in the compound are brought up to date in place, which
  // spares rebuilding the body (and forgetting its contacts) each time a
  // character moves. False when the body must be built again.
  bool RefitChildren(BodySlot* b) {
    if (!b->body || !b->compound || b->body->getCollisionShape() != b->compound.get()) return false;
    Transform* t = b->rb->transform();
    const Quaternion inv = Quaternion::Inverse(t->rotation());
    const Vector3 origin = t->position();
    constexpr float kSamePlace = 1e-8f;  // m², far below a visible move
    bool turned = false;
    for (size_t i = 0; i < b->colliders.size(); ++i) {
      ColliderSlot* c = b->colliders[i];
      Transform* ct = c->collider->transform();
      if (ct == t || !ct->movedForPhysics()) continue;
      if (!(ct->lossyScale() == c->builtScale)) return false;
      btTransform now =
          Pose(inv * (ct->TransformPoint(c->collider->center) - origin), inv * ct->rotation());
      now.setOrigin(now.getOrigin() - Bt(b->com));
      const btTransform& built = b->compound->getChildTransform(static_cast<int>(i));
      if ((now.getOrigin() - built.getOrigin()).length2() > kSamePlace) return false;
      // A ball is the same however it is turned (a character's head turns
      // with every look).
      if (c->shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE) continue;
      if (now.getRotation().angleShortestPath(built.getRotation()) > 1e-5f) {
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
      ApplySettings(b);
      world.updateSingleAabb(b->body.get());
    }
    // The body's own transform is left to the caller, which still has to
    // move the body if it moved.
    for (ColliderSlot* c : b->colliders)
      if (c->collider->transform() != t) c->collider->transform()->TakenByPhysics();
    return true;
  }

  // Drags, gravity, rotation lock and swept tests, from the component.
  void ApplySettings(BodySlot* b) {
    Rigidbody* rb = b->rb;
    btRigidBody* body = b->body.get();
    if (!body) return;
    // The library takes off (1 - d)^dt each step; the component asks for
    // a factor of 1 - drag × dt.
    auto damping = [&](float drag) {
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

  // ---- joints ----------------------------------------------------------------

  void AddJoint(Joint* j) {
    if (j->slot_) return;
    auto* s = new JointSlot;
    s->joint = j;
    j->slot_ = s;
    joints.push_back(s);
    pendingJoints.push_back(s);
  }

  void MarkJoint(JointSlot* s) {
    if (s->pending) return;
    s->pending = true;
    pendingJoints.push_back(s);
  }

  void UnbuildJoint(JointSlot* s, BodySlot* except = nullptr) {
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

  void RemoveJoint(Joint* j) {
    JointSlot* s = j->slot_;
    if (!s) return;
    UnbuildJoint(s);
    joints.erase(std::remove(joints.begin(), joints.end(), s), joints.end());
    pendingJoints.erase(std::remove(pendingJoints.begin(), pendingJoints.end(), s),
                        pendingJoints.end());
    j->slot_ = nullptr;
    delete s;
  }

  void BuildJoint(JointSlot* s) {
    s->pending = false;
    if (s->constraint) UnbuildJoint(s);
    Joint* j = s->joint;
    if (j->broken_) return;
    Rigidbody* own = j->GetComponent<Rigidbody>();
    if (!own || !own->slot_ || !own->slot_->body) return;
    BodySlot* a = own->slot_;
    Rigidbody* other = j->connectedBody.Get();
    BodySlot* b = other && other->slot_ ? other->slot_ : nullptr;
    if (b && !b->body) return;
    // The anchor in each body's frame, holding the pose they have now.
    btTransform worldA = a->body->getWorldTransform();
    btTransform anchor = worldA * Pose(j->anchor - a->com, Quaternion::Identity());
    btTransform frameA = worldA.inverse() * anchor;
    btRigidBody& fixed = btTypedConstraint::getFixedBody();
    btRigidBody& bodyB = b ? *b->body : fixed;
    btTransform frameB =
        (b ? b->body->getWorldTransform().inverse() : btTransform::getIdentity()) * anchor;
    if (auto* spring = dynamic_cast<SpringJoint*>(j)) {
      auto c = std::make_unique<btGeneric6DofSpring2Constraint>(*a->body, bodyB, frameA, frameB);
      c->setLinearLowerLimit({1, 1, 1});  // lower above upper: free
      c->setLinearUpperLimit({0, 0, 0});
      c->setAngularLowerLimit({1, 1, 1});
      c->setAngularUpperLimit({0, 0, 0});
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
    s->builtFor = -1;
    SetBreak(s);
    world.addConstraint(s->constraint.get(), true);
    s->a = a;
    s->b = b;
    a->joints.push_back(s);
    if (b) b->joints.push_back(s);
    a->body->activate(true);
  }

  void SetBreak(JointSlot* s) {
    if (!s->constraint || s->builtFor == lastStep) return;
    s->builtFor = lastStep;
    float limit = std::min(s->joint->breakForce, s->joint->breakTorque);
    s->constraint->setBreakingImpulseThreshold(
        std::isfinite(limit) ? std::max(0.0f, limit) * lastStep : SIMD_INFINITY);
  }

  // ---- keeping in step with the scene ------------------------------------------

  void Sync() {
    if (stepping) return;
    bool structural = !pendingColliders.empty() || !pendingBodies.empty() || !pendingJoints.empty();
    if (!structural && syncedEpoch == Transform::poseEpoch()) return;
    while (!pendingColliders.empty()) {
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

  // Objects that the game moved since the last look.
  void TakeMoved() {
    for (BodySlot* b : bodies) {
      if (!b->body) continue;
      Transform* t = b->rb->transform();
      bool childMoved = false;
      for (ColliderSlot* c : b->colliders)
        if (c->collider->transform() != t && c->collider->transform()->movedForPhysics())
          childMoved = true;
      if ((t->movedForPhysics() && !(t->lossyScale() == b->builtScale)) ||
          (childMoved && !RefitChildren(b))) {
        BuildBody(b);
        continue;
      }
      if (!t->movedForPhysics()) continue;
      btTransform pose = BodyPose(b);
      t->TakenByPhysics();
      b->body->setWorldTransform(pose);
      if (!b->rb->kinematic_) b->body->setInterpolationWorldTransform(pose);
      world.updateSingleAabb(b->body.get());
      b->body->activate(true);
    }
    for (ColliderSlot* s : colliders) {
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
  }

  void ForgetPairs(const btCollisionObject* o) {
    for (auto it = touching.begin(); it != touching.end();)
      it = (it->first.first == o || it->first.second == o) ? touching.erase(it) : std::next(it);
    // A listener told of a contact may take an object out of the world (a
    // mine that explodes on entry): the events still to tell about it go.
    for (ContactEvent& e : events)
      if (e.pair.objA == o || e.pair.objB == o) e.gone = true;
  }

  // ---- the step --------------------------------------------------------------

  void Step(float dt) {
    if (!(dt > 0)) return;
    if (dt != lastStep) {
      lastStep = dt;
      for (BodySlot* b : bodies) ApplySettings(b);
    }
    Sync();
    RestoreAll();
    StepWheels(dt);
    for (JointSlot* j : joints) SetBreak(j);
    for (BodySlot* b : bodies)
      if (b->body) b->preVelocity = b->body->getLinearVelocity();
    stepping = true;
    world.stepSimulation(dt, 0, dt);
    stepping = false;
    for (BodySlot* b : bodies) {
      btRigidBody* body = b->body.get();
      if (!body || b->rb->kinematic_ || !body->isActive()) continue;
      const btTransform& p = body->getWorldTransform();
      Quaternion r = Qw(p.getRotation());
      Transform* t = b->rb->transform();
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
    syncedEpoch = Transform::poseEpoch();
    Report();
  }

  // ---- wheels ----------------------------------------------------------------

  void AddWheel(WheelCollider* w) {
    if (w->slot_) return;
    auto* s = new WheelSlot;
    s->wheel = w;
    w->slot_ = s;
    wheels.push_back(s);
    wheelsDirty = true;
  }

  void RemoveWheel(WheelCollider* w) {
    WheelSlot* s = w->slot_;
    if (!s) return;
    // What carried the body changed.
    if (s->body && s->body->body) s->body->body->activate(true);
    wheels.erase(std::remove(wheels.begin(), wheels.end(), s), wheels.end());
    w->slot_ = nullptr;
    w->grounded_ = false;
    delete s;
  }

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

  void FindWheelBodies() {
    wheelsDirty = false;
    for (WheelSlot* w : wheels) {
      Rigidbody* rb = OwnerBody(w->wheel->transform());
      w->body = rb ? rb->slot_ : nullptr;
    }
  }

  static float ShareOf(btRigidBody* body, const btVector3& rel, const btVector3& dir, int count) {
    // The body's inverse effective mass at a point along a direction.
    btVector3 arm = rel.cross(dir);
    float inv = body->getInvMass() + arm.dot(body->getInvInertiaTensorWorld() * arm);
    return inv > 1e-12f ? 1 / (inv * std::max(count, 1)) : 0;
  }

  // Casts every wheel's ray, then steps each wheel and pushes its body (and
  // the ground's body back). Sleeping bodies keep their wheels as they were
  // until the body wakes or a motor drives it.
  void StepWheels(float dt) {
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
      w->normal = ray.m_hitNormalWorld.length2() > 0 ? ray.m_hitNormalWorld.normalized()
                                                     : btVector3(0, 1, 0);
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
      float extension = std::clamp(w->distance - r, 0.0f, travel);
      btVector3 at = Bt(wheel->SuspensionTop() - up * extension);
      btVector3 rel = at - body->getCenterOfMassPosition();
      // Measured where the force acts, so the tyre's grip stops exactly the
      // motion it means to stop.
      btVector3 velocity = body->getVelocityInLocalPoint(rel);
      btRigidBody* ground = nullptr;
      if (w->ground->getUserIndex() == kBody) {
        auto* gb = static_cast<BodySlot*>(w->ground->getUserPointer());
        ground = gb->body.get();
        velocity -= ground->getVelocityInLocalPoint(w->point - ground->getCenterOfMassPosition());
      }
      in.slideVelocity = Qw(velocity);
      in.gravityStep = Qw(body->getGravity() * dt);
      btVector3 n = w->normal;
      btVector3 fwd = Bt(in.forward);
      fwd -= n * fwd.dot(n);
      if (fwd.length2() < 1e-8f) fwd = Bt(up);
      fwd.normalize();
      int count = b->groundedWheels;
      in.massUp = ShareOf(body, rel, Bt(up), count);
      in.massForward = ShareOf(body, rel, fwd, count);
      in.massSideways = ShareOf(body, rel, n.cross(fwd), count);
      Vector3 force = wheel->StepGrounded(in);
      body->applyForce(Bt(force), rel);
      if (ground && ground->getInvMass() > 0 &&
          !(ground->getCollisionFlags() & btCollisionObject::CF_KINEMATIC_OBJECT)) {
        ground->applyForce(Bt(force * -1.0f), w->point - ground->getCenterOfMassPosition());
        ground->activate(true);
      }
    }
  }

  // ---- reports ---------------------------------------------------------------

  static void Listeners(GameObject* o, std::vector<ContactListener*>& out) {
    for (auto& c : o->components())
      if (auto* l = dynamic_cast<ContactListener*>(c.get()); l && !c->destroyed() && c->enabled())
        out.push_back(l);
  }

  static bool HasListener(GameObject* o, HeardCache& c) {
    const Component* last = o->components().back().get();
    if (c.components != o->components().size() || c.last != last) {
      c.components = o->components().size();
      c.last = last;
      c.heard = false;
      for (auto& comp : o->components())
        if (dynamic_cast<ContactListener*>(comp.get())) c.heard = true;
    }
    return c.heard;
  }

  Vector3 VelocityOf(const btCollisionObject* o) const {
    if (o->getUserIndex() != kBody) return {};
    return Qw(static_cast<BodySlot*>(o->getUserPointer())->preVelocity);
  }

  // The report to side `self` (0: body0 of the manifold, 1: body1).
  Collision MakeCollision(const btPersistentManifold* m, int self) {
    const btCollisionObject* own = self == 0 ? m->getBody0() : m->getBody1();
    const btCollisionObject* other = self == 0 ? m->getBody1() : m->getBody0();
    Collision c;
    c.rigidbody = BodyOf(other);
    c.relativeVelocity = VelocityOf(other) - VelocityOf(own);
    float sign = self == 0 ? 1.0f : -1.0f;
    for (int i = 0; i < m->getNumContacts(); ++i) {
      const btManifoldPoint& p = m->getContactPoint(i);
      ContactPoint cp;
      cp.normal = Qw(p.m_normalWorldOnB) * sign;
      cp.point = Qw((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f);
      cp.thisCollider = ColliderOf(own, self == 0 ? p.m_index0 : p.m_index1);
      cp.otherCollider = ColliderOf(other, self == 0 ? p.m_index1 : p.m_index0);
      cp.separation = p.getDistance();
      c.impulse += cp.normal * p.getAppliedImpulse();
      c.contacts.push_back(cp);
    }
    if (!c.contacts.empty()) {
      c.thisCollider = c.contacts[0].thisCollider;
      c.collider = c.contacts[0].otherCollider;
    } else {
      c.thisCollider = ColliderOf(own, -1);
      c.collider = ColliderOf(other, -1);
    }
    return c;
  }

  // The objects told about a side: the collider's or body's object, and a
  // trigger's body's object.
  static void SideObjects(const btCollisionObject* o, GameObject* out[2]) {
    out[0] = ObjectOf(o);
    out[1] = nullptr;
    if (Rigidbody* rb = BodyOf(o); rb && rb->gameObject() != out[0]) out[1] = rb->gameObject();
  }
  static bool SideHeard(const btCollisionObject* o) {
    if (o->getUserIndex() == kBody) {
      auto* b = static_cast<BodySlot*>(o->getUserPointer());
      return HasListener(b->rb->gameObject(), b->heard);
    }
    auto* s = static_cast<ColliderSlot*>(o->getUserPointer());
    if (HasListener(s->collider->gameObject(), s->heard)) return true;
    return s->follows && s->follows->slot_ &&
           HasListener(s->follows->gameObject(), s->follows->slot_->heard);
  }

  static bool Swept(const btCollisionObject* o) {
    return o->getUserIndex() == kBody &&
           static_cast<BodySlot*>(o->getUserPointer())->rb->detection_ !=
               CollisionDetection::Discrete;
  }

  void Report() {
    events.clear();
    std::map<std::pair<const void*, const void*>, PairState> now;
    int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
      btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
      const btCollisionObject* a = m->getBody0();
      const btCollisionObject* b = m->getBody1();
      if (a->getUserIndex() == 0 || b->getUserIndex() == 0) continue;
      // A swept body is stopped short of what it strikes, so its contact
      // never closes; the solver pushing on it is the touch.
      const bool swept = Swept(a) || Swept(b);
      bool touchingNow = false;
      for (int k = 0; k < m->getNumContacts() && !touchingNow; ++k) {
        const btManifoldPoint& p = m->getContactPoint(k);
        touchingNow = p.getDistance() <= 0.01f || (swept && p.getAppliedImpulse() > 0);
      }
      if (!touchingNow) continue;
      bool trigger = !a->hasContactResponse() || !b->hasContactResponse();
      if (!SideHeard(a) && !SideHeard(b)) continue;
      auto key = a < b ? std::pair<const void*, const void*>{a, b}
                       : std::pair<const void*, const void*>{b, a};
      PairState st{Handle<Component>(ColliderOf(a, -1)), Handle<Component>(ColliderOf(b, -1)), a, b,
                   trigger};
      // Bullet may keep more than one manifold for a pair; one event each step.
      if (now.count(key)) continue;
      bool had = touching.count(key) != 0;
      now[key] = st;
      events.push_back({had ? ContactEvent::Stay : ContactEvent::Enter, trigger, m, st});
    }
    for (auto& [key, st] : touching)
      if (!now.count(key)) events.push_back({ContactEvent::Exit, st.trigger, nullptr, st});
    touching = std::move(now);

    std::vector<ContactListener*>& ls = listeners;
    for (size_t i = 0; i < events.size(); ++i) {
      const ContactEvent& e = events[i];
      if (e.kind == ContactEvent::Exit && (!e.pair.a || !e.pair.b)) continue;
      for (int side = 0; side < 2 && !e.gone; ++side) {
        const btCollisionObject* own = side == 0 ? e.pair.objA : e.pair.objB;
        const btCollisionObject* other = side == 0 ? e.pair.objB : e.pair.objA;
        GameObject* objs[2];
        SideObjects(own, objs);
        ls.clear();
        for (GameObject* o : objs)
          if (o) Listeners(o, ls);
        if (ls.empty()) continue;
        if (e.trigger) {
          Collider* otherC = ColliderOf(other, -1);
          Collider* ownC = ColliderOf(own, -1);
          for (ContactListener* l : ls) {
            if (e.kind == ContactEvent::Enter) l->OnTriggerEnter(otherC, ownC);
            if (e.kind == ContactEvent::Stay) l->OnTriggerStay(otherC, ownC);
            if (e.kind == ContactEvent::Exit) l->OnTriggerExit(otherC, ownC);
          }
          continue;
        }
        Collision c;
        if (e.manifold) {
          c = MakeCollision(e.manifold, e.manifold->getBody0() == own ? 0 : 1);
        } else {
          c.collider = ColliderOf(other, -1);
          c.thisCollider = ColliderOf(own, -1);
          c.rigidbody = BodyOf(other);
        }
        for (ContactListener* l : ls) {
          if (e.kind == ContactEvent::Enter) l->OnCollisionEnter(c);
          if (e.kind == ContactEvent::Stay) l->OnCollisionStay(c);
          if (e.kind == ContactEvent::Exit) l->OnCollisionExit(c);
        }
      }
    }

    // Broken joints tell their object and go.
    std::vector<Joint*> broken;
    for (JointSlot* j : joints)
      if (j->constraint && !j->constraint->isEnabled()) broken.push_back(j->joint);
    for (Joint* j : broken) {
      j->broken_ = true;
      RemoveJoint(j);
      ls.clear();
      Listeners(j->gameObject(), ls);
      for (ContactListener* l : ls) l->OnJointBreak(j);
      scene->Destroy(j);
    }
  }

  // ---- rewinding ---------------------------------------------------------------

  void Rewind(Rigidbody* rb, Vector3 position, Quaternion rotation) {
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

  void RestoreAll() {
    for (BodySlot* b : rewound) {
      b->rewound = false;
      b->body->setWorldTransform(b->beforeRewind);
      world.updateSingleAabb(b->body.get());
    }
    rewound.clear();
  }

  // ---- queries -----------------------------------------------------------------

  static bool Accepts(const Collider* c, int mask, bool triggers) {
    return c && (triggers || !c->isTrigger) && (mask & (1 << c->gameObject()->layer()));
  }

  RaycastHit MakeHit(const btCollisionObject* o, int child, const btVector3& point,
                     const btVector3& normal, float distance) {
    RaycastHit h;
    h.collider = ColliderOf(o, child);
    h.rigidbody = o->getUserIndex() == kBody ? BodyOf(o) : nullptr;
    h.point = Qw(point);
    h.normal = Qw(normal.length2() > 0 ? normal.normalized() : normal);
    h.distance = distance;
    return h;
  }

  std::vector<RaycastHit> Ray(Vector3 origin, Vector3 direction, float maxDistance, int mask,
                              bool triggers, bool all) {
    std::vector<RaycastHit> hits;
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
      bool needsCollision(btBroadphaseProxy*) const override { return true; }
      btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        const btCollisionObject* o = r.m_collisionObject;
        int child = o->getUserIndex() == kBody && r.m_localShapeInfo
                        ? r.m_localShapeInfo->m_triangleIndex
                        : -1;
        if (!Accepts(w->ColliderOf(o, child), mask, triggers)) return m_closestHitFraction;
        // A ray from inside a shape does not hit it.
        if (r.m_hitFraction <= 0) return m_closestHitFraction;
        btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                    : o->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        RaycastHit h =
            w->MakeHit(o, child, from.lerp(to, r.m_hitFraction), n, r.m_hitFraction * length);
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
    std::sort(hits.begin(), hits.end(),
              [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return hits;
  }

  // Colliders overlapping a shape at a pose.
  std::vector<Collider*> Overlap(btCollisionShape* shape, const btTransform& pose, int mask,
                                 bool triggers) {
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
        if (p.getDistance() > 0) return 0;
        bool aIsProbe = a->getCollisionObject() == probe;
        const btCollisionObject* o = aIsProbe ? b->getCollisionObject() : a->getCollisionObject();
        int child = aIsProbe ? ib : ia;
        // Compound children come through as their own wrappers.
        if (o->getUserIndex() == kBody) {
          const btCollisionObjectWrapper* ow = aIsProbe ? b : a;
          child = ow->m_index >= 0 ? ow->m_index : child;
        }
        Collider* c = w->ColliderOf(o, child);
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
};

bool FilteringDispatcher::needsCollision(const btCollisionObject* a, const btCollisionObject* b) {
  return btCollisionDispatcher::needsCollision(a, b) && world_->PairCollides(a, b);
}

// ---- PhysicsWorld ------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Scene* scene) : impl_(std::make_unique<PhysicsWorldImpl>(scene)) {}
PhysicsWorld::~PhysicsWorld() = default;

Vector3 PhysicsWorld::gravity() const { return Qw(impl_->world.getGravity()); }
void PhysicsWorld::SetGravity(Vector3 g) {
  impl_->world.setGravity(Bt(g));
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

std::optional<RaycastHit> PhysicsWorld::SphereCast(Vector3 origin, float radius, Vector3 direction,
                                                   float maxDistance, int layerMask,
                                                   bool hitTriggers) {
  if (!(radius > 0) || !(direction.SqrMagnitude() > 0) || !(maxDistance > 0) ||
      !std::isfinite(maxDistance))
    return std::nullopt;
  btSphereShape sphere(radius);
  std::vector<Collider*> start =
      impl_->Overlap(&sphere, Pose(origin, Quaternion::Identity()), layerMask, hitTriggers);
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
    bool needsCollision(btBroadphaseProxy*) const override { return true; }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
      const btCollisionObject* o = r.m_hitCollisionObject;
      int child = o->getUserIndex() == kBody && r.m_localShapeInfo
                      ? r.m_localShapeInfo->m_triangleIndex
                      : -1;
      Collider* c = w->ColliderOf(o, child);
      if (!PhysicsWorldImpl::Accepts(c, mask, triggers) ||
          std::find(skip->begin(), skip->end(), c) != skip->end())
        return m_closestHitFraction;
      btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                  : o->getWorldTransform().getBasis() * r.m_hitNormalLocal;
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
  btBoxShape box({std::abs(halfExtents.x), std::abs(halfExtents.y), std::abs(halfExtents.z)});
  box.setMargin(0);
  return impl_->Overlap(&box, Pose(center, rotation), layerMask, hitTriggers);
}

bool PhysicsWorld::CheckBox(Vector3 center, Vector3 halfExtents, Quaternion rotation, int layerMask,
                            bool hitTriggers) {
  return !OverlapBox(center, halfExtents, rotation, layerMask, hitTriggers).empty();
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(Vector3 center, float radius, int layerMask,
                                                   bool hitTriggers) {
  btSphereShape sphere(std::max(radius, 1e-4f));
  return impl_->Overlap(&sphere, Pose(center, Quaternion::Identity()), layerMask, hitTriggers);
}

void PhysicsWorld::RewindBody(Rigidbody* body, Vector3 position, Quaternion rotation) {
  impl_->Rewind(body, position, rotation);
}
void PhysicsWorld::RestorePoses() { impl_->RestoreAll(); }

void PhysicsWorld::ExclusionChanged(Collider* a, Collider* b, bool ignore) {
  if (!ignore || !a->slot_ || !b->slot_) return;
  // Drop what the pair had found, so a contact in progress stops at once.
  auto objectOf = [](ColliderSlot* s) -> btCollisionObject* {
    if (s->object) return s->object.get();
    return s->body && s->body->body ? s->body->body.get() : nullptr;
  };
  btCollisionObject* oa = objectOf(a->slot_);
  btCollisionObject* ob = objectOf(b->slot_);
  if (!oa || !ob || !oa->getBroadphaseHandle() || !ob->getBroadphaseHandle()) return;
  auto* cache = impl_->broadphase.getOverlappingPairCache();
  if (btBroadphasePair* p = cache->findPair(oa->getBroadphaseHandle(), ob->getBroadphaseHandle()))
    cache->cleanOverlappingPair(*p, &impl_->dispatcher);
}

// ---- components ----------------------------------------------------------------

Collider::~Collider() {
  if (slot_ && scene()) scene()->physics().impl_->RemoveCollider(this);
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
  return slot && slot->pending && !kinematic ? slot->body.get() : Built(slot, scene);
}

void Rigidbody::SetMass(float mass) {
  mass_ = std::isfinite(mass) ? std::max(mass, 1e-4f) : mass_;
  Changed();
}
void Rigidbody::SetDrag(float drag) {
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
  pendingVelocity_ = v;
  if (btRigidBody* b = ForVelocity(slot_); b && !kinematic_) {
    b->setLinearVelocity(Bt(v));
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
  float m = 1 / std::max(b->getInvMass(), 1e-12f);
  switch (mode) {
    case ForceMode::Force:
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
  bool invertible = std::abs(inertia.determinant()) > 1e-20f;
  btMatrix3x3 scale = invertible ? inertia.inverse() : btMatrix3x3::getIdentity();
  switch (mode) {
    case ForceMode::Force:
      b->applyTorque(t);
      break;
    case ForceMode::Acceleration:
      b->applyTorque(scale * t);
      break;
    case ForceMode::Impulse:
      b->applyTorqueImpulse(t);
      break;
    case ForceMode::VelocityChange:
      b->setAngularVelocity(b->getAngularVelocity() + t * b->getAngularFactor());
      break;
  }
  b->activate(true);
}
void Rigidbody::AddRelativeTorque(Vector3 localTorque, ForceMode mode) {
  AddTorque(transform()->TransformDirection(localTorque), mode);
}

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
  if (slot_ && slot_->body && !scene()->physics().impl_->wheelsDirty) return slot_->body->rb;
  return PhysicsWorldImpl::OwnerBody(transform());
}

Joint::~Joint() {
  if (slot_ && scene()) scene()->physics().impl_->RemoveJoint(this);
}
void Joint::OnEnable() {
  if (!broken_) scene()->physics().impl_->AddJoint(this);
}
void Joint::OnDisable() {
  if (slot_) scene()->physics().impl_->RemoveJoint(this);
}
void Joint::OnDestroy() {
  if (slot_) scene()->physics().impl_->RemoveJoint(this);
}
void Joint::Changed() {
  if (slot_) scene()->physics().impl_->MarkJoint(slot_);
}

}  // namespace qw::engine
