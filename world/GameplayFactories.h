// Factories of the mission and vote classes, by class name ("BattleRoyale",
// "VoteKick"), registered by the gameplay modules at start-up, so the shared
// manager builds its tables without including them. Main thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "world/Mission.h"
#include "world/Vote.h"

namespace qw {

class GameplayFactories {
 public:
  using MissionFactory =
      std::function<std::unique_ptr<Mission>(ShManager*, uint8_t, const std::string&)>;
  using VoteFactory =
      std::function<std::unique_ptr<Vote>(ShManager*, std::shared_ptr<const Template>)>;

  static GameplayFactories& Instance();

  void RegisterMission(const std::string& className, MissionFactory f) {
    missions_[className] = std::move(f);
  }
  void RegisterVote(const std::string& className, VoteFactory f) {
    votes_[className] = std::move(f);
  }
  void Clear() {
    missions_.clear();
    votes_.clear();
  }

  std::unique_ptr<Mission> MakeMission(const std::string& className, ShManager* m, uint8_t index,
                                       const std::string& name) const;
  std::unique_ptr<Vote> MakeVote(const std::string& className, ShManager* m,
                                 std::shared_ptr<const Template> panel) const;

 private:
  std::map<std::string, MissionFactory> missions_;
  std::map<std::string, VoteFactory> votes_;
};

}  // namespace qw
