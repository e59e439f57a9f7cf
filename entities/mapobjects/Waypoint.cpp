/*
 * Keeps a waypoint's one-way links: picks a random one for walkers, writes them to and restores
 * them from the map record, and lets the world builder check, extend and draw them. Links are
 * saved as child indices and come back through callbacks queued on the map, so neighbors stays
 * empty after ApplyParameters until those callbacks run. Drawing goes through one installed hooks
 * object and does nothing without it.
 */
#include "entities/mapobjects/Waypoint.h"

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "foundation/Util.h"
#include "foundation/UtilRandom.h"
#include "world/MapPlacement.h"
#include "world/MapScene.h"
#include "world/Parameters.h"

namespace qw {

namespace {
// Not owned: whoever installs the hooks keeps them alive and installs null before they go.
WaypointBuilderHooks* gHooks = nullptr;

// A neighbour deleted in the builder stays in the list until the end of the
// frame; it counts as gone at once.
bool Live(const Waypoint* w) { return w && !w->destroyed() && !w->gameObject()->destroyed(); }
}  // namespace

WaypointBuilderHooks* WaypointBuilderHooks::Current() { return gHooks; }
void WaypointBuilderHooks::Install(WaypointBuilderHooks* hooks) { gHooks = hooks; }

Waypoint* Waypoint::RandomNeighbor() {
  if (neighbors.empty()) return this;
  Waypoint* w = neighbors[Util::RandomRange(0, static_cast<int>(neighbors.size()))].Get();
  return w ? w : this;
}

std::unique_ptr<qw::Parameters> Waypoint::Parameters() const {
  auto p = std::make_unique<WaypointParameters>(*Go());
  // Deleted neighbours are left out, so three links with one deleted are saved as two indices,
  // with the order of the rest kept.
  for (const auto& n : neighbors)
    if (Waypoint* w = n.Get(); Live(w)) p->neighborIndices.push_back(w->GetChildIndex());
  return p;
}

void Waypoint::ApplyParameters(const qw::Parameters& record, MapScene& scene) {
  auto* r = dynamic_cast<const WaypointParameters*>(&record);
  if (!r) return;
  neighbors.clear();
  // The callbacks outlive this call, so they hold a handle rather than this; if the waypoint is
  // gone by then, they do nothing. An index that resolves to something other than a waypoint adds
  // no link.
  engine::Handle<Waypoint> self(this);
  for (const ChildIndex& c : r->neighborIndices) {
    scene.map().childActionPairs.push_back({c, [self](Serialized* found) {
                                              auto* w = dynamic_cast<Waypoint*>(found);
                                              if (Waypoint* me = self.Get(); me && w)
                                                me->neighbors.emplace_back(w);
                                            }});
  }
}

void Waypoint::AssociateGizmos() {
  if (WaypointBuilderHooks* hooks = WaypointBuilderHooks::Current()) hooks->AddWaypointGizmo(this);
}

void Waypoint::CheckSave() {
  const std::string& name = Go()->name();
  if (neighbors.empty()) {
    engine::Log::Error("[BLDR] {0} has 0 neighbors {1}", name, LogPosition());
    return;
  }
  // Stops at the first dead link, so a waypoint logs at most one error per check. The check only
  // reports and leaves the list unchanged.
  for (const auto& n : neighbors) {
    if (!Live(n.Get())) {
      engine::Log::Error("[BLDR] {0} has a null neighbor {1}", name, LogPosition());
      return;
    }
  }
}

Waypoint* Waypoint::AddNext(MapScene& scene) {
  engine::Transform* t = MainT();
  // The place is given by the parent's position among its siblings, or -1 for a waypoint without a
  // parent.
  int place = t->parent() ? t->parent()->GetSiblingIndex() : -1;
  engine::GameObject* o = MapPlacement::InstantiateEditor(
      scene, Util::GetPrefabIndex(Go()->name()), place, Position() + t->forward() * kNextDistance,
      engine::Quaternion::Identity());
  auto* next = o ? o->GetComponent<Waypoint>() : nullptr;
  // The link runs only from this waypoint to the new one; nothing links back.
  if (next) neighbors.emplace_back(next);
  return next;
}

void Waypoint::DrawLine() {
  WaypointBuilderHooks* hooks = WaypointBuilderHooks::Current();
  if (!hooks) return;
  if (!meshRenderer) meshRenderer = Go()->GetComponent<engine::MeshRenderer>();
  engine::Color color = engine::Color::White();
  // Without a renderer or a first material the arrows are white.
  if (engine::Renderer* r = meshRenderer.Get();
      r && !r->sharedMaterials.empty() && r->sharedMaterials[0])
    color = r->sharedMaterials[0]->color;
  for (const auto& n : neighbors)
    if (Waypoint* w = n.Get(); Live(w))
      hooks->DrawLineArrow(Position(), w->Position(), kArrowLength, color, 0);
}

}  // namespace qw
