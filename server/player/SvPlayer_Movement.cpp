// SvPlayer: the poses a client reports, jumps, stances, input and move
// modes, pointing and alerting, and getting into, around and out of mounts.
// Mounting and dismounting are the plugins' to decide: the requests are
// checked here and become PlayerMount and PlayerDismount.
#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/physics/Physics.h"
#include "engine/time/Time.h"
#include "entities/core/EntityCollections.h"
#include "entities/core/ShPlayer.h"
#include "foundation/ConstantSets.h"
#include "foundation/GameEvents.h"
#include "foundation/Util.h"
#include "foundation/UtilMath.h"
#include "foundation/messages/ToClientPlay.h"
#include "server/SvManager.h"
#include "server/player/SvPlayer.h"
#include "world/SceneManager.h"
#include "world/Template.h"

namespace qw {

namespace {

// The ground's pose applied to a relative one: the offset is not turned.
bool GroundPose(std::int32_t groundID, engine::Vector3& position, engine::Quaternion& rotation) {
  ShEntity* ground = EntityCollections::FindByID(groundID);
  if (!ground) return false;
  position = ground->GetPosition() + position;
  rotation = ground->GetRotation() * rotation;
  return true;
}

float WaterHeight(engine::Vector3 position) {
  SceneManager* scene = SceneManager::Current();
  return scene ? scene->WaterLevel(position) : 0.0f;
}

bool Active(const ShEntity& e) { return e.gameObject()->activeInHierarchy(); }

}  // namespace

// ---- reported poses -----------------------------------------------------------------

void SvPlayer::SvUpdatePlayer(engine::Vector3 position, engine::Quaternion rotation) {
  if (player->IsMounted()) return;
  SvTryUpdateSmooth(position, rotation);
}

bool SvPlayer::PoseAllowed(engine::Vector3 position) {
  const engine::Vector3 from = player->GetPosition();
  const double now = engine::Time::Get().time();
  if (player->Grounded() || player->climbing) lastSupport_ = now;
  // Rising needs something to rise from: ground a moment ago, a jump, or
  // the body's own upward speed.
  const bool lifted = now - lastSupport_ <= kSupportGrace || now - lastJump_ <= kJumpRise ||
                      player->Velocity().y > 0;
  if (position.y - from.y > kFreeRise && !lifted) return false;
  // No way through a wall or floor: a line at knee height between the two
  // poses that meets a static collider is refused.
  const engine::Vector3 lift{0, kPathLift, 0};
  const engine::Vector3 a = from + lift, path = position - from;
  const float length = path.Magnitude();
  if (length < kPathMin) return true;
  const auto hit = engine::Physics::Raycast(*player->gameObject()->scene(), a, path / length,
                                            length, MaskIndex::hard);
  return !hit || hit->rigidbody;
}

void SvPlayer::SvUpdatePlayerWater(engine::Vector3 position, engine::Quaternion rotation) {
  position.y += WaterHeight(position);
  SvUpdatePlayer(position, rotation);
}

void SvPlayer::SvUpdatePlayerOffset(std::int32_t groundID, engine::Vector3 position,
                                    engine::Quaternion rotation) {
  if (GroundPose(groundID, position, rotation)) SvUpdatePlayer(position, rotation);
}

void SvPlayer::SvUpdatePhysical(engine::Vector3 position, engine::Quaternion rotation) {
  if (!player->IsMounted() || player->seat != 0) return;
  ShMountable* mount = player->curMount.Get();
  auto* body = mount ? dynamic_cast<SvPhysical*>(mount->svEntity) : nullptr;
  if (body && body->physical) body->SvTryUpdateSmooth(position, rotation);
}

void SvPlayer::SvUpdatePhysicalWater(engine::Vector3 position, engine::Quaternion rotation) {
  position.y += WaterHeight(position);
  SvUpdatePhysical(position, rotation);
}

void SvPlayer::SvUpdatePhysicalOffset(std::int32_t groundID, engine::Vector3 position,
                                      engine::Quaternion rotation) {
  if (GroundPose(groundID, position, rotation)) SvUpdatePhysical(position, rotation);
}

// ---- body and input ---------------------------------------------------------------------

void SvPlayer::SvJump() {
  if (!player->CanJump()) return;
  player->Jump();
  lastJump_ = engine::Time::Get().time();
  Send(SvSendType::LocalOthers, Channel::Reliable, msg::cl::Jump{player->ID});
}

void SvPlayer::SvCrouch(bool crouch) {
  if (!crouch)
    SvSetStance(StanceIndex::Stand);
  else if (player->CanCrouch())
    SvSetStance(StanceIndex::Crouch);
}

void SvPlayer::SvSetStance(StanceIndex newStance) {
  if (!player->stance.setable || newStance == player->stance.index) return;
  player->SetStance(newStance);
  Send(SvSendType::LocalOthers, Channel::Reliable,
       msg::cl::Stance{player->ID, static_cast<std::uint8_t>(newStance)});
}

void SvPlayer::SvForceStance(StanceIndex stance) {
  player->SetStance(stance);
  Send(SvSendType::Local, Channel::Reliable,
       msg::cl::Stance{player->ID, static_cast<std::uint8_t>(stance)});
}

void SvPlayer::SvUpdateInput(engine::Vector3 input, std::uint8_t mode) {
  if (ShPlayer::IsDown(player->stance)) return;
  // A value that is no number stops that axis.
  auto axis = [](float v) { return std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f; };
  player->input = {axis(input.x), axis(input.y), axis(input.z)};
  SvUpdateMode(mode);
}

void SvPlayer::SvUpdateMode(std::uint8_t newMode) {
  // Only the four modes exist; anything else would be stored and relayed.
  if (newMode > MoveMode::Zoom) return;
  if (player->TryUpdateMode(newMode) && !player->IsMounted())
    Send(SvSendType::LocalOthers, Channel::Reliable, msg::cl::UpdateMode{player->ID, newMode});
}

void SvPlayer::SvPoint(bool pointing) {
  GameEvents::Raise(GameSourceEvent::PlayerPoint, player, pointing);
}

void SvPlayer::SvAlert() { GameEvents::Raise(GameSourceEvent::PlayerAlert, player); }

// ---- mounting ------------------------------------------------------------------------------

bool SvPlayer::SvTryMount(std::int32_t mountableID, bool checkRestrained) {
  auto* mount = EntityCollections::FindByID<ShMountable>(mountableID);
  int seatIndex = 0;
  if (!mount || !player->CanMount(*mount, true, checkRestrained, seatIndex)) return false;
  SvMount(mount, static_cast<std::uint8_t>(seatIndex));
  return true;
}

void SvPlayer::SvMount(ShMountable* mount, std::uint8_t seatIndex) {
  if (!mount || mount == static_cast<ShEntity*>(player) || !Active(*mount) ||
      !player->InActionRange(*mount))
    return;
  GameEvents::Raise(GameSourceEvent::PlayerMount, player, mount, seatIndex);
}

bool SvPlayer::SvTryDismount() {
  if (!player->IsMounted() || player->IsRestrained()) return false;
  SvDismount();
  return true;
}

void SvPlayer::SvDismount() {
  if (player->IsMounted()) GameEvents::Raise(GameSourceEvent::PlayerDismount, player);
}

void SvPlayer::SvMoveSeat(int delta) {
  ShMountable* mount = player->curMount.Get();
  if (!mount || !player->CanMount(*mount, true, true)) return;
  const int n = static_cast<int>(mount->seats.size());
  if (n == 0 || delta == 0) return;
  const int current = player->seat;
  int candidate = Util::Mod(current + delta, n);
  // At most one lap: a step that lands back on the own seat stops it.
  for (int steps = 0; steps < n && candidate != current; ++steps) {
    const auto i = static_cast<std::size_t>(candidate);
    if (i >= mount->occupants.size() || !mount->occupants[i]) {
      SvMount(mount, static_cast<std::uint8_t>(candidate));
      return;
    }
    candidate = Util::Mod(candidate + delta, n);
  }
}

void SvPlayer::SvEmbark(std::int32_t mountID) {
  auto* escorted = dynamic_cast<ShPlayer*>(player->curMount.Get());
  if (!escorted) return;
  SvDismount();
  if (auto* sv = dynamic_cast<SvPlayer*>(escorted->svEntity)) sv->SvTryMount(mountID, false);
}

void SvPlayer::SvDisembark(std::int32_t passengerID) {
  if (player->IsRestrained()) return;
  auto* passenger = EntityCollections::FindByID<ShPlayer>(passengerID);
  if (!passenger || passenger->IsDead()) return;
  // Only a passenger of the own mount, or of a mount within reach: any
  // other player on the map is no one's to pull out.
  ShMountable* theirs = passenger->curMount.Get();
  if (!theirs) return;
  if (theirs != player->curMount.Get() && !player->InActionRange(*theirs)) return;
  if (auto* sv = dynamic_cast<SvPlayer*>(passenger->svEntity)) sv->SvDismount();
}

void SvPlayer::SvDeploy() {
  const Template* deployable = player->GetDeployable();
  SceneManager* scene = SceneManager::Current();
  SvManager* manager = Manager();
  if (!deployable || !scene || !manager) return;
  // The item is not used up, so without this every request adds a transport.
  if (const ShEntity* e = deployedTransport.Get();
      e && !e->destroyed() && EntityCollections::FindByID(e->ID) == e)
    return;
  std::shared_ptr<const Template> t = scene->GetEntity(Util::GetPrefabIndex(deployable->name()));
  if (!t) return;
  engine::GameObject* object =
      scene->Instantiate(t, player->GetParent(), player->GetPosition(), player->GetRotation());
  auto* made = object ? object->GetComponent<ShPhysical>() : nullptr;
  if (!made) {
    if (object) object->scene()->Destroy(object);
    return;
  }
  object->SetName(t->name());
  const engine::Vector3 forward = player->GetRotation() * engine::Vector3{0, 0, 1};
  made->spawnVelocity = engine::Vector3::Dot(player->Velocity(), forward);
  manager->AddNewEntityExisting(made, false);
  deployedTransport = made;
  SvMount(made, 0);
}

}  // namespace qw
