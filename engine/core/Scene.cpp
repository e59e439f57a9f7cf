/*
 * Drives components through their life: Awake and OnEnable when they are attached to or activated
 * with an object, Start and the per-frame calls in the passes, OnDisable and OnDestroy when they
 * go. Activity flags of a whole subtree are settled first and the callbacks run afterwards.
 * Callbacks may create, stop or destroy things in the middle of a pass, so passes walk by index,
 * and removals leave holes or ownerless entries that are swept later. Destroy only flags and
 * queues; EndFrame does the work, components first, then objects.
 */
#include "engine/core/Scene.h"

#include <algorithm>

#include "engine/log/Log.h"
#include "engine/physics/PhysicsWorld.h"

namespace qw::engine {

// ---- Component --------------------------------------------------------------

Component::~Component() = default;

Scene* Component::scene() const { return gameObject_ ? gameObject_->scene() : nullptr; }

bool Component::isActiveAndEnabled() const {
  return enabled_ && !destroyPending_ && gameObject_ && gameObject_->activeInHierarchy();
}

// The flag is stored even on an inactive object, where no callback runs; PropagateActive reads it
// on activation. Disabling leaves the component's routines running, unlike deactivating its
// object.
void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (!gameObject_ || !gameObject_->activeInHierarchy() || destroyPending_) return;
  if (enabled)
    gameObject_->EnableComponent(this);
  else
    gameObject_->DisableComponent(this);
}

// Returns 0 when the routine is refused, and also when it ends within its first step. Ids start at
// 1, so 0 never names a waiting routine.
int Component::StartRoutine(Routine routine) {
  if (!routine.Valid() || !gameObject_ || !gameObject_->activeInHierarchy() || destroyPending_)
    return 0;
  return scene()->AddRoutine(this, std::move(routine));
}

void Component::StopRoutine(int id) {
  if (scene()) scene()->StopRoutine(this, id);
}

void Component::StopAllRoutines() {
  if (scene()) scene()->StopRoutines(this);
}

// ---- GameObject -------------------------------------------------------------

GameObject::GameObject(Scene* scene, std::string name) : scene_(scene), name_(std::move(name)) {
  auto t = std::make_unique<Transform>();
  transform_ = t.get();
  transform_->gameObject_ = this;
  transform_->Component::transform_ = transform_;
  // The transform is set up by hand rather than through Attach: it is in no phase list, and this
  // mark keeps PropagateActive from calling Awake on it.
  transform_->awoken_ = true;
  components_.push_back(std::move(t));
}

GameObject::~GameObject() = default;

// Recomputes the cached flag from the object's own switch and its parent's cache, then goes down
// the tree. No callback runs here; PropagateActive does that once the flags of the whole subtree
// agree.
void GameObject::RefreshActive() {
  const Transform* parent = transform_->parent();
  const bool now = activeSelf_ && (!parent || parent->gameObject()->activeInHierarchy_);
  // The cache always holds, so an unchanged object has unchanged children.
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  for (Transform* child : transform_->children()) child->gameObject()->RefreshActive();
}

void GameObject::Attach(std::unique_ptr<Component> c, uint8_t phases) {
  Component* raw = c.get();
  raw->gameObject_ = this;
  raw->transform_ = transform_;
  // Owner and phases must be set before ListPhases, which builds its sort key and picks its lists
  // from them.
  raw->phases_ = phases;
  components_.push_back(std::move(c));
  scene_->ListPhases(raw);
  if (activeInHierarchy() && !destroyPending_) {
    raw->awoken_ = true;
    raw->Awake();
    // Awake may have disabled or destroyed the component, so both flags are read only now.
    if (raw->enabled_ && !raw->destroyPending_) EnableComponent(raw);
  }
}

void GameObject::EnableComponent(Component* c) {
  if (c->enableCalled_) return;
  // Set before the callback, so enabling again from inside OnEnable does nothing. DisableComponent
  // acts only while this is set, which keeps OnDisable from running twice in a row.
  c->enableCalled_ = true;
  c->OnEnable();
}

