// SvPlayer: how a computer-controlled player gets about: path searches on
// the navigation graph of its waypoint group (steering clear of a target's
// line of fire and of other characters' paths), walking the waypoint graph,
// wandering from graph node to graph node, and steering on foot.
#include <algorithm>

#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/physics/Physics.h"
#include "entities/core/EntityCollections.h"
#include "entities/core/ShPlayer.h"
#include "entities/mapobjects/Waypoint.h"
#include "foundation/ConstantSets.h"
#include "foundation/Util.h"
#include "foundation/UtilRandom.h"
#include "server/SvManager.h"
#include "server/player/SvPlayer.h"
#include "world/Place.h"

namespace qw {

using engine::Log;

namespace {

// How far ahead of the target's controller the line of fire is penalised, unless the world blocks
// it sooner.
constexpr float kDangerRange = 80;
// Spacing of the samples on that line. With nothing in the way they fall at 10, 20 and so on to
// 70, as the end itself is left out.
constexpr float kDangerStep = 10;

// The graph nodes of a path, raised by the penalty and remembered.
void Raise(engine::NavMesh& graph, engine::NavPolyRef node, std::vector<engine::NavPolyRef>& list) {
  // The list gets one entry per penalty added, repeats included. Two samples that land in one
  // polygon raise it twice and list it twice, so the removal takes off exactly what was put on.
  graph.AddPenalty(node, SvPlayer::penalty);
  list.push_back(node);
}

}  // namespace

// The group follows what the player controls, not the player, so it can change when the player
// mounts or dismounts. Callers must handle null.
WaypointGroup* SvPlayer::ControlledGroup() const {
  SvManager* manager = Manager();
  ShMountable* controlled = player->GetControlled();
  if (!manager || !controlled || !controlled->svEntity) return nullptr;
  // A negative value would turn into a huge index here, so the single comparison below covers both
  // ends of the range.
  const auto type = static_cast<std::size_t>(controlled->svEntity->WaypointProperty());
  return type < manager->worldWaypoints.size() ? &manager->worldWaypoints[type] : nullptr;
}

// ---- path search ---------------------------------------------------------------------

void SvPlayer::GetPath(engine::Vector3 destination) {
  WaypointGroup* group = ControlledGroup();
  SvManager* manager = Manager();
  // A negative graph index marks a group without a graph. The request is then dropped and a search
  // already running goes on.
  if (!group || group->graphIndex < 0 || !manager) return;
  // A new search replaces the running one; the penalties raised for it
  // stay listed and come off with the new answer.
  if (seeker) manager->pathFinder.Cancel(seeker);
  // The answer may arrive after the player is gone, so the callback holds a handle and looks up
  // the player and its server side again instead of capturing this.
  engine::Handle<ShPlayer> self(player);
  seeker =
      manager->pathFinder.StartSearch(group->graphIndex, player->GetControlled()->GetPosition(),
                                      destination, [self](std::optional<engine::NavPath> result) {
                                        ShPlayer* p = self.Get();
                                        if (!p || p->destroyed()) return;
                                        if (auto* sv = dynamic_cast<SvPlayer*>(p->svEntity))
                                          sv->PathComplete(std::move(result));
                                      });
}

void SvPlayer::PathToTarget() {
  ShEntity* target = TargetEntity();
  if (!target) return;
  // A target off the ground gives no usable goal on the graph, so the character stops and just
  // aims until it lands.
  if (target->Grounded()) {
    ResetTargetPosition();
    GetPathAvoidance(target->GetOrigin());
  } else {
    player->ZeroInputs();
  }
  AimSimple();
}

void SvPlayer::GetPathAvoidance(engine::Vector3 destination) {
  auto* mountable = dynamic_cast<ShMountable*>(TargetEntity());
  SvManager* manager = Manager();
  // Only a target with someone at its controls has a line of fire to avoid; for the rest a plain
  // search is enough.
  if (!manager || !mountable || !mountable->controller) {
    GetPath(destination);
    return;
  }
  engine::Handle<ShPlayer> self(player);
  engine::Handle<ShMountable> targetMount(mountable);
  // The penalties are added in a work item of the path finder, and the search is started at its
  // end so that it sees them. Player and target are held by handle and tested again because either
  // may be gone by the time the item runs. The destination is a copy from the time of the request.
  manager->pathFinder.QueueWorkItem([self, targetMount, destination] {
    ShPlayer* p = self.Get();
    ShMountable* m = targetMount.Get();
    auto* sv = p && !p->destroyed() ? dynamic_cast<SvPlayer*>(p->svEntity) : nullptr;
    if (!sv || !p->isActiveAndEnabled() || !m || m->destroyed() || !m->controller) return;
    ShPlayer* controller = m->controller.Get();
    WaypointGroup* group = sv->ControlledGroup();
    SvManager* manager = sv->Manager();
    engine::NavMesh* graph =
        group && manager ? manager->pathFinder.Graph(group->graphIndex) : nullptr;
    // No line of fire is drawn for the character's own leader, so following the leader is not made
    // costly.
    if (controller != sv->leader.Get()) {
      // Keep out of the line of fire.
      const engine::Vector3 forward = controller->ViewT()->forward();
      const engine::Vector3 from = controller->GetPosition();
      float length = kDangerRange;
      // Whatever the world hides from the controller needs no penalty. A wall at 35 leaves samples
      // at 10, 20 and 30.
      if (engine::Scene* scene = controller->scene())
        if (auto hit =
                engine::Physics::Raycast(*scene, from, forward, kDangerRange, MaskIndex::world))
          length = hit->distance;
      if (!graph) return;
      const engine::Vector3 origin = controller->GetOrigin();
      for (float d = kDangerStep; d < length; d += kDangerStep)
        if (auto node = graph->NearestPoint(origin + forward * d))
          Raise(*graph, node->poly, sv->editedNodes);
    }
    if (graph) {
      for (ShPlayer* other : EntityCollections::NPCs()) {
        // The character's own old path is skipped; penalising it would push the new search off a
        // route that may still be the best.
        if (other == p || !other->isActiveAndEnabled()) continue;
        auto* osv = dynamic_cast<SvPlayer*>(other->svEntity);
        if (!osv || !osv->path) continue;
        // Squared lengths are compared, which saves a square root for each character.
        if ((other->GetPosition() - p->GetPosition()).SqrMagnitude() > Util::visibleRangeSqr)
          continue;
        // The other character's whole path is raised, including the stretch it has already walked.
        for (engine::NavPolyRef node : osv->path->polys) Raise(*graph, node, sv->editedNodes);
      }
      // The graph is remembered with the nodes, because the player may control something of
      // another group when the penalties come off.
      sv->editedGraph = group->graphIndex;
    }
    sv->GetPath(destination);
  });
}

namespace {

// Takes the penalties off in a work item, once per listed entry.
void QueueRemoval(SvManager& manager, int graphIndex, std::vector<engine::NavPolyRef>& edited) {
  // The list is moved into the work item, so the caller's list is free for the next search at
  // once. The graph is looked up by index when the item runs; if it is gone there is nothing to
  // undo.
  if (edited.empty()) return;
  manager.pathFinder.QueueWorkItem(
      [&finder = manager.pathFinder, graphIndex, nodes = std::move(edited)] {
        if (engine::NavMesh* graph = finder.Graph(graphIndex))
          for (engine::NavPolyRef node : nodes) graph->RemovePenalty(node, SvPlayer::penalty);
      });
  // A moved-from vector is valid but its content is unspecified. Clearing it makes sure no entry
  // is taken off twice.
  edited.clear();
}

}  // namespace

void SvPlayer::PathComplete(std::optional<engine::NavPath> result) {
  // Zero means no search is running. PathCorners hands out the path only in that state.
  seeker = 0;
  // The penalties come off before the result is looked at, so no early return below can leave them
  // on the shared graph.
  if (SvManager* manager = Manager()) QueueRemoval(*manager, editedGraph, editedNodes);
  editedNodes.clear();
  // A character despawned meanwhile keeps no path and asks for nothing.
  if (!player->isActiveAndEnabled()) {
    path.reset();
    return;
  }
  // A partial path counts as a failure. A character that cannot reach its goal is removed instead
  // of walking to a dead end.
  if (!result || !result->complete || result->corners.empty()) {
    path.reset();
    SvDestroySelf();
    return;
  }
  path = std::move(result);
  // Walking starts at the second corner. A path with a single corner is finished at once, since
  // ValidNodeIndex then compares 1 with 1.
  nodeIndex = 1;
}

void SvPlayer::CancelPath() {
  SvManager* manager = Manager();
  if (!manager) return;
  // The penalties are taken off here as well, so their removal does not depend on an answer from
  // the cancelled search.
  if (seeker) manager->pathFinder.Cancel(seeker);
  seeker = 0;
  QueueRemoval(*manager, editedGraph, editedNodes);
  path.reset();
}

bool SvPlayer::ValidNodeIndex() const {
  return path && nodeIndex < static_cast<int>(path->corners.size());
}

bool SvPlayer::PathHasNodeLink() const {
  SvManager* manager = Manager();
  WaypointGroup* group = ControlledGroup();
  engine::NavMesh* graph =
      manager && group ? manager->pathFinder.Graph(group->graphIndex) : nullptr;
  if (!path || !graph) return false;
  // Off-mesh links join polygons that share no edge, such as the two ends of a jump.
  return std::any_of(path->polys.begin(), path->polys.end(),
                     [graph](engine::NavPolyRef n) { return graph->IsOffMeshLink(n); });
}

const std::vector<engine::Vector3>* SvPlayer::PathCorners() const {
  // An older path may still be stored while a new search runs, and it is held back until the
  // answer is in. The returned pointer looks into path and is invalid once that is replaced or
  // reset.
  if (!path || seeker) return nullptr;
  return &path->corners;
}

engine::NavPolyRef SvPlayer::NodeNear(engine::Vector3 point) const {
  SvManager* manager = Manager();
  WaypointGroup* group = ControlledGroup();
  engine::NavMesh* graph =
      manager && group ? manager->pathFinder.Graph(group->graphIndex) : nullptr;
  // Zero stands for no polygon, and the node methods below test nextNode against it.
  if (!graph) return 0;
  auto node = graph->NearestPoint(point);
  return node ? node->poly : 0;
}

// ---- waypoints -----------------------------------------------------------------------

Waypoint* SvPlayer::GetClosestWaypoint() const {
  ShMountable* mount = player->GetMount();
  Place* place = mount ? mount->GetPlace() : nullptr;
  if (!place || !mount->svEntity) return nullptr;
  Waypoint* best = nullptr;
  float bestDistance = 0;
  const engine::Vector3 here = player->GetPosition();
  for (PlaceWaypoint* pw : place->waypoints(mount->svEntity->WaypointProperty())) {
    auto* w = dynamic_cast<Waypoint*>(pw);
    if (!w) continue;
    // The waypoint is lifted by one unit before measuring. Squared distances are enough to find
    // the nearest.
    const float d = (w->Position() + engine::Vector3::Up() - here).SqrMagnitude();
    if (!best || d < bestDistance) {
      best = w;
      bestDistance = d;
    }
  }
  return best;
}

bool SvPlayer::SelectNextWaypoint() {
  nextWaypoint = GetClosestWaypoint();
  if (nextWaypoint.Get()) return true;
  Log::Error("[SVR] {} has no waypoints nearby", player->Go()->name());
  // False tells the caller that the character has just been asked to destroy itself, so it should
  // do nothing more with it.
  SvDestroySelf();
  return false;
}

void SvPlayer::UpdateNextWaypoint() {
  Waypoint* w = nextWaypoint.Get();
  if (!w) return;
  nextWaypoint = w->RandomNeighbor();
  // A dead end: the walk stops there instead of running on with the last
  // input and circling back to it.
  if (nextWaypoint.Get() == w) player->ZeroInputs();
}

bool SvPlayer::NextWaypoint(engine::Vector3& position) const {
  Waypoint* w = nextWaypoint.Get();
  if (!w) return false;
  position = w->Position();
  return true;
}

void SvPlayer::GetPathToWaypoints() {
  Waypoint* w = nextWaypoint.Get();
  if (onWaypoints && w) return;
  // A new waypoint is needed when there is none, when the current one hangs under another parent
  // than the player, or when the ray below finds something in between. Otherwise the current
  // choice is kept.
  bool select = !w || w->MainT()->parent() != player->MainT()->parent();
  if (!select) {
    const engine::Vector3 from = player->GetOrigin();
    const engine::Vector3 to = w->Position() + engine::Vector3::Up();
    const engine::Vector3 d = to - from;
    const float length = d.Magnitude();
    engine::Scene* scene = player->scene();
    select = scene && length > 0 &&
             engine::Physics::Raycast(*scene, from, d * (1 / length), length, MaskIndex::hitscan)
                 .has_value();
  }
  if (select && !SelectNextWaypoint()) return;
  // Flyers need no search on the graph: they count as on the waypoints at once and head for the
  // chosen one directly.
  if (player->IsFlying()) {
    onWaypoints = true;
    return;
  }
  if (Waypoint* next = nextWaypoint.Get()) GetPath(next->Position());
}

// ---- graph nodes ---------------------------------------------------------------------

bool SvPlayer::SelectNextNode() {
  nextNode = NodeNear(player->GetPosition());
  if (nextNode) return true;
  Log::Error("[SVR] {} has no nodes nearby", player->Go()->name());
  SvDestroySelf();
  return false;
}

void SvPlayer::UpdateNextNode() {
  SvManager* manager = Manager();
  WaypointGroup* group = ControlledGroup();
  engine::NavMesh* graph =
      manager && group ? manager->pathFinder.Graph(group->graphIndex) : nullptr;
  if (!graph || !nextNode) return;
  // A node without connections leaves nextNode as it is. The size passed as the upper bound is one
  // past the last index, so RandomRange has to leave it out.
  const std::vector<engine::NavPolyRef> next = graph->Connections(nextNode);
  if (!next.empty())
    nextNode = next[static_cast<std::size_t>(Util::RandomRange(0, static_cast<int>(next.size())))];
}

bool SvPlayer::NextNode(engine::Vector3& position) const {
  SvManager* manager = Manager();
  WaypointGroup* group = ControlledGroup();
  engine::NavMesh* graph =
      manager && group ? manager->pathFinder.Graph(group->graphIndex) : nullptr;
  if (!graph || !nextNode) return false;
  auto centre = graph->PolyCenter(nextNode);
  // The position is written only on success; on false the caller's value is untouched.
  if (!centre) return false;
  position = *centre;
  return true;
}

// ---- steering ------------------------------------------------------------------------

void SvPlayer::MoveTo(engine::Vector3 next) {
  if (!player->IsMobile()) return;
  // In the player's own frame z is ahead and x to the right. A point 0.4 ahead, 1 up and 0.3 to
  // the right gives 0.4 + 0.5 = 0.9 forward and -0.3 sideways. Distant points clamp to 1, so the
  // character slows down only close to the goal.
  const engine::Vector3 local = player->MainT()->InverseTransformPoint(next);
  // Input is (forward, vertical, sideways); positive sideways goes left.
  player->input = {std::clamp(local.z + 0.5f * std::abs(local.y), -1.0f, 1.0f), 0,
                   std::clamp(-local.x, -1.0f, 1.0f)};
}

}  // namespace qw
