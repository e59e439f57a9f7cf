// The state object of each StateIndex.
#include "server/player/State.h"
#include "server/player/TargetStates.h"

namespace qw {

std::unique_ptr<State> MakeState(StateIndex index) {
  switch (index) {
    // Movement states.
    case StateIndex::Null: return std::make_unique<State>();
    case StateIndex::Freeze: return std::make_unique<State>();
    case StateIndex::Restrained: return std::make_unique<State>();
    case StateIndex::Wait: return std::make_unique<State>();
    case StateIndex::AirAttack: return std::make_unique<State>();
    case StateIndex::Unstuck: return std::make_unique<State>();
    case StateIndex::PullOver: return std::make_unique<State>();
    case StateIndex::Stop: return std::make_unique<State>();
    case StateIndex::Waypoint: return std::make_unique<State>();
    case StateIndex::Flee: return std::make_unique<State>();
    case StateIndex::Wander: return std::make_unique<State>();
    // Target states.
    case StateIndex::TakeCover: return std::make_unique<TakeCoverState>();
    case StateIndex::Follow: return std::make_unique<FollowState>();
    case StateIndex::Rob: return std::make_unique<RobState>();
    case StateIndex::Free: return std::make_unique<FreeState>();
    case StateIndex::Attack: return std::make_unique<AttackState>();
    case StateIndex::Revive: return std::make_unique<ReviveState>();
    case StateIndex::Extinguish: return std::make_unique<ExtinguishState>();
  }
  return std::make_unique<State>();
}

}  // namespace qw
