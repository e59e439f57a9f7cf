// Which record a template's objects are stored as, and whether they travel
// in the client map stream. The kind follows from the class of the
// template's map-stored script (its class chain, most derived first): the
// first class of the chain that the table names decides. A template
// without such a script is a plain prop (PrefabParameters, streamed).
// The kind is known even for classes that are not built yet, so their
// lines are read, kept and streamed with the right fields. Record classes
// are made by name through the class registry. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "world/Parameters.h"

namespace qw {

struct RecordKind {
  const char* className;   // short class name of the script
  const char* recordType;  // record class name
  bool sendInitial;
};

class RecordKinds {
 public:
  // The kind of a plain prop.
  static const RecordKind& Prop();
  // The kind for a script's class chain (names may carry a namespace
  // prefix, "Quenwick.Entities.ShDoor"); Prop() when none matches.
  static const RecordKind& ForChain(const std::vector<std::string>& chain);
  // A new empty record of the named class; null for an unknown name.
  static std::unique_ptr<Parameters> Create(const std::string& recordType);
  // The record classes by name, registered once.
  static const std::vector<std::string>& RecordTypes();
  // The class name without its namespace prefix.
  static std::string_view ShortName(std::string_view className);
};

}  // namespace qw
