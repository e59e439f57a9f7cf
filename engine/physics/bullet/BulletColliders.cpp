// The physics world: which collider owns a library object, the shapes, and
// colliders joining, leaving and being placed.
#include "engine/physics/bullet/BulletWorld.h"

namespace qw::engine {

// The child number is the place in the body's colliders list. A body without colliders gives null;
// a child outside the list, such as -1 from callers that do not know it, gives the first. Static
// objects carry a single collider, so child is ignored for them.
Collider* PhysicsWorldImpl::ColliderOf(const btCollisionObject* o, int child) const {
  if (o->getUserIndex() == kStatic)
    return static_cast<ColliderSlot*>(o->getUserPointer())->collider;
  if (o->getUserIndex() != kBody) return nullptr;
  auto* b = static_cast<BodySlot*>(o->getUserPointer());
  if (b->colliders.empty()) return nullptr;
  if (child < 0 || child >= static_cast<int>(b->colliders.size())) child = 0;
  return b->colliders[child]->collider;
}

// For a static object this is the body a trigger follows, which is null for plain static
// colliders.
Rigidbody* PhysicsWorldImpl::BodyOf(const btCollisionObject* o) {
  if (o->getUserIndex() == kBody) return static_cast<BodySlot*>(o->getUserPointer())->rb;
  if (o->getUserIndex() == kStatic) return static_cast<ColliderSlot*>(o->getUserPointer())->follows;
  return nullptr;
}

// A body answers with the object of its Rigidbody, not that of a child collider, so the layer test
// in PairCollides goes by the body's layer. Whatever is not kBody is read as a ColliderSlot, so
// callers rule out other objects first.
GameObject* PhysicsWorldImpl::ObjectOf(const btCollisionObject* o) {
  if (o->getUserIndex() == kBody)
    return static_cast<BodySlot*>(o->getUserPointer())->rb->gameObject();
  return static_cast<ColliderSlot*>(o->getUserPointer())->collider->gameObject();
}

// Index 0 collides with nothing. After that the layers are asked, then the exclusions made between
// single colliders.
bool PhysicsWorldImpl::PairCollides(const btCollisionObject* a, const btCollisionObject* b) const {
  if (a->getUserIndex() == 0 || b->getUserIndex() == 0) return false;
  // A query's probe is none of the world's objects and has no layer: its
  // mask decides what it meets.
  const auto ours = [](const btCollisionObject* o) {
    return o->getUserIndex() == kBody || o->getUserIndex() == kStatic;
  };
  if (CollisionMatrix::AnyIgnored() && ours(a) && ours(b) &&
      CollisionMatrix::GetIgnoreLayerCollision(ObjectOf(a)->layer(), ObjectOf(b)->layer()))
    return false;
  // An exclusion names a collider on each side.
  const auto anyExcluded = [](const btCollisionObject* o) {
    bool any = false;
    ForEachCollider(o, [&](Collider* c) { any |= c->ignoredPairs_ > 0; });
    return any;
  };
  // The count on each collider spares most pairs the full search: if either side has no exclusion
  // at all, no pair between them can have one.
  if (!anyExcluded(a) || !anyExcluded(b)) return true;
  // One excluded pair turns off the whole object pair. Three colliders against two means up to six
  // questions, and a single yes decides.
  bool excluded = false;
  ForEachCollider(a, [&](Collider* ca) {
    ForEachCollider(b, [&](Collider* cb) { excluded |= Physics::GetIgnoreCollision(ca, cb); });
  });
  return !excluded;
}

// Scale is worked into the shape itself, because a Bullet pose holds only position and rotation.
// builtScale records which scale was used, so TakeMoved can tell when the shape is out of date.
void PhysicsWorldImpl::BuildShape(ColliderSlot* s) {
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
    // Bullet's capsule height runs between the centres of the two caps, so both radii come off.
    // With direction 1, scale (1, 2, 3), radius 0.5 and height 2: across is 3, along is 2, r is
    // 1.5 and h is 4 - 3 = 1. A capsule shorter than its caps ends up as a sphere with h 0.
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
  // Bullet's triangle mesh shape is meant for objects that do not move, so a mesh under a
  // Rigidbody becomes a convex hull, which fills its hollows. Triggers take the hull as well.
  bool hull =
      mc->convex || c->gameObject()->GetComponentInParent<Rigidbody>() != nullptr || c->isTrigger;
  // A mesh with no vertices still needs a shape to hand to Bullet, so it gets a tiny sphere.
  if (s->meshVertices.empty()) {
    s->shape = std::make_unique<btSphereShape>(1e-4f);
  } else if (hull) {
    auto h = std::make_unique<btConvexHullShape>();
    // The false puts off the bounds update, which is then done once for all points by
    // recalcLocalAabb.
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
    // The array only points into meshIndices and meshVertices. Neither may be resized or freed
    // while the shape is in use, which is why both live in the slot.
    s->meshArray = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(s->meshIndices.size() / 3), s->meshIndices.data(),
        static_cast<int>(3 * sizeof(int)), n, &s->meshVertices[0][0],
        static_cast<int>(sizeof(btVector3)));
    s->shape = std::make_unique<btBvhTriangleMeshShape>(s->meshArray.get(), true);
  }
}