void GameObject::DisableComponent(Component* c) {
  if (!c->enableCalled_) return;
  c->enableCalled_ = false;
  c->OnDisable();
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  // Under an inactive parent the object's effective state does not change, so only the switch is
  // stored and the callbacks wait until an ancestor is activated.
  bool parentActive =
      !transform_->parent() || transform_->parent()->gameObject()->activeInHierarchy();
  activeSelf_ = active;
  RefreshActive();
  if (parentActive) PropagateActive(active, true);
}

void GameObject::PropagateActive(bool nowActive, bool isRoot) {
  if (!isRoot && !activeSelf_) return;  // this subtree's activity does not change
  // Index loops: a callback may add components or children.
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (c->destroyPending_) continue;
    if (nowActive) {
      if (!c->awoken_) {
        // Awake runs once, on the first activation, even for a disabled component.
        c->awoken_ = true;
        c->Awake();
      }
      // Awake may have switched the object off again, so its activity is read anew.
      if (c->enabled_ && activeInHierarchy()) EnableComponent(c);
    } else {
      // Routines of disabled components end here too, and a later activation does not bring them
      // back.
      scene_->StopRoutines(c);
      DisableComponent(c);
    }
  }
  // A copy, since callbacks may add, move or detach children during the loop.
  auto children = transform_->children();
  for (Transform* child : children) child->gameObject()->PropagateActive(nowActive, false);
}

// ---- Scene --------------------------------------------------------------------

Scene::Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}

Scene::~Scene() {
  inTeardown_ = true;
  routines_.clear();
  // Children before parents does not matter here: nothing runs but OnDestroy.
  for (auto& o : objects_)
    if (o)
      for (auto& c : o->components_)
        if (c->awoken_) c->OnDestroy();
  // Objects are freed only after the OnDestroy calls above are done, so those calls can still
  // reach objects handled earlier.
  objects_.clear();
  physics_.reset();
}

PhysicsWorld& Scene::physics() const {
  if (!physics_) physics_ = std::make_unique<PhysicsWorld>(const_cast<Scene*>(this));
  return *physics_;
}

GameObject* Scene::CreateObject(std::string name, Transform* parent) {
  auto o = std::make_unique<GameObject>(this, std::move(name));
  GameObject* raw = o.get();
  // The slot the object is about to fill. Remove and Update find or judge the object by it, so it
  // must follow each move in the list.
  raw->sceneIndex_ = objects_.size();
  objects_.push_back(std::move(o));
  raw->transform_->AttachAt(parent, -1);
  raw->transform_->enableCalled_ = raw->activeInHierarchy_;  // born active: activated
  return raw;
}

// Goes through the roots in sibling order and takes the first match. Inactive roots are found too.
GameObject* Scene::Find(std::string_view name) const {
  for (Transform* t : roots_)
    if (t->gameObject()->name() == name && !t->gameObject()->destroyPending_)
      return t->gameObject();
  return nullptr;
}

void Scene::MarkDestroy(GameObject* o) {
  if (o->destroyPending_) return;
  o->destroyPending_ = true;
  for (Transform* child : o->transform_->children()) MarkDestroy(child->gameObject());
}

void Scene::Destroy(GameObject* object) {
  if (!object || object->destroyPending_) return;
  MarkDestroy(object);
  // Only the top of the subtree is queued, because DestroyNow takes the descendants along.
  pendingObjects_.emplace_back(object);
}

void Scene::Destroy(Component* component) {
  if (!component || component->destroyPending_) return;
  // An object cannot be without its transform, so destroying that one destroys the whole object.
  if (component == component->gameObject()->transform()) {
    Destroy(component->gameObject());
    return;
  }
  component->destroyPending_ = true;
  pendingComponents_.emplace_back(component);
}

// Works on an object already queued as well: MarkDestroy returns early, DestroyNow still frees it,
// and EndFrame later finds its handle empty.
void Scene::DestroyImmediate(GameObject* object) {
  if (!object) return;
  MarkDestroy(object);
  DestroyNow(object);
}

