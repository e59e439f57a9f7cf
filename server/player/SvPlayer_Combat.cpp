// SvPlayer: firing, the re-trace of a hit the shooter's client reports
// against the target as it stood when the shot was fired, and the health
// operations: damage and injury requests (game events the plugins answer),
// knock-down and recovery, consuming and healing, showing another player's
// health, despawning, restoring and destroying oneself.
#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/Physics.h"
#include "engine/time/Time.h"
#include "entities/core/EntityCollections.h"
#include "entities/core/ShConsumable.h"
#include "entities/core/ShPlayer.h"
#include "entities/items/ShGun.h"
#include "foundation/GameEvents.h"
#include "foundation/MyConverter.h"
#include "foundation/UtilNet.h"
#include "foundation/messages/ToClient.h"
#include "foundation/messages/ToClientPlay.h"
#include "server/SvManager.h"
#include "server/player/SvPlayer.h"
#include "world/SceneManager.h"

namespace qw {

using engine::Quaternion;
using engine::Vector3;

namespace {

double Now() { return engine::Time::Get().time(); }

float SceneClock() {
  SceneManager* scene = SceneManager::Current();
  return scene ? scene->time : 0.0f;
}

// Moves a player's body and view; the stance colliders follow when the
// stance changes and nothing else changed it meanwhile.
void MovePlayer(ShPlayer& p, Vector3 position, Quaternion rotation, StanceIndex oldStance,
                StanceIndex newStance) {
  p.MainT()->SetPosition(position);
  p.SetRotation(rotation);
  if (oldStance != newStance && p.stance.index == oldStance) p.SetStanceColliders(newStance);
}

// The pose a rewind moves a body to and back from.
struct BodyPose {
  Vector3 position;
  Quaternion rotation;
  StanceIndex stance;
};

}  // namespace

// ---- firing ---------------------------------------------------------------------------------

void SvPlayer::SvFire(Quaternion rotation, std::int32_t mountableIndex) {
  // A rotation that is no rotation never reaches the view.
  const float n = Quaternion::Dot(rotation, rotation);
  // The squared length is tested: NaN and infinity fail isfinite, and a length below 0.001 is too
  // close to zero to normalise. A refused call leaves fireIndex as it was.
  if (!std::isfinite(n) || n < 1e-6f) return;
  // Raised before Fire, so the shot is made under its new number. After 255 comes 0.
  ++player->fireIndex;  // wraps as a byte
  player->SetRotation(rotation.Normalized());
  player->Fire(mountableIndex);
}

// Blends the two snapshots around t. An empty history gives a default pose, and a single snapshot
// comes back unchanged with its own timestamp.
NetState SvPlayer::RewoundPose(const std::deque<NetState>& history, double t) {
  if (history.empty()) return {};
  if (history.size() == 1) return history.front();
  // Starts at 1 so that i - 1 exists, and stops at the newest snapshot at the latest. With stamps
  // 1.0, 1.1 and 1.2 and t = 1.15, i ends at 2 and the blend factor is 0.5.
  std::size_t i = 1;
  while (i + 1 < history.size() && history[i].timestamp < t) ++i;
  const NetState& previous = history[i - 1];
  const NetState& current = history[i];
  // The floor of 0.01 s keeps two snapshots with equal stamps from dividing by zero.
  const double span = std::max(static_cast<double>(current.timestamp - previous.timestamp), 0.01);
  // Clamped: a time before the history is the oldest pose, after it the newest.
  const float f = static_cast<float>(std::clamp((t - previous.timestamp) / span, 0.0, 1.0));
  // Fields that are not blended below keep the values of the older snapshot.
  NetState pose = previous;
  pose.position = previous.position + (current.position - previous.position) * f;
  pose.rotation = Quaternion::Slerp(previous.rotation, current.rotation, f);
  // A stance cannot be blended, so it switches halfway; at exactly 0.5 the newer one applies.
  pose.stance = f < 0.5f ? previous.stance : current.stance;
  pose.timestamp = static_cast<float>(t);
  return pose;
}

// The reported hit is only a claim. The shot recorded under fireIndex and burst supplies the
// shooter's pose, the target's body is put back to where it stood, and the trace is made again.
// There is no return between the first move and the last, so both bodies get their present poses
// back.
void SvPlayer::SvCheckHit(std::int32_t hitID, std::uint8_t burst, std::uint8_t fireIndex) {
  auto* weapon = dynamic_cast<ShHitscan*>(player->curEquipable.Get());
  auto* target = EntityCollections::FindByID<ShDestroyable>(hitID);
  // Refused: another's weapon, a target that is gone, dead or oneself.
  if (!weapon || weapon->controller != player || player->IsDead() || !target ||
      !target->gameObject()->activeInHierarchy() || target->IsDead() || hitID == player->ID)
    return;
  HitscanState shot;
  // The last refusal before checkHitscan is raised. An early return placed after that point must
  // lower the flag itself, as the branch without a rewind does.
  if (!weapon->GetValidHitscanState(fireIndex, burst, shot)) return;

  weapon->checkHitscan = true;
  ShPlayer* hitPlayer = dynamic_cast<ShPlayer*>(target);
  // What gets rewound is the target's mount, so for someone in a vehicle the vehicle is moved.
  ShMountable* targetMount = target->GetMount();
  auto* mountBody = dynamic_cast<ShPhysical*>(targetMount);
  auto* history = mountBody ? dynamic_cast<SvPhysical*>(mountBody->svEntity) : nullptr;
  // With a shared mount, shooter and target move together and need no rewind. Fewer than two
  // snapshots leave nothing to blend. In these cases the trace uses the present poses.
  const bool rewind =
      player->GetMount() != targetMount && mountBody && history && history->stateBuffer.size() >= 2;
  if (!rewind) {
    if (TraceFinds(*weapon, *target)) PerformHit(*weapon);
    weapon->checkHitscan = false;
    return;
  }

  // Saved before the first move, as this is the only copy of the pose the shooter returns to.
  const BodyPose shooterNow{player->GetPosition(), player->GetRotation(), player->stance.index};
  MovePlayer(*player, shot.position, shot.rotation, shooterNow.stance, shot.stanceIndex);

  SvManager* manager = Manager();
  engine::NetHost* host = manager ? manager->Host() : nullptr;
  // Without a host or a connection the round trip counts as 0, and only kRewindExtra is taken off.
  const float rtt = host && connection ? Util::CustomRTT(*host, *connection) : 0.0f;
  // At a scene time of 100 s and a round trip of 0.1 s, the pose is the one at 99.9 s less
  // kRewindExtra. The clamp in RewoundPose covers times outside the history.
  const NetState past = RewoundPose(history->stateBuffer, SceneClock() - rtt - kRewindExtra);

  ShPhysical* body = mountBody;
  const BodyPose bodyNow{body->GetPosition(), body->GetRotation(), body->GetStanceIndex()};
  auto moveBody = [&](Vector3 position, Quaternion rotation, StanceIndex oldStance,
                      StanceIndex newStance) {
    // When the rewound body is the hit player itself, view and stance colliders have to follow.
    // Any other body needs only position and rotation.
    if (hitPlayer && static_cast<ShPhysical*>(hitPlayer) == body) {
      MovePlayer(*hitPlayer, position, rotation, oldStance, newStance);
    } else {
      body->MainT()->SetPosition(position);
      body->SetRotation(rotation);
    }
    if (player->curMount.Get() == body) player->SetBody();
    if (hitPlayer && hitPlayer->IsMounted()) hitPlayer->SetBody();
  };
  moveBody(past.position, past.rotation, bodyNow.stance, past.stance);
  if (TraceFinds(*weapon, *target)) PerformHit(*weapon);
  // Undone in reverse order, the body first and the shooter after it. The stances are swapped,
  // because MovePlayer changes colliders only when the current stance matches the old one it is
  // given.
  moveBody(bodyNow.position, bodyNow.rotation, past.stance, bodyNow.stance);
  MovePlayer(*player, shooterNow.position, shooterNow.rotation, shot.stanceIndex,
             shooterNow.stance);
  weapon->checkHitscan = false;
}

// Confirms that the first thing the trace meets is the reported target; a wall or another player
// in between makes it false. Ballistic weapons pass unchecked here and depend on HitCheck in
// PerformHit.
bool SvPlayer::TraceFinds(ShHitscan& weapon, const ShDestroyable& target) {
  // A ballistic shot is flown again by the weapon's own check.
  if (dynamic_cast<ShBallistic*>(&weapon)) return true;
  engine::Scene& scene = *player->gameObject()->scene();
  // The bodies were moved through their transforms just before, so physics has to take over the
  // new poses before it is asked.
  scene.physics().SyncTransforms();
  const Vector3 origin = player->GetOrigin();
  // For the sphere the radius is taken off the distance, so its front edge ends at weapon.range,
  // as a ray would.
  const Vector3 direction = weapon.FireVector();
  // The trace the weapon makes: a ray for guns, a sphere for the rest.
  const auto hit =
      dynamic_cast<ShGun*>(&weapon)
          ? engine::Physics::Raycast(scene, origin, direction, weapon.range, weapon.HitscanMask())
          : engine::Physics::SphereCast(scene, origin, ShHitscan::kRadius, direction,
                                        weapon.range - ShHitscan::kRadius, weapon.HitscanMask());
  // The collider may sit on a child object, so the destroyable is looked for up the hierarchy and
  // compared by identity.
  return hit && hit->collider &&
         hit->collider->gameObject()->GetComponentInParent<ShDestroyable>() == &target;
}

void SvPlayer::PerformHit(ShHitscan& weapon) {
  // Needed again although TraceFinds also syncs, because for a ballistic weapon TraceFinds returns
  // before it gets there.
  player->gameObject()->scene()->physics().SyncTransforms();
  Vector3 point, normal;
  engine::Collider* collider = nullptr;
  weapon.HitCheck(point, normal, collider);
}

// ---- health ----------------------------------------------------------------------------------

void SvPlayer::SendMurderedMessage(ShPlayer* attacker) {
  if (!attacker || !player->isHuman || !attacker->isHuman) return;
  Send(SvSendType::All, Channel::Reliable, msg::cl::Murder{attacker->ID, player->ID});
}

// The stance doubles as the cancel signal: whatever changes it during the wait ends the routine,
// and Recover is not started.
engine::Routine SvPlayer::KnockedDown() {
  SvForceStance(StanceIndex::KnockedDown);
  const double end = Now() + kKnockedDownTime;
  while (true) {
    co_await engine::NextFrame{};
    // Tested before the time, so a stance change in the last frame still wins over the recovery.
    if (player->stance.index != StanceIndex::KnockedDown) co_return;
    if (Now() >= end) break;
  }
  player->StartRoutine(Recover());
}

// Works like KnockedDown: any other stance set meanwhile ends it, and the player is not forced to
// stand.
engine::Routine SvPlayer::Recover() {
  SvForceStance(StanceIndex::Recovering);
  const double end = Now() + kRecoverTime;
  while (true) {
    co_await engine::NextFrame{};
    if (player->stance.index != StanceIndex::Recovering) co_return;
    if (Now() >= end) break;
  }
  SvForceStance(StanceIndex::Stand);
  // A computer-controlled player in the null behaviour finds one again.
  if (!player->isHuman && CurrentState() == 0) ResetAI();
}

void SvPlayer::SvAddInjury(BodyPart part, BodyEffect effect, std::uint8_t amount) {
  GameEvents::Raise(GameSourceEvent::PlayerInjury, player, part, effect, amount);
}

// Four bytes per stat, then three per injury, with no counts: 4 stats and 2 injuries make 22
// bytes. A reader must know the number of stats to find where the injuries begin.
std::vector<std::uint8_t> SvPlayer::SerializeHealth() const {
  std::vector<std::uint8_t> blob;
  blob.reserve(4 * player->stats.size() + 3 * player->injuries.size());
  for (float stat : player->stats) {
    const auto b = MyConverter::GetBytes(stat);
    blob.insert(blob.end(), b.begin(), b.end());
  }
  for (const Injury& injury : player->injuries) {
    blob.push_back(static_cast<std::uint8_t>(injury.part));
    blob.push_back(static_cast<std::uint8_t>(injury.effect));
    blob.push_back(injury.amount);
  }
  return blob;
}

void SvPlayer::SvShowHealth(std::int32_t playerID) {
  auto* other = EntityCollections::FindByID<ShPlayer>(playerID);
  if (!other || !other->gameObject()->activeInHierarchy() || other->IsDead()) return;
  SvPlayer* sv = SvPlayer::Of(other);
  if (!sv) return;
  const std::vector<std::uint8_t> blob = sv->SerializeHealth();
  // The blob describes the other player but goes to the one who asked.
  Send(SvSendType::Self, Channel::Reliable, msg::cl::ShowHealth{playerID, blob});
}

void SvPlayer::SvClearInjuries() {
  player->ClearInjuries();
  Send(SvSendType::Self, Channel::Reliable, msg::cl::ClearInjuries{});
}

void SvPlayer::JobOnHealEntity(ShEntity* target) {
  if (job) job->OnHealEntity(target);
}

// The player is the one the item acts on; healer is null when nobody else gives it. Only true
// means the item took full effect. False can follow a partial one, since the steps run in order
// and an earlier one is not undone.
bool SvPlayer::SvConsume(ShConsumable* item, ShPlayer* healer) {
  if (!item || player->IsDead()) return false;
  SvPlayer* healerSv = SvPlayer::Of(healer);
  if (item->canRevive) {
    if (!healer) return false;
    // Used on someone who is not knocked out, a reviving item does damage instead, and the call
    // still reports false.
    if (player->stance.index != StanceIndex::KnockedOut) {
      Damage(item->damageIndex, 1, healer, nullptr, healer->GetPosition(), player->GetPosition());
      return false;
    }
    // Recovery runs as a routine of its own, so the remaining effects of the item are applied in
    // this same call.
    player->StartRoutine(Recover());
    if (healerSv && healerSv->job) healerSv->job->OnRevivePlayer(player);
  }
  if (!item->healedEffects.empty()) {
    bool removed = false;
    // Each pass runs from the end, so a removal does not shift the indices still to be visited.
    // With matches at 0 and 2, index 2 goes first and then 0. The client receives the same indices
    // in the same order, which keeps its list in step.
    for (BodyEffect effect : item->healedEffects)
      for (int i = static_cast<int>(player->injuries.size()) - 1; i >= 0; --i) {
        if (player->injuries[static_cast<std::size_t>(i)].effect != effect) continue;
        player->RemoveInjury(i);
        Send(SvSendType::Self, Channel::Reliable, msg::cl::RemoveInjury{i});
        removed = true;
      }
    if (healer && removed && healerSv && healerSv->job) healerSv->job->OnHealEntity(player);
    // A healer's item that matches no injury is refused. Someone using it on themselves goes on
    // and still gets the other boosts.
    if (healer && !removed) {
      if (healerSv) healerSv->SendGameMessage("No related injury");
      return false;
    }
  }
  if (item->healthBoost > 0) {
    // At full health a healer is refused, while self-use goes on to the hunger, thirst and energy
    // boosts.
    if (player->health < player->maxStat) {
      SvManager* manager = Manager();
      // Asked only when a healer is present and there is health to restore, so self-use and
      // refused heals do not touch the limit.
      if (healer && manager && manager->healed.Limit(player)) {
        SendGameMessage("Heal Limit Reached!");
        if (healerSv) healerSv->SendGameMessage("Heal Limit Reached!");
        return false;
      }
      SvHeal(item->healthBoost, healer);
    } else if (healer) {
      return false;
    }
  } else if (item->healthBoost < 0) {
    // The boost is negative here, so the sign is turned: -10 becomes 10 points of damage. Without
    // a healer, the player's own position serves as the source.
    Damage(item->damageIndex, -item->healthBoost, healer, nullptr,
           healer ? healer->GetPosition() : player->GetPosition(), player->GetPosition());
  }
  // The boosts are points and the stats take fractions: 20 points with a maxStat of 100 become
  // 0.2.
  UpdateStatsDelta(item->hungerBoost / player->maxStat, item->thirstBoost / player->maxStat,
                   item->energyBoost / player->maxStat);
  if (item->illegal) {
    // Whole points within a byte: a boost outside 0..255 would not fit one.
    const auto amount =
        static_cast<std::uint8_t>(std::clamp(std::trunc(item->healthBoost), 0.0f, 255.0f));
    // A boost of 12.7 gives 12, 300 gives 255, and a negative one gives 0, in which case both
    // injury requests are still raised.
    SvAddInjury(BodyPart::Head, BodyEffect::Drugged, amount);
    SvAddInjury(BodyPart::Arms, BodyEffect::Drugged, amount);
  }
  Send(SvSendType::Local, Channel::Reliable, msg::cl::Consume{player->ID, item->index});
  return true;
}

// ---- life ---------------------------------------------------------------------------------------

void SvPlayer::SvRestore(engine::Vector3 position, engine::Quaternion rotation, int placeIndex) {
  // Done before the base restore, so a human who is watching someone else is back on their own
  // player when the move happens.
  if (IsHuman() && !player->SpecSelf()) SvSpectate(player);
  SvMovable::SvRestore(position, rotation, placeIndex);
}

void SvPlayer::Despawn(bool removeSectors) {
  ClearSpectators();
  // Held in a local because the mount is still needed after SvDismount, for its own respawn.
  ShMountable* mount = player->curMount.Get();
  if (!player->isHuman && mount) {
    SvDismount();
    if (mount->svEntity) mount->svEntity->Respawn();
  }
  SvMovable::Despawn(removeSectors);
  // Comes after the base despawn and puts a computer-controlled player back into its spawn job.
  // Humans keep theirs.
  if (!player->isHuman) SvTrySetJob(spawnJobIndex, true, false);
}

void SvPlayer::SvDestroySelf() { GameEvents::Raise(GameSourceEvent::PlayerDestroySelf, player); }

}  // namespace qw
