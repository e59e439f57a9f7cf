// The recipient set of a server send, resolved against the sending entity
// by its send routing. Plain data; any thread.
#pragma once

namespace qw {

enum class SvSendType : int {
  Self = 0,         // the player the entity is; nobody for other entities
  Local = 1,        // the humans who see the entity, and a player entity itself
  LocalOthers = 2,  // the humans who see the entity, never the entity itself
  All = 3,          // every human player
  AllOthers = 4,    // every human player except the entity itself
};

}  // namespace qw
