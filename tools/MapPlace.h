// A place of a generated map: records laid out in it, each given the
// place's number and the template's index, in sibling order.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/Util.h"
#include "world/EntityParameters.h"
#include "world/Parameters.h"

namespace qw::tools {

class Place {
 public:
  Place(int number, std::vector<std::unique_ptr<Parameters>>& records)
      : number_(number), records_(records), first_(records.size()) {}

  int number() const { return number_; }
  // The sibling index the next record gets inside this place.
  int next() const { return static_cast<int>(records_.size() - first_); }

  void Prop(std::string_view name, engine::Vector3 position, engine::Vector3 scale,
            engine::Quaternion rotation = engine::Quaternion::Identity()) {
    auto r = std::make_unique<PrefabParameters>();
    Base(*r, name, position, rotation);
    r->scale = scale;
    records_.push_back(std::move(r));
  }

  void Terrain(std::string_view name, engine::Vector3 position, std::vector<uint8_t> png) {
    auto r = std::make_unique<HeightmapParameters>();
    Base(*r, name, position, engine::Quaternion::Identity());
    r->pngBytes.bytes = std::move(png);
    records_.push_back(std::move(r));
  }

  // A chain of road nodes, each linked to the one before and after it.
  void Road(std::string_view name, const std::vector<engine::Vector3>& nodes,
            engine::Vector3 scale) {
    const int first = next();
    const int count = static_cast<int>(nodes.size());
    for (int k = 0; k < count; ++k) {
      auto r = std::make_unique<SplineNodeParameters>();
      Base(*r, name, nodes[k], engine::Quaternion::Identity());
      r->scale = scale;
      r->hasPrevious = k > 0;
      if (r->hasPrevious) r->previousIndex = {number_, first + k - 1};
      r->hasNext = k + 1 < count;
      if (r->hasNext) r->nextIndex = {number_, first + k + 1};
      records_.push_back(std::move(r));
    }
  }

  void Breakable(std::string_view name, engine::Vector3 position) {
    auto r = std::make_unique<Parameters>();
    Base(*r, name, position, engine::Quaternion::Identity());
    records_.push_back(std::move(r));
  }

  void Trigger(std::string_view name, engine::Vector3 position, engine::Vector3 scale,
               std::string enter, std::string exit) {
    auto r = std::make_unique<TriggerParameters>();
    Base(*r, name, position, engine::Quaternion::Identity());
    r->scale = scale;
    r->onEnterEvent = std::move(enter);
    r->onExitEvent = std::move(exit);
    r->color = {1, 0, 0, 0.5f};
    records_.push_back(std::move(r));
  }

  void Spawn(std::string_view name, engine::Vector3 position, engine::Quaternion rotation,
             std::string locationName) {
    auto r = std::make_unique<SpawnLocationParameters>();
    Base(*r, name, position, rotation);
    r->locationName = std::move(locationName);
    records_.push_back(std::move(r));
  }

  // A named marker; clients show the name where it stands.
  void Marker(std::string_view name, engine::Vector3 position, std::string locationName) {
    auto r = std::make_unique<MapMarkerParameters>();
    Base(*r, name, position, engine::Quaternion::Identity());
    r->locationName = std::move(locationName);
    records_.push_back(std::move(r));
  }

  // A sound source heard within its distances.
  void Audio(std::string_view name, engine::Vector3 position, float minDistance, float maxDistance,
             float volume) {
    auto r = std::make_unique<AudioPlayerParameters>();
    Base(*r, name, position, engine::Quaternion::Identity());
    r->minDistance = minDistance;
    r->maxDistance = maxDistance;
    r->volume = volume;
    records_.push_back(std::move(r));
  }

  // An entity of a shipped template, placed as it is.
  void Entity(std::string_view name, engine::Vector3 position,
              engine::Quaternion rotation = engine::Quaternion::Identity()) {
    auto r = std::make_unique<EntityParameters>();
    Base(*r, name, position, rotation);
    records_.push_back(std::move(r));
  }

  // An entity with an inventory and its loot (a shop: its stock and what
  // it deals in), by item name.
  void Stocked(std::string_view name, engine::Vector3 position, engine::Quaternion rotation,
               const std::vector<EntityParameters::ItemOption>& loot) {
    auto r = std::make_unique<EntityParameters>();
    Base(*r, name, position, rotation);
    r->CaptureItemOptions(loot);
    records_.push_back(std::move(r));
  }

  // Transports
  void Transport(std::string_view name, engine::Vector3 position, engine::Quaternion rotation,
                 bool forSale) {
    auto r = std::make_unique<TransportParameters>();
    Base(*r, name, position, rotation);
    r->forSale = forSale;
    records_.push_back(std::move(r));
  }

  // A door of a shipped template; its link to the other door is made once
  // every place is laid out (LinkDoors).
  void Door(std::string_view name, engine::Vector3 position, engine::Quaternion rotation) {
    auto r = std::make_unique<DoorParameters>();
    Base(*r, name, position, rotation);
    records_.push_back(std::move(r));
  }

  void Apartment(std::string_view name, engine::Vector3 position, engine::Quaternion rotation,
                 int32_t price) {
    auto r = std::make_unique<ApartmentParameters>();
    Base(*r, name, position, rotation);
    r->value = price;
    records_.push_back(std::move(r));
  }

  void Waypoint(std::string_view name, engine::Vector3 position, std::vector<ChildIndex> links) {
    auto r = std::make_unique<WaypointParameters>();
    Base(*r, name, position, engine::Quaternion::Identity());
    r->neighborIndices = std::move(links);
    records_.push_back(std::move(r));
  }

  // Zones: a record made elsewhere.
  void Add(std::unique_ptr<Parameters> record) { records_.push_back(std::move(record)); }

 private:
  void Base(Parameters& r, std::string_view name, engine::Vector3 position,
            engine::Quaternion rotation) const {
    r.index = Util::GetPrefabIndex(name);
    r.placeIndex = number_;
    r.position = position;
    r.rotation = rotation;
  }

  int number_;
  std::vector<std::unique_ptr<Parameters>>& records_;
  std::size_t first_;
};

}  // namespace qw::tools
