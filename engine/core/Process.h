// Starting another program: used by the client to start its single-player
// server. The child is not watched afterwards, only reaped once it ends
// (by a thread of its own that touches nothing else). Main thread only.
#pragma once

#include <string>
#include <vector>

namespace qw::engine {

// Starts program with the arguments (no shell: each one is passed as it
// is) at a raised priority where the system allows it; false when it cannot
// be started. hidden has no meaning on a platform without console windows.
bool StartProcess(const std::string& program, const std::vector<std::string>& args, bool hidden);

}  // namespace qw::engine
