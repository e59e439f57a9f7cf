// One category of the world builder's layers: the entity class it covers
// (its registered type name; empty for the objects that carry no script), a
// name and its visibility. The scene manager builds the list and sets
// onChange to re-apply the categories' visibility. Main thread only.
#pragma once

#include <functional>
#include <string>

namespace qw {

class LayerType {
 public:
  LayerType() = default;
  LayerType(std::string type_, std::string name_, std::function<void()> onChange_ = {})
      : type(std::move(type_)), name(std::move(name_)), onChange(std::move(onChange_)) {}

  // Stores the flag and has the visibility re-applied.
  void ChangeSetting(bool visible_) {
    visible = visible_;
    if (onChange) onChange();
  }

  std::string type;  // class name, e.g. "Quenwick.Entities.ShEntity"; empty: none
  std::string name;
  bool visible = true;
  std::function<void()> onChange;
};

}  // namespace qw
