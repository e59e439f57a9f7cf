// A field of an entity property record that names an entity template; "self"
// stands for the object receiving the properties. The subclass names the kind
// of component the field resolves to when the properties are copied onto an
// object: ShReference an ShEntity, ClReference a ClEntity, SvReference an
// SvEntity (the scene manager's copy does the resolving). Plain data.
#pragma once

#include <string>
#include <string_view>

namespace qw {

class Reference {
 public:
  static constexpr std::string_view self = "self";

  Reference() = default;
  explicit Reference(std::string entityName_) : entityName(std::move(entityName_)) {}
  virtual ~Reference() = default;
  Reference(const Reference&) = default;
  Reference& operator=(const Reference&) = default;

  bool IsSelf() const { return entityName == self; }

  template <class V>
  void VisitFields(V& v) {
    v("entityName", entityName);
  }

  std::string entityName;
};

class ShReference : public Reference {
 public:
  using Reference::Reference;
};
class ClReference : public Reference {
 public:
  using Reference::Reference;
};
class SvReference : public Reference {
 public:
  using Reference::Reference;
};

}  // namespace qw
