/*
 * Lends out effect objects from a pool: a derived Execute takes an instance through
 * BaseBuffer::Execute, which resets it in GetItem, then places it or starts a routine that moves,
 * fades or releases it. Release returns it through ReleaseItem, and derived overrides add their
 * own step around the base one. Components are looked up once in CreateItem and kept in maps keyed
 * by the object. Routines run on the current scene manager, not on the buffer, so they can outlast
 * both the buffer and the use they were started for; the alive token and the use count cover these
 * two cases.
 */
#include "client/effects/BaseBuffer.h"

#include <algorithm>
#include <cmath>

#include "client/effects/Splat.h"
#include "client/effects/Tracer.h"
#include "engine/core/Scene.h"
#include "engine/core/Scenes.h"
#include "engine/physics/Physics.h"
#include "engine/render/Renderer.h"
#include "engine/time/Time.h"
#include "foundation/UtilRandom.h"
#include "world/SceneManager.h"

namespace qw {

using engine::GameObject;
using engine::Transform;

namespace {

// The scene manager's scene comes first, the active scene is the fallback. The result can be null,
// which callers test.
engine::Scene* EffectScene() {
  if (SceneManager* sm = SceneManager::Current()) return sm->scene();
  return engine::Scenes::Active();
}

}  // namespace

// The pool's callbacks capture this and call the item methods virtually, so a derived buffer's
// overrides run for its own instances. The buffer must therefore stay at one address while the
// pool lives.
BaseBuffer::BaseBuffer(EffectTemplate effectTemplate, int capacity)
    : template_(std::move(effectTemplate)),
      capacity_(capacity),
      pool_([this] { return CreateItem(); }, [this](Instance i) { GetItem(i); },
            [this](Instance i) { ReleaseItem(i); }, [this](Instance i) { DestroyItem(i); }, true,
            capacity, capacity) {}

// Clear runs DestroyItem as BaseBuffer defines it, because the derived part is already destroyed
// here; the derived caches are gone by then and need no erasing.
BaseBuffer::~BaseBuffer() {
  *alive_ = false;
  // The idle instances go with the pool; those in use stay with their scene.
  pool_.Clear();
}

// Returns 0 when there is no scene manager: the routine was not started, and callers store no id
// for it.
int BaseBuffer::StartRoutine(engine::Routine routine) {
  SceneManager* sm = SceneManager::Current();
  return sm ? sm->StartRoutine(std::move(routine)) : 0;
}

void BaseBuffer::StopRoutine(int id) {
  if (SceneManager* sm = SceneManager::Current(); sm && id != 0) sm->StopRoutine(id);
}

// Counts start at 1 with the first GetItem, so 0 stands for null or an object not handed out yet.
uint32_t BaseBuffer::UseOf(GameObject* instance) const {
  auto it = uses_.find(instance);
  return it == uses_.end() ? 0 : it->second;
}

GameObject* BaseBuffer::Execute() {
  // An idle instance that was lost with its scene is dropped and the next
  // taken; none when a new one cannot be made (no scene, no template).
  for (;;) {
    // Read before Get, which changes the count. With nothing idle, Get has to create, so an empty
    // handle then means creation failed and another pass would fail the same way. Otherwise it was
    // a lost idle instance, and each pass uses up one of those, so the loop ends.
    const bool made = pool_.CountInactive() == 0;
    Instance i = pool_.Get();
    if (GameObject* o = i.Get()) return o;
    if (made) return nullptr;
  }
}

// The tag makes a second release do nothing: ReleaseItem has already set the idle tag, so the
// instance can't enter the pool twice.
void BaseBuffer::Release(GameObject* instance) {
  if (!instance || instance->destroyed() || !instance->CompareTag(kInUseTag)) return;
  pool_.Release(Instance(instance));
}

// Releases the instance after the delay, but only if it is still in the same use. Example: use 1
// starts a 5 second timer, the instance is released after 2 seconds and taken again as use 2; when
// the first timer ends, 2 differs from 1 and the new use is left alone.
engine::Routine BaseBuffer::ReleaseDelay(Instance instance, float delay) {
  std::weak_ptr<bool> alive = alive_;
  const uint32_t use = UseOf(instance.Get());
  co_await engine::WaitSeconds{delay};
  // The coroutine holds only a raw this, so after a wait this test must come before any member is
  // touched.
  if (alive.expired()) co_return;
  GameObject* o = instance.Get();
  if (o && UseOf(o) == use) Release(o);
}

void BaseBuffer::DebugDraw(GameObject* instance, engine::Color color) {
  engine::Scene* s = EffectScene();
  if (!instance || !s) return;
  GameObject* line = s->CreateObject("Debug Line");
  auto* r = line->AddComponent<engine::LineRenderer>();
  {
    engine::Vector3 from = instance->transform()->position();
    engine::Vector3 d{Util::RandomRange(-1.0f, 1.0f), Util::RandomRange(-1.0f, 1.0f),
                      Util::RandomRange(-1.0f, 1.0f)};
    // The random point comes from a cube, so its corners are pulled back to length 1: (0.6, 0.8,
    // 1) is about 1.41 long and gets shortened, while (0.3, 0.4, 0) keeps its 0.5.
    if (d.Magnitude() > 1) d = d.Normalized();
    r->positions = {from, from + d};
  }
  r->color = color;
  engine::Handle<GameObject> h(line);
  // The handle is a parameter, not a capture: a coroutine copies its parameters into its frame,
  // but captures would stay in the temporary lambda, which is gone before the wait ends.
  StartRoutine([](engine::Handle<GameObject> l) -> engine::Routine {
    co_await engine::WaitSeconds{3};
    if (GameObject* o = l.Get()) o->scene()->Destroy(o);
  }(h));
}

Instance BaseBuffer::CreateItem() {
  engine::Scene* s = EffectScene();
  GameObject* o = s && template_ ? template_(*s) : nullptr;
  if (!o) return {};
  // A component map gets an entry only if the object has that component, so a failed lookup later
  // just skips that step.
  transformCache[o] = o->transform();
  if (auto* p = o->GetComponent<engine::ParticleSystem>()) particleCache[o] = p;
  if (auto* a = o->GetComponent<engine::AudioSource>()) audioCache[o] = a;
  if (auto* l = o->GetComponent<engine::Light>()) lightCache[o] = l;
  return Instance(o);
}

void BaseBuffer::GetItem(Instance instance) {
  GameObject* o = instance.Get();
  if (!o) return;
  ++uses_[o];
  if (auto it = particleCache.find(o); it != particleCache.end()) {
    // ReleaseItem stops the particles without clearing them, so what the last use left is removed
    // before playing anew.
    it->second->Stop(true);
    it->second->Clear();
    it->second->Play();
  }
  if (auto it = audioCache.find(o); it != audioCache.end()) it->second->SetEnabled(true);
  if (auto it = lightCache.find(o); it != lightCache.end()) it->second->SetEnabled(true);
  o->SetTag(kInUseTag);
}

void BaseBuffer::ReleaseItem(Instance instance) {
  GameObject* o = instance.Get();
  if (!o) return;
  if (auto it = particleCache.find(o); it != particleCache.end()) it->second->Stop(false);
  if (auto it = audioCache.find(o); it != audioCache.end()) it->second->SetEnabled(false);
  if (auto it = lightCache.find(o); it != lightCache.end()) it->second->SetEnabled(false);
  o->SetTag(kIdleTag);
  o->SetLayer(kIdleLayer);
}

void BaseBuffer::DestroyItem(Instance instance) {
  GameObject* o = instance.Get();
  // Keys only: the instance may be gone with its scene.
  for (auto* key : {o}) {
    transformCache.erase(key);
    particleCache.erase(key);
    audioCache.erase(key);
    lightCache.erase(key);
    uses_.erase(key);
  }
  if (o && !o->destroyed()) o->scene()->Destroy(o);
}

// ActivateBuffer, CanvasBuffer.

void ActivateBuffer::GetItem(Instance instance) {
  BaseBuffer::GetItem(instance);
  if (GameObject* o = instance.Get()) o->SetActive(true);
}

// An idle instance is inactive here, while BaseBuffer alone leaves it active with its particles
// stopped and its audio source and light disabled.
void ActivateBuffer::ReleaseItem(Instance instance) {
  BaseBuffer::ReleaseItem(instance);
  if (GameObject* o = instance.Get()) o->SetActive(false);
}

Instance CanvasBuffer::CreateItem() {
  Instance i = ActivateBuffer::CreateItem();
  SceneManager* sm = SceneManager::Current();
  if (GameObject* o = i.Get(); o && sm && sm->uiRect)
    o->transform()->SetParent(sm->uiRect->transform(), false);
  return i;
}

// LaserBuffer.

Instance LaserBuffer::CreateItem() {
  // The flare child is found once by name. An instance without one gets no entry, and Follow gives
  // it back instead of tracking.
  Instance i = ActivateBuffer::CreateItem();
  if (GameObject* o = i.Get())
    if (Transform* flare = o->transform()->Find("Flare")) rendererCache_[o] = flare->gameObject();
  return i;
}

// Stops the tracking when the instance is released from outside. When Follow ends by itself it has
// already removed its entry, so nothing is stopped here.
void LaserBuffer::ReleaseItem(Instance instance) {
  ActivateBuffer::ReleaseItem(instance);
  if (auto it = routineCache_.find(instance.Get()); it != routineCache_.end()) {
    StopRoutine(it->second);
    routineCache_.erase(it);
  }
}

// The own entries go first, while the handle still yields the object that is their key; the base
// call destroys it.
void LaserBuffer::DestroyItem(Instance instance) {
  rendererCache_.erase(instance.Get());
  routineCache_.erase(instance.Get());
  ActivateBuffer::DestroyItem(instance);
}

GameObject* LaserBuffer::Execute(std::shared_ptr<LaserSource> source) {
  GameObject* o = BaseBuffer::Execute();
  if (!o) return nullptr;
  int id = StartRoutine(Follow(Instance(o), std::move(source)));
  if (id != 0) routineCache_[o] = id;
  return o;
}

engine::Routine LaserBuffer::Follow(Instance instance, std::shared_ptr<LaserSource> source) {
  std::weak_ptr<bool> alive = aliveToken();
  GameObject* o = instance.Get();
  auto flareIt = rendererCache_.find(o);
  if (!o || flareIt == rendererCache_.end() || !transformCache.count(o)) {
    Release(o);
    co_return;
  }
  engine::Handle<GameObject> flare = flareIt->second;
  // The colour is read once, before the loop, so a later change at the source shows only from the
  // next Execute.
  if (GameObject* f = flare.Get())
    if (auto* r = f->GetComponent<engine::MeshRenderer>(); r && !r->sharedMaterials.empty())
      r->sharedMaterials[0]->color = source->LaserColor();
  while (source->Exists() && source->On()) {
    GameObject* dot = instance.Get();
    if (!dot) co_return;
    // An unaimed source or a ray without a hit only hides the flare; the instance stays in use and
    // shows again with the next hit.
    bool shown = false;
    if (Transform* origin = source->Origin(); origin && source->Aimed()) {
      if (auto hit = engine::Physics::Raycast(*dot->scene(), origin->position(), origin->forward(),
                                              kRange, kHitMask)) {
        dot->transform()->SetPositionAndRotation(hit->point,
                                                 engine::Quaternion::LookRotation(hit->normal));
        shown = true;
      }
    }
    if (GameObject* f = flare.Get()) f->SetActive(shown);
    co_await engine::NextFrame{};
    if (alive.expired()) co_return;
  }
  // Erased before Release, or ReleaseItem would find the id and stop the routine that is running
  // this very line.
  routineCache_.erase(instance.Get());
  Release(instance.Get());
}

// TracerBuffer.

Instance TracerBuffer::CreateItem() {
  Instance i = ActivateBuffer::CreateItem();
  if (GameObject* o = i.Get())
    if (auto* t = o->GetComponent<Tracer>()) tracerCache_[o] = t;
  return i;
}

void TracerBuffer::DestroyItem(Instance instance) {
  tracerCache_.erase(instance.Get());
  ActivateBuffer::DestroyItem(instance);
}

GameObject* TracerBuffer::Execute(ShPlayer* shooter, uint8_t burst, engine::Vector3 direction,
                                  float speed, float range) {
  GameObject* o = BaseBuffer::Execute();
  if (!o) return nullptr;
  if (auto it = tracerCache_.find(o); it != tracerCache_.end())
    it->second->Initialize(shooter, burst, direction * speed);
  // The time to cover the range: 300 at speed 600 gives 0.5 seconds. A speed of zero or less gives
  // no delay and avoids the division.
  StartRoutine(ReleaseDelay(Instance(o), speed > 0 ? range / speed : 0));
  return o;
}

// TrailBuffer.

Instance TrailBuffer::CreateItem() {
  Instance i = ActivateBuffer::CreateItem();
  if (GameObject* o = i.Get())
    if (auto* r = o->GetComponent<engine::LineRenderer>()) rendererCache_[o] = r;
  return i;
}

void TrailBuffer::DestroyItem(Instance instance) {
  rendererCache_.erase(instance.Get());
  ActivateBuffer::DestroyItem(instance);
}

GameObject* TrailBuffer::Execute(engine::Vector3 start, engine::Vector3 end, GameObject* source) {
  GameObject* o = BaseBuffer::Execute();
  if (!o) return nullptr;
  if (auto it = rendererCache_.find(o); it != rendererCache_.end()) {
    it->second->positions = {start, end};
    StartRoutine(Fade(Instance(o), engine::Handle<GameObject>(source)));
  }
  return o;
}

engine::Routine TrailBuffer::Fade(Instance instance, engine::Handle<GameObject> source) {
  std::weak_ptr<bool> alive = aliveToken();
  const uint32_t use = UseOf(instance.Get());
  const double endTime = engine::Time::Get().time() + lifespan;
  while (instance.Get() && engine::Time::Get().time() < endTime) {
    GameObject* o = instance.Get();
    auto it = rendererCache_.find(o);
    if (it == rendererCache_.end()) break;
    // Falls from 1 to 0 over the lifespan, so the trail widens as it fades: halfway, f is 0.5, the
    // width 0.375 and the alpha 0.25. With a lifespan of 0 the loop is not entered and nothing is
    // divided by it.
    float f = static_cast<float>((endTime - engine::Time::Get().time()) / lifespan);
    it->second->startWidth = it->second->endWidth = (1 - f) * 0.75f;
    it->second->color = {0.5f, 0.5f, 0.5f, f * 0.5f};
    // Once the source is gone, the trail keeps the last layer it was given.
    if (GameObject* s = source.Get()) o->SetLayer(s->layer());
    co_await engine::NextFrame{};
    if (alive.expired()) co_return;
  }
  // The last pass usually falls short of f = 0, so the end values are set outright. A lost
  // instance gives a null key, which has no entry.
  if (auto it = rendererCache_.find(instance.Get()); it != rendererCache_.end()) {
    it->second->startWidth = it->second->endWidth = 0.75f;
    it->second->color = {0.5f, 0.5f, 0.5f, 0};
  }
  if (GameObject* o = instance.Get(); o && UseOf(o) == use) Release(o);
}

// FollowBuffer.

GameObject* FollowBuffer::Execute(Transform* followed) {
  GameObject* o = BaseBuffer::Execute();
  if (!o) return nullptr;
  int id = StartRoutine(Follow(Instance(o), engine::Handle<Transform>(followed)));
  if (id != 0) routineCache_[o] = id;
  return o;
}

void FollowBuffer::ReleaseItem(Instance instance) {
  BaseBuffer::ReleaseItem(instance);
  if (auto it = routineCache_.find(instance.Get()); it != routineCache_.end()) {
    StopRoutine(it->second);
    routineCache_.erase(it);
  }
}

engine::Routine FollowBuffer::Follow(Instance instance, engine::Handle<Transform> followed) {
  std::weak_ptr<bool> alive = aliveToken();
  // Uses both handles unchecked, so each call must follow a test of both in the same frame.
  auto place = [&] {
    GameObject* o = instance.Get();
    Transform* f = followed.Get();
    o->SetLayer(f->gameObject()->layer());
    o->transform()->SetPositionAndRotation(f->position(), f->rotation());
  };
  if (!instance.Get() || !followed.Get()) co_return;
  place();
  co_await engine::NextFrame{};
  if (alive.expired()) co_return;
  // A raw pointer kept across frames: it is used only after the instance handle has been found
  // valid in that frame.
  engine::ParticleSystem* particles = nullptr;
  if (auto it = particleCache.find(instance.Get()); it != particleCache.end())
    particles = it->second;
  for (;;) {
    GameObject* o = instance.Get();
    if (!o) co_return;
    Transform* f = followed.Get();
    // Without a particle system, the following ends only when the target is gone or inactive.
    if (!f || !f->gameObject()->activeInHierarchy() || (particles && !particles->isPlaying())) {
      // Removed first for the same reason as in LaserBuffer::Follow: the release must not stop its
      // own caller.
      routineCache_.erase(o);
      Release(o);
      co_return;
    }
    place();
    co_await engine::NextFrame{};
    if (alive.expired()) co_return;
  }
}

// TimedBuffer, SplatBuffer.

void TimedBuffer::GetItem(Instance instance) {
  BaseBuffer::GetItem(instance);
  // Must come after the base call, which raises the use count that ReleaseDelay records. For an
  // empty handle the timer runs out and releases nothing.
  StartRoutine(ReleaseDelay(instance, lifespan));
}

GameObject* TimedBuffer::Execute(engine::Vector3 position, engine::Vector3 normal) {
  return Execute(position, engine::Quaternion::LookRotation(normal));
}

GameObject* TimedBuffer::Execute(engine::Vector3 position, engine::Quaternion rotation) {
  GameObject* o = BaseBuffer::Execute();
  if (!o) return nullptr;
  o->transform()->SetPositionAndRotation(position, rotation);
  return o;
}

Instance SplatBuffer::CreateItem() {
  Instance i = TimedBuffer::CreateItem();
  if (GameObject* o = i.Get())
    if (auto* s = o->GetComponent<Splat>()) splatCache_[o] = s;
  return i;
}

void SplatBuffer::DestroyItem(Instance instance) {
  splatCache_.erase(instance.Get());
  TimedBuffer::DestroyItem(instance);
}

GameObject* SplatBuffer::Execute(engine::Vector3 position, engine::Vector3 normal) {
  GameObject* o = TimedBuffer::Execute(position, normal);
  // A null result finds no entry, as null is not stored as a key. Initialize runs last, when the
  // splat already has its position and rotation.
  if (auto it = splatCache_.find(o); it != splatCache_.end()) it->second->Initialize();
  return o;
}

}  // namespace qw
