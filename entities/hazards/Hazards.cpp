/*
 * Runs the hazards as routines that wait, then act, for as long as they live. The death zone's
 * radius starts on the server, travels to clients in the add-entity record and is then shrunk on
 * both sides by the same Shrink, so no further radius messages are sent here. A fire runs two
 * routines side by side, the inherited damage tick and its own spreading, and enters itself in the
 * life service's set of fires, whose size slows down later fires.
 */
#include "entities/hazards/Hazards.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/Physics.h"
#include "engine/time/Time.h"
#include "entities/core/EntityCollections.h"
#include "entities/core/EntityLifeService.h"
#include "entities/core/ShPlayer.h"
#include "foundation/ConstantSets.h"
#include "foundation/UtilRandom.h"
#include "foundation/messages/ToClient.h"
#include "world/SceneManager.h"
#include "world/SceneMap.h"
#include "world/TemplateClasses.h"

namespace qw {

// ---- death zone ----

void ShDeathZone::Shrink(float deltaTime) {
  // Zero is final: a closed zone stays closed even with a positive rate. A radius of 100 at -2 m/s
  // is 99 after half a second.
  if (!(radius > 0)) return;
  radius = std::max(radius + deltaTime * deltaRate, 0.0f);
}

void ShDeathZone::Update() { Shrink(engine::Time::Get().deltaTime()); }

void SvDeathZone::Awake() {
  SvEntity::Awake();
  if (!deathZone) deathZone = GetComponent<ShDeathZone>();
  // The diagonal of the map's bounds is the longest distance within them, so a zone centred
  // anywhere inside starts by covering the whole map. A flat 300 by 400 map gives 500.
  if (SceneManager* sm = SceneManager::Current(); sm && deathZone)
    deathZone->radius = SceneMap::Of(*sm).map().bounds.size.Magnitude();
}

void SvDeathZone::OnEnable() { StartRoutine(OutsideDamage()); }

void SvDeathZone::InitializeParameters(MyWriter& w, bool isPlayer) {
  SvEntity::InitializeParameters(w, isPlayer);
  // Must stay behind the base's arguments, since the client reads them in that order. Sending the
  // current radius lets a late joiner start from the shrunken circle.
  msg::Append(w, msg::cl::DeathZoneRecord{deathZone->radius});
}

engine::Routine SvDeathZone::OutsideDamage() {
  for (;;) {
    co_await engine::WaitSeconds{kPeriod};
    // A private zone hurts its subscribers, a public one every human.
    std::vector<ShPlayer*> players;
    // Copied first, so that a damage handler which changes the collection does not upset the loop
    // that deals the damage.
    for (ShPlayer* p : subscribers ? *subscribers : EntityCollections::Humans())
      players.push_back(p);
    const engine::Vector3 origin = entity->GetOrigin();
    for (ShPlayer* p : players)
      if (p && p->svEntity && (p->GetOrigin() - origin).Magnitude() > deathZone->radius)
        p->svEntity->Damage(DamageIndex::Null, damageAmount, nullptr, nullptr, {}, {});
  }
}

void ClDeathZone::Initialize() {
  ClEntity::Initialize();
  if (!deathZone) deathZone = GetComponent<ShDeathZone>();
  engine::GameObject* ring = gameObject()->scene()->CreateObject("Ring", transform());
  auto* line = ring->AddComponent<engine::LineRenderer>();
  // Points are relative to the zone's transform, so the ring follows it without being rebuilt.
  line->useWorldSpace = false;
  line->loop = true;
  line->color = {1, 0.1f, 0.1f, 1};
  line->positions.assign(kRingPoints, {});
  particles = line;
}

bool ClDeathZone::ClEntityData(MyReader& r) {
  if (!ClEntity::ClEntityData(r)) return false;
  msg::cl::DeathZoneRecord m;
  msg::Read(r, m);
  // A non-finite or negative radius becomes 0, which hides the ring and which Shrink leaves alone.
  if (deathZone) deathZone->radius = std::isfinite(m.radius) ? std::max(m.radius, 0.0f) : 0.0f;
  return true;
}

void ClDeathZone::LateUpdate() {
  engine::LineRenderer* line = particles.Get();
  if (!deathZone || !line) return;
  const float radius = deathZone->radius;
  // The points are rebuilt just when the radius has changed. The drawn radius starts at -1, so the
  // first one is handled even if it is 0, and it is stored before the early return so a hidden
  // ring is not handled again.
  if (radius == drawnRadius_) return;
  drawnRadius_ = radius;
  line->gameObject()->SetActive(radius > 0);
  if (!(radius > 0)) return;
  // One 128th of a full turn, about 0.049 rad: point 32 lies a quarter turn round, at x = 0 and z
  // = radius. The line's loop flag joins the last point to the first.
  constexpr float kStep = 6.2831853f / kRingPoints;
  for (int i = 0; i < kRingPoints; ++i)
    line->positions[i] = {radius * std::cos(i * kStep), kRingHeight, radius * std::sin(i * kStep)};
}

// ---- damage area ----

void SvDamage::OnActivated() { StartRoutine(InsideDamage()); }

engine::Routine SvDamage::InsideDamage() {
  for (;;) {
    co_await engine::WaitSeconds{kPeriod};
    for (ShPlayer* p : GetLocalInRange<ShPlayer>(radius))
      if (p->svEntity)
        p->svEntity->Damage(DamageIndex::Random, damageAmount, spawner.Get(), nullptr, {}, {});
    // Fires go out in water.
    entity->UpdatePhysics();
    if (entity->isUnderwater) {
      Destroy();
      co_return;
    }
  }
}

// ---- fire ----

void SvFire::OnActivated() {
  SvDamage::OnActivated();
  EntityLifeService* life = LifeService();
  std::unordered_set<ShEntity*>* fires = life ? life->Fires() : nullptr;
  // Inserted before the size is read, so the third fire gets 3 + 5 = 8 s. Without a set of fires
  // the period is 1 + 5 = 6 s. Older fires keep the shorter period they started with.
  if (fires) fires->insert(entity);
  period = static_cast<float>(fires ? fires->size() : 1) + kBasePeriod;
  StartRoutine(Spread());
}

void SvFire::Destroy() {
  // Leaves the set before the base clean-up, so it keeps no pointer to a dead fire and later
  // periods count burning ones.
  if (EntityLifeService* life = LifeService())
    if (auto* fires = life->Fires()) fires->erase(entity);
  SvDamage::Destroy();
}

namespace {
// A uniformly random direction: a point of the unit ball, pushed out.
engine::Vector3 RandomDirection() {
  for (;;) {
    engine::Vector3 v{Util::RandomRange(-1.0f, 1.0f), Util::RandomRange(-1.0f, 1.0f),
                      Util::RandomRange(-1.0f, 1.0f)};
    const float m = v.SqrMagnitude();
    // Points outside the ball are drawn again, as the cube's corners would otherwise be favoured;
    // points near the centre are too short to normalize well. About half the draws pass.
    if (m > 1e-6f && m <= 1) return v.Normalized();
  }
}
}  // namespace

engine::Routine SvFire::Spread() {
  for (;;) {
    co_await engine::WaitSeconds{period};
    // Starting 6 above the fire with a length of 12, the ray reaches level ground up to about 10.4
    // away (the root of 144 - 36). Upward rays often hit nothing, and the fire then waits a full
    // period before trying again.
    const engine::Vector3 from = entity->MainT()->position() + engine::Vector3{0, kRayHeight, 0};
    auto hit = engine::Physics::Raycast(*gameObject()->scene(), from, RandomDirection(), kRayLength,
                                        MaskIndex::world);
    if (!hit) continue;
    EntityLifeService* life = LifeService();
    if (!life) continue;
    // The new fire's spawner is this fire's; it has no thrower.
    if (ShEntity* fire = life->AddFire(hit->point, entity->MainT()->parent(), nullptr);
        fire && fire->svEntity)
      fire->svEntity->spawner = spawner;
  }
}

void RegisterHazardClasses() {
  auto& r = TemplateClasses::Instance();
  // The second name is the parent and has to match the C++ base, as with ShFire under ShDamage.
  // Each half is registered on its own line.
  r.Register<ShDeathZone>("Quenwick.Entities.ShDeathZone", "Quenwick.Entities.ShEntity");
  r.Register<SvDeathZone>("Quenwick.Entities.SvDeathZone", "Quenwick.Entities.SvEntity");
  r.Register<ClDeathZone>("Quenwick.Entities.ClDeathZone", "Quenwick.Entities.ClEntity");
  r.Register<ShDamage>("Quenwick.Entities.ShDamage", "Quenwick.Entities.ShDestroyable");
  r.Register<SvDamage>("Quenwick.Entities.SvDamage", "Quenwick.Entities.SvDestroyable");
  r.Register<ClDamage>("Quenwick.Entities.ClDamage", "Quenwick.Entities.ClDestroyable");
  r.Register<ShFire>("Quenwick.Entities.ShFire", "Quenwick.Entities.ShDamage");
  r.Register<SvFire>("Quenwick.Entities.SvFire", "Quenwick.Entities.SvDamage");
  r.Register<ClFire>("Quenwick.Entities.ClFire", "Quenwick.Entities.ClDamage");
}

}  // namespace qw
