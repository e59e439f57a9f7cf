// The menu templates by name ("mainMenu", "textMenu", ...): each makes the
// menu's object under the interface's object, adds its component and lets
// it build its elements. The interface manager fills it at creation; tests
// may add their own. Main thread only.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "engine/core/GameObject.h"

namespace qw {

class Menu;

class MenuRegistry {
 public:
  using Factory = std::function<Menu*(engine::GameObject& object)>;

  template <class M>
  void Register(const std::string& name) {
    factories_[name] = [](engine::GameObject& o) -> Menu* { return o.AddComponent<M>(); };
  }
  bool Has(const std::string& name) const { return factories_.count(name) != 0; }
  // Adds the menu component to the object; null for an unknown name.
  Menu* Make(const std::string& name, engine::GameObject& object) const {
    auto it = factories_.find(name);
    return it == factories_.end() ? nullptr : it->second(object);
  }

 private:
  std::map<std::string, Factory> factories_;
};

}  // namespace qw
