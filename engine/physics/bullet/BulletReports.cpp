// The physics world: contacts, triggers and broken joints told to the
// listeners after each step.
#include <algorithm>

#include "engine/physics/bullet/BulletWorld.h"

namespace qw::engine {

// Asks the components directly, with no cache; destroyed and disabled ones are left out.
void PhysicsWorldImpl::Listeners(GameObject* o, std::vector<ContactListener*>& out) {
  for (auto& c : o->components())
    if (auto* l = dynamic_cast<ContactListener*>(c.get()); l && !c->destroyed() && c->enabled())
      out.push_back(l);
}

// The cache counts as current while the number of components and the id of the last one are
// unchanged. Removing one component and adding another keeps the count but changes the last id, so
// the list is made again. Disabled listeners count as heard, since enabling one does not change
// either value.
bool PhysicsWorldImpl::HasListener(GameObject* o, HeardCache& c) {
  const auto& components = o->components();
  const int64_t last = components.empty() ? 0 : components.back()->InstanceId();
  if (c.components != components.size() || c.last != last) {
    c.components = components.size();
    c.last = last;
    c.listeners.clear();
    for (size_t i = 0; i < components.size(); ++i)
      if (auto* l = dynamic_cast<ContactListener*>(components[i].get()))
        c.listeners.push_back({i, components[i]->InstanceId(), l});
    c.heard = !c.listeners.empty();
  }
  return c.heard;
}

void PhysicsWorldImpl::CachedListeners(GameObject* o, HeardCache& c,
                                       std::vector<ContactListener*>& out) {
  if (!HasListener(o, c)) return;
  const auto& components = o->components();
  const size_t start = out.size();
  for (const HeardCache::Listener& l : c.listeners) {
    const Component* comp = l.index < components.size() ? components[l.index].get() : nullptr;
    // A change in the middle of the list can slip past the count and the last id, so each entry is
    // checked against the component now at its place.
    if (!comp || comp->InstanceId() != l.id) {
      // Not the components the cache was made for: ask them.
      c.components = ~size_t{0};
      // Drops only what this call added; entries put in earlier for another object stay.
      out.resize(start);
      Listeners(o, out);
      return;
    }
    // Tested at each call, because neither state is part of the cache.
    if (!comp->destroyed() && comp->enabled()) out.push_back(l.listener);
  }
}

void PhysicsWorldImpl::SideListeners(const btCollisionObject* o,
                                     std::vector<ContactListener*>& out) {
  if (o->getUserIndex() == kBody) {
    auto* b = static_cast<BodySlot*>(o->getUserPointer());
    CachedListeners(b->rb->gameObject(), b->heard, out);
    return;
  }
  if (o->getUserIndex() != kStatic) {
    GameObject* objs[2];
    SideObjects(o, objs);
    for (GameObject* g : objs)
      if (g) Listeners(g, out);
    return;
  }
  auto* s = static_cast<ColliderSlot*>(o->getUserPointer());
  GameObject* own = s->collider->gameObject();
  CachedListeners(own, s->heard, out);
  Rigidbody* follows = s->follows;
  // A trigger on the body's own object has been served already; going on would call its listeners
  // twice.
  if (!follows || follows->gameObject() == own) return;
  if (follows->slot_)
    CachedListeners(follows->gameObject(), follows->slot_->heard, out);
  else
    Listeners(follows->gameObject(), out);
}

// The velocity saved before the step, because by now the solver has changed the live one through
// the very hit being reported. Anything but a body counts as still.
Vector3 PhysicsWorldImpl::VelocityOf(const btCollisionObject* o) const {
  if (o->getUserIndex() != kBody) return {};
  return Qw(static_cast<BodySlot*>(o->getUserPointer())->preVelocity);
}

// Describes the contact as seen from one side, where self is 0 or 1 for the manifold's first or
// second body. Own falling at (0, -5, 0) onto a static floor gives a relative velocity of (0, 5,
// 0).
Collision PhysicsWorldImpl::MakeCollision(const btPersistentManifold* m, int self) {
  const btCollisionObject* own = self == 0 ? m->getBody0() : m->getBody1();
  const btCollisionObject* other = self == 0 ? m->getBody1() : m->getBody0();
  Collision c;
  c.rigidbody = BodyOf(other);
  c.relativeVelocity = VelocityOf(other) - VelocityOf(own);
  float sign = self == 0 ? 1.0f : -1.0f;
  for (int i = 0; i < m->getNumContacts(); ++i) {
    const btManifoldPoint& p = m->getContactPoint(i);
    ContactPoint cp;
    // Bullet's normal points from the second body to the first, so it is flipped for the second
    // and always points towards own. A ball as second body on a floor has (0, -1, 0) in the
    // manifold and gets (0, 1, 0).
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
    // With no contact points left, each side is named by its first collider.
    c.thisCollider = ColliderOf(own, -1);
    c.collider = ColliderOf(other, -1);
  }
  return c;
}

void PhysicsWorldImpl::SideObjects(const btCollisionObject* o, GameObject* out[2]) {
  out[0] = ObjectOf(o);
  out[1] = nullptr;
  if (Rigidbody* rb = BodyOf(o); rb && rb->gameObject() != out[0]) out[1] = rb->gameObject();
}

// Asks only whether anyone could be listening, so Report can drop a pair before doing more work on
// it.
bool PhysicsWorldImpl::SideHeard(const btCollisionObject* o) {
  if (o->getUserIndex() == kBody) {
    auto* b = static_cast<BodySlot*>(o->getUserPointer());
    return HasListener(b->rb->gameObject(), b->heard);
  }
  auto* s = static_cast<ColliderSlot*>(o->getUserPointer());
  if (HasListener(s->collider->gameObject(), s->heard)) return true;
  return s->follows && s->follows->slot_ &&
         HasListener(s->follows->gameObject(), s->follows->slot_->heard);
}

bool PhysicsWorldImpl::Swept(const btCollisionObject* o) {
  return o->getUserIndex() == kBody &&
         static_cast<BodySlot*>(o->getUserPointer())->rb->detection_ !=
             CollisionDetection::Discrete;
}

// Collects the pairs touching now, compares them with those of the last step to make enter, stay
// and exit events, then tells the listeners. Broken joints come last.
void PhysicsWorldImpl::Report() {
  events.clear();
  std::vector<Touch>& now = touchingNow;
  now.clear();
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
      // A gap of up to 0.01 counts as touching, so 0.005 apart is still a touch.
      touchingNow = p.getDistance() <= 0.01f || (swept && p.getAppliedImpulse() > 0);
    }
    if (!touchingNow) continue;
    bool trigger = !a->hasContactResponse() || !b->hasContactResponse();
    // A pair nobody hears is not remembered either. If a listener is added while the two already
    // touch, the next report is an enter.
    if (!SideHeard(a) && !SideHeard(b)) continue;
    // Ordered by address, so the pair has the same key whichever side Bullet puts first.
    auto key = a < b ? std::pair<const void*, const void*>{a, b}
                     : std::pair<const void*, const void*>{b, a};
    // The handles let an exit be skipped when a collider has gone by then; the manifold's number
    // is kept to restore the order after sorting.
    now.push_back({key,
                   PairState{Handle<Component>(ColliderOf(a, -1)),
                             Handle<Component>(ColliderOf(b, -1)), a, b, trigger},
                   m, i});
  }
  // Bullet may keep more than one manifold for a pair; one event each step,
  // from its first manifold.
  const auto byKey = [](const Touch& x, const Touch& y) { return x.key < y.key; };
  // The sort must be stable: of two manifolds numbered 2 and 7 with the same key, 2 stays in front
  // and is the one unique keeps.
  std::stable_sort(now.begin(), now.end(), byKey);
  now.erase(std::unique(now.begin(), now.end(),
                        [](const Touch& x, const Touch& y) { return x.key == y.key; }),
            now.end());
  // Enter and stay in the order of the manifolds, then exit in the order of
  // the pairs.
  touchOrder.clear();
  // These point into now, which must not change until the events are built.
  for (const Touch& t : now) touchOrder.push_back(&t);
  std::sort(touchOrder.begin(), touchOrder.end(),
            [](const Touch* x, const Touch* y) { return x->order < y->order; });
  for (const Touch* t : touchOrder) {
    // touching is last step's now, still sorted by key, so a binary search works.
    const bool had = std::binary_search(touching.begin(), touching.end(), *t, byKey);
    events.push_back(
        {had ? ContactEvent::Stay : ContactEvent::Enter, t->pair.trigger, t->manifold, t->pair});
  }
  for (const Touch& t : touching)
    if (!std::binary_search(now.begin(), now.end(), t, byKey))
      events.push_back({ContactEvent::Exit, t.pair.trigger, nullptr, t.pair});
  // Swapped before any listener runs, so that ForgetPairs, if called from one, edits the set the
  // next step will compare with.
  std::swap(touching, now);

  std::vector<ContactListener*>& ls = listeners;
  for (size_t i = 0; i < events.size(); ++i) {
    const ContactEvent& e = events[i];
    if (e.kind == ContactEvent::Exit && (!e.pair.a || !e.pair.b)) continue;
    // gone is read again for each side, because the first side's listeners may have taken an
    // object out of the world.
    for (int side = 0; side < 2 && !e.gone; ++side) {
      const btCollisionObject* own = side == 0 ? e.pair.objA : e.pair.objB;
      const btCollisionObject* other = side == 0 ? e.pair.objB : e.pair.objA;
      ls.clear();
      SideListeners(own, ls);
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
        // An exit has no manifold, so only the colliders and the body are filled in, with no
        // contacts, impulse or velocity.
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
  // Bullet disables a constraint when its breaking limit is passed. The joints are gathered first
  // so that none is removed while the list is being walked.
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

}  // namespace qw::engine
