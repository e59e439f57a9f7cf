/*
 * Keeps one shared handler per exact name in a process-wide map; Exec and Get both look the name
 * up, hold the handler and call it, and differ only in whether the result is passed back.
 */
#include "server/plugin/EventsHandler.h"

#include "engine/state/ProcessState.h"

namespace qw {

namespace {
// Never destroyed, for the same reason as the numbered registry.
EventsHandler::Registry& Names() {
  static auto& registry = engine::ProcessWide<EventsHandler::Registry>("EventsHandler registry");
  return registry;
}

std::shared_ptr<const EventHandler> Find(std::string_view eventName) {
  auto& names = Names();
  auto it = names.find(eventName);
  // Returns a copy of the shared pointer, so the handler outlives an erase or a Clear made during
  // its own call.
  return it == names.end() ? nullptr : it->second;
}
}  // namespace

bool EventsHandler::Add(std::string eventName, EventHandler handler) {
  auto& names = Names();
  if (names.find(eventName) != names.end()) return false;
  names.emplace(std::move(eventName), std::make_shared<const EventHandler>(std::move(handler)));
  return true;
}

bool EventsHandler::Add(EventHandler handler) {
  // Copied first: the handler is moved in the same call and the order of arguments is unspecified,
  // so its name could already be gone.
  std::string name = handler.Name();
  return Add(std::move(name), std::move(handler));
}

bool EventsHandler::Remove(std::string_view eventName) {
  auto& names = Names();
  // The map's std::less<> lets a string_view be looked up without building a string.
  auto it = names.find(eventName);
  if (it == names.end()) return false;
  names.erase(it);
  return true;
}

bool EventsHandler::IsRegistered(std::string_view eventName) {
  return Names().find(eventName) != Names().end();
}

void EventsHandler::Exec(std::string_view eventName, EventArgs args) {
  // Held while it runs, so it may remove its own name.
  if (auto handler = Find(eventName)) (*handler)(args);
}

std::any EventsHandler::Get(std::string_view eventName, EventArgs args) {
  if (auto handler = Find(eventName)) return (*handler)(args);
  return {};
}

const EventsHandler::Registry& EventsHandler::RegisteredEvents() { return Names(); }

void EventsHandler::Clear() { Names().clear(); }

}  // namespace qw
