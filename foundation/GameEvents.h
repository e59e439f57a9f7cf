// How code below the gameplay layer (world, entities, server, server player)
// raises game events without including it: GameEvents::Raise builds the
// argument list on the stack and hands it to the installed sink, which the
// plugin host connects to the event registries at start-up. With no sink
// installed an event goes nowhere, exactly like an event without handlers.
// Tests install their own sink to capture what is raised.
//
//   GameEvents::Raise(GameSourceEvent::PlayerGlobalChatMessage, player, text);
//   GameEvents::RaiseCustom(trigger->enterEvent, trigger, entity);
//
// A handler's failure (including an argument mismatch) propagates out of
// Raise to the raiser. Main thread, like the registries behind it.
#pragma once

#include <any>
#include <array>
#include <string_view>

#include "foundation/EventArg.h"
#include "foundation/GameSourceEvent.h"

namespace qw {

class GameEventSink {
 public:
  virtual ~GameEventSink() = default;
  virtual void Exec(int eventID, EventArgs args) = 0;
  virtual void ExecCustom(std::string_view eventName, EventArgs args) = 0;
  // The named handler's result; empty when the name is not registered or the
  // handler returns nothing.
  virtual std::any GetCustom(std::string_view eventName, EventArgs args) = 0;
};

class GameEvents {
 public:
  // nullptr disconnects. Returns the sink that was installed before.
  static GameEventSink* SetSink(GameEventSink* sink);
  static GameEventSink* Sink();

  template <class... A>
  static void Raise(GameSourceEvent event, const A&... args) {
    if (GameEventSink* sink = Sink()) {
      const std::array<EventArg, sizeof...(A)> list{ToEventArg(args)...};
      sink->Exec(static_cast<int>(event), EventArgs(list.data(), list.size()));
    }
  }
  template <class... A>
  static void RaiseCustom(std::string_view eventName, const A&... args) {
    if (GameEventSink* sink = Sink()) {
      const std::array<EventArg, sizeof...(A)> list{ToEventArg(args)...};
      sink->ExecCustom(eventName, EventArgs(list.data(), list.size()));
    }
  }
  template <class... A>
  static std::any GetCustom(std::string_view eventName, const A&... args) {
    if (GameEventSink* sink = Sink()) {
      const std::array<EventArg, sizeof...(A)> list{ToEventArg(args)...};
      return sink->GetCustom(eventName, EventArgs(list.data(), list.size()));
    }
    return {};
  }
};

}  // namespace qw
