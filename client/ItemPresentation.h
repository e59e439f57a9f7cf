// The pieces of the client's presentation of items that the client manager
// puts together behind ItemClientService (ClManager_Items.cpp): the heads-up
// display's ammunition texts, the laser dot's view of an underbarrel, the
// placement preview's good and bad materials, worn meshes bound to the
// wearer's skeleton and one-off effect objects of a template. Main thread
// only.
#pragma once

#include <memory>
#include <string>

#include "client/effects/BaseBuffer.h"
#include "engine/render/Material.h"

namespace qw {

class ShPlayer;
class ShUnderbarrel;
class ShWearable;

namespace ItemTexts {
// The held item's ammunition: a gun "clip/rest", another item with
// ammunition the carried count, else blank (hidden).
std::string PrimaryAmmo(const ShPlayer& local);
// Seated armed in seat 0 of a mount: its clip and " Ammo"; else the held
// item's underbarrel with weapons: "clip/rest"; else blank (hidden).
std::string SecondaryAmmo(const ShPlayer& local);
}  // namespace ItemTexts

// A laser dot's view of an underbarrel: it lasts while the attachment
// lives, its holder is active and enabled and its switch is on, and shines
// along the holder's eyes while the holder aims.
class UnderbarrelLaser : public LaserSource {
 public:
  explicit UnderbarrelLaser(ShUnderbarrel& underbarrel);
  bool Exists() const override;
  bool On() const override;
  bool Aimed() const override;
  engine::Transform* Origin() const override;
  engine::Color LaserColor() const override;

 private:
  engine::Handle<ShUnderbarrel> underbarrel_;
};

// The materials every slot of a placement preview takes: see-through green
// where the item fits, red where it does not.
class PreviewMaterials {
 public:
  PreviewMaterials();
  const std::shared_ptr<engine::Material>& good() const { return good_; }
  const std::shared_ptr<engine::Material>& bad() const { return bad_; }
  void Apply(engine::GameObject* preview, bool good) const;

 private:
  std::shared_ptr<engine::Material> good_, bad_;
};

// Binds a worn item's skinned mesh to the wearer's skeleton (bones, root
// bone, bounds, its cloth) and shows it when the camera follows the wearer
// outside a hidden interior; false (logged) when the mesh cannot be bound.
bool AssignWornMesh(ShPlayer& wearer, ShWearable& wearable);

// An object of the named template at a pose, removed after lifespan s (the
// scene manager's routine, so it goes even when nothing else runs), moved
// with its children to layer unless that is negative. Null (logged) for a
// name no template has.
engine::GameObject* SpawnTimedEffect(const std::string& templateName, engine::Vector3 position,
                                     engine::Quaternion rotation, float lifespan, int layer = -1);

}  // namespace qw
