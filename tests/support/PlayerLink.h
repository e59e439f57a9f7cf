// The server half of a human reduced to what the entity core and the
// server's routines ask of it: the connection to send to, the game
// messages sent to it, and the player it names as its leader. Also a body
// whose pose goes into the position messages. Shared by tests and benchmarks.
#pragma once

#include <string>
#include <vector>

#include "entities/core/ServerPlayerService.h"
#include "entities/core/SvEntity.h"

namespace qw::test {

class PlayerLink final : public ServerPlayerService {
 public:
  explicit PlayerLink(engine::PeerId p = 0) : peer(p) {}
  engine::PeerId peer;
  std::vector<std::string> said;
  ShPlayer* leader = nullptr;
  engine::PeerId Connection() const override { return peer; }
  void RemoveSpawnedEntity(ShEntity*) override {}
  void AddSubscribedEntity(ShEntity*) override {}
  void RemoveSubscribedEntity(ShEntity*) override {}
  void DestroyMenu(const std::string&) override {}
  void SendGameMessage(const std::string& text) override { said.push_back(text); }
  ShPlayer* Leader() const override { return leader; }
};

class UpdatableBody final : public SvEntity {
 public:
  bool CheckUpdatable() const override { return true; }
};

}  // namespace qw::test