void Scene::DestroyNow(GameObject* o) {
  // Children first, so a parent's OnDestroy sees its children gone.
  auto children = o->transform_->children();
  // The copy is needed because each child's Detach erases it from the live list. Going from last
  // to first, an erase leaves no later siblings to renumber.
  for (auto it = children.rbegin(); it != children.rend(); ++it) DestroyNow((*it)->gameObject());
  bool wasActive = o->activeInHierarchy();
  // OnDisable runs on all the object's components before the first OnDestroy on any of them.
  for (auto& c : o->components_) {
    StopRoutines(c.get());
    if (wasActive) o->DisableComponent(c.get());
  }
  for (auto& c : o->components_)
    if (c->awoken_) c->OnDestroy();
  // Must come before Remove: the lists are searched by ids read from the component and its object,
  // which Remove frees.
  for (auto& c : o->components_) UnlistPhases(c.get());
  o->transform_->Detach();
  Remove(o);
}

// Empties the object's slot. Outside a pass the list is closed up once more than half of it is
// holes: with 10 slots, five holes stay (10 > 10 fails) and the sixth compacts (12 > 10).
void Scene::Remove(GameObject* o) {
  size_t i = o->sceneIndex_;
  if (i >= objects_.size() || objects_[i].get() != o) return;
  // A hole rather than a swap with the last object, so the rest keep their
  // order (and with it the order of what they send); closing it up at once
  // would make destroying many objects quadratic.
  objects_[i].reset();  // frees the object; its handles now read as gone
  ++holes_;
  // Destructions outside the frame (a scene that never ends one) still
  // close up, in amortised constant time.
  if (walking_ == 0 && holes_ * 2 > objects_.size()) Compact();
}

// Slides the live objects down in place. With A, hole, C, the object C moves from slot 2 to slot
// 1, its sceneIndex_ becomes 1 and the list shrinks to 2.
void Scene::Compact() {
  if (holes_ == 0) return;
  size_t kept = 0;
  for (size_t i = 0; i < objects_.size(); ++i) {
    if (!objects_[i]) continue;
    if (kept != i) objects_[kept] = std::move(objects_[i]);
    objects_[kept]->sceneIndex_ = kept;
    ++kept;
  }
  objects_.resize(kept);
  holes_ = 0;
}

namespace {
// A depth rather than a flag, so the end of a nested pass does not allow compacting under the
// outer one. The destructor also restores it when a callback throws.
struct Walking {
  explicit Walking(int& depth) : depth_(depth) { ++depth_; }
  ~Walking() { --depth_; }
  int& depth_;
};
}  // namespace

namespace {
template <class Entry>
bool Before(const Entry& a, const Entry& b) {
  return a.object != b.object ? a.object < b.object : a.component < b.component;
}
}  // namespace

// A component without phases is in no list, so its Start is never called by Update. One with only
// a late phase is in two lists: the late one, and the update one for its Start.
void Scene::ListPhases(Component* c) {
  const uint8_t phases = c->phases_;
  if (phases == 0) return;
  const PhaseEntry e{c->gameObject_->InstanceId(), c->InstanceId(), c};
  auto put = [&](PhaseList& list) {
    if (list.empty() || Before(list.back(), e)) {
      list.push_back(e);  // the usual case: a new object's component
      return;
    }
    // A component added to an older object belongs in the middle, beside that object's others.
    auto at = std::upper_bound(list.begin(), list.end(), e, Before<PhaseEntry>);
    const auto index = static_cast<size_t>(at - list.begin());
    list.insert(at, e);
    // Keeps the walk on the entry it is visiting. With the walk at 5 and an insertion at 3, that
    // entry moves to 6 and the index follows; otherwise it would be visited twice.
    if (walkList_ == &list && index <= walkIndex_) ++walkIndex_;
  };
  put(phaseLists_[kUpdateList]);
  if (phases & Component::kFixedUpdate) put(phaseLists_[kFixedList]);
  if (phases & Component::kLateUpdate) put(phaseLists_[kLateList]);
}

void Scene::Unlist(PhaseList& list, Component* c) {
  const PhaseEntry e{c->gameObject_->InstanceId(), c->InstanceId(), c};
  auto it = std::lower_bound(list.begin(), list.end(), e, Before<PhaseEntry>);
  // An entry Update already emptied after Start holds null and does not match, so its hole is not
  // counted twice.
  if (it != list.end() && it->c == c) {
    it->c = nullptr;  // a hole keeps its key, so the list stays searchable
    ++phaseHoles_;
  }
}

