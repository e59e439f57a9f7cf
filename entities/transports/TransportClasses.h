// Registers the transport classes (shared, server and client halves of
// every vehicle kind) under their type names, so templates build them.
// Called once at start-up (and by tests). Main thread only.
#pragma once

namespace qw {

void RegisterTransportClasses();

}  // namespace qw
