#include "foundation/WorldBuilderHooks.h"

namespace qw {

namespace {
WorldBuilderHooks* installed = nullptr;
}

WorldBuilderHooks* WorldBuilderHooks::Current() { return installed; }
void WorldBuilderHooks::Install(WorldBuilderHooks* hooks) { installed = hooks; }

}  // namespace qw
