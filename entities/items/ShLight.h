// Torches and shields, equipables with a part of their own. A torch
// lights only as a client's held copy (world and server copies drop their
// light). A held shield puts a box collider on the shield layer in front
// of its holder's view, which becomes the holder's shieldCollider: gun
// hits on it are shielded. Main thread only.
#pragma once

#include <string>

#include "engine/core/Object.h"
#include "engine/physics/BoxCollider.h"
#include "entities/core/ShEquipable.h"

namespace qw {

class ShLight : public ShEquipable {
 public:
  std::string light;  // template: path of the light object
  engine::GameObject* lightObject = nullptr;

  template <class V>
  void VisitFields(V& v) {
    ShEquipable::VisitFields(v);
    v("lightObject", light);
  }

  void DestroyLight();

  void Initialize() override;
  void DestroyExtras() override;

 protected:
  void Awake() override;
};

class ShShield : public ShEquipable {
 public:
  static constexpr float kTilt = -9;  // degrees about x
  static constexpr engine::Vector3 kCenter{0, -0.18f, 1.75f};

  engine::Handle<engine::GameObject> playerShield;

  void InitializeOnPlayer(ShPlayer* player) override;

 protected:
  void OnDisable() override;
};

}  // namespace qw
