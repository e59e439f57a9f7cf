#include "foundation/GameEvents.h"

#include <atomic>

namespace qw {

namespace {
// Atomic because ManagerReadGroups may be raised from a watcher's thread.
std::atomic<GameEventSink*> installedSink{nullptr};
}  // namespace

GameEventSink* GameEvents::SetSink(GameEventSink* sink) { return installedSink.exchange(sink); }

GameEventSink* GameEvents::Sink() { return installedSink.load(std::memory_order_acquire); }

}  // namespace qw
