/*
 * Fills the shared template class registry with the item tree, one call per item type. Each call
 * ties the shared, server and client halves to one short name and names the parent type, so all
 * three halves sit at the same place in the tree. The thrown classes are added at the end, so one
 * call to this function covers them too.
 */
#include "entities/items/ItemClasses.h"

#include <string>

#include "entities/core/ClConsumable.h"
#include "entities/core/ClWearable.h"
#include "entities/core/ShDeployable.h"
#include "entities/core/ShRestrained.h"
#include "entities/core/ShWeapon.h"
#include "entities/items/ClPlaceable.h"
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

void RegisterItemClasses() {
  auto& r = TemplateClasses::Instance();
  // The root of this tree: every other name below leads back to Item through its parent.
  r.RegisterHalves<ShItem, SvItem, ClItem>("Item", "Mountable");
  r.RegisterHalves<ShEquipable, SvEquipable, ClEquipable>("Equipable", "Item");
  r.RegisterHalves<ShAttachment, SvAttachment, ClAttachment>("Attachment", "Item");
  r.RegisterHalves<ShMuzzle, SvMuzzle, ClMuzzle>("Muzzle", "Attachment");
  r.RegisterHalves<ShSight, SvSight, ClSight>("Sight", "Attachment");
  r.RegisterHalves<ShUnderbarrel, SvUnderbarrel, ClUnderbarrel>("Underbarrel", "Attachment");
  r.RegisterHalves<ShLight, SvLight, ClLight>("Light", "Equipable");
  r.RegisterHalves<ShShield, SvShield, ClShield>("Shield", "Equipable");
  r.RegisterHalves<ShWearable, SvWearable, ClWearable>("Wearable", "Item");
  // Parent of everything from Hitscan to Placeable; the parent name must agree with the C++ bases,
  // here SvUsable and ClUsable deriving from the Equipable halves.
  r.RegisterHalves<ShUsable, SvUsable, ClUsable>("Usable", "Equipable");
  r.RegisterHalves<ShHitscan, SvHitscan, ClHitscan>("Hitscan", "Usable");
  r.RegisterHalves<ShWeapon, SvWeapon, ClWeapon>("Weapon", "Hitscan");
  r.RegisterHalves<ShRestrained, SvRestrained, ClRestrained>("Restrained", "Usable");
  r.RegisterHalves<ShPlaceable, SvPlaceable, ClPlaceable>("Placeable", "Usable");
  r.RegisterHalves<ShDeployable, SvDeployable, ClDeployable>("Deployable", "Placeable");
  // Under Hitscan rather than directly under Usable, matching SvConsumable's base.
  r.RegisterHalves<ShConsumable, SvConsumable, ClConsumable>("Consumable", "Hitscan");
  r.RegisterHalves<ShExtinguisher, SvExtinguisher, ClExtinguisher>("Extinguisher", "Hitscan");
  r.RegisterHalves<ShRestraint, SvRestraint, ClRestraint>("Restraint", "Hitscan");
  r.RegisterHalves<ShDetonator, SvDetonator, ClDetonator>("Detonator", "Usable");
  r.RegisterHalves<ShPhone, SvPhone, ClPhone>("Phone", "Usable");
  r.RegisterHalves<ShGun, SvGun, ClGun>("Gun", "Weapon");
  // The deepest chain: Ballistic, Gun, Weapon, Hitscan, Usable, Equipable, Item.
  r.RegisterHalves<ShBallistic, SvBallistic, ClBallistic>("Ballistic", "Gun");
  // Hangs from Usable, so it takes nothing from Weapon or Gun.
  r.RegisterHalves<ShProjectile, SvProjectile, ClProjectile>("Projectile", "Usable");
  r.RegisterHalves<ShSeed, SvSeed, ClSeed>("Seed", "Placeable");
  r.RegisterHalves<ShFurniture, SvFurniture, ClFurniture>("Furniture", "Placeable");
  // Processor and Security sit below Furniture, so their client halves keep its sell and buy
  // actions.
  r.RegisterHalves<ShProcessor, SvProcessor, ClProcessor>("Processor", "Furniture");
  r.RegisterHalves<ShSecurity, SvSecurity, ClSecurity>("Security", "Furniture");
  // What launchers and mounted weapons throw.
  RegisterThrownClasses();
}

}  // namespace qw
