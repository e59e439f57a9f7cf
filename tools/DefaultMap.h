// The default map, content/Maps/Default.qwm, as records and as map-file
// text, built from the world layer's own records and line writer so the
// file cannot drift from the format the reader expects.
//
// The exterior (place 0): the ground, a grid of roads (5 x 5 crossings 80 m
// apart, straight pieces between them), one building per block, a vehicle
// waypoint on every crossing linked both ways to the neighbouring crossings,
// and a player waypoint on a sidewalk corner of every crossing linked the
// same way; east of the grid a heightmap hill, a curving road of three
// nodes with three breakable barriers beside it, and a trigger over the
// hill raising "EnterHill" and "LeaveHill". The interior (place 1): a floor, four walls and a loop
// of player waypoints. Grows as entity families land (zones, doors, shops, spawn points).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "world/Parameters.h"

namespace qw::tools {

std::vector<std::unique_ptr<Parameters>> DefaultMapRecords();
// One line per record, each followed by a line end.
std::string DefaultMapText();

}  // namespace qw::tools
