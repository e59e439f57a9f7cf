/*
 * Expands the event list into a compile-time count check and a number-to-name switch.
 */
#include "foundation/GameSourceEvent.h"

namespace qw {

namespace {

#define QW_EVENT_COUNT(name, id) +1
static_assert(0 QW_GAME_SOURCE_EVENTS(QW_EVENT_COUNT) == kGameSourceEventCount);
#undef QW_EVENT_COUNT

}  // namespace

std::string_view GameSourceEventName(int eventID) {
  switch (eventID) {
#define QW_EVENT_CASE(name, id) \
  case id:                      \
    return #name;
    // Two rows sharing a number stop the build as duplicate cases.
    QW_GAME_SOURCE_EVENTS(QW_EVENT_CASE)
#undef QW_EVENT_CASE
  }
  return {};
}

}  // namespace qw
