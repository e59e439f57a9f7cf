// The client half of a player: what the shared player model asks of its
// client half (stance, mount and dismount handlers on this client's copy,
// whether the camera follows it, its collider layers after a camera
// change). The local player's own upload, footsteps, camera and interface
// parts come with the client's local player; until then those services
// keep their neutral answers. Main thread only, on a client.
#pragma once

#include <string>

#include "entities/core/ClPhysical.h"
#include "entities/core/ClientPlayerService.h"

namespace qw {

class ShPlayer;

class ClPlayer : public ClMovable, public ClientPlayerService {
 public:
  ShPlayer* player = nullptr;
  std::string nameObject;  // template: path of the name label object
  // Set by the server-message handlers (client/handlers): the index of the
  // player's job in the client manager's job list.
  int jobIndex = 0;

  template <class V>
  void VisitFields(V& v) {
    ClEntity::VisitFields(v);
    v("nameObject", nameObject);
  }

  void Initialize() override;

 protected:
  // Body and view are aligned every frame for every player that is up.
  void Update() override;

 public:
  // ClientPlayerService
  void ClSetStance(StanceIndex index) override;
  void ClDismount() override;
  void ClMount(ShMountable* mount, int seat) override;
  bool SpecMain() const override;
  void SetLayer() override;
  void ShowGameMessage(const std::string& text) override;
  void DestroyNameLabel() override;
};

}  // namespace qw