btTransform PhysicsWorldImpl::ShapePose(const Collider* c) {
  Transform* t = c->transform();
  return Pose(t->TransformPoint(c->center), t->rotation());
}

// Takes the collider out of Bullet or out of its body, whichever holds it. The object leaves the
// world and its pairs are forgotten before it is freed, since both go by its address. A body that
// loses a collider is queued for rebuilding.
void PhysicsWorldImpl::DetachCollider(ColliderSlot* s) {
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

// The flag keeps a slot from being queued twice; the work itself waits for Sync.
void PhysicsWorldImpl::MarkCollider(ColliderSlot* s) {
  if (s->pending) return;
  s->pending = true;
  pendingColliders.push_back(s);
}

void PhysicsWorldImpl::MarkBody(BodySlot* b) {
  if (b->pending) return;
  b->pending = true;
  pendingBodies.push_back(b);
}

// slot_ doubles as the mark of being registered, so a second call does nothing. No Bullet object
// is made here: the slot is only queued, and Sync places it.
void PhysicsWorldImpl::AddCollider(Collider* c) {
  if (c->slot_) return;
  auto* s = new ColliderSlot;
  s->collider = c;
  s->world = this;
  c->slot_ = s;
  colliders.push_back(s);
  pendingColliders.push_back(s);
  c->transform()->AddPoseWatcher(s);
  s->PoseChanged();
}

// The body is told before the early return, so it hears of the move even when this slot is already
// in the moved list.
void ColliderSlot::PoseChanged() {
  // A child of a body's compound is placed again with its body.
  if (body) body->PoseChanged();
  if (moved) return;
  moved = true;
  world->movedColliders.push_back(this);
}

// The slot is cleared from each list that holds a bare pointer to it before it is deleted. The
// watcher goes first, so the transform cannot call a freed slot.
void PhysicsWorldImpl::RemoveCollider(Collider* c) {
  ColliderSlot* s = c->slot_;
  if (!s) return;
  c->transform()->RemovePoseWatcher(s);
  DetachCollider(s);
  colliders.erase(std::remove(colliders.begin(), colliders.end(), s), colliders.end());
  if (s->moved)
    movedColliders.erase(std::remove(movedColliders.begin(), movedColliders.end(), s),
                         movedColliders.end());
  pendingColliders.erase(std::remove(pendingColliders.begin(), pendingColliders.end(), s),
                         pendingColliders.end());
  // Wheels remember the collider they last hit, and that pointer must not outlive the collider.
  for (WheelSlot* w : wheels)
    if (w->wheel->hit_.collider == c) w->wheel->hit_.collider = nullptr;
  c->slot_ = nullptr;
  delete s;
}

Rigidbody* PhysicsWorldImpl::OwnerBody(const Collider* c) { return OwnerBody(c->transform()); }

// The nearest Rigidbody wins, starting with the object itself. One without a slot is passed over
// and the search goes on upwards.
Rigidbody* PhysicsWorldImpl::OwnerBody(const Transform* from) {
  for (const Transform* t = from; t; t = t->parent())
    if (auto* rb = t->gameObject()->GetComponent<Rigidbody>(); rb && rb->slot_) return rb;
  return nullptr;
}

// A solid collider under a body gets no object of its own: it joins the body's list, and the
// marked body is built later in the same Sync. Triggers and colliders without a body get their own
// object. Detaching first lets this serve for placing again too, and takes the old object away
// before BuildShape replaces its shape.
void PhysicsWorldImpl::PlaceCollider(ColliderSlot* s) {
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
  // All groups but the static one, so static objects are never paired with each other.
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

}  // namespace qw::engine
