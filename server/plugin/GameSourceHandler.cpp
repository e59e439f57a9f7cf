#include "server/plugin/GameSourceHandler.h"

#include "engine/state/ProcessState.h"

namespace qw {

namespace {
// Never destroyed: handlers hold plugin code, which stays loaded until the
// process ends, and exit-time destruction order across modules is unknown.
GameSourceHandler::Registry& Events() {
  static auto& registry =
      engine::ProcessWide<GameSourceHandler::Registry>("GameSourceHandler registry");
  return registry;
}
}  // namespace

void GameSourceHandler::Add(int eventID, EventHandler handler, ExecutionMode executionMode) {
  auto& slot = Events()[eventID];
  if (!slot) slot = std::make_shared<DelegateContainer>();
  slot->Add(std::move(handler), executionMode);
}

bool GameSourceHandler::Remove(int eventID) { return Events().erase(eventID) != 0; }

void GameSourceHandler::Exec(int eventID, EventArgs args) {
  auto& events = Events();
  auto it = events.find(eventID);
  if (it == events.end()) return;
  // Held, so a handler may remove the event while it runs.
  std::shared_ptr<const DelegateContainer> container = it->second;
  container->Execute(args);
}

const GameSourceHandler::Registry& GameSourceHandler::RegisteredEvents() { return Events(); }

void GameSourceHandler::Clear() { Events().clear(); }

}  // namespace qw
