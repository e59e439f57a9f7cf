#include "entities/items/ItemClasses.h"

#include <string>

#include "entities/core/ShDeployable.h"
#include "entities/core/ShRestrained.h"
#include "entities/core/ShWeapon.h"
#include "entities/items/ClConsumable.h"
#include "entities/items/ClPlaceable.h"
#include "entities/items/ClWearable.h"
#include "entities/items/ItemHalves.h"
#include "entities/items/ShExtinguisher.h"
#include "entities/items/ShFurniture.h"
#include "entities/items/ShGun.h"
#include "entities/items/ShLight.h"
#include "entities/items/ShProjectile.h"
#include "entities/items/ShRestraint.h"
#include "entities/thrown/Thrown.h"
#include "world/TemplateClasses.h"

namespace qw {

namespace {

template <class Sh, class Sv, class Cl>
void RegisterKind(const std::string& stem, const std::string& baseStem) {
  auto& r = TemplateClasses::Instance();
  const std::string prefix = "Quenwick.Entities.";
  r.Register<Sh>(prefix + "Sh" + stem, prefix + "Sh" + baseStem);
  r.Register<Sv>(prefix + "Sv" + stem, prefix + "Sv" + baseStem);
  r.Register<Cl>(prefix + "Cl" + stem, prefix + "Cl" + baseStem);
}

}  // namespace

void RegisterItemClasses() {
  RegisterKind<ShItem, SvItem, ClItem>("Item", "Mountable");
  RegisterKind<ShEquipable, SvEquipable, ClEquipable>("Equipable", "Item");
  RegisterKind<ShAttachment, SvAttachment, ClAttachment>("Attachment", "Item");
  RegisterKind<ShMuzzle, SvMuzzle, ClMuzzle>("Muzzle", "Attachment");
  RegisterKind<ShSight, SvSight, ClSight>("Sight", "Attachment");
  RegisterKind<ShUnderbarrel, SvUnderbarrel, ClUnderbarrel>("Underbarrel", "Attachment");
  RegisterKind<ShLight, SvLight, ClLight>("Light", "Equipable");
  RegisterKind<ShShield, SvShield, ClShield>("Shield", "Equipable");
  RegisterKind<ShWearable, SvWearable, ClWearable>("Wearable", "Item");
  RegisterKind<ShUsable, SvUsable, ClUsable>("Usable", "Equipable");
  RegisterKind<ShHitscan, SvHitscan, ClHitscan>("Hitscan", "Usable");
  RegisterKind<ShWeapon, SvWeapon, ClWeapon>("Weapon", "Hitscan");
  RegisterKind<ShRestrained, SvRestrained, ClRestrained>("Restrained", "Usable");
  RegisterKind<ShPlaceable, SvPlaceable, ClPlaceable>("Placeable", "Usable");
  RegisterKind<ShDeployable, SvDeployable, ClDeployable>("Deployable", "Placeable");
  RegisterKind<ShConsumable, SvConsumable, ClConsumable>("Consumable", "Hitscan");
  RegisterKind<ShExtinguisher, SvExtinguisher, ClExtinguisher>("Extinguisher", "Hitscan");
  RegisterKind<ShRestraint, SvRestraint, ClRestraint>("Restraint", "Hitscan");
  RegisterKind<ShDetonator, SvDetonator, ClDetonator>("Detonator", "Usable");
  RegisterKind<ShPhone, SvPhone, ClPhone>("Phone", "Usable");
  RegisterKind<ShGun, SvGun, ClGun>("Gun", "Weapon");
  RegisterKind<ShBallistic, SvBallistic, ClBallistic>("Ballistic", "Gun");
  RegisterKind<ShProjectile, SvProjectile, ClProjectile>("Projectile", "Usable");
  RegisterKind<ShSeed, SvSeed, ClSeed>("Seed", "Placeable");
  RegisterKind<ShFurniture, SvFurniture, ClFurniture>("Furniture", "Placeable");
  RegisterKind<ShProcessor, SvProcessor, ClProcessor>("Processor", "Furniture");
  RegisterKind<ShSecurity, SvSecurity, ClSecurity>("Security", "Furniture");
  // What launchers and mounted weapons throw.
  RegisterThrownClasses();
}

}  // namespace qw
