// The jail volume of a map: a map object on the server only (and in the
// world builder), whose template carries the trigger volume. The server
// collects the map's jails when it post-processes the map; what happens to
// a prisoner who leaves it comes with the zones. Main thread only.
#pragma once

#include <memory>

#include "world/Serialized.h"

namespace qw {

class Jail : public Serialized {
 public:
  bool SendInitial() const override { return false; }
  std::unique_ptr<qw::Parameters> Parameters() const override;
};

}  // namespace qw
