// A large generated map for load runs, never shipped: about 3 km by 3 km
// of ground with a grid of roads (21 x 21 crossings 150 m apart, straight
// pieces between them), a building on every block and a spawn point on a
// pavement corner of every block, so players start spread over the whole
// town. The load tool writes it as "Large" (bench_load --large).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "world/Parameters.h"

namespace qw::tools {

// The spacing of its crossings and their count along each side.
inline constexpr int kLargeMapSpacing = 150;
inline constexpr int kLargeMapGrid = 21;

std::vector<std::unique_ptr<Parameters>> LargeMapRecords();
// One line per record, each followed by a line end.
std::string LargeMapText();

}  // namespace qw::tools
