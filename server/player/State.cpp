// The bases of the behaviour states: State, TimedState and MovingState.
#include "server/player/State.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/time/Time.h"
#include "entities/core/ShPlayer.h"
#include "server/SvManager.h"
#include "server/player/SvPlayer.h"

namespace qw {

void State::Initialize(ShPlayer* p, StateIndex i) {
  player = p;
  index = i;
}

// The cast is unchecked, so a state may call this only while its character still has its server
// player; after a call that can switch states or remove the character, StateChanged is asked
// first.
SvPlayer& State::Sv() const { return *static_cast<SvPlayer*>(player->svEntity); }

float State::Now() { return static_cast<float>(engine::Time::Get().time()); }

bool State::StateChanged() const {
  if (!player || player->destroyed() || !player->isActiveAndEnabled()) return true;
  auto* sv = dynamic_cast<SvPlayer*>(player->svEntity);
  return !sv || sv->currentState != this;
}

void State::EnterState() { Sv().SvUpdateMode(StateMoveMode()); }

void State::UpdateState() {
  if (player->IsPassenger() && player->curMountT) Sv().LookAt(player->curMountT->forward());
}

void State::ExitState() { Sv().SvUpdateMode(2); }

// ---- TimedState ------------------------------------------------------------------

bool TimedState::EnterTest() {
  // Read in the test because currentState must still name the interrupted state; read once this
  // state is current, it would name this state itself.
  previousState = Sv().currentState;
  return true;
}

void TimedState::EnterState() {
  State::EnterState();
  exitTime = Now() + RunTime();
}

void TimedState::UpdateState() {
  State::UpdateState();
  if (StateChanged()) return;
  if (Now() > exitTime) {
    // With no state to return to, the Null state is asked for; if the switch is refused, ResetAI
    // takes over.
    const StateIndex back = previousState ? previousState->index : StateIndex::Null;
    if (!Sv().SetState(static_cast<int>(back))) Sv().ResetAI();
  }
}

// ---- MovingState -----------------------------------------------------------------

void MovingState::TakeCheckPoint() {
  lastCheckPosition = player->GetMount()->GetPosition();
  nextCheckTime = Now() + kCheckPeriod;
}

void MovingState::EnterState() {
  jumped = false;
  TakeCheckPoint();
  State::EnterState();
}

void MovingState::UpdateState() {
  State::UpdateState();
  if (StateChanged() || player->IsPassenger()) return;
  if (Now() <= nextCheckTime) return;
  ShMountable* controlled = player->GetControlled();
  const float moved = (controlled->GetPosition() - lastCheckPosition).SqrMagnitude();
  const auto* physical = dynamic_cast<const ShMovable*>(controlled);
  // With a top speed of 10 the limit is 4, and since the moved distance is squared, 2 units or
  // less since the last check point counts as stuck. A controlled object that is no ShMovable gets
  // 0, so only no movement at all counts.
  const float topSpeed = physical ? physical->maxSpeed : 0;
  // A squared distance against a speed: kept as the rule has it.
  if (player->input.x > kForwardMin && moved <= topSpeed * kStuckFactor) {
    // The first failed check on foot jumps; a second in a row, or the first on a mount, goes on to
    // Unstuck. Both exits return at once, since this state may have ended.
    if (jumped || player->IsMounted()) {
      SvManager* manager = Sv().Manager();
      if (manager && manager->unstuck.Limit(player)) {
        Sv().SvDestroySelf();
        return;
      }
      Sv().SetState(static_cast<int>(StateIndex::Unstuck));
      return;
    }
    Sv().SvJump();
    jumped = true;
  } else {
    jumped = false;
  }
  TakeCheckPoint();
}

void MovingState::ExitState() {
  State::ExitState();
  player->ZeroInputs();
}

}  // namespace qw
