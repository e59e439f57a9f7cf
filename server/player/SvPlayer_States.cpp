// SvPlayer: the behaviour states of a computer-controlled player (their
// objects, switching between them, the tick routine) and putting such a
// player into the world.
#include "engine/core/GameObject.h"
#include "engine/time/Routine.h"
#include "entities/core/ShPlayer.h"
#include "entities/mapobjects/Waypoint.h"
#include "server/player/State.h"
#include "server/player/SvPlayer.h"
#include "world/Place.h"

namespace qw {

namespace {
// Counts from the last state, so Wander must remain the highest value and the numbering must start
// at 0 without gaps.
constexpr int kStateCount = static_cast<int>(StateIndex::Wander) + 1;
}

// Builds one object for each state in enum order, so a state's position equals its index; SetState
// relies on that.
void SvPlayer::InitializeStates() {
  states.clear();
  states.reserve(kStateCount);
  for (int i = 0; i < kStateCount; ++i) {
    states.push_back(MakeState(static_cast<StateIndex>(i)));
    states.back()->Initialize(player, static_cast<StateIndex>(i));
  }
  // A plain pointer into the list, which owns the states. EnterState is not called for this first
  // one.
  currentState = states.front().get();
}

bool SvPlayer::SetState(int stateIndex) {
  if (stateIndex < 0 || stateIndex >= static_cast<int>(states.size())) return false;
  State* next = states[static_cast<std::size_t>(stateIndex)].get();
  // Tested before the old state is left, so a refused switch changes nothing.
  if (!next->EnterTest()) return false;
  if (currentState) currentState->ExitState();
  // Set before EnterState, so code run there already sees the new state as current.
  currentState = next;
  next->EnterState();
  return true;
}

int SvPlayer::CurrentState() const {
  return currentState ? static_cast<int>(currentState->index) : -1;
}

std::uint8_t SvPlayer::StateMoveMode() const {
  return currentState ? currentState->StateMoveMode() : std::uint8_t{0};
}

void SvPlayer::RunState() {
  if (!states.empty()) StartRoutine(RunStateLoop());
}

engine::Routine SvPlayer::RunStateLoop() {
  co_await engine::NextFrame{};
  preFrame = false;
  // Death ends the loop for good, and RunState has to be called to start another. While the player
  // is merely not up, the ticks go on without updating the state.
  while (!player->IsDead()) {
    if (player->IsUp() && currentState) currentState->UpdateState();
    co_await engine::WaitSeconds{aiDelta};
  }
}

void SvPlayer::SpawnBot(engine::Vector3 position, engine::Quaternion rotation, Place* place,
                        Waypoint* node, ShPlayer* botSpawner, ShMountable* mount, ShPlayer* enemy) {
  engine::GameObject* placeObject = place ? place->object() : nullptr;
  if (!placeObject) return;
  // All fields are set before Spawn, so what runs during it finds them ready. RunStateLoop clears
  // this flag one frame after it starts.
  preFrame = true;
  nextWaypoint = node;
  onWaypoints = node != nullptr;
  spawner = botSpawner;
  targetMount = mount;
  targetPlayer = enemy;
  player->Spawn(position, rotation, placeObject->transform());
}

}  // namespace qw
