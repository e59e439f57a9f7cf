// Triggers: scalable volumes placed in a map. When a physical entity
// enters or leaves one on the server, the trigger raises the custom event
// the map author named, with (trigger, physical entity), so maps hand
// gameplay to plugins without code of their own. On clients a trigger is
// a tinted translucent volume whose colour is part of its replicated data.
// Main thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Color.h"
#include "engine/physics/PhysicsEvents.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "entities/core/ClEntity.h"
#include "entities/core/ShEntity.h"
#include "entities/core/SvEntity.h"
#include "entities/mapobjects/Scalable.h"

namespace qw {

class ClTrigger;

class ShTrigger : public ShScalable {
 public:
  ClTrigger* clTrigger = nullptr;
  // The custom events raised when a body enters or leaves; blank (empty or
  // white space only) raises none.
  std::string enterEvent;
  std::string exitEvent;
  engine::Color color{1, 0, 0, 0.5f};

  // A blank event name raises nothing.
  static bool IsBlank(std::string_view name);

  std::unique_ptr<qw::Parameters> Parameters() const override;
  void ApplyParameters(const qw::Parameters& record, MapScene& scene) override;

 protected:
  void Awake() override;
};

class SvTrigger : public SvScalable, public engine::ContactListener {
 public:
  ShTrigger* trigger = nullptr;

  // The scalable's arguments, then the colour (element 4).
  void InitializeParameters(MyWriter& record, bool isPlayer) override;
  // Sets the colour and tells every other player (SetColor, reliable).
  // Offered to plugins.
  void SvSetColor(engine::Color color);
  void OnZoneEntered(engine::Collider* collider);
  void OnZoneExited(engine::Collider* collider);

  void OnTriggerEnter(engine::Collider* other, engine::Collider*) override { OnZoneEntered(other); }
  void OnTriggerExit(engine::Collider* other, engine::Collider*) override { OnZoneExited(other); }
  // No exit comes for a volume that goes away: the players forget it here.
  void Destroy() override;

 protected:
  void Awake() override;
};

class ClTrigger : public ClScalable {
 public:
  ShTrigger* trigger = nullptr;
  // The visible volume (a template value).
  engine::Handle<engine::MeshRenderer> meshRenderer;
  // The trigger's own copy of the renderer's material, made on first tint.
  std::shared_ptr<engine::Material> material;

  void SetColor(engine::Color color);
  // The scalable's data, then the colour, which tints the volume.
  bool ClEntityData(MyReader& reader) override;
  void Destroy() override;

 protected:
  void Awake() override;
};

void RegisterTriggerClasses();

}  // namespace qw
