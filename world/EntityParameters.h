// The map records of entities: the base entity record with the server
// half's free text and loot options, and the records of players,
// scalables, doors, apartments, triggers and transports. Entities reach
// clients as entities, never in the client map stream, so these records
// have no stream form of their own. The entity classes capture them
// (Serialized::Parameters) and apply their kind values
// (Serialized::ApplyParameters); the records themselves apply the place,
// the pose and, for scalables, the scale of the entity's main transform.
// Main thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Enums.h"
#include "world/Parameters.h"

namespace qw {

class EntityParameters : public Parameters {
  QW_RECORD(EntityParameters)
 public:
  std::string data;
  // Present only for entities that have an inventory.
  std::vector<SerializedItemOption> itemOptions;

  EntityParameters() = default;
  using Parameters::Parameters;

  // One loot option as the server half keeps it: the item's name.
  struct ItemOption {
    std::string itemName;
    float chance = 0;
    int32_t minCount = 0;
    int32_t maxCount = 0;
    bool operator==(const ItemOption&) const = default;
  };

  template <class V>
  void VisitFields(V& v) {
    Parameters::VisitFields(v);
    v("data", data);
    v("itemOptions", itemOptions);
  }
  const char* EditorType() const override { return "pb_EntityEditor"; }

  // The record's loot options by item name, in order. itemName gives the
  // name of the item template registered under an index, or none; an
  // option without one logs "[SM] Invalid inventory item: {0} {1}" (the
  // object's name and world position) and is dropped.
  std::vector<ItemOption> ResolveItemOptions(
      const engine::GameObject& object,
      const std::function<std::optional<std::string>(int32_t)>& itemName) const;
  // The record's options from the server half's list (name hashes).
  void CaptureItemOptions(const std::vector<ItemOption>& options);
};

class PlayerParameters : public EntityParameters {
  QW_RECORD(PlayerParameters)
 public:
  bool stop = false;

  PlayerParameters() = default;
  using EntityParameters::EntityParameters;

  template <class V>
  void VisitFields(V& v) {
    EntityParameters::VisitFields(v);
    v("stop", stop);
  }
  const char* EditorType() const override { return "pb_PlayerEditor"; }
};

class ScalableParameters : public EntityParameters {
  QW_RECORD(ScalableParameters)
 public:
  engine::Vector3 scale{1, 1, 1};  // local scale of the entity's mainT

  ScalableParameters() = default;
  using EntityParameters::EntityParameters;

  template <class V>
  void VisitFields(V& v) {
    EntityParameters::VisitFields(v);
    v("scale", scale);
  }
  bool UpdateObject(engine::GameObject& object, MapScene& scene) const override;
  const char* EditorType() const override { return "pb_ScalableEditor"; }
};

class DoorParameters : public ScalableParameters {
  QW_RECORD(DoorParameters)
 public:
  bool hasKey = false;
  int32_t keyIndex = 0;
  bool hasOther = false;
  ChildIndex otherIndex;

  DoorParameters() = default;
  using ScalableParameters::ScalableParameters;

  template <class V>
  void VisitFields(V& v) {
    ScalableParameters::VisitFields(v);
    v("hasKey", hasKey);
    v("keyIndex", keyIndex);
    v("hasOther", hasOther);
    v("otherIndex", otherIndex);
  }
  const char* EditorType() const override { return "pb_DoorEditor"; }

  // Defers the link to the other door until the map is placed: the action
  // gets the Serialized found at otherIndex (the door class checks that it
  // is a door, else it links none). Nothing without hasOther.
  void LinkOther(MapScene& scene, std::function<void(Serialized*)> action) const;
};

class ApartmentParameters : public DoorParameters {
  QW_RECORD(ApartmentParameters)
 public:
  // A stored limit of 0 applies as this.
  static constexpr int32_t kDefaultLimit = 100;

  int32_t value = 0;  // price
  int32_t limit = 0;  // placed-item limit

  ApartmentParameters() = default;
  using DoorParameters::DoorParameters;

  template <class V>
  void VisitFields(V& v) {
    DoorParameters::VisitFields(v);
    v("value", value);
    v("limit", limit);
  }
  // The limit the apartment takes from the record.
  int32_t AppliedLimit() const { return limit == 0 ? kDefaultLimit : limit; }
  const char* EditorType() const override { return "pb_ApartmentEditor"; }
};

// The tint of a trigger volume, 0 to 1 per channel; a map line holds it as
// {"r", "g", "b", "a"}.
struct RecordColor {
  float r = 0, g = 0, b = 0, a = 1;
  bool operator==(const RecordColor&) const = default;
  template <class V>
  void VisitFields(V& v) {
    v("r", r);
    v("g", g);
    v("b", b);
    v("a", a);
  }
};

class TriggerParameters : public ScalableParameters {
  QW_RECORD(TriggerParameters)
 public:
  std::string onEnterEvent;
  std::string onExitEvent;
  RecordColor color;

  TriggerParameters() = default;
  using ScalableParameters::ScalableParameters;

  template <class V>
  void VisitFields(V& v) {
    ScalableParameters::VisitFields(v);
    v("onEnterEvent", onEnterEvent);
    v("onExitEvent", onExitEvent);
    v("color", color);
  }
  const char* EditorType() const override { return "pb_TriggerEditor"; }
};

class TransportParameters : public EntityParameters {
  QW_RECORD(TransportParameters)
 public:
  bool forSale = false;  // the transport's state is ForSale

  TransportParameters() = default;
  using EntityParameters::EntityParameters;

  template <class V>
  void VisitFields(V& v) {
    EntityParameters::VisitFields(v);
    v("forSale", forSale);
  }
  const char* EditorType() const override { return "pb_TransportEditor"; }

  // A transport saved Locked loads Unlocked; only ForSale survives.
  EntityState AppliedState() const {
    return forSale ? EntityState::ForSale : EntityState::Unlocked;
  }
  void CaptureState(EntityState state) { forSale = state == EntityState::ForSale; }
};

}  // namespace qw
