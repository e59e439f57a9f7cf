/*
 * Builds effect templates from a table of looks and makes the pools that hand out their instances.
 * A template index picks a table row, and the row's part bits decide which components and children
 * a new instance gets. Create gives each pool its template, keeps the pool in pools_ and points a
 * Util field at it. Callers hold plain pointers, so Clear nulls the fields before it drops the
 * pools. The fields are global, so one EffectPools at a time may hold pools.
 */
#include "client/effects/EffectPools.h"

#include "client/effects/EffectLook.h"
#include "client/effects/Splat.h"
#include "client/effects/Tracer.h"
#include "engine/core/Scene.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Canvas.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"

namespace qw {

using engine::Color;
using engine::GameObject;

namespace {

// Single bits, so a row can combine parts: kParticles | kSound is 3, and the template tests each
// bit on its own.
enum Part : unsigned {
  kParticles = 1,
  kSound = 2,
  kLight = 4,
  kLine = 8,
  kBody = 16,
  kDecals = 32,
  kFlare = 64,
  kCanvas = 128
};

// The row's name doubles as the clip name of its sound: a kSound row renamed without its entry in
// EffectLook's sound table falls back to the short burst. The size scales the shape, so it is 0
// where a row has only a line or a canvas. A row's place in the table is the index Create passes,
// so rows can't be reordered alone.
struct Look {
  const char* name;
  unsigned parts;
  Color color;
  float size;
};

// Entries 1 to 23 of the effect template list.
constexpr Look kLooks[EffectPools::kTemplateCount] = {
    {"", 0, {}, 0},
    {"Melee Hit", kParticles | kSound, {0.9f, 0.9f, 0.8f, 1}, 0.1f},
    {"Blood", kParticles | kDecals, {0.55f, 0.02f, 0.02f, 1}, 0.12f},
    {"Boom Big", kParticles | kSound | kLight, {1, 0.55f, 0.1f, 1}, 3},
    {"Boom Small", kParticles | kSound | kLight, {1, 0.65f, 0.2f, 1}, 1.2f},
    {"Debris", kParticles | kSound, {0.5f, 0.45f, 0.4f, 1}, 0.1f},
    {"Fire", kParticles | kLight, {1, 0.4f, 0.05f, 1}, 0.8f},
    {"Flash", kParticles | kLight, {1, 1, 1, 1}, 0.5f},
    {"", 0, {}, 0},
    {"Smoke Trail", kParticles, {0.3f, 0.3f, 0.3f, 1}, 0.6f},
    {"Shield Hit", kParticles | kSound, {0.7f, 0.8f, 1, 1}, 0.15f},
    {"Flare", kParticles | kLight, {1, 0.2f, 0.2f, 1}, 0.3f},
    {"Smoke", kParticles, {0.8f, 0.8f, 0.8f, 1}, 1.5f},
    {"Hitscan Trail", kLine, {0.5f, 0.5f, 0.5f, 0.5f}, 0},
    {"Tracer", kBody, {1, 0.9f, 0.5f, 1}, 0.05f},
    {"Muzzle Flash", kParticles | kLight | kSound, {1, 0.85f, 0.4f, 1}, 0.15f},
    {"Taser Flash", kParticles | kLight, {0.5f, 0.7f, 1, 1}, 0.1f},
    {"Extinguisher", kParticles, {0.95f, 0.95f, 0.95f, 1}, 0.3f},
    {"Water Stream", kParticles, {0.4f, 0.6f, 1, 1}, 0.2f},
    {"Laser", kFlare, {1, 0, 0, 1}, 0.05f},
    {"Skid Mark", kParticles, {0.08f, 0.08f, 0.08f, 1}, 0.25f},
    {"Projectile Trail", kParticles, {0.6f, 0.6f, 0.6f, 1}, 0.2f},
    {"Smoke Puff", kParticles, {0.7f, 0.7f, 0.7f, 1}, 0.4f},
    {"Damage Marker", kCanvas, {1, 0, 0, 0.4f}, 0},
};
// Splat traces one drop per child, so this also sets the spray: 6 drops, 60 degrees apart.
constexpr int kDecalCount = 6;

// Each call makes its own material and mesh, so recolouring one instance leaves the others as they
// are.
void AddShape(GameObject* o, const Look& look, const char* shape) {
  auto mat = std::make_shared<engine::Material>(look.name, engine::Shader::Find("Unlit/Color"));
  mat->color = look.color;
  o->AddComponent<engine::MeshFilter>()->sharedMesh = std::make_shared<engine::Mesh>(shape);
  o->AddComponent<engine::MeshRenderer>()->sharedMaterials = {mat};
  o->transform()->SetLocalScale({look.size, look.size, look.size});
}

}  // namespace

// Gives an empty function for an index out of range (24) or a row without parts (8). The range is
// tested first, so the table is not read outside its bounds.
EffectTemplate EffectPools::TemplateOf(int index) {
  if (index < 0 || index >= kTemplateCount || kLooks[index].parts == 0) return {};
  const Look look = kLooks[index];
  // Captures the row by value, because the pool calls the template long after this function has
  // returned.
  return [look](engine::Scene& scene) {
    GameObject* o = scene.CreateObject(look.name);
    if (look.parts & kParticles) {
      o->AddComponent<engine::ParticleSystem>()->playOnAwake = false;
      AddShape(o, look, "sphere");
    }
    if (look.parts & kSound) o->AddComponent<engine::AudioSource>()->clip = look.name;
    if (look.parts & kLight) o->AddComponent<engine::Light>()->color = look.color;
    if (look.parts & kLine) {
      auto* line = o->AddComponent<engine::LineRenderer>();
      line->color = look.color;
      line->positions.resize(2);
    }
    if (look.parts & kBody) {
      AddShape(o, look, "sphere");
      auto* rb = o->AddComponent<engine::Rigidbody>();
      rb->SetUseGravity(true);
      // A bullet crosses metres in one physics step: swept, it still
      // touches what lies between.
      rb->SetCollisionDetection(engine::CollisionDetection::ContinuousDynamic);
      o->AddComponent<engine::SphereCollider>()->radius = 0.5f;
      // Added after the body and the collider, which Tracer::Awake looks up on this object.
      o->AddComponent<Tracer>();
    }
    if (look.parts & kDecals) {
      for (int i = 0; i < kDecalCount; ++i) {
        GameObject* d = scene.CreateObject("Decal", o->transform());
        Look decal = look;
        decal.size = 0.3f;
        AddShape(d, decal, "quad");
        // Hidden until a drop lands. Splat takes every direct child for a decal, so any other
        // child added here would be used as one.
        d->SetActive(false);
      }
      o->AddComponent<Splat>();
    }
    if (look.parts & kFlare) {
      GameObject* f = scene.CreateObject("Flare", o->transform());
      AddShape(f, look, "sphere");
      f->SetActive(false);
    }
    if (look.parts & kCanvas) o->AddComponent<engine::Graphic>();
    if (look.parts & (kParticles | kSound)) o->AddComponent<EffectLook>();
    return o;
  };
}

// The pool lives on the heap, so the returned pointer stays good while pools_ grows, until Clear.
// The extra arguments follow the template into the constructor: the capacity, then a lifespan for
// the pools that have one.
template <class B, class... A>
B* EffectPools::Make(int templateIndex, A... args) {
  auto pool = std::make_unique<B>(TemplateOf(templateIndex), args...);
  B* raw = pool.get();
  pools_.push_back(std::move(pool));
  return raw;
}

void EffectPools::Create(bool client) {
  // A repeated Create replaces the old set instead of adding a second one.
  Clear();
  Util::tracerBuffer = Make<TracerBuffer>(14, 24);
  // Without a client the other fields stay null, so code that runs in both roles must test them,
  // as Tracer::OnCollisionEnter does with debrisBuffer.
  if (!client) return;
  Util::smokeTrailBuffer = Make<FollowBuffer>(9, 12);
  Util::fireEffectBuffer = Make<FollowBuffer>(6, 12);
  Util::debrisBuffer = Make<TimedBuffer>(5, 48, 8.0f);
  Util::hitscanTrailBuffer = Make<TrailBuffer>(13, 24, 0.3f);
  Util::laserBuffer = Make<LaserBuffer>(19, 8);
  Util::skidMarkBuffer = Make<BaseBuffer>(20, 48);
  Util::damageMarkerBuffer = Make<CanvasBuffer>(23, 5);
  // Held as a TimedBuffer, but Execute with a normal is virtual and still reaches SplatBuffer's
  // version.
  Util::hitEffects[0] = Make<SplatBuffer>(2, 32, 8.0f);
  Util::hitEffects[1] = Make<TimedBuffer>(10, 8, 3.0f);
  Util::hitEffects[2] = Make<TimedBuffer>(1, 8, 3.0f);
  // Entry 0 stays null here and in destroyEffects and thrownEffects; only hitEffects fills it.
  Util::fireEffects[1] = Make<FollowBuffer>(15, 12);
  Util::fireEffects[2] = Make<FollowBuffer>(16, 3);
  Util::fireEffects[3] = Make<FollowBuffer>(17, 3);
  Util::fireEffects[4] = Make<FollowBuffer>(18, 3);
  Util::fireEffects[5] = Make<FollowBuffer>(22, 3);
  Util::destroyEffects[1] = Make<TimedBuffer>(3, 4, 3.0f);
  Util::destroyEffects[2] = Make<TimedBuffer>(4, 8, 3.0f);
  Util::destroyEffects[3] = Make<TimedBuffer>(7, 2, 3.0f);
  Util::thrownEffects[1] = Make<FollowBuffer>(11, 8);
  Util::thrownEffects[2] = Make<FollowBuffer>(12, 8);
  Util::thrownEffects[3] = Make<FollowBuffer>(21, 16);
}

void EffectPools::Clear() {
  Util::tracerBuffer = nullptr;
  Util::smokeTrailBuffer = Util::fireEffectBuffer = nullptr;
  Util::debrisBuffer = nullptr;
  Util::hitscanTrailBuffer = nullptr;
  Util::laserBuffer = nullptr;
  Util::skidMarkBuffer = nullptr;
  Util::damageMarkerBuffer = nullptr;
  Util::hitEffects = {};
  Util::fireEffects = {};
  Util::destroyEffects = {};
  Util::thrownEffects = {};
  // Newest first: no pool outlives one made before it.
  while (!pools_.empty()) pools_.pop_back();
}

}  // namespace qw
