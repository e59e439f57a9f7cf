// Stand-in for the custom data bag that a foundation issue is building;
// replaced by the real header once it lands on main.
#pragma once

#include <any>
#include <map>
#include <string>

namespace qw {

class CustomData {
 public:
  std::map<std::string, std::any> Data;
};

}  // namespace qw
