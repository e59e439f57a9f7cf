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

#include <string>
#include <vector>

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

  template <class V>
  void VisitFields(V& v) {
    Parameters::VisitFields(v);
    v("data", data);
    v("itemOptions", itemOptions);
  }
  const char* EditorType() const override { return "pb_EntityEditor"; }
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
};

}  // namespace qw