void Scene::UnlistPhases(Component* c) {
  const uint8_t phases = c->phases_;
  if (phases == 0) return;
  Unlist(phaseLists_[kUpdateList], c);
  if (phases & Component::kFixedUpdate) Unlist(phaseLists_[kFixedList], c);
  if (phases & Component::kLateUpdate) Unlist(phaseLists_[kLateList], c);
}

// Erasing shifts entries, which would make a walk skip some, so nothing happens while a pass is on
// its way. The passes call this before they raise walking_.
void Scene::CompactPhaseLists() {
  if (phaseHoles_ == 0 || walking_ != 0) return;
  for (PhaseList& list : phaseLists_)
    list.erase(std::remove_if(list.begin(), list.end(), [](const PhaseEntry& e) { return !e.c; }),
               list.end());
  phaseHoles_ = 0;
}

namespace {
// Walks one phase list by index in the scene's walk state (so entries put in
// during the pass keep the walk in place), and restores the outer walk.
template <class List>
struct PassWalk {
  PassWalk(List*& walkList, size_t& walkIndex, List* mine)
      : list(walkList), index(walkIndex), outerList(walkList), outerIndex(walkIndex) {
    walkList = mine;
    walkIndex = 0;
  }
  ~PassWalk() {
    list = outerList;
    index = outerIndex;
  }
  List*& list;
  size_t& index;
  List* outerList;
  size_t outerIndex;
};
}  // namespace

// Runs one phase on started components. Start is called only from Update, so a new component gets
// no FixedUpdate before its first Update pass.
void Scene::RunStartedPhase(PhaseListIndex index, void (Component::*phase)()) {
  CompactPhaseLists();
  Walking walking(walking_);
  PhaseList& list = phaseLists_[index];
  PassWalk walk(walkList_, walkIndex_, &list);
  const GameObject* current = nullptr;
  bool live = false;
  for (; walkIndex_ < list.size(); ++walkIndex_) {
    Component* c = list[walkIndex_].c;
    if (!c) continue;
    GameObject* o = c->gameObject_;
    if (o != current) {  // an object's components are side by side
      current = o;
      live = !o->destroyPending_ && o->activeInHierarchy_;
    }
    if (live && c->started_ && c->enabled_ && !c->destroyPending_) (c->*phase)();
  }
}

void Scene::FixedUpdate() { RunStartedPhase(kFixedList, &Component::FixedUpdate); }

void Scene::Update() {
  CompactPhaseLists();
  Walking walking(walking_);
  // Objects created during this phase wait for the next frame.
  const size_t count = objects_.size();
  PhaseList& list = phaseLists_[kUpdateList];
  PassWalk walk(walkList_, walkIndex_, &list);
  const GameObject* current = nullptr;
  bool live = false;
  for (; walkIndex_ < list.size(); ++walkIndex_) {
    Component* c = list[walkIndex_].c;
    if (!c) continue;
    GameObject* o = c->gameObject_;
    if (o != current) {
      current = o;
      // Objects made during the pass are appended and nothing compacts meanwhile, so their index
      // is at least count: with 40 slots at the start, a new object gets 40 and waits.
      live = o->sceneIndex_ < count && !o->destroyPending_ && o->activeInHierarchy_;
    }
    // The activity is checked again for each component, because an earlier one on the same object
    // may have switched it off.
    if (!live || !c->enabled_ || c->destroyPending_ || !o->activeInHierarchy_) continue;
    if (!c->started_) {
      // Set before the call, so a pass nested inside Start does not start the component again.
      c->started_ = true;
      if (!(c->phases_ & Component::kUpdate)) {
        // Here only for its Start.
        list[walkIndex_].c = nullptr;
        ++phaseHoles_;
      }
      c->Start();
      // Start may have disabled or destroyed the component or deactivated its object; then its
      // Update does not follow.
      if (!c->enabled_ || c->destroyPending_ || !o->activeInHierarchy_) continue;
    }
    if (c->phases_ & Component::kUpdate) c->Update();
  }
}

