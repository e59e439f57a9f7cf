// How a handler of a numbered game event runs. The values are part of the
// plugin interface. Constants only.
#pragma once

namespace qw {

enum class ExecutionMode : int {
  Event = 0,      // a normal handler
  Override = 1,   // a normal handler of which an event holds at most one
  Test = 2,       // answers true or false; the first false stops the event
  PostEvent = 3,  // runs after the normal handlers
};

}  // namespace qw
