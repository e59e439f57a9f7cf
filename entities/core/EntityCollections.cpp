/*
 * Keeps the shared indexes of live entities as function-local statics behind accessors. AddEntity
 * and RemoveEntity touch the entity index alone, while AddPlayer and RemovePlayer keep the player,
 * human or NPC, and account indexes in step, so registering a player takes both calls. Static
 * initialisers at the top hand ClearAll to the manager's teardown hook and to the process state.
 */
#include "entities/core/EntityCollections.h"

#include <cctype>
#include <charconv>
#include <string>

#include "engine/state/ProcessState.h"
#include "entities/core/SvEntity.h"
#include "foundation/UtilRandom.h"
#include "world/ShManager.h"

namespace qw {

namespace {
template <class T>
T* RandomOf(const IDCollection<T>& c) {
  if (c.empty()) return nullptr;
  // The cases above this draw matter: an empty index has no element to pick, so callers must
  // expect null.
  return c[static_cast<size_t>(Util::RandomRange(0, static_cast<int>(c.Count())))];
}

// The standard integer parse: surrounding white space and one leading sign
// allowed, the rest decimal digits within 32 bits.
bool ParseInt32(std::string_view text, int32_t& out) {
  auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  // from_chars takes a minus but no plus, so the plus is removed by hand; without the second check
  // "+-5" would pass as -5.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) return false;
  }
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  // Both tests are needed: "2147483648" fails on the error code, "12a" on the end position. In the
  // second case out already holds 12, so use it only after true.
  return ec == std::errc() && end == text.data() + text.size();
}

// Teardown of the shared manager empties the registries.
const bool kHooked = [] {
  // The constant exists only so that this assignment runs during static initialisation.
  ShManager::ClearEntityRegistries() = [] { EntityCollections::ClearAll(); };
  return true;
}();
const bool kJoined = (engine::ProcessPiece(
                          "EntityCollections", [] { EntityCollections::ClearAll(); },
                          [] {
                            return EntityCollections::Entities().Count() != 0 ||
                                   EntityCollections::Players().Count() != 0 ||
                                   EntityCollections::Humans().Count() != 0 ||
                                   EntityCollections::NPCs().Count() != 0 ||
                                   !EntityCollections::Accounts().empty();
                          }),
                      true);
}  // namespace

std::map<std::string, ShPlayer*, std::less<>>& EntityCollections::Accounts() {
  // Built on first use, so the static initialisers of other sources can reach it in whatever order
  // they run. The transparent comparator lets find take a string_view without building a string.
  static std::map<std::string, ShPlayer*, std::less<>> accounts;
  return accounts;
}
IDCollection<ShEntity>& EntityCollections::Entities() {
  static IDCollection<ShEntity> c;
  return c;
}
IDCollection<ShPlayer>& EntityCollections::Players() {
  static IDCollection<ShPlayer> c;
  return c;
}
IDCollection<ShPlayer>& EntityCollections::Humans() {
  static IDCollection<ShPlayer> c;
  return c;
}
IDCollection<ShPlayer>& EntityCollections::NPCs() {
  static IDCollection<ShPlayer> c;
  return c;
}

bool EntityCollections::TryGetPlayerByNameOrID(std::string_view text, ShPlayer*& out) {
  int32_t id = 0;
  // A number that matches no player falls through to the accounts, so a player named "123" is
  // found unless a player has ID 123.
  if (ParseInt32(text, id)) {
    if (ShPlayer* p = Players().TryGetValue(id)) {
      out = p;
      return true;
    }
  }
  auto it = Accounts().find(text);
  out = it == Accounts().end() ? nullptr : it->second;
  return out != nullptr;
}

ShEntity* EntityCollections::RandomEntity() { return RandomOf(Entities()); }
ShEntity* EntityCollections::RandomPlayer() { return RandomOf(Players()); }
ShEntity* EntityCollections::RandomHuman() { return RandomOf(Humans()); }

ShPlayer* EntityCollections::RandomNPC() {
  ShPlayer* pick = RandomOf(NPCs());
  // One draw without a retry: null can come back even when other NPCs are random spawns.
  return pick && pick->svEntity && pick->svEntity->randomSpawn ? pick : nullptr;
}

void EntityCollections::ClearAll() {
  Entities().Clear();
  Players().Clear();
  Humans().Clear();
  NPCs().Clear();
  // Accounts point at the same players; keeping them would leave names
  // pointing at destroyed players in the next game scene.
  Accounts().clear();
}

void EntityCollections::AddEntity(ShEntity* entity) {
  if (!Entities().Add(entity))
    throw DuplicateEntityID("an entity with ID " + std::to_string(entity->ID) +
                            " is already registered");
}

bool EntityCollections::RemoveEntity(ShEntity* entity) { return Entities().Remove(entity); }

void EntityCollections::AddPlayer(ShPlayer* player) {
  Players().Add(player);
  if (player->isHuman) {
    // A second login under the same name replaces the entry, while both players stay in the ID
    // indexes.
    Accounts()[player->username] = player;
    Humans().Add(player);
  } else {
    NPCs().Add(player);
  }
}

// Relies on isHuman and username being as they were in AddPlayer; a change in between would leave
// stale pointers in the other index or under the old name.
void EntityCollections::RemovePlayer(ShPlayer* player) {
  Players().Remove(player);
  if (player->isHuman) {
    // A newer login under the same name keeps its entry.
    auto it = Accounts().find(player->username);
    if (it != Accounts().end() && it->second == player) Accounts().erase(it);
    Humans().Remove(player);
  } else {
    NPCs().Remove(player);
  }
}

// The ID is not reserved: register the entity before asking again, or the fallback can return the
// same number. With 7 live, a queue of 0, 7, 9 drops the first two and gives 9.
int32_t EntityCollections::NewID(std::deque<int>& freeIDs) {
  while (!freeIDs.empty()) {
    int32_t id = freeIDs.front();
    freeIDs.pop_front();
    if (id > 0 && !Entities().ContainsKey(id)) return id;
  }
  // With IDs 1, 2 and 4 live the search starts at 4 and returns 5; the gap at 3 is not looked for.
  auto id = static_cast<int32_t>(Entities().Count()) + 1;
  while (Entities().ContainsKey(id)) ++id;
  return id;
}

}  // namespace qw
