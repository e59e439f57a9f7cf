/*
 * Runs the missions as state machines of three steps: entering places the participants, updating
 * drops or ranks them, and exiting sends the last counters or removes what was spawned. The
 * participants live in the server manager's missionPlayers, which the steps both read and shrink.
 * A mission ends itself by clearing curMission, either directly or through Cancel, and must then
 * return at once. The counting missions build on LastManStanding and call its steps from their
 * own, so the order of those calls matters. Race keeps its own course, markers and progress by
 * entity ID.
 */
#include "server/gameplay/Missions.h"

#include <algorithm>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/time/Time.h"
#include "entities/core/ShPlayer.h"
#include "entities/mapobjects/Markers.h"
#include "entities/mapobjects/Waypoint.h"
#include "entities/mapobjects/Zones.h"
#include "entities/transports/ShWheeled.h"
#include "foundation/DeltaInv.h"
#include "foundation/UtilRandom.h"
#include "foundation/messages/ToClient.h"
#include "server/SvManager.h"
#include "server/player/SvPlayer.h"
#include "world/SceneManager.h"
#include "world/ShManager.h"

namespace qw {

using engine::Log;
using engine::Quaternion;
using engine::Vector3;

namespace {

// The index of the place a map object stands in: the child of the scene
// root it lies under (the exterior when it lies under none).
int PlaceIndexOf(engine::Transform* t) {
  // Without a scene manager the answer is 0, the same as for the exterior.
  SceneManager* sm = SceneManager::Current();
  if (!sm) return 0;
  // Climbs until the parent is the scene root. For root > third place > house > marker, the walk
  // stops at the third place and returns its sibling index, 2.
  for (; t && t->parent(); t = t->parent())
    if (t->parent() == sm->root()) return t->GetSiblingIndex();
  return 0;
}

// Does nothing for a player without a server part or for a null transform.
void RestoreAt(ShPlayer& p, engine::Transform* at) {
  if (p.svEntity && at) p.svEntity->SvRestore(at->position(), at->rotation(), PlaceIndexOf(at));
}

// Looking along from -> to; no turn when they coincide.
Quaternion Look(Vector3 from, Vector3 to) {
  const Vector3 d = to - from;
  // The limit is on the squared length, so points closer than 1 mm count as coinciding.
  return d.SqrMagnitude() > 1e-6f ? Quaternion::LookRotation(d) : Quaternion::Identity();
}

bool Exists(const ShEntity* e) { return e && !e->destroyed(); }

// The participants now, so a step may remove some while going through them.
std::vector<ShPlayer*> Copy(const IDCollection<ShPlayer>& players) {
  std::vector<ShPlayer*> out;
  for (ShPlayer* p : players) out.push_back(p);
  return out;
}

}  // namespace

// ---- the shared steps ------------------------------------------------------------------------

SvManager* ServerMission::Server() const {
  // Null when there is no manager or its svManager is of another class, so callers test the result
  // before use.
  return manager ? dynamic_cast<SvManager*>(manager->svManager.Get()) : nullptr;
}

void ServerMission::Broadcast(const std::string& text) const {
  if (SvManager* server = Server()) server->ChatSendToAll(text);
}

// An empty text ends the mission silently. Control comes back to the caller, which has to return
// itself or it would go on setting up a cancelled mission.
void ServerMission::Cancel(const std::string& text) const {
  if (!text.empty()) Broadcast(text);
  if (SvManager* server = Server()) server->curMission = nullptr;
}

// Lets a derived EnterMission find out whether the base step cancelled, since EnterMission returns
// nothing.
bool ServerMission::Running() const {
  SvManager* server = Server();
  return server && server->curMission == this;
}

void ServerMission::Pay(ShPlayer& winner) {
  winner.TransferMoney(DeltaInv::AddToMe, kMissionReward, true);
}

bool ServerMission::RestoreAtSpawn(ShPlayer& player) const {
  SvManager* server = Server();
  if (!server || server->spawnLocations.empty()) return false;
  SpawnLocation* at = Util::GetRandom(server->spawnLocations).Get();
  // A location in the list may be an empty handle; the player then stays where they are.
  if (!at) return false;
  RestoreAt(player, at->gameObject()->transform());
  return true;
}

// ---- last man standing -----------------------------------------------------------------------

void LastManStanding::SendCount(int count) {
  // Kept even when there is no server to send through, as UpdateMission compares against it on its
  // next run.
  lastCount = count;
  SvManager* server = Server();
  if (!server) return;
  for (ShPlayer* p : server->missionPlayers)
    if (p->svEntity)
      p->svEntity->Send(SvSendType::Self, Channel::Reliable, msg::cl::Counter{count});
}

void LastManStanding::EnterMission() {
  if (SvManager* server = Server()) SendCount(static_cast<int>(server->missionPlayers.Count()));
}

void LastManStanding::UpdateMission() {
  SvManager* server = Server();
  if (!server) return;
  // Emptied at the start of an update, not at the end, because BattleRoyale reads the list after
  // this method returns.
  removePlayers.clear();
  // The dead are gathered first and removed in a second loop, so missionPlayers does not change
  // while it is being walked.
  for (ShPlayer* p : server->missionPlayers)
    if (p->IsDead()) removePlayers.push_back(p);
  for (ShPlayer* p : removePlayers) {
    if (p->svEntity) p->svEntity->Send(SvSendType::Self, Channel::Reliable, msg::cl::StopCounter{});
    server->missionPlayers.Remove(p);
  }
  // Compared with the count last sent. If five were in, one dies and another disconnects, 3
  // differs from 5 and one message with 3 goes out.
  const int count = static_cast<int>(server->missionPlayers.Count());
  // Also players who left: their destruction took them out of the list.
  if (count == lastCount) return;
  if (count < 2) {
    // Two who die in the same frame leave nobody.
    if (count == 1) {
      ShPlayer* winner = server->missionPlayers[0];
      Broadcast(winner->username + " has won " + name);
      Pay(*winner);
    } else {
      Broadcast("No winner");
    }
    // Returns without sending the new count; ExitMission then sends the winner 0.
    server->curMission = nullptr;
    return;
  }
  SendCount(count);
}

// Sends 0 to those still in the list and leaves lastCount at 0.
void LastManStanding::ExitMission() { SendCount(0); }

// ---- battle royale ---------------------------------------------------------------------------

void BattleRoyale::EnterMission() {
  SvManager* server = Server();
  if (!server) return;
  // Tests the handles and not just the list size, so a list of empty handles cancels the mission
  // like an empty list does.
  const auto placed = [](const auto& h) { return h.Get() != nullptr; };
  if (std::none_of(server->spawnLocations.begin(), server->spawnLocations.end(), placed)) {
    Cancel("No spawn locations, mission cancelled");
    return;
  }
  // Each player draws a location separately, so two can get the same one.
  for (ShPlayer* p : Copy(server->missionPlayers)) RestoreAtSpawn(*p);
  SceneManager* scene = SceneManager::Current();
  if (server->deathZoneTemplate && scene && server->manager) {
    const engine::Bounds bounds = server->manager->MapBounds();
    // A random point at height 0 within the map's bounds. The participants are passed along as the
    // zone's first subscribers.
    const Vector3 at{Util::RandomRange(bounds.min().x, bounds.max().x), 0,
                     Util::RandomRange(bounds.min().z, bounds.max().z)};
    deathZone = server->AddNewEntity(server->deathZoneTemplate, scene->ExteriorPlace(), at,
                                     Quaternion::Identity(), Copy(server->missionPlayers));
  } else {
    Log::Error("[SVR] Template not found: {0}", SvManager::kDeathZoneTemplate);
  }
  // Comes last, so a cancelled start sends no counter.
  LastManStanding::EnterMission();
}

void BattleRoyale::UpdateMission() {
  // Must run first: it fills removePlayers with this frame's dead, who are unsubscribed from the
  // zone below.
  LastManStanding::UpdateMission();
  ShEntity* zone = deathZone.Get();
  if (!Exists(zone) || !zone->svEntity) return;
  // The zone destroys itself when its last subscriber goes.
  for (ShPlayer* p : removePlayers) {
    // The handle is read again on each pass, because the removal before may have destroyed the
    // zone and left the pointer unusable.
    if (!Exists(deathZone.Get())) break;
    zone->svEntity->RemoveSubscribedPlayer(p, true);
  }
}

void BattleRoyale::ExitMission() {
  // The zone may already have destroyed itself, so it is destroyed here only if it still exists.
  if (ShEntity* zone = deathZone.Get(); Exists(zone)) zone->Destroy();
  deathZone.Reset();
  LastManStanding::ExitMission();
}

// ---- prison brawls ---------------------------------------------------------------------------

void PrisonBrawl::EnterMission() {
  SvManager* server = Server();
  if (!server) return;
  // Drawn once, before the loop, so all participants land in the same jail.
  Jail* jail = Util::GetRandom(server->jails).Get();
  if (!jail) {
    Cancel("No jails, mission cancelled");
    return;
  }
  for (ShPlayer* p : Copy(server->missionPlayers)) RestoreAt(*p, jail->gameObject()->transform());
  LastManStanding::EnterMission();
}

// Moves out whoever is still in missionPlayers; the dead were taken out by UpdateMission.
void PrisonBrawl::ExitMission() {
  // Without spawn locations the survivors stay in the jail.
  if (SvManager* server = Server())
    for (ShPlayer* p : Copy(server->missionPlayers)) RestoreAtSpawn(*p);
  LastManStanding::ExitMission();
}

void DrunkenPrisonBrawl::EnterMission() {
  PrisonBrawl::EnterMission();
  SvManager* server = Server();
  // PrisonBrawl may have cancelled for want of a jail; then nobody is drugged.
  if (!server || !Running()) return;
  for (ShPlayer* p : Copy(server->missionPlayers))
    if (p->svPlayer) {
      p->svPlayer->SvAddInjury(BodyPart::Head, BodyEffect::Drugged, 100);
      p->svPlayer->SvAddInjury(BodyPart::Arms, BodyEffect::Drugged, 100);
    }
}

// ---- the street race -------------------------------------------------------------------------

void Race::EnterMission() {
  SvManager* server = Server();
  if (!server) return;
  checkpointWaypoints.clear();
  checkpointIndex.clear();
  checkpointMarkers.clear();
  for (ShPlayer* p : Copy(server->missionPlayers)) {
    // Only the driver of a wheeled vehicle may race. Passengers, people on foot and drivers of
    // other transports are taken out and told so.
    if (p->IsDriving() && dynamic_cast<ShWheeled*>(p->curMount.Get())) continue;
    server->missionPlayers.Remove(p);
    if (p->svPlayer) p->svPlayer->SendGameMessage("You're disqualified for an invalid vehicle");
  }
  if (server->missionPlayers.Count() < 2) {
    Cancel("No valid participants, race cancelled");
    return;
  }
  SvPlayer* first = SvPlayer::Of(server->missionPlayers[0]);
  if (!first) {
    Cancel("");
    return;
  }
  // The course starts near whoever is first in the list after the disqualifications.
  startWaypoint = first->GetClosestWaypoint();
  if (!startWaypoint.Get()) {
    Cancel("No valid waypoints for race entry");
    return;
  }
  // SpawnRacers has already cancelled with its own message when it returns false.
  if (!SpawnRacers()) return;

  // Set before the course is laid out, because GetNextValidWaypoint adds the time for each leg to
  // it. With 24 legs of 60 m at 10 m/s the limit ends up 144 s from now.
  endTime = engine::Time::Get().time();
  // SpawnRacers left nextWaypoint at the far end of the edge where the last racer was placed, so
  // the first checkpoint lies ahead of that racer.
  checkpointWaypoints.emplace_back(nextWaypoint.Get());
  for (int i = 1; i < checkpointCount; ++i) {
    Waypoint* from = nextWaypoint.Get();
    Waypoint* to = GetNextValidWaypoint(from);
    // A graph that ends here cannot carry the course.
    if (!to || to == from) {
      Cancel("No valid waypoints for race entry");
      return;
    }
    nextWaypoint = to;
    checkpointWaypoints.emplace_back(to);
  }
  for (ShPlayer* p : Copy(server->missionPlayers)) {
    // Everyone starts at index 0, with a marker at checkpoint 0 that faces checkpoint 1.
    checkpointIndex[p->ID] = 0;
    checkpointMarkers[p->ID] = AddMarker(*p, false, 0, 0, 1);
  }
}

ShEntity* Race::AddMarker(ShPlayer& racer, bool last, int i, int from, int to) {
  SvManager* server = Server();
  SceneManager* scene = SceneManager::Current();
  auto at = [&](int k) {
    Waypoint* w = checkpointWaypoints[static_cast<std::size_t>(k)].Get();
    // A waypoint that no longer exists gives the origin as its position.
    return w ? w->Position() : Vector3{};
  };
  const auto& t = last ? server->redCheckpointTemplate : server->greenCheckpointTemplate;
  if (!t || !scene) {
    Log::Error("[SVR] Template not found: {0}",
               last ? SvManager::kRedCheckpointTemplate : SvManager::kGreenCheckpointTemplate);
    return nullptr;
  }
  // The racer is the only subscriber, so each racer has their own marker even at the same
  // checkpoint.
  return server->AddNewEntity(t, scene->ExteriorPlace(), at(i), Look(at(from), at(to)),
                              std::vector<ShPlayer*>{&racer});
}

// Walks from waypoint to random neighbour and tries a slot every positionGap metres along each
// edge. Racers are placed in list order, and the method returns true once the last one has a slot.
bool Race::SpawnRacers() {
  SvManager* server = Server();
  const std::vector<ShPlayer*> racers = Copy(server->missionPlayers);
  std::size_t racer = 0;
  int budget = spawnFailureBudget;
  // A failed slot, or an edge with no slot at all (a waypoint without
  // neighbours), counts against the budget, so the walk always ends.
  auto fail = [&] {
    // True means give up. With a budget of 50, failures 1 to 49 return false and the 50th cancels
    // the race.
    if (--budget > 0) return false;
    Cancel("Cannot spawn all racers");
    return true;
  };
  while (true) {
    Waypoint* from = startWaypoint.Get();
    if (!from) {
      Cancel("Cannot spawn all racers");
      return false;
    }
    Waypoint* to = from->RandomNeighbor();
    nextWaypoint = to;
    const Vector3 delta = from->Delta(*to);
    const float length = delta.Magnitude();
    // Only a zero-length edge calls fail here. If budget is left, the slot loop runs zero times
    // and the walk moves on.
    if (length <= 0 && fail()) return false;
    const Quaternion rotation = Look({}, delta);
    engine::Transform* parent = from->MainT()->parent();
    // An edge of 35 m offers slots at 0, 10, 20 and 30 m.
    for (float d = 0; d < length; d += positionGap) {
      const Vector3 slot = from->Position() + delta * (d / length);
      ShMountable* mount = racers[racer]->curMount.Get();
      // When a slot is refused, the same racer tries the next one. The mount is relocated, not the
      // player, as every racer is driving.
      if (mount && mount->svEntity && mount->CanSpawn(slot, rotation)) {
        mount->svEntity->SvRelocate(slot, rotation, parent);
        if (++racer == racers.size()) return true;
      } else if (fail()) {
        return false;
      }
    }
    startWaypoint = to;
  }
}

Waypoint* Race::GetNextValidWaypoint(Waypoint* start) {
  if (!start) return nullptr;
  Waypoint* w = start;
  float dist = 0;
  // Distance is measured straight from start, not along the path. Steps that end 20, 45 and 60 m
  // away stop at the third and add 6 s. If no step reaches minDistance, the fifth waypoint is
  // taken with its own distance.
  for (int step = 0; step < checkpointSteps; ++step) {
    w = w->RandomNeighbor();
    dist = start->Distance(*w);
    if (dist >= minDistance) break;
  }
  endTime += dist / courseSpeed;
  return w;
}

int Race::GetPlayerPosition(const ShPlayer& player) const {
  SvManager* server = Server();
  const auto mine = checkpointIndex.find(player.ID);
  // A player without an entry counts as being at checkpoint 0.
  const int own = mine == checkpointIndex.end() ? 0 : mine->second;
  int ahead = 0;
  if (server)
    for (ShPlayer* p : server->missionPlayers)
      if (auto it = checkpointIndex.find(p->ID); it != checkpointIndex.end() && it->second > own)
        ++ahead;
  // With two racers finished and one still racing at a higher index, the position is 1 + 1 + 2 =
  // 4.
  return 1 + ahead + finishedPlayers;
}

void Race::PlayerWon(ShPlayer& winner) const {
  Broadcast(winner.username + " has won the Race!");
  Pay(winner);
}

void Race::UpdateMission() {
  SvManager* server = Server();
  if (!server) return;
  // Checked before any checkpoint, so a racer who arrives after the limit wins nothing.
  if (engine::Time::Get().time() > endTime) {
    Cancel("Race time limit reached");
    return;
  }
  std::vector<ShPlayer*> finished;
  for (ShPlayer* p : Copy(server->missionPlayers)) {
    auto marker = checkpointMarkers.find(p->ID);
    ShEntity* m = marker == checkpointMarkers.end() ? nullptr : marker->second.Get();
    if (!Exists(m) || (p->GetPosition() - m->GetPosition()).SqrMagnitude() > checkPointRangeSqr)
      continue;
    m->Destroy();
    int& i = checkpointIndex[p->ID];
    // Indices run from 0 to 24, so reaching the marker at index 24 finishes the course.
    if (i >= checkpointCount - 1) {
      // The first to finish is paid. The position is worked out before finishedPlayers goes up:
      // the second finisher sees 1 there and is told position 2.
      if (finishedPlayers == 0)
        PlayerWon(*p);
      else
        Broadcast(p->username + " came in position " + std::to_string(GetPlayerPosition(*p)));
      ++finishedPlayers;
      finished.push_back(p);
      continue;
    }
    // A reference into the map, so this stores the progress. After the first checkpoint it is 1
    // and the message reads 1/25.
    ++i;
    const bool last = i >= checkpointCount - 1;
    // The last checkpoint has none after it to face, so its marker looks along the leg from 23 to
    // 24; the others look from i to i + 1.
    marker->second = last ? AddMarker(*p, true, i, i - 1, i) : AddMarker(*p, false, i, i, i + 1);
    if (p->svPlayer)
      p->svPlayer->SendGameMessage("Checkpoint " + std::to_string(i) + "/" +
                                   std::to_string(checkpointCount) + " You're in position " +
                                   std::to_string(GetPlayerPosition(*p)));
  }
  // Left until the loop is done, so the ranking above still sees the whole field.
  for (ShPlayer* p : finished) server->missionPlayers.Remove(p);
  if (server->missionPlayers.Count() >= 2) return;
  Broadcast("Race finished!");
  // If the others left or were removed before anyone finished, the one who remains wins without
  // completing the course.
  if (server->missionPlayers.Count() == 1 && finishedPlayers == 0)
    PlayerWon(*server->missionPlayers[0]);
  server->curMission = nullptr;
}

void Race::ExitMission() {
  for (auto& [id, marker] : checkpointMarkers)
    if (ShEntity* m = marker.Get(); Exists(m)) m->Destroy();
  // EnterMission does not reset this count, so without this line the next race would begin with
  // finishers already counted and pay no winner at the finish.
  finishedPlayers = 0;
  endTime = 0;
  startWaypoint.Reset();
  nextWaypoint.Reset();
  checkpointWaypoints.clear();
  checkpointIndex.clear();
  checkpointMarkers.clear();
}

}  // namespace qw
