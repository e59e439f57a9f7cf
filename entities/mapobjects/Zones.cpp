/*
 * Turns trigger events of fixed map volumes into effects on players, thrown objects and vehicles.
 * Each handler first resolves the collider to a component on its own object and quietly returns
 * when there is none or the shared manager ignores the collision. Jail and restricted areas go on
 * to the controlling player's server half to add crimes, while targets pay the thrower. Boost
 * strips and transport zones limit themselves by scene time, the strips with a time kept on the
 * vehicle and the transport zones with one kept on the zone.
 */
#include "entities/mapobjects/Zones.h"

#include <algorithm>
#include <cmath>

#include "engine/log/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/time/Time.h"
#include "entities/core/ClEntity.h"
#include "entities/core/ServerPlayerService.h"
#include "entities/core/ShPhysical.h"
#include "entities/core/ShPlayer.h"
#include "entities/core/SvDestroyable.h"
#include "entities/core/SvEntity.h"
#include "entities/thrown/Thrown.h"
#include "entities/transports/ShTransport.h"
#include "entities/transports/ShWheeled.h"
#include "foundation/ConstantSets.h"
#include "foundation/DeltaInv.h"
#include "foundation/Enums.h"
#include "foundation/messages/ToClient.h"
#include "world/ClientCoreService.h"
#include "world/Parameters.h"
#include "world/ShManager.h"
#include "world/TemplateClasses.h"

