/*
 * Fills the shared factories with one maker for each mission and vote class, keyed by class name,
 * so code that knows only a name can build the object. The class is fixed as a template argument,
 * so the makers capture nothing.
 */
#include "server/gameplay/GameplayModules.h"

#include "server/gameplay/Missions.h"
#include "server/gameplay/Votes.h"
#include "world/GameplayFactories.h"

namespace qw {

namespace {

template <class M>
void AddMission(GameplayFactories& f, const char* className) {
  f.RegisterMission(className, [](ShManager* m, uint8_t index, const std::string& name) {
    return std::make_unique<M>(m, index, name);
  });
}

template <class V>
void AddVote(GameplayFactories& f, const char* className) {
  f.RegisterVote(className, [](ShManager* m, std::shared_ptr<const Template> panel) {
    return std::make_unique<V>(m, std::move(panel));
  });
}

}  // namespace

// The text must match the name used for the lookup; the compiler cannot check it against the
// class.
void RegisterMissionsAndVotes() {
  auto& f = GameplayFactories::Instance();
  AddMission<BattleRoyale>(f, "BattleRoyale");
  AddMission<LastManStanding>(f, "LastManStanding");
  AddMission<PrisonBrawl>(f, "PrisonBrawl");
  AddMission<DrunkenPrisonBrawl>(f, "DrunkenPrisonBrawl");
  AddMission<Race>(f, "Race");
  AddVote<VoteMission>(f, "VoteMission");
  AddVote<VoteKick>(f, "VoteKick");
}

}  // namespace qw
