/*
 * Sorts handlers into three lists by mode and passes an event's arguments through them in a fixed
 * order, where a false from a test handler ends the run early.
 */
#include "server/plugin/DelegateContainer.h"

#include <any>

#include "engine/log/Log.h"

namespace qw {

void DelegateContainer::Add(EventHandler handler, ExecutionMode executionMode) {
  auto ptr = std::make_shared<const EventHandler>(std::move(handler));
  switch (executionMode) {
    case ExecutionMode::PostEvent:
      postDelegates.push_back(std::move(ptr));
      return;
    case ExecutionMode::Test:
      testDelegates.push_back(std::move(ptr));
      return;
    case ExecutionMode::Event:
      delegates.push_back(std::move(ptr));
      return;
    case ExecutionMode::Override:
    default:
      // The normal list does not record modes, so this flag alone tells that an Override handler
      // is already in it.
      if (overridden) {
        engine::Log::Warn("[GS] Method already overriden - Ignored: {}", ptr->Name());
        return;
      }
      delegates.push_back(std::move(ptr));
      overridden = true;
      return;
  }
}

namespace {

// Runs the handlers present when the list started; each is held while it
// runs, so a handler that changes the registry never frees itself.
template <class F>
bool RunList(const std::vector<DelegateContainer::HandlerPtr>& list, F&& each) {
  // With three handlers at the start, a fourth added by the second waits for the next run; the
  // size check in the loop covers a list that shrank meanwhile.
  const size_t count = list.size();
  for (size_t i = 0; i < count && i < list.size(); ++i) {
    DelegateContainer::HandlerPtr handler = list[i];
    if (!each(*handler)) return false;
  }
  return true;
}

}  // namespace

void DelegateContainer::Execute(EventArgs args) const {
  bool go = RunList(testDelegates, [&](const EventHandler& h) {
    std::any result = h(args);
    // The pointer form yields null for an empty result or another type instead of throwing, so an
    // int 1 is refused too.
    const bool* answer = std::any_cast<bool>(&result);
    if (!answer)
      throw EventArgumentError(
          "test handler " + h.Name() + " answered " +
          (result.has_value() ? TypeName(result.type()) : std::string("nothing")) +
          ", not true or false");
    return *answer;
  });
  if (!go) return;
  RunList(delegates, [&](const EventHandler& h) {
    h(args);
    return true;
  });
  RunList(postDelegates, [&](const EventHandler& h) {
    h(args);
    return true;
  });
}

}  // namespace qw
