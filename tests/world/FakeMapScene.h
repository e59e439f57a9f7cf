// A small scene for the map tests: a places root in a real engine scene and
// a table of templates (name, script class chain, whether its classes are
// built). Built templates that name a map-object class (waypoint,
// heightmap, road node, breakable prop) or a trigger get that script.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Scene.h"
#include "engine/time/Time.h"
#include "entities/core/SvEntity.h"
#include "entities/mapobjects/AudioPlayer.h"
#include "entities/mapobjects/Destructible.h"
#include "entities/mapobjects/Door.h"
#include "entities/mapobjects/Heightmap.h"
#include "entities/mapobjects/Markers.h"
#include "entities/mapobjects/SplineNode.h"
#include "entities/mapobjects/Waypoint.h"
#include "entities/mapobjects/Zones.h"
#include "entities/transports/ShTransport.h"
#include "entities/triggers/Trigger.h"
#include "foundation/Util.h"
#include "world/MapScene.h"

namespace qw::test {

// Templates are looked up by index whenever a reader asks, so tests register them before they load
// a map. Places are children of root_, and a place's index is its sibling position.
class FakeMapScene final : public MapScene {
 public:
  // With built false, HasTemplate and SerializedChain still answer for the template but
  // Instantiate returns null, which is how tests reach the path of objects kept as records.
  struct Template {
    std::string name;
    std::vector<std::string> chain;
    bool built = true;
  };

  // A chain entry that gives the entity an inventory and a server half.
  static constexpr const char* kInventory = "Inventory";

  // The root starts with no places, not even the exterior; SetMinInteriors makes them.
  FakeMapScene() { root_ = scene_.CreateObject("SceneManager"); }

  int32_t AddTemplate(const std::string& name, std::vector<std::string> chain = {},
                      bool built = true) {
    // The index depends on the name alone, so two scenes that register the same name agree on it.
    // Registering a name again replaces its chain and built flag.
    int32_t index = Util::GetPrefabIndex(name);
    templates[index] = {name, std::move(chain), built};
    return index;
  }