namespace qw {

namespace {

double SceneTime() { return engine::Time::Get().time(); }

template <class T>
T* OnColliderObject(engine::Collider* collider) {
  // Null is tested first because the ignore test needs the collider's object. Only that object is
  // searched, not its parents or children.
  if (!collider || ShManager::IgnoreCollision(collider->gameObject())) return nullptr;
  return collider->gameObject()->GetComponent<T>();
}

// Accepts null and passes it on, so handlers can chain it to LivingHumanController and test once.
// The result is also null for a player without a server half.
ServerPlayerService* ServerHalf(ShPlayer* player) {
  return player && player->svEntity ? player->svEntity->playerService : nullptr;
}

}  // namespace

ShPlayer* LivingHumanController(engine::Collider* collider) {
  const auto* movable = OnColliderObject<ShMovable>(collider);
  ShPlayer* controller = movable ? movable->controller.Get() : nullptr;
  if (!controller || !controller->isHuman || controller->IsDead() || !controller->ValidCollider())
    return nullptr;
  return controller;
}

// ---- Jail ----

std::unique_ptr<qw::Parameters> Jail::Parameters() const {
  return std::make_unique<PrefabParameters>(*Go());
}

void Jail::OnZoneExited(engine::Collider* collider) {
  ShPlayer* prisoner = LivingHumanController(collider);
  ServerPlayerService* sv = ServerHalf(prisoner);
  if (!sv || sv->JobGroupIndex() != static_cast<int>(GroupIndex::Prisoner)) return;
  // The crime is added while the player still holds the prisoner job; the reset then changes the
  // job that the group test above reads.
  sv->SvAddCrime(CrimeIndex::PrisonBreak, nullptr);
  sv->SvResetJob();
  prisoner->svEntity->Send(SvSendType::Self, Channel::Reliable, msg::cl::DestroyTimer{});
}

// ---- RestrictedArea ----

std::unique_ptr<qw::Parameters> RestrictedArea::Parameters() const {
  return std::make_unique<PrefabParameters>(*Go());
}

void RestrictedArea::OnZoneEntered(engine::Collider* collider) {
  ServerPlayerService* sv = ServerHalf(LivingHumanController(collider));
  if (!sv || sv->JobGroupIndex() == static_cast<int>(GroupIndex::LawEnforcement)) return;
  sv->SvAddCrime(CrimeIndex::Trespassing, nullptr);
}

// ---- ThrowableTarget ----

int ThrowableTarget::Payout(float distanceSqr) {
  // Clamped while still a float: a thrower far enough away would overflow
  // the integer.
  const float amount = std::ceil(0.5f * distanceSqr);
  // Written as a negated comparison so that a NaN amount also takes the minimum and never reaches
  // the integer cast.
  if (!(amount >= kMinPayout)) return kMinPayout;
  return static_cast<int>(std::min(amount, static_cast<float>(kMaxPayout)));
}

std::unique_ptr<qw::Parameters> ThrowableTarget::Parameters() const {
  return std::make_unique<PrefabParameters>(*Go());
}

void ThrowableTarget::OnZoneEntered(engine::Collider* collider) {
  auto* thrown = OnColliderObject<ShThrown>(collider);
  // An object already marked destroyed is skipped, so a further trigger event for it cannot pay a
  // second time.
  if (!thrown || thrown->destroyed()) return;
  ShPlayer* thrower = thrown->svEntity ? thrown->svEntity->thrower.Get() : nullptr;
  if (thrower)
    thrower->TransferMoney(DeltaInv::AddToMe, Payout(thrower->DistanceSqr(MainT()->position())),
                           true);
  // Comes after the payment, which reads the thrower through this object. An object without a
  // thrower is destroyed all the same.
  thrown->Destroy();
}

// ---- SpeedBoostZone ----

std::unique_ptr<qw::Parameters> SpeedBoostZone::Parameters() const {
  auto p = std::make_unique<SpeedBoostZoneParameters>(*Go());
  p->boost = boost;
  return p;
}

void SpeedBoostZone::ApplyParameters(const qw::Parameters& record, MapScene&) {
  auto* r = dynamic_cast<const SpeedBoostZoneParameters*>(&record);
  // A record of another type leaves the template's boost in place.
  if (!r) return;
  // Applied as a velocity change: a value that is no number would spoil
  // the vehicle's body on every side.
  if (!std::isfinite(r->boost)) {
    engine::Log::Warn("[SM] Speed boost that is no number, none given: {0}", Go()->name());
    boost = 0;
    return;
  }
  boost = r->boost;
}

void SpeedBoostZone::OnZoneEntered(engine::Collider* collider) {
  auto* wheeled = OnColliderObject<ShWheeled>(collider);
  if (!wheeled) return;
  const double now = SceneTime();
  // The time is kept on the vehicle, so two strips in a row share it: a boost at 10.0 s blocks
  // every strip for that vehicle up to and including 11.0 s.
  if (now <= wheeled->nextBoostTime) return;
  wheeled->nextBoostTime = now + kBoostInterval;
  if (wheeled->positionRB)
    wheeled->positionRB->AddRelativeForce({0, 0, boost}, engine::ForceMode::VelocityChange);
}

// ---- TransportZone ----

std::unique_ptr<qw::Parameters> TransportZone::Parameters() const {
  return std::make_unique<PrefabParameters>(*Go());
}

void TransportZone::OnZoneStay(engine::Collider* collider) {
  if (!collider || ShManager::IgnoreCollision(collider->gameObject())) return;
  const double now = SceneTime();
  if (now <= nextTime) return;
  // The slot is taken before the collider is known to be a transport, so other objects resting in
  // the zone use it up as well. After an accepted stay at 10 s, stays are dropped up to and
  // including 12 s.
  nextTime = now + delay;
  auto* transport = collider->gameObject()->GetComponent<ShTransport>();
  if (!transport) return;
  if (ShManager::isServer) {
    ServerEffect(*transport);
    return;
  }
  const ShPlayer* driver = transport->controller.Get();
  // On a client only the player's own vehicle matters; transports driven by others change nothing
  // on this display.
  if (!driver || !driver->clEntity || !driver->clEntity->isMain) return;
  // Set before the highlighted test, so a routine that is already running simply gets a later end.
  finishTime = nextTime;
  if (highlighted) return;
  ShManager* shared = ShManager::Current();
  auto* hud = shared ? dynamic_cast<ZoneClientService*>(shared->clManager.Get()) : nullptr;
  if (HudText* text = hud ? GetText(*hud) : nullptr) StartRoutine(HighlightHUD(text));
}

engine::Routine TransportZone::HighlightHUD(HudText* text) {
  // The flag keeps a second routine from starting while the text is green; that one would save
  // green as the colour to restore and leave the text green for good.
  highlighted = true;
  // The text is held by plain pointer across frames, so it has to outlive the highlight.
  const engine::Color before = text->Color();
  text->SetColor(kHighlight);
  while (SceneTime() < finishTime) co_await engine::NextFrame{};
  text->SetColor(before);
  highlighted = false;
}

void RearmZone::ServerEffect(ShTransport& transport) { transport.Rearm(kRearmFraction); }

void RepairZone::ServerEffect(ShTransport& transport) {
  // A transport at full health is left alone. Otherwise each accepted stay heals a tenth of the
  // maximum, about 50 for a maxStat of 500, with no healer named.
  if (transport.health >= transport.maxStat) return;
  // The cast gives null for a missing server half or one that cannot be healed, and the zone then
  // does nothing.
  if (auto* sv = dynamic_cast<SvDestroyable*>(transport.svEntity))
    sv->SvHeal(transport.maxStat * kRepairFraction, nullptr);
}

// The second name is the parent class and mirrors the C++ base; the rearm and repair zones name
// TransportZone, which is registered before them.
void RegisterZoneClasses() {
  auto& r = TemplateClasses::Instance();
  constexpr const char* kSerialized = "Quenwick.World.Serialized";
  r.Register<Jail>("Quenwick.Entities.Jail", kSerialized);
  r.Register<RestrictedArea>("Quenwick.Entities.RestrictedArea", kSerialized);
  r.Register<ThrowableTarget>("Quenwick.Entities.ThrowableTarget", kSerialized);
  r.Register<SpeedBoostZone>("Quenwick.Entities.SpeedBoostZone", kSerialized);
  r.Register<TransportZone>("Quenwick.Entities.TransportZone", kSerialized);
  r.Register<RearmZone>("Quenwick.Entities.RearmZone", "Quenwick.Entities.TransportZone");
  r.Register<RepairZone>("Quenwick.Entities.RepairZone", "Quenwick.Entities.TransportZone");
}

}  // namespace qw
