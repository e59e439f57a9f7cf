// The record of one placed map object, and the records of the map objects'
// kinds. A record names the template (its index, the name hash), the place
// it stands in, its world pose and the values of its kind. The same record
// serves the map file line (its fields through VisitFields, base first),
// the client map stream (WriteBytes / ReadBytes, byte for byte as the
// stream is framed), the builder's undo and duplicate, and its inspector
// (EditorType). Entity records live in EntityParameters.h.
//
// A record captures the generic part of an object (place, pose, scale)
// itself and hands the values of its kind to the object's Serialized
// script (Serialized::ApplyParameters), which the classes of each kind
// implement. Records are short-lived values owned by whoever made them.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/io/Json.h"
#include "engine/math/Vector.h"
#include "engine/reflect/Fields.h"
#include "foundation/Buffers.h"
#include "world/ChildIndex.h"

namespace qw {

class MapScene;
class Serialized;

// The stream forms write with the message writer and read with a message
// reader over the stream.
using RecordWriter = Buffers::MyWriter;
using RecordReader = MyReader;

// Declares the per-class plumbing of a record: its type name, a copy, and
// the JSON visitors over its VisitFields list.
#define QW_RECORD(Name)                                                        \
 public:                                                                       \
  static constexpr const char* kTypeName = #Name;                              \
  const char* TypeName() const override { return kTypeName; }                  \
  std::unique_ptr<::qw::Parameters> Clone() const override {                   \
    return std::make_unique<Name>(*this);                                      \
  }                                                                            \
  void ReadFields(engine::JsonReadVisitor& v) override { VisitFields(v); }     \
  void ReadFields(engine::FastJsonReadVisitor& v) override { VisitFields(v); } \
  void WriteFields(engine::JsonWriteVisitor& v) override { VisitFields(v); }

class Parameters {
 public:
  // One loot option of an entity.
  struct SerializedItemOption {
    int32_t optionIndex = 0;  // template index of the item
    float chance = 0;
    int32_t minCount = 0;
    int32_t maxCount = 0;
    bool operator==(const SerializedItemOption&) const = default;
    template <class V>
    void VisitFields(V& v) {
      v("optionIndex", optionIndex);
      v("chance", chance);
      v("minCount", minCount);
      v("maxCount", maxCount);
    }
  };

  static constexpr const char* kTypeName = "Parameters";
  // Stream bytes of the base: index, place index, position, rotation.
  static constexpr int kBaseBytes = 36;

  int32_t index = 0;
  int32_t placeIndex = -1;
  engine::Vector3 position;
  engine::Quaternion rotation;

  Parameters() = default;
  // Captures index, place index and world pose from the object.
  explicit Parameters(const engine::GameObject& object);
  virtual ~Parameters() = default;

  template <class V>
  void VisitFields(V& v) {
    v("index", index);
    v("placeIndex", placeIndex);
    v("position", position);
    v("rotation", rotation);
  }

  virtual const char* TypeName() const { return kTypeName; }
  virtual std::unique_ptr<Parameters> Clone() const { return std::make_unique<Parameters>(*this); }
  virtual void ReadFields(engine::JsonReadVisitor& v) { VisitFields(v); }
  virtual void ReadFields(engine::FastJsonReadVisitor& v) { VisitFields(v); }
  virtual void WriteFields(engine::JsonWriteVisitor& v) { VisitFields(v); }

  // The map file line's object (base keys first), and reading one. A key
  // the class does not have is ignored; a missing key keeps the default.
  // A value of the wrong type throws engine::FieldError.
  virtual engine::Json ToJson() const;
  virtual void FromJson(const engine::Json& line);
  // The same from the fast reader's node of the line.
  virtual void FromJson(const engine::FastJsonNode& line);

  // Applies the record to a placed object of its kind: the place (made on
  // demand, bounded by MapScene::kMaxPlaces), the world pose, and the
  // values of its kind through the object's Serialized script. Returns
  // false, changing nothing, when the place index is out of bounds.
  virtual bool UpdateObject(engine::GameObject& object, MapScene& scene) const;
  // The stream form: every value in order, the template index first.
  virtual void WriteBytes(RecordWriter& w) const;
  // Reads the stream form after the template index. Throws ReadError at
  // the end of the stream.
  virtual void ReadBytes(RecordReader& r);
  // The world builder's editor for the kind.
  virtual const char* EditorType() const { return "pb_BaseEditor"; }

 protected:
  // The object's Serialized script, handed the record's kind values.
  static void ApplyToScript(const Parameters& record, engine::GameObject& object, MapScene& scene);
};

class PrefabParameters : public Parameters {
  QW_RECORD(PrefabParameters)
 public:
  engine::Vector3 scale{1, 1, 1};

  PrefabParameters() = default;
  // Captures the base and the object's local scale.
  explicit PrefabParameters(const engine::GameObject& object);

