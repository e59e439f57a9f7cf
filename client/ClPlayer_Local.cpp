// The local player's two routines: the pose upload and the look-at check.
#include "client/ClManager.h"
#include "client/ClPlayer.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/time/Time.h"
#include "entities/core/ShPhysical.h"
#include "entities/core/ShPlayer.h"
#include "foundation/ConstantSets.h"
#include "foundation/Util.h"
#include "foundation/messages/ToServerMovement.h"
#include "foundation/messages/ToServerPlayer.h"
#include "world/SceneManager.h"

namespace qw {

namespace {

float Now() { return static_cast<float>(engine::Time::Get().unscaledTime()); }

// (x, y - water level there, z).
engine::Vector3 AboveWater(engine::Vector3 p) {
  SceneManager* sm = SceneManager::Current();
  // With the water level at 10, a height of 7 becomes -3. Without a scene manager the height stays
  // as it was.
  if (sm) p.y -= sm->WaterLevel(p);
  return p;
}

}  // namespace

// A spawn while alive starts them again: one of each runs at a time.
void ClPlayer::SendUpdatesToServer() {
  // The old routine is stopped before its handle is overwritten, as nothing else here could stop
  // it afterwards.
  StopRoutine(uploadRoutine_);
  uploadRoutine_ = StartRoutine(SendUpdatesRoutine());
}

void ClPlayer::RaycastEntities() {
  StopRoutine(lookRoutine_);
  lookRoutine_ = StartRoutine(RaycastRoutine());
}

engine::Routine ClPlayer::SendUpdatesRoutine() {
  // Tested again after each wait, so death ends the upload and the next life needs a new call of
  // SendUpdatesToServer.
  while (player && !player->IsDead()) {
    SendPose();
    co_await engine::WaitSeconds{Util::sendInterval};
  }
}

void ClPlayer::SendPose() {
  ClManager* m = Manager();
  if (!m || !player) return;
  // A lost pose is superseded by the next one: unreliable, not throttled.
  constexpr Channel ch = Channel::Unreliable;
  if (ShMountable* mount = player->curMount.Get()) {
    // Only seat 0 reports the pose of the mount. Passengers send just their own rotation, which
    // the driver sends as well.
    if (auto* body = dynamic_cast<ShPhysical*>(mount); body && player->seat == 0) {
      int32_t groundID = 0;
      engine::Vector3 offset;
      engine::Quaternion relative;
      // Water is tested before the ground, so an underwater body never reports an offset.
      // GroundEntityOffsets fills the three values that the offset message carries.
      if (body->isUnderwater)
        m->Send(ch,
                msg::sv::UpdatePhysicalWater{AboveWater(body->GetPosition()), body->GetRotation()});
      else if (body->GroundEntityOffsets(groundID, offset, relative))
        m->Send(ch, msg::sv::UpdatePhysicalOffset{groundID, offset, relative});
      else
        m->Send(ch, msg::sv::UpdatePhysical{body->GetPosition(), body->GetRotation()});
    }
    m->Send(ch, msg::sv::UpdateRotation{player->GetRotation()});
    return;
  }
  // Reached only on foot, since the mounted branch has returned by now.
  if (player->OutsideController()) return;
  int32_t groundID = 0;
  engine::Vector3 offset;
  engine::Quaternion relative;
  if (player->isUnderwater)
    m->Send(ch,
            msg::sv::UpdatePlayerWater{AboveWater(player->GetPosition()), player->GetRotation()});
  else if (player->GroundEntityOffsets(groundID, offset, relative))
    m->Send(ch, msg::sv::UpdatePlayerOffset{groundID, offset, relative});
  else
    m->Send(ch, msg::sv::UpdatePlayer{player->GetPosition(), player->GetRotation()});
}

engine::Routine ClPlayer::RaycastRoutine() {
  co_await engine::WaitSeconds{1};
  while (player && !player->IsDead()) {
    // A found entity rests the check for a second, so its highlight can outlast the look by that
    // long. A miss tries again on the next frame.
    if (LookAt())
      co_await engine::WaitSeconds{1};
    else
      co_await engine::NextFrame{};
  }
}

// Returns true only when an entity within use distance is highlighted; every other way out clears
// the highlight.
bool ClPlayer::LookAt() {
  ClManager* m = Manager();
  if (!m || !player) return false;
  SceneManager* sm = SceneManager::Current();
  const bool typing = sm && sm->IsTyping();
  if (typing || !player->IsUp() || (m->ui && m->ui->MenuOpen())) {
    m->ClearHighlightEntity();
    return false;
  }
  engine::Transform* origin = player->originT ? player->originT : player->ViewT();
  auto hit = engine::Physics::Raycast(*player->gameObject()->scene(), origin->position(),
                                      origin->forward(), kLookDistance, MaskIndex::hitscan);
  if (!hit || !hit->collider) {
    m->ClearHighlightEntity();
    return false;
  }
  engine::GameObject* o = hit->collider->gameObject();
  // Comes before the use distance test, so names show as far as the ray reaches. Each hit pushes
  // the expiry on, and a running ShowName picks that up, so a second routine is not needed.
  if (auto* other = o->GetComponentInParent<ClPlayer>(); other && other != this) {
    other->nameExpireTime = Now() + kNameTime;
    if (!other->nameRoutine_) other->StartRoutine(other->ShowName());
  }
  ShEntity* e = o->GetComponentInParent<ShEntity>();
  if (e && e != player && hit->distance < Util::useDistance) {
    // The menu is opened only when the target changes; looking on at the same entity leaves it
    // alone.
    if (m->highlightEntity.Get() != e) {
      m->ClearHighlightEntity();
      m->highlightEntity = engine::Handle<ShEntity>(e);
      if (m->ui) m->ui->ShowEntityActionMenu(e->clEntity, true);
    }
    return true;
  }
  m->ClearHighlightEntity();
  return false;
}

}  // namespace qw
