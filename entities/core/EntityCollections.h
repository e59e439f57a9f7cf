// The process-wide index of live entities: every initialised entity by ID,
// every player, humans and non-humans apart, and humans by account name.
// Server and client keep the same indexes (the server with the IDs it
// gives, a client with those it receives). The entity life cycle keeps
// them; message handlers, the send routing, upkeep and plugins read them.
// They hold references only. Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>

#include "entities/core/ShEntity.h"
#include "entities/core/ShPlayer.h"
#include "foundation/IDCollection.h"

namespace qw {

class EntityCollections {
 public:
  static std::map<std::string, ShPlayer*, std::less<>>& Accounts();
  static IDCollection<ShEntity>& Entities();
  static IDCollection<ShPlayer>& Players();
  static IDCollection<ShPlayer>& Humans();
  static IDCollection<ShPlayer>& NPCs();

  static ShEntity* FindByID(int32_t id) { return Entities().TryGetValue(id); }
  template <class T>
  static T* FindByID(int32_t id) {
    return dynamic_cast<T*>(FindByID(id));
  }
  static bool TryFindByID(int32_t id, ShEntity*& out) {
    out = FindByID(id);
    return out != nullptr;
  }
  template <class T>
  static bool TryFindByID(int32_t id, T*& out) {
    out = FindByID<T>(id);
    return out != nullptr;
  }
  // A whole-text 32-bit decimal that is a player's ID finds that player;
  // otherwise the text is an account name (exact letter case).
  static bool TryGetPlayerByNameOrID(std::string_view text, ShPlayer*& out);

  static ShEntity* RandomEntity();
  static ShEntity* RandomPlayer();
  static ShEntity* RandomHuman();
  // Server only: the drawn character when it is a random spawn, else null.
  static ShPlayer* RandomNPC();

  // Empties the ID indexes and the account index.
  static void ClearAll();

  // Life-cycle upkeep. Adding an ID already registered throws.
  static void AddEntity(ShEntity* entity);
  static bool RemoveEntity(ShEntity* entity);
  // Players, humans or NPCs, and a human's account.
  static void AddPlayer(ShPlayer* player);
  static void RemovePlayer(ShPlayer* player);

  // The ID for an entity about to be registered: the oldest freed ID that
  // is not live, else the number of registered entities + 1, moved past any
  // live ID. Freed IDs taken are removed from the queue.
  static int32_t NewID(std::deque<int>& freeIDs);
};

// A second entity under an ID that is already registered.
class DuplicateEntityID : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace qw
