// The base of the missions (gameplay modules) as the shared manager's
// missions table holds them: the manager, the index and the name. The
// gameplay modules derive their missions from it and register their
// factories with GameplayFactories; a row whose class is not registered
// holds a plain Mission with the same values (a client's rows, which only
// ask for votes). The server's mission runner calls Enter once, Update
// every frame until the mission clears the running mission, then Exit, and
// empties the participants after it. Main thread only.
#pragma once

#include <cstdint>
#include <string>

namespace qw {

class ShManager;

class Mission {
 public:
  Mission(ShManager* manager_, uint8_t index_, std::string name_)
      : manager(manager_), index(index_), name(std::move(name_)) {}
  virtual ~Mission() = default;

  virtual void EnterMission() {}
  virtual void UpdateMission() {}
  virtual void ExitMission() {}

  // Client side: asks the server for a vote on this mission.
  void StartVote();

  ShManager* manager;
  uint8_t index;
  std::string name;
};

}  // namespace qw
