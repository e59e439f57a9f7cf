// The entity property records: the data-only components that templates of
// custom asset packs carry in place of the game's scripts, one per script,
// named after it with "Properties" appended and holding its template
// settings under the same field names. The list is generated once from
// two tables, the fields each script class adds and the shared class tree
// (the server and client trees run parallel to it): a record's fields are
// those of every class of its script's chain, top first. Loading a pack
// copies a record's values into its script's half of the template, where
// the script's own field list (VisitFields) reads them. Any thread after
// the first call (the list is built on first use and never changes).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qw {

// The four bases: the shared, server and client part of an entity, and a
// map-stored script that is not an entity.
enum class RecordBase { Sh, Sv, Cl, Se };

struct RecordField {
  std::string name;
  std::string type;  // "float32", "ShReference", "array of Grip", ...
  // A template reference: the record holds an ShReference (a template name
  // or "self") where the script holds the template.
  bool reference() const { return type == "ShReference"; }
};

struct PropertyRecordClass {
  std::string name;    // "ShGunProperties"
  RecordBase base;     // ShProperties, SvProperties, ClProperties, SeProperties
  std::string script;  // "ShGun"; empty when no script class exists
  std::vector<RecordField> fields;
};

class PropertyRecords {
 public:
  static constexpr std::string_view kSuffix = "Properties";
  // The record without a script: loading adds nothing for it.
  static constexpr std::string_view kModRecord = "SerializedModProperties";

  // Every record class: three per stem of the entity tree (shared, server,
  // client), then the map-object records.
  static const std::vector<PropertyRecordClass>& All();
  static const PropertyRecordClass* Find(std::string_view name);
  // The 62 stems of the entity tree ("Aircraft" ... "Wheeled").
  static const std::vector<std::string>& Stems();
  // "ShTransportProperties" -> "ShTransport"; unchanged without the suffix.
  static std::string SerializedScriptFromProperty(std::string_view recordName);
  // "ShTransport" -> "ShTransportProperties".
  static std::string PropertyScriptFromEntity(std::string_view scriptName);
  // The script classes from the top of the chain down to the class itself
  // ("Serialized", "ShEntity", ..., "ShGun"); empty for an unknown class.
  static std::vector<std::string> ScriptChain(std::string_view scriptName);
};

}  // namespace qw
