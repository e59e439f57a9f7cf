// The process-wide state of the program back as a fresh process has it:
// every piece of it is held by engine::ProcessState (engine/state), which
// resets them all. The test program runs it after every test, so each test
// starts from a clean world whether CTest runs it alone or the program runs
// all of them in one process. Main thread only.
#pragma once

#include <string>
#include <vector>

namespace qw::test {

// What was not as a fresh process has it, by name; empty when clean.
std::vector<std::string> ProcessStateLeaks();
void ResetProcessState();

}  // namespace qw::test
