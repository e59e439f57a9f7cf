// The base of everything that offers a context menu of actions: client
// entities and the interface's list buttons. The list is built once, on
// first need, and reused. Main thread only, on a client.
#pragma once

#include <optional>
#include <vector>

#include "engine/core/Component.h"
#include "entities/core/ActionInfo.h"

namespace qw {

class ClActionable : public engine::Component {
 public:
  // Null until a menu first needs it.
  std::optional<std::vector<ActionInfo>> actions;

  // Fills actions; empty here.
  virtual void RefreshActions() {}
  // Set-up hook; empty here.
  virtual void Initialize() {}

  // The list, built on first use.
  std::vector<ActionInfo>& Actions() {
    if (!actions) {
      actions.emplace();
      RefreshActions();
    }
    return *actions;
  }
};

}  // namespace qw
