// The process-wide state of the program (role flags, the shared message
// buffers, the registries of classes, entities and event handlers, the
// installed plugin host and event sink, the current managers' links, folder
// overrides, clocks, queued main-thread work, ...) back as a fresh process
// has it. The test program runs it after every test, so each test starts
// from a clean world whether CTest runs it alone or the program runs all of
// them in one process. Main thread only.
#pragma once

#include <string>
#include <vector>

namespace qw::test {

// Notes the folders as the fresh process has them; before the first test.
void NoteFreshProcessState();
// What was not as a fresh process has it, by name; empty when clean.
std::vector<std::string> ProcessStateLeaks();
void ResetProcessState();

}  // namespace qw::test
