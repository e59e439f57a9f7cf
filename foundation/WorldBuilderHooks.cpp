/*
 * Holds the process-wide pointer to the installed hooks; Install only swaps it and never deletes
 * the previous one.
 */
#include "foundation/WorldBuilderHooks.h"

#include "engine/state/ProcessState.h"

namespace qw {

namespace {
WorldBuilderHooks*& installed = engine::ProcessWide<WorldBuilderHooks*>("WorldBuilderHooks");
}

WorldBuilderHooks* WorldBuilderHooks::Current() { return installed; }
void WorldBuilderHooks::Install(WorldBuilderHooks* hooks) { installed = hooks; }

}  // namespace qw