  engine::Scene& scene() override { return scene_; }
  engine::Transform* PlacesRoot() override { return root_->transform(); }
  // The index is that of the highest place wanted, so 1 on an empty root makes two places. Calling
  // it again with a lower index adds nothing, and an index of kMaxPlaces or more is refused before
  // anything is created.
  bool SetMinInteriors(int index) override {
    if (index >= kMaxPlaces) return false;
    while (root_->transform()->childCount() <= index)
      scene_.CreateObject("Place", root_->transform());
    return true;
  }
  bool HasTemplate(int32_t index) const override { return templates.count(index) != 0; }
  std::string TemplateName(int32_t index) const override {
    auto it = templates.find(index);
    return it == templates.end() ? std::string() : it->second.name;
  }
  std::vector<std::string> SerializedChain(int32_t index) const override {
    auto it = templates.find(index);
    return it == templates.end() ? std::vector<std::string>{} : it->second.chain;
  }
  // The object is created without a parent; putting it into a place is left to the caller.
  engine::GameObject* Instantiate(int32_t index, engine::Vector3 p, engine::Quaternion r) override {
    auto it = templates.find(index);
    if (it == templates.end() || !it->second.built) return nullptr;
    engine::GameObject* o = scene_.CreateObject(it->second.name);
    o->transform()->SetPositionAndRotation(p, r);
    for (const auto& c : it->second.chain) {
      // Matching the end of the name accepts both a full name such as Quenwick.Entities.Waypoint
      // and the bare Waypoint. The tests are separate ifs over the whole chain, so one object can
      // get several scripts.
      if (c.ends_with("Waypoint")) o->AddComponent<Waypoint>();
      if (c.ends_with("Heightmap")) o->AddComponent<Heightmap>();
      if (c.ends_with("SplineNode")) o->AddComponent<SplineNode>();
      if (c.ends_with("Destructible")) o->AddComponent<Destructible>();
      if (c.ends_with("ShTrigger")) o->AddComponent<ShTrigger>();
      if (c.ends_with("ShDoor")) o->AddComponent<ShDoor>();
      if (c.ends_with("ShApartment")) o->AddComponent<ShApartment>();
      if (c.ends_with("SpawnLocation")) o->AddComponent<SpawnLocation>();
      if (c.ends_with("MapMarker")) o->AddComponent<MapMarker>();
      if (c.ends_with("AudioPlayer")) {
        // The source goes on first, so that it is already there when the player is added.
        o->AddComponent<engine::AudioSource>();
        o->AddComponent<AudioPlayer>();
      }
      if (c.ends_with("Jail")) o->AddComponent<Jail>();
      if (c.ends_with("RestrictedArea")) o->AddComponent<RestrictedArea>();
      if (c.ends_with("ThrowableTarget")) o->AddComponent<ThrowableTarget>();
      if (c.ends_with("SpeedBoostZone")) o->AddComponent<SpeedBoostZone>();
      if (c.ends_with("RearmZone")) o->AddComponent<RearmZone>();
      if (c.ends_with("RepairZone")) o->AddComponent<RepairZone>();
      if (c.ends_with("ShTransport")) o->AddComponent<ShTransport>();
    }
    // Any other entity is stored by its entity base.
    if (!o->GetComponent<ShEntity>())
      for (const auto& c : it->second.chain)
        if (c.ends_with("ShEntity")) o->AddComponent<ShEntity>();
    // An inventory keeps its loot on its server half.
    for (const auto& c : it->second.chain)
      if (c == kInventory)
        if (auto* e = o->GetComponent<ShEntity>()) {
          // This entry must equal kInventory in full, unlike the suffix matches above. It also
          // needs the entity from the steps before it; a chain that names just Inventory gets
          // nothing.
          e->inventoryType = InventoryType::Normal;
          o->AddComponent<SvEntity>();
        }
    // Counts successful builds; null results and the placeholders of InstantiateNull are left out.
    ++instantiated;
    return o;
  }
  engine::GameObject* InstantiateNull(engine::Vector3 p, engine::Quaternion r) override {
    engine::GameObject* o = scene_.CreateObject(kNullObject);
    o->transform()->SetPositionAndRotation(p, r);
    return o;
  }
  bool IsServer() const override { return server; }
  bool IsBuilder() const override { return builder; }
  double SceneTime() const override { return sceneTime; }
  void ResetLoadingWindow(int total) override {
    loadTotal = total;
    loadProgress = 0;
  }
  void IncrementTransferProgress(int amount) override {
    loadProgress += amount;
    // The clock moves by secondsPerProgress once per call, whatever the amount: 48 bytes reported
    // in one call cost one step, not 48.
    if (clock) clock->Advance(secondsPerProgress);
  }
  void StripEditorComponents(engine::GameObject*) override { ++initialized; }
  void UpdateRendering(engine::GameObject*) override {}
  float BuilderFarClip() const override { return farClip; }
  void ClearSelection() override { ++selectionCleared; }
  int CurrentInterior() const override { return currentInterior; }
  void BuilderSetInterior(int index) override { currentInterior = index; }
  void AppendHistory() override { ++history; }
  MapState& map() override { return map_; }

  // The names of a place's children, in sibling order.
  std::vector<std::string> Names(int place) {
    std::vector<std::string> out;
    for (auto* t : root_->transform()->GetChild(place)->children())
      out.push_back(t->gameObject()->name());
    return out;
  }
  // Both numbers are sibling positions at the time of the call. Hold on to the pointer where a
  // later step may reorder the place.
  engine::GameObject* At(int place, int child) {
    return root_->transform()->GetChild(place)->GetChild(child)->gameObject();
  }

  std::map<int32_t, Template> templates;
  // When set, each unit of progress moves this clock on (slice tests).
  engine::SimulatedClock* clock = nullptr;
  double secondsPerProgress = 0;
  // A new scene is a server; client tests clear this before they build.
  bool server = true;
  bool builder = false;
  double sceneTime = 0;
  float farClip = 10000;
  int currentInterior = 0, history = 0;
  int loadTotal = 0, loadProgress = 0, initialized = 0, selectionCleared = 0, instantiated = 0;

 private:
  // Declared before root_, which points to an object created in this scene.
  engine::Scene scene_;
  engine::GameObject* root_;
  MapState map_;
};

}  // namespace qw::test
