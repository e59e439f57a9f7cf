// The labels of an actionable's actions, all of them or those shown now.
#pragma once

#include <string>
#include <vector>

#include "entities/core/ClActionable.h"

namespace qw::test {

inline std::vector<std::string> Labels(ClActionable& c) {
  std::vector<std::string> out;
  for (const ActionInfo& a : c.Actions()) out.push_back(a.translation.Text());
  return out;
}

inline std::vector<std::string> Shown(ClActionable& c) {
  std::vector<std::string> out;
  for (const ActionInfo& a : c.Actions())
    if (a.Shown()) out.push_back(a.translation.Text());
  return out;
}

}  // namespace qw::test
