// The server and client halves of the item classes that add nothing of
// their own: they follow the shared tree so templates name one class per
// half. Main thread only.
#pragma once

#include "entities/core/ClAttachment.h"
#include "entities/core/ClEquipable.h"
#include "entities/core/SvMountable.h"

namespace qw {

// Empty, yet not without behaviour: SvMountable brings the riders blob, the dismounting and the
// mountLicense setting to every server half below.
class SvItem : public SvMountable {};
class SvEquipable : public SvItem {};
class SvAttachment : public SvItem {};
class SvMuzzle : public SvAttachment {};
class SvSight : public SvAttachment {};
class SvUnderbarrel : public SvAttachment {};
class SvLight : public SvEquipable {};
class SvShield : public SvEquipable {};
class SvWearable : public SvItem {};
class SvUsable : public SvEquipable {};
// The chain mirrors the shared tree, so code written for SvHitscan also accepts a weapon, a
// consumable or a restraint.
class SvHitscan : public SvUsable {};
class SvWeapon : public SvHitscan {};
class SvRestrained : public SvUsable {};
// Base of the deployable, seed and furniture halves; a member added here reaches all of them.
class SvPlaceable : public SvUsable {};
class SvDeployable : public SvPlaceable {};
class SvSeed : public SvPlaceable {};
class SvFurniture : public SvPlaceable {};
class SvProcessor : public SvFurniture {};
class SvConsumable : public SvHitscan {};
class SvExtinguisher : public SvHitscan {};
class SvRestraint : public SvHitscan {};
class SvDetonator : public SvUsable {};
class SvPhone : public SvUsable {};
class SvGun : public SvWeapon {};
class SvBallistic : public SvGun {};
class SvProjectile : public SvUsable {};

class ClLight : public ClEquipable {};
class ClShield : public ClEquipable {};
// ClPlaceable builds on this, so a change here also reaches the preview and furniture code.
class ClUsable : public ClEquipable {};
class ClHitscan : public ClUsable {};
class ClWeapon : public ClHitscan {};
class ClRestrained : public ClUsable {};
class ClExtinguisher : public ClHitscan {};
class ClRestraint : public ClHitscan {};
class ClDetonator : public ClUsable {};
class ClPhone : public ClUsable {};
// Has to stay below ClWeapon, since the registry names Weapon as the parent of Gun.
class ClGun : public ClWeapon {};
class ClBallistic : public ClGun {};
class ClProjectile : public ClUsable {};

}  // namespace qw