  template <class V>
  void VisitFields(V& v) {
    Parameters::VisitFields(v);
    v("scale", scale);
  }
  bool UpdateObject(engine::GameObject& object, MapScene& scene) const override;
  void WriteBytes(RecordWriter& w) const override;
  void ReadBytes(RecordReader& r) override;
  const char* EditorType() const override { return "pb_PrefabEditor"; }
};

// A byte array that a map line holds as base64 text (null when absent).
struct PngBytes {
  std::optional<std::vector<uint8_t>> bytes;
  bool operator==(const PngBytes&) const = default;
};
void ToJsonValue(const PngBytes& value, engine::Json& j);
void FromJsonValue(const engine::Json& j, PngBytes& value);

class HeightmapParameters : public PrefabParameters {
  QW_RECORD(HeightmapParameters)
 public:
  // Images longer than the reader accepts (half the receive buffer) never
  // go into a stream: they would leave the reader off its record boundary.
  static constexpr int64_t kMaxStreamedPng = 4194304;

  PngBytes pngBytes;

  HeightmapParameters() = default;
  using PrefabParameters::PrefabParameters;

  template <class V>
  void VisitFields(V& v) {
    PrefabParameters::VisitFields(v);
    v("pngBytes", pngBytes);
  }
  void WriteBytes(RecordWriter& w) const override;
  void ReadBytes(RecordReader& r) override;
  const char* EditorType() const override { return "pb_HeightmapEditor"; }
};

class SplineNodeParameters : public PrefabParameters {
  QW_RECORD(SplineNodeParameters)
 public:
  bool hasPrevious = false;
  ChildIndex previousIndex;
  bool hasNext = false;
  ChildIndex nextIndex;

  SplineNodeParameters() = default;
  using PrefabParameters::PrefabParameters;

  template <class V>
  void VisitFields(V& v) {
    PrefabParameters::VisitFields(v);
    v("hasPrevious", hasPrevious);
    v("previousIndex", previousIndex);
    v("hasNext", hasNext);
    v("nextIndex", nextIndex);
  }
  // Defers the links: previous first, then next, whose action then also
  // rebuilds the node's road (compute), so a mesh is built after its next
  // link is set. Each action gets the Serialized found there.
  void LinkNodes(MapScene& scene, std::function<void(Serialized*)> setPrevious,
                 std::function<void(Serialized*)> setNext) const;
  void WriteBytes(RecordWriter& w) const override;
  void ReadBytes(RecordReader& r) override;
  const char* EditorType() const override { return "pb_SplineNodeEditor"; }
};

class SpeedBoostZoneParameters : public PrefabParameters {
  QW_RECORD(SpeedBoostZoneParameters)
 public:
  float boost = 0;  // forward velocity change, m/s

  SpeedBoostZoneParameters() = default;
  using PrefabParameters::PrefabParameters;

  template <class V>
  void VisitFields(V& v) {
    PrefabParameters::VisitFields(v);
    v("boost", boost);
  }
  void WriteBytes(RecordWriter& w) const override;
  void ReadBytes(RecordReader& r) override;
  const char* EditorType() const override { return "pb_SpeedBoostZoneEditor"; }
};

class AudioPlayerParameters : public Parameters {
  QW_RECORD(AudioPlayerParameters)
 public:
  float maxDistance = 0;
  float minDistance = 0;
  float volume = 0;

  AudioPlayerParameters() = default;
  using Parameters::Parameters;

  template <class V>
  void VisitFields(V& v) {
    Parameters::VisitFields(v);
    v("maxDistance", maxDistance);
    v("minDistance", minDistance);
    v("volume", volume);
  }
  void WriteBytes(RecordWriter& w) const override;
  void ReadBytes(RecordReader& r) override;
  const char* EditorType() const override { return "pb_AudioPlayerEditor"; }
};

class SpawnLocationParameters : public Parameters {
  QW_RECORD(SpawnLocationParameters)
 public:
  std::string locationName;

  SpawnLocationParameters() = default;
  using Parameters::Parameters;

  template <class V>
  void VisitFields(V& v) {
    Parameters::VisitFields(v);
    v("locationName", locationName);
  }
  const char* EditorType() const override { return "pb_SpawnLocationEditor"; }
};

class MapMarkerParameters : public Parameters {
  QW_RECORD(MapMarkerParameters)
 public:
  std::string locationName;

  MapMarkerParameters() = default;
  using Parameters::Parameters;

  template <class V>
  void VisitFields(V& v) {
    Parameters::VisitFields(v);
    v("locationName", locationName);
  }
  void WriteBytes(RecordWriter& w) const override;
  void ReadBytes(RecordReader& r) override;
  const char* EditorType() const override { return "pb_MapMarkerEditor"; }
};

class WaypointParameters : public Parameters {
  QW_RECORD(WaypointParameters)
 public:
  std::vector<ChildIndex> neighborIndices;

  WaypointParameters() = default;
  using Parameters::Parameters;

  template <class V>
  void VisitFields(V& v) {
    Parameters::VisitFields(v);
    v("neighborIndices", neighborIndices);
  }
  const char* EditorType() const override { return "pb_WaypointEditor"; }
};

}  // namespace qw