// Components started in this frame's Update already take part.
void Scene::LateUpdate() { RunStartedPhase(kLateList, &Component::LateUpdate); }

// The state lives on the heap, so the pointers held by the owner and by RunRoutines stay good when
// routines_ grows.
int Scene::AddRoutine(Component* owner, Routine routine) {
  auto state =
      std::make_unique<RoutineState>(RoutineState{owner, std::move(routine), nextRoutineId_++});
  RoutineState* raw = state.get();
  routines_.push_back(std::move(state));
  owner->routines_.push_back(raw);
  // Run to the first wait now.
  raw->running = true;
  raw->routine.Step();
  raw->running = false;
  // A stop asked for during the step was only noted; with running cleared, StopRoutine now carries
  // it out.
  if (raw->stopRequested || raw->routine.Done()) {
    StopRoutine(owner, raw->id);
    return 0;
  }
  return raw->id;
}

// Searches only the owner's own routines; an unknown id is ignored.
void Scene::StopRoutine(Component* owner, int id) {
  auto& own = owner->routines_;
  for (auto it = own.begin(); it != own.end(); ++it) {
    RoutineState* s = *it;
    if (s->id != id) continue;
    if (s->running) {
      // It is the routine that asked: end it once it suspends.
      s->stopRequested = true;
      return;
    }
    own.erase(it);
    // The state stays in routines_ without an owner until RunRoutines sweeps it, so stopping one
    // routine from another does not shift the indexes of that loop.
    s->owner = nullptr;
    s->routine.Reset();
    return;
  }
}

void Scene::StopRoutines(Component* owner) {
  // A copy, because StopRoutine erases from the owner's list.
  auto own = owner->routines_;
  for (RoutineState* s : own) StopRoutine(owner, s->id);
}

void Scene::RunRoutines() {
  // Routines started while this runs get their first step at once in
  // AddRoutine; only those present now are resumed.
  const size_t count = routines_.size();
  for (size_t i = 0; i < count && i < routines_.size(); ++i) {
    RoutineState* s = routines_[i].get();
    if (!s->owner || !s->routine.Valid() || s->routine.Done()) continue;
    // A routine whose wait is not over stays and is asked again on the next run.
    if (!s->routine.Ready()) continue;
    s->running = true;
    s->routine.Step();
    s->running = false;
    if (s->stopRequested || s->routine.Done()) {
      if (s->owner) StopRoutine(s->owner, s->id);
    }
  }
  routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                 [](const std::unique_ptr<RoutineState>& s) {
                                   return !s->owner || !s->routine.Valid();
                                 }),
                  routines_.end());
}

// OnDisable and OnDestroy may queue more destructions, so each queue is moved out and the loop
// repeats until it is empty. A component queued while objects are being destroyed waits for the
// next EndFrame.
void Scene::EndFrame() {
  while (!pendingComponents_.empty()) {
    auto list = std::move(pendingComponents_);
    pendingComponents_.clear();
    for (auto& h : list) {
      Component* c = h.Get();
      if (!c) continue;
      GameObject* o = c->gameObject();
      if (o->destroyPending_) continue;  // goes with its object
      StopRoutines(c);
      if (o->activeInHierarchy()) o->DisableComponent(c);
      if (c->awoken_) c->OnDestroy();
      // Before the erase below, which frees the component whose ids this reads.
      UnlistPhases(c);
      auto& comps = o->components_;
      comps.erase(std::remove_if(comps.begin(), comps.end(),
                                 [c](const std::unique_ptr<Component>& p) { return p.get() == c; }),
                  comps.end());
    }
  }
  while (!pendingObjects_.empty()) {
    auto list = std::move(pendingObjects_);
    pendingObjects_.clear();
    for (auto& h : list)
      if (GameObject* o = h.Get()) DestroyNow(o);  // gone if freed with an ancestor
  }
  // Compact does not check walking_ itself, so EndFrame must not be called from inside a pass.
  Compact();
  CompactPhaseLists();
}

}  // namespace qw::engine
