// What the shared player model calls of a player's client half and,
// through it, of the client core and interface: stance and dismount
// handlers, the player's routines, the camera and the heads-up display.
// The client's ClPlayer implements it; every operation has a neutral
// default, so a client half that is not built yet (or a test's) does
// nothing. Main thread only, on a client.
#pragma once

#include <cstdint>
#include <string>

#include "engine/math/Vector.h"
#include "foundation/Enums.h"

namespace qw {

class ShMountable;

class ClientPlayerService {
 public:
  virtual ~ClientPlayerService() = default;

  // The client's stance handler: SetStance on this client's copy.
  virtual void ClSetStance(StanceIndex) {}
  // The client's dismount handler: Dismount on this client's copy.
  virtual void ClDismount() {}
  // The client's mount handler: Mount on this client's copy.
  virtual void ClMount(ShMountable*, int /*seat*/) {}

  // The camera follows this player (it is the watched one).
  virtual bool SpecMain() const { return false; }
  // The camera is in first person.
  virtual bool FirstPerson() const { return false; }
  // Re-evaluates the collider layers after a camera change.
  virtual void SetLayer() {}

  // Routines started by Spawn.
  virtual void Footsteps() {}
  virtual void SendUpdatesToServer() {}
  virtual void RaycastEntities() {}
  // MainCamera::SetCamera: the camera is put back on the watched player.
  virtual void ResetCamera() {}
  // MobileInput::RefreshEquipmentBar.
  virtual void RefreshEquipmentBar() {}

  // Clean-up of the client's own player: the current menu closed, the
  // highlighted entity cleared and the touch input reset.
  virtual void CloseMenu() {}
  virtual void ClearHighlight() {}
  virtual void ResetTouchInput() {}

  // MainCamera::PlayerDeathSound.
  virtual void PlayDeathSound() {}
  // A one-line game message shown to the local player.
  virtual void ShowGameMessage(const std::string&) {}
  // HealthVisual::UpdateStat (index, fraction).
  virtual void UpdateStat(int /*index*/, float /*fraction*/) {}
  // HealthVisual::UpdateBodyVisual and an open HealthMenu refilled.
  virtual void RefreshInjuries() {}
  // Util::UpdateCrimeVisual of the star strip (wantedNormalized) and an
  // open CrimeMenu refilled.
  virtual void RefreshCrimes(float /*wantedNormalized*/) {}
  // HUD::SetCrosshairs after a move-mode change.
  virtual void SetCrosshairs() {}
  // The client manager's last sent input and mode (ClManager.lastInput,
  // ClManager.lastMode).
  virtual void ResetLastInput() {}
  virtual void SetLastMode(uint8_t /*mode*/) {}
  // The name label of the player, which a server does not need.
  virtual void DestroyNameLabel() {}
  // One of the shared hit effects (Util.hitEffects: 0 blood, 1 sparks,
  // 2 blocked) at a point.
  virtual void PlayHitEffect(int /*pool*/, engine::Vector3 /*point*/, engine::Vector3 /*normal*/) {}
  // The animator's "swimming" flag.
  virtual void SetSwimming(bool) {}
};

}  // namespace qw
