// The client halves of placeables: the preview of the placed entity at the
// aimed point while the local player holds one (good material where it
// fits, bad where it does not); furniture's sell and buy actions in one's
// own apartment; the processor's action that opens its menu; the outline
// of a security furniture's guarded range around its preview.
// Main thread only, on a client.
#pragma once

#include <vector>

#include "engine/time/Routine.h"
#include "entities/core/ShDeployable.h"
#include "entities/items/ItemHalves.h"

namespace qw::engine {
class MeshRenderer;
}

namespace qw {

class ShFurniture;
class ShProcessor;
class ShSecurity;

class ClPlaceable : public ClUsable {
 public:
  ShPlaceable* placeable = nullptr;
  engine::Handle<engine::GameObject> blueprint;
  std::vector<engine::Handle<engine::Renderer>> blueprintRenderers;
  bool isGood = false;

  // Slots introduced here, in order.
  // The preview: a copy of the placed template without colliders or
  // decorations, following the aim each frame.
  virtual void StartBlueprint();
  virtual void StopBlueprint();
  void SetMaterial(bool good);
  // Drawn: the material follows CanPlace, and the preview shows; else hidden.
  void HandleRenderer(bool draw);

 protected:
  void Awake() override;
  void OnDisable() override;

 private:
  engine::Routine UpdateBlueprint();
  int blueprintRoutine_ = 0;
};

class ClDeployable : public ClPlaceable {};
class ClSeed : public ClPlaceable {};

class ClFurniture : public ClPlaceable {
 public:
  ShFurniture* furniture = nullptr;

  // A placed piece in the local player's place, and the local player in an
  // apartment of its own.
  bool OwnerTest() const;
  // An inventory button, and room for one more placed item in the place.
  bool BuyFurnitureTest() const;
  void SellFurnitureAction();
  void BuyFurnitureAction();

  // The equipable's actions, then Sell and Buy.
  void RefreshActions() override;
  bool CollectTest() const override;

 protected:
  void Awake() override;
};

class ClProcessor : public ClFurniture {
 public:
  ShProcessor* processor = nullptr;

  // Process (placed pieces only), then the furniture's actions.
  void RefreshActions() override;

 protected:
  void Awake() override;
};

class ClSecurity : public ClFurniture {
 public:
  engine::Handle<engine::Component> rangeHighlight;

  // The placeable's preview with an outline of its trigger object.
  void StartBlueprint() override;
  void StopBlueprint() override;
};

}  // namespace qw
