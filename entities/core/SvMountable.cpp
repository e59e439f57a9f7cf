/*
 * Server side of an entity with seats: it reports the riders to clients, steers for a
 * computer-driven controller and keeps riders in step when the entity changes parent or is
 * emptied. The three path methods take their next point from the controller's player service, then
 * either turn and move towards it or advance the path once it is within waypoint range. Seats and
 * controller are read through handles that may be empty, so each use checks them first.
 */
#include "entities/core/SvMountable.h"

#include "entities/core/ServerPlayerService.h"
#include "entities/core/ShMountable.h"
#include "entities/core/ShPlayer.h"
#include "foundation/GameEvents.h"
#include "foundation/Util.h"
#include "foundation/messages/ToClient.h"

namespace qw {

// Writes four bytes per seat, high byte first, so the position in the blob is the seat number. ID
// 258 becomes 0, 0, 1, 2; an empty seat, or one beyond the occupants list, becomes 0.
void SvMountable::SerializeRiders(SizedArray& out) const {
  const size_t seats = mountable ? mountable->seats.size() : 0;
  out.array.resize(4 * seats);
  out.size = static_cast<int32_t>(4 * seats);
  for (size_t i = 0; i < seats; ++i) {
    const ShPlayer* p = i < mountable->occupants.size() ? mountable->occupants[i].Get() : nullptr;
    const uint32_t id = p ? static_cast<uint32_t>(p->ID) : 0;
    out.array[4 * i] = static_cast<uint8_t>(id >> 24);
    out.array[4 * i + 1] = static_cast<uint8_t>(id >> 16);
    out.array[4 * i + 2] = static_cast<uint8_t>(id >> 8);
    out.array[4 * i + 3] = static_cast<uint8_t>(id);
  }
}

std::vector<uint8_t> SvMountable::SerializeRiders() const {
  SizedArray a;
  SerializeRiders(a);
  return a.array;
}

void SvMountable::MoveLookWaypointPath() {
  ShPlayer* c = mountable ? mountable->controller.Get() : nullptr;
  ServerPlayerService* s = c && c->svEntity ? c->svEntity->playerService : nullptr;
  engine::Vector3 next;
  if (!s || !s->NextWaypoint(next)) return;
  // Distance is measured from the vehicle, but the look direction starts at the controller's
  // origin. A call that finds the point within range only advances the path; movement resumes with
  // the next call.
  if ((next - entity->GetPosition()).SqrMagnitude() > WaypointRangeSqr()) {
    s->LookAt(next - c->GetOrigin());
    MoveTo(next);
  } else {
    s->UpdateNextWaypoint();
  }
}

// Returns false when there is no driver service or the corners are used up, true while the path
// still holds. Without corners the inputs are zeroed, so the vehicle doesn't run on with old ones.
bool SvMountable::MoveLookNavPath() {
  ShPlayer* c = mountable ? mountable->controller.Get() : nullptr;
  ServerPlayerService* s = c && c->svEntity ? c->svEntity->playerService : nullptr;
  if (!s) return false;
  const std::vector<engine::Vector3>* corners = s->PathCorners();
  if (!corners) {
    c->ZeroInputs();
    return true;
  }
  int index = s->PathNodeIndex();
  const int count = static_cast<int>(corners->size());
  if (index < 0 || index >= count) return false;
  const engine::Vector3 here = entity->GetPosition();
  if (((*corners)[static_cast<std::size_t>(index)] - here).SqrMagnitude() <= WaypointRangeSqr()) {
    // Reaching a corner moves on to the next in the same call. With three corners, reaching index
    // 2 stores 3 and returns false, and so does a later call.
    s->SetPathNodeIndex(++index);
    if (index >= count) return false;
  }
  const engine::Vector3 node = (*corners)[static_cast<std::size_t>(index)];
  // The view follows the road when there is no target, in the Stop state or on a path with a node
  // link. Otherwise the driver aims at a visible target, or looks towards the path's end when it
  // can't see it.
  ShEntity* target = s->TargetEntity();
  if (!target || s->CurrentState() == static_cast<int>(StateIndex::Stop) || s->PathHasNodeLink())
    s->LookAt(node - here);
  else if (c->CanSeeEntity(*target, Util::visibleRange))
    s->AimSimple();
  else
    s->LookAt(corners->back() - here);
  MoveTo(node);
  return true;
}

void SvMountable::MoveLookNodePath() {
  ShPlayer* c = mountable ? mountable->controller.Get() : nullptr;
  ServerPlayerService* s = c && c->svEntity ? c->svEntity->playerService : nullptr;
  engine::Vector3 next;
  if (!s || !s->NextNode(next)) return;
  if ((next - entity->GetPosition()).SqrMagnitude() > WaypointRangeSqr()) {
    s->LookAt(next - c->GetOrigin());
    MoveTo(next);
  } else {
    s->UpdateNextNode();
  }
}

void SvMountable::RefreshActivateArgs(MyWriter& w) {
  // Base records go first, as clients read them in that order.
  SvEntity::RefreshActivateArgs(w);
  SerializeRiders(ridersBlob);
  msg::Append(w, msg::cl::MountableActivation{std::span<const std::uint8_t>(
                     ridersBlob.array.data(), static_cast<std::size_t>(ridersBlob.size))});
}

void SvMountable::DismountAll() {
  if (!mountable) return;
  // A copy: the plugins' handling empties the seats as it goes.
  const std::vector<engine::Handle<ShPlayer>> riders = mountable->occupants;
  for (const engine::Handle<ShPlayer>& rider : riders) {
    ShPlayer* p = rider.Get();
    if (!p) continue;
    // Only riders still mounted raise the event, as an earlier one may have changed the seats; the
    // AI reset below doesn't depend on it.
    if (p->IsMounted()) GameEvents::Raise(GameSourceEvent::PlayerDismount, p);
    // A computer-controlled occupant picks a new behaviour on foot.
    if (!p->isHuman && p->svPlayer) p->svPlayer->ResetAI();
  }
}

void SvMountable::SvSetParent(engine::Transform* parent) {
  SvEntity::SvSetParent(parent);
  if (!mountable) return;
  // Riders have sector windows of their own, so each must be given the new parent too.
  for (const engine::Handle<ShPlayer>& rider : mountable->occupants)
    if (ShPlayer* p = rider.Get(); p && p->svEntity) p->svEntity->SvSetParent(parent);
}

void SvMountable::SvRepositionSelf() {
  ShPlayer* controller = mountable ? mountable->controller.Get() : nullptr;
  // Only the controller is sent the server's pose; without one there is nobody to correct.
  if (!controller || !controller->svEntity) return;
  controller->svEntity->Send(SvSendType::Self, Channel::Reliable,
                             msg::cl::RepositionSelf{entity->GetPosition(), entity->GetRotation()});
}

}  // namespace qw
