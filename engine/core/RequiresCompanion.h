// Mixed into a component class that needs another component on the same
// object to work (a cloth needs its skinned renderer). When an object is
// stripped, such components go before the ones they depend on.
#pragma once

namespace qw::engine {

class RequiresCompanion {
 public:
  virtual ~RequiresCompanion() = default;
};

}  // namespace qw::engine
