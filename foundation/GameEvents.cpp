#include "foundation/GameEvents.h"

#include <atomic>

#include "engine/state/ProcessState.h"

namespace qw {

namespace {
// Atomic because ManagerReadGroups may be raised from a watcher's thread.
std::atomic<GameEventSink*> installedSink{nullptr};
const bool sinkJoined = (engine::ProcessPiece(
                             "GameEvents sink", [] { installedSink.store(nullptr); },
                             [] { return installedSink.load() != nullptr; }),
                         true);
}  // namespace

GameEventSink* GameEvents::SetSink(GameEventSink* sink) { return installedSink.exchange(sink); }

GameEventSink* GameEvents::Sink() { return installedSink.load(std::memory_order_acquire); }

}  // namespace qw
