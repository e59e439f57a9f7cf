// Holds the map record of an object whose class is not built yet (a
// template naming a script that no code registers), or of a line whose
// template is not registered at all (the "NullObject" placeholder). The
// record is kept as data and written back unchanged, so loading and saving
// a map never loses a line; only the place and pose follow the object when
// it moves. Added by MapReader and ClientMapStream. Main thread only.
#pragma once

#include <memory>

#include "engine/io/Json.h"
#include "world/Parameters.h"
#include "world/Serialized.h"

namespace qw {

class KeptRecord final : public Serialized {
 public:
  // The line as read (for the map file) and the record of its kind (for
  // the stream and for field access).
  engine::Json line;
  std::unique_ptr<qw::Parameters> record;
  bool sendInitial = true;
  // A "NullObject" placeholder: it streams as the placeholder prop it is,
  // so a client builds the same slot.
  bool placeholder = false;

  bool SendInitial() const override { return sendInitial; }
  std::unique_ptr<qw::Parameters> Parameters() const override;
};

// The record a KeptRecord gives: its line with the current place and pose,
// and its kind's stream form.
class KeptParameters final : public Parameters {
 public:
  static constexpr const char* kTypeName = "KeptParameters";
  engine::Json line;
  std::unique_ptr<Parameters> streamed;

  KeptParameters() = default;
  KeptParameters(const KeptParameters& o);
  const char* TypeName() const override { return kTypeName; }
  std::unique_ptr<Parameters> Clone() const override {
    return std::make_unique<KeptParameters>(*this);
  }
  engine::Json ToJson() const override { return line; }
  void FromJson(const engine::Json& j) override;
  // Keeps the line whole: read as a document.
  void FromJson(const engine::FastJsonNode& j) override { FromJson(j.ToJson()); }
  bool UpdateObject(engine::GameObject& object, MapScene& scene) const override;
  void WriteBytes(RecordWriter& w) const override;
  const char* EditorType() const override;
};

}  // namespace qw
