// The console holder: created first at start-up and given the server
// manager once the transport host is open. The server takes no console
// input, so nothing reads it; it exists for plugins that look for it.
// Main thread only.
#pragma once

#include "engine/state/ProcessState.h"
#include "foundation/SceneSingleton.h"

namespace qw {

class SvManager;

class ConsoleHandler : public SceneSingleton<ConsoleHandler> {
 public:
  static inline class SvManager*& SvManager =
      engine::ProcessWide<class SvManager*>("ConsoleHandler::SvManager");
};

}  // namespace qw
