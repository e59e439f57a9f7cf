/*
 * Loads, replicates and runs trigger volumes in three halves that meet at ShTrigger, which holds
 * the event names and the colour. A map record fills it through ApplyParameters; the server half
 * writes the colour into the entity data, and the client half reads it back and tints a material
 * of its own. Contacts go to the server half, which updates the player's set of current triggers
 * and raises the events. That set holds raw pointers, so a trigger has to leave it before it is
 * destroyed.
 */
#include "entities/triggers/Trigger.h"

#include <cmath>

#include "engine/physics/Collider.h"
#include "entities/core/EntityCollections.h"
#include "entities/core/ServerPlayerService.h"
#include "entities/core/ShPhysical.h"
#include "entities/core/ShPlayer.h"
#include "foundation/GameEvents.h"
#include "foundation/Util.h"
#include "foundation/messages/ToClient.h"
#include "foundation/messages/ToClientProperty.h"
#include "world/EntityParameters.h"
#include "world/ShManager.h"
#include "world/TemplateClasses.h"

namespace qw {

namespace {
constexpr size_t kColorArg = 4;

RecordColor ToRecord(engine::Color c) { return {c.r, c.g, c.b, c.a}; }
engine::Color FromRecord(const RecordColor& c) { return {c.r, c.g, c.b, c.a}; }
}  // namespace

// ---- ShTrigger ----

bool ShTrigger::IsBlank(std::string_view name) { return Util::IsNullOrWhiteSpace(name); }

void ShTrigger::Awake() {
  ShScalable::Awake();
  if (!clTrigger) clTrigger = GetComponent<ClTrigger>();
}

std::unique_ptr<qw::Parameters> ShTrigger::Parameters() const {
  auto record = std::make_unique<TriggerParameters>(*Go());
  CaptureScalable(*record);
  record->onEnterEvent = enterEvent;
  record->onExitEvent = exitEvent;
  record->color = ToRecord(color);
  return record;
}

void ShTrigger::ApplyParameters(const qw::Parameters& record, MapScene& scene) {
  ShScalable::ApplyParameters(record, scene);
  // A record of another type still has its scalable part applied above; the trigger's own fields
  // then keep their values.
  const auto* r = dynamic_cast<const TriggerParameters*>(&record);
  if (!r) return;
  enterEvent = r->onEnterEvent;
  exitEvent = r->onExitEvent;
  color = FromRecord(r->color);
  // The lookup covers a call made before Awake has filled clTrigger. Without a client half the
  // colour is only stored.
  if (ClTrigger* cl = clTrigger ? clTrigger : GetComponent<ClTrigger>()) cl->SetColor(color);
}

// ---- SvTrigger ----

void SvTrigger::Awake() {
  SvScalable::Awake();
  if (!trigger) trigger = GetComponent<ShTrigger>();
}

void SvTrigger::InitializeParameters(MyWriter& w, bool isPlayer) {
  SvScalable::InitializeParameters(w, isPlayer);
  // The colour has to follow the scalable's data, because ClEntityData reads the two in this
  // order.
  msg::Append(w, msg::cl::TriggerRecord{trigger->color});
}

void SvTrigger::SvSetColor(engine::Color color) {
  // Stored before sending, so entity data written later by InitializeParameters carries the new
  // colour too.
  trigger->color = color;
  Send(SvSendType::AllOthers, Channel::Reliable, msg::cl::SetColor{trigger->ID, color});
}

namespace {
// The physical entity on the collider's own object, unless the shared
// manager ignores the collider.
ShPhysical* PhysicalOf(engine::Collider* collider) {
  if (!collider || ShManager::IgnoreCollision(collider->gameObject())) return nullptr;
  return collider->gameObject()->GetComponent<ShPhysical>();
}

// A player's set of triggers it stands in; null for other bodies.
std::unordered_set<ShTrigger*>* TriggersOf(ShPhysical* physical) {
  if (!physical->svEntity || !physical->svEntity->playerService) return nullptr;
  return physical->svEntity->playerService->CurrentTriggers();
}

// A player whose colliders are settling after a layer change (a mount or
// dismount) passes through volumes it never really entered or left.
bool Settling(ShPhysical* physical) {
  const ShPlayer* player = physical->Player();
  // Comparing with physical limits this to a body that is itself the player, not one that merely
  // reports a player.
  return player && player == physical && !player->ValidCollider();
}
}  // namespace

void SvTrigger::OnZoneEntered(engine::Collider* collider) {
  // With a blank enter event the method stops here, so such a trigger does not join the player's
  // set either.
  if (!trigger || ShTrigger::IsBlank(trigger->enterEvent)) return;
  ShPhysical* physical = PhysicalOf(collider);
  if (!physical) return;
  // Membership is recorded before the settling test: a player entering while its colliders settle
  // is in the set, but no event is raised for it.
  if (auto* set = TriggersOf(physical)) set->insert(trigger);
  if (Settling(physical)) return;
  GameEvents::RaiseCustom(trigger->enterEvent, trigger, physical);
}

void SvTrigger::OnZoneExited(engine::Collider* collider) {
  if (!trigger) return;
  ShPhysical* physical = PhysicalOf(collider);
  if (!physical) return;
  // Leaving always ends the membership, also without an exit event, so
  // the set never keeps a trigger the player has left.
  if (auto* set = TriggersOf(physical)) set->erase(trigger);
  if (ShTrigger::IsBlank(trigger->exitEvent) || Settling(physical)) return;
  GameEvents::RaiseCustom(trigger->exitEvent, trigger, physical);
}

void SvTrigger::Destroy() {
  // Goes through all players, not just those inside, since the trigger keeps no list of its own;
  // erasing from a set that lacks it does nothing. This runs before the base class tears the
  // entity down.
  for (ShPlayer* p : EntityCollections::Players())
    if (p->svEntity && p->svEntity->playerService)
      if (auto* set = p->svEntity->playerService->CurrentTriggers()) set->erase(trigger);
  SvScalable::Destroy();
}

// ---- ClTrigger ----

void ClTrigger::Awake() {
  ClScalable::Awake();
  if (!trigger) trigger = GetComponent<ShTrigger>();
  if (!meshRenderer) meshRenderer = GetComponent<engine::MeshRenderer>();
}

void ClTrigger::SetColor(engine::Color color) {
  engine::MeshRenderer* renderer =
      meshRenderer ? meshRenderer.Get() : GetComponent<engine::MeshRenderer>();
  // The first tint copies the renderer's first material, or makes a blank one if there is none,
  // and puts the copy in slot 0. Tinting the shared material directly would recolour every other
  // renderer using it. Later calls reuse the copy.
  if (!material && renderer) {
    material = renderer->sharedMaterials.empty() || !renderer->sharedMaterials[0]
                   ? std::make_shared<engine::Material>()
                   : std::make_shared<engine::Material>(*renderer->sharedMaterials[0]);
    if (renderer->sharedMaterials.empty())
      renderer->sharedMaterials.push_back(material);
    else
      renderer->sharedMaterials[0] = material;
  }
  if (trigger) trigger->color = color;
  if (material) material->color = color;
}

bool ClTrigger::ClEntityData(MyReader& r) {
  // The base reads its part first; if it fails, the reader is not at the colour, so nothing more
  // is read.
  if (!ClScalable::ClEntityData(r)) return false;
  msg::cl::TriggerRecord m;
  msg::Read(r, m);
  SetColor(m.color);
  return true;
}

void ClTrigger::Destroy() {
  ClScalable::Destroy();
  material.reset();
}

void RegisterTriggerClasses() {
  auto& r = TemplateClasses::Instance();
  r.Register<ShScalable>("Quenwick.Entities.ShScalable", "Quenwick.Entities.ShEntity");
  r.Register<SvScalable>("Quenwick.Entities.SvScalable", "Quenwick.Entities.SvEntity");
  r.Register<ClScalable>("Quenwick.Entities.ClScalable", "Quenwick.Entities.ClEntity");
  r.Register<ShTrigger>("Quenwick.Entities.ShTrigger", "Quenwick.Entities.ShScalable");
  r.Register<SvTrigger>("Quenwick.Entities.SvTrigger", "Quenwick.Entities.SvScalable");
  r.Register<ClTrigger>("Quenwick.Entities.ClTrigger", "Quenwick.Entities.ClScalable");
}

}  // namespace qw
