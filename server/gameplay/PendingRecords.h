// Stand-ins for shared records that the foundation issues are building
// (GroupIndex, CharacterType, WaypointType, InventoryStruct, CustomData);
// replaced by the real headers once they land on main.
#pragma once

#include <any>
#include <map>
#include <string>

namespace qw {

enum class GroupIndex : int { Citizen = 0, Criminal = 1, LawEnforcement = 2, Prisoner = 3, Gang = 4 };
enum class CharacterType : int { All = -1, Human = 0, Mob = 1 };
enum class WaypointType : int { Player = 0, Vehicle = 1, Aircraft = 2, Boat = 3 };

struct InventoryStruct {
  std::string itemName;
  int count = 0;
};

class CustomData {
 public:
  std::map<std::string, std::any> Data;
};

}  // namespace qw
