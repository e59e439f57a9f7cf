// The base of the missions (gameplay modules) as the shared manager's
// missions table holds them: the manager, the index and the name. The
// gameplay modules derive their missions from it and register their
// factories with GameplayFactories; a row whose class is not registered
// holds a plain Mission with the same values. Main thread only.
#pragma once

#include <cstdint>
#include <string>

namespace qw {

class ShManager;

class Mission {
 public:
  Mission(ShManager* manager_, uint8_t index_, std::string name_)
      : manager(manager_), index(index_), name(std::move(name_)) {}
  virtual ~Mission() = default;

  ShManager* manager;
  uint8_t index;
  std::string name;
};

}  // namespace qw
