// The gameplay modules' classes that lower layers make by name: the
// missions and votes, into the shared manager's factories. The server
// calls it before its shared manager is made. Main thread only.
#pragma once

namespace qw {

void RegisterMissionsAndVotes();

}  // namespace qw
