// The behaviour states of a computer-controlled character: one object per
// StateIndex, owned by its server player, exactly one of them current. A
// state's tick runs its whole class chain from State down, each level first
// calling its base and returning at once when StateChanged (a level above
// switched the state or the character went away). Entering and leaving set
// the character's move mode. MakeState gives the object of each index.
// Main thread only, inside the character's tick, SetState or ResetAI.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/math/Vector.h"
#include "foundation/Enums.h"

namespace qw {

class ShPlayer;
class SvPlayer;

class State {
 public:
  virtual ~State() = default;

  StateIndex index = StateIndex::Null;
  ShPlayer* player = nullptr;

  void Initialize(ShPlayer* player, StateIndex index);
  // The character is no longer active, or this is no longer its state.
  bool StateChanged() const;

  // The MoveMode byte applied while current (Negative: slow).
  virtual std::uint8_t StateMoveMode() const { return 2; }
  virtual bool EnterTest() { return true; }
  // Applies StateMoveMode.
  virtual void EnterState();
  // A passenger looks along its seat.
  virtual void UpdateState();
  // Back to the slow mode.
  virtual void ExitState();

 protected:
  SvPlayer& Sv() const;
  static float Now();
};

// A short manoeuvre that returns to the state it interrupted.
class TimedState : public State {
 public:
  State* previousState = nullptr;
  float exitTime = 0;

  virtual float RunTime() const { return 1; }
  bool EnterTest() override;
  void EnterState() override;
  void UpdateState() override;
};

// A state that moves the character, with the stuck check every 5 s: moving
// forward without getting anywhere makes it jump on foot, then back out
// (Unstuck), within the server's unstuck limit.
class MovingState : public State {
 public:
  static constexpr float kCheckPeriod = 5;
  static constexpr float kStuckFactor = 0.4f;
  static constexpr float kForwardMin = 0.1f;

  bool jumped = false;
  engine::Vector3 lastCheckPosition;
  float nextCheckTime = 0;

  void EnterState() override;
  void UpdateState() override;
  // The slow mode, then no input.
  void ExitState() override;

 protected:
  void TakeCheckPoint();
};

// The state object of that index for a new character.
std::unique_ptr<State> MakeState(StateIndex index);

}  // namespace qw
