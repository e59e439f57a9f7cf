#include "world/GameplayFactories.h"

#include "engine/state/ProcessState.h"
namespace qw {

GameplayFactories& GameplayFactories::Instance() {
  static GameplayFactories f;
  static const bool joined = (engine::ProcessPiece("GameplayFactories", [] { f.Clear(); }), true);
  (void)joined;
  return f;
}

std::unique_ptr<Mission> GameplayFactories::MakeMission(const std::string& className, ShManager* m,
                                                        uint8_t index,
                                                        const std::string& name) const {
  auto it = missions_.find(className);
  if (it != missions_.end() && it->second)
    if (auto mission = it->second(m, index, name)) return mission;
  return std::make_unique<Mission>(m, index, name);
}

std::unique_ptr<Vote> GameplayFactories::MakeVote(const std::string& className, ShManager* m,
                                                  std::shared_ptr<const Template> panel) const {
  auto it = votes_.find(className);
  if (it != votes_.end() && it->second)
    if (auto vote = it->second(m, panel)) return vote;
  return std::make_unique<Vote>(m, std::move(panel));
}

}  // namespace qw
