// The placeables with rules of their own: seeds go only on grass;
// furniture only inside the holder's own apartment, where it is bought and
// sold; processors are furniture that turn input items into output items
// with a tool in hand; security furniture carries a trigger volume that
// guards the apartment it stands in. The server player's processing,
// buying and selling requests call the operations here.
// Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/physics/PhysicsEvents.h"
#include "entities/core/ShDeployable.h"
#include "entities/items/ItemHalves.h"
#include "foundation/InventoryStruct.h"

namespace qw {

class ShSeed : public ShPlaceable {
 public:
  static constexpr const char* kGrassTag = "Grass";
  // The placeable rule on a surface tagged "Grass".
  bool CanPlace() override;
};

class ShFurniture : public ShPlaceable {
 public:
  // Only in the holder's own apartment; the server places it and puts the
  // hands up once it stands.
  bool HitCheck(engine::Vector3& point, engine::Vector3& normal,
                engine::Collider*& collider) override;
};

// One processing option: the tool held (blank: the hands), what it takes
// and what it gives.
struct ProcessOption {
  std::string equipableName;
  std::vector<InventoryStruct> input;
  std::vector<InventoryStruct> output;

  template <class V>
  void VisitFields(V& v) {
    v("equipableName", equipableName);
    v("input", input);
    v("output", output);
  }
};

class ShProcessor : public ShFurniture {
 public:
  std::vector<ProcessOption> processOptions;  // template setting
  float processDuration = 2;                  // template setting, s

  template <class V>
  void VisitFields(V& v) {
    ShFurniture::VisitFields(v);
    v("processOptions", processOptions);
    v("processDuration", processDuration);
  }

  float ProcessDuration() const override { return processDuration; }
  // The option's tool exists, the player may hold it (and carries it when
  // it must be carried) and carries every input; false outside the options.
  bool ProcessTest(const ShPlayer& player, int index) const;
  // The inputs go, then the outputs come; nothing outside the options.
  void ProcessAction(ShPlayer& player, int index) const;
};

class ShSecurity : public ShFurniture {
 public:
  std::string triggerObject;  // template: path of the object with the trigger volume
  engine::Handle<engine::Component> rangeHighlight;

  template <class V>
  void VisitFields(V& v) {
    ShFurniture::VisitFields(v);
    v("triggerObject", triggerObject);
  }

  // The object of triggerObject under this entity, or null.
  engine::Transform* TriggerObject() const;
  // The builder's outline: the entity's, and one of the trigger object.
  void BoundsHighlightAdd() override;
  void BoundsHighlightRemove() override;
};

// The guard of an apartment, on the trigger object of a security furniture
// placed there; its reaction to players entering belongs to the gameplay
// modules, which install the factory of a class that overrides it.
class SecurityTrigger : public engine::Component, public engine::ContactListener {
 public:
  engine::Handle<ShSecurity> entity;
  // A collider entered the trigger volume.
  virtual void OnZoneEntered(engine::Collider*) {}
  void OnTriggerEnter(engine::Collider* other, engine::Collider*) override { OnZoneEntered(other); }
  // Adds the component to an object; the plain one without a factory.
  static std::function<SecurityTrigger*(engine::GameObject&)>& Factory();
};

class SvSecurity : public SvFurniture {
 public:
  ShSecurity* security = nullptr;
  // Inside an apartment copy the trigger guards it; anywhere else it goes.
  void Initialize() override;

 protected:
  void Awake() override;
};

}  // namespace qw
