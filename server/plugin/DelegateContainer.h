// The handlers of one numbered game event, by execution mode. Raising runs
// the test handlers (the first that answers false ends the event), then the
// normal handlers in registration order (the override handler runs in its
// place among them), then the post handlers. A failing handler ends the
// event and its failure propagates to the raiser.
//
// Handlers may add handlers while the event runs; a handler added to a list
// that is running is not called in that run. Main thread.
#pragma once

#include <memory>
#include <vector>

#include "foundation/EventArg.h"
#include "server/plugin/EventHandler.h"
#include "server/plugin/ExecutionMode.h"

namespace qw {

class DelegateContainer {
 public:
  using HandlerPtr = std::shared_ptr<const EventHandler>;

  // Event and Override handlers, in registration order.
  std::vector<HandlerPtr> delegates;
  std::vector<HandlerPtr> testDelegates;
  std::vector<HandlerPtr> postDelegates;
  bool overridden = false;

  // A second Override handler is refused with a "[GS]" warning. Any mode
  // other than Event, Test and PostEvent counts as Override.
  void Add(EventHandler handler, ExecutionMode executionMode);
  void Execute(EventArgs args) const;
};

}  // namespace qw
