// A labelled choice (LabelID) and the same with a kind (TypeLabelID): the
// event actions a template offers and the entries of option and action lists
// the server sends to clients as JSON text, whose member names are the field
// names. Plain data; any thread.
#pragma once

#include <string>

namespace qw {

struct LabelID {
  LabelID() = default;
  LabelID(std::string label_, std::string ID_) : label(std::move(label_)), ID(std::move(ID_)) {}
  bool operator==(const LabelID&) const = default;

  template <class V>
  void VisitFields(V& v) {
    v("label", label);
    v("ID", ID);
  }

  std::string label;
  std::string ID;
};

struct TypeLabelID {
  TypeLabelID() = default;
  TypeLabelID(std::string type_, std::string label_, std::string ID_)
      : type(std::move(type_)), label(std::move(label_)), ID(std::move(ID_)) {}
  bool operator==(const TypeLabelID&) const = default;

  template <class V>
  void VisitFields(V& v) {
    v("type", type);
    v("label", label);
    v("ID", ID);
  }

  std::string type;
  std::string label;
  std::string ID;
};

}  // namespace qw
