/*
 * Both calls forward to one shared ProcessState; read the leaks before resetting them.
 */
#include "tests/support/CleanProcess.h"

#include "engine/state/ProcessState.h"

namespace qw::test {

std::vector<std::string> ProcessStateLeaks() { return engine::ProcessState::Get().Changed(); }

void ResetProcessState() { engine::ProcessState::Get().Reset(); }

}  // namespace qw::test
