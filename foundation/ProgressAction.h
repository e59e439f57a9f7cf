// One timed action of a player: the template name of the tool it must
// hold, a test that says whether it may go on and the deed done when its
// time is up, both given the target entity's ID. The server player keeps
// its built-in ones and makes one per processing-station recipe.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace qw {

struct ProgressAction {
  std::string equipableName;
  std::function<bool(std::int32_t)> TestMethod;
  std::function<void(std::int32_t)> ActionMethod;
};

}  // namespace qw
