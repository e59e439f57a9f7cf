// The process-wide registry of numbered game event handlers: event number
// to its DelegateContainer, created when the first handler of that number is
// added. Any number may be used. The plugin host fills it while plugins load;
// plugins may add and remove handlers at any time. Raising an event without
// handlers does nothing; the raiser never learns what the handlers did, but
// a handler's failure propagates to it.
//
// Raisers below the gameplay layer go through GameEvents (foundation/),
// which the plugin host connects to this registry. Main thread; no lock.
#pragma once

#include <array>
#include <map>
#include <memory>

#include "foundation/GameSourceEvent.h"
#include "server/plugin/DelegateContainer.h"

namespace qw {

class GameSourceHandler {
 public:
  using Registry = std::map<int, std::shared_ptr<DelegateContainer>>;

  static void Add(int eventID, EventHandler handler, ExecutionMode executionMode);
  static void Add(GameSourceEvent event, EventHandler handler, ExecutionMode executionMode) {
    Add(static_cast<int>(event), std::move(handler), executionMode);
  }
  // Drops every handler of the event, of every mode; true when it had any.
  static bool Remove(int eventID);
  static bool Remove(GameSourceEvent event) { return Remove(static_cast<int>(event)); }

  static void Exec(int eventID, EventArgs args);
  template <class... A>
  static void Exec(int eventID, const A&... args) {
    const std::array<EventArg, sizeof...(A)> list{ToEventArg(args)...};
    Exec(eventID, EventArgs(list.data(), list.size()));
  }
  template <class... A>
  static void Exec(GameSourceEvent event, const A&... args) {
    Exec(static_cast<int>(event), args...);
  }

  static const Registry& RegisteredEvents();
  // Empties the registry (tests).
  static void Clear();
};

}  // namespace qw
