// The process-wide registry of named custom events: one handler per name,
// names compared exactly (letter case counts). Map triggers, offered self
// and entity actions and plugins raise them by name; a name that is not
// registered does nothing. The plugin host adds the methods that plugins
// mark as custom targets, under the method's name; plugins may add and
// remove names at any time. A handler's failure or an argument mismatch
// propagates to the caller of Exec or Get. Main thread; no lock.
#pragma once

#include <any>
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "server/plugin/EventHandler.h"

namespace qw {

class EventsHandler {
 public:
  using Registry = std::map<std::string, std::shared_ptr<const EventHandler>, std::less<>>;

  // False, changing nothing, when the name is taken: the first one stays.
  static bool Add(std::string eventName, EventHandler handler);
  // Under the handler's own (method) name.
  static bool Add(EventHandler handler);
  static bool Remove(std::string_view eventName);
  static bool IsRegistered(std::string_view eventName);

  static void Exec(std::string_view eventName, EventArgs args);
  template <class... A>
  static void Exec(std::string_view eventName, const A&... args) {
    const std::array<EventArg, sizeof...(A)> list{ToEventArg(args)...};
    Exec(eventName, EventArgs(list.data(), list.size()));
  }

  // The handler's result; empty for a name that is not registered or a
  // handler that returns nothing.
  static std::any Get(std::string_view eventName, EventArgs args);
  // The result as a T: nullopt for none, an EventArgumentError for a result
  // of another type.
  template <class T, class... A>
  static std::optional<T> Get(std::string_view eventName, const A&... args) {
    const std::array<EventArg, sizeof...(A)> list{ToEventArg(args)...};
    return ResultAs<T>(Get(eventName, EventArgs(list.data(), list.size())), eventName);
  }
  template <class T>
  static std::optional<T> ResultAs(const std::any& result, std::string_view eventName) {
    if (!result.has_value()) return std::nullopt;
    if (const T* value = std::any_cast<T>(&result)) return *value;
    throw EventArgumentError("the handler of " + std::string(eventName) + " answered " +
                             TypeName(result.type()) + ", not " + TypeName(typeid(T)));
  }

  static const Registry& RegisteredEvents();
  // Empties the registry (tests).
  static void Clear();
};

}  // namespace qw
