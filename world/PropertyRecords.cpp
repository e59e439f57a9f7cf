/*
 * Builds a lookup of settings records for the script classes, each holding the settings of its
 * whole inheritance chain in one flat list, root class first. Three constant tables feed it: the
 * settings a class adds itself, the base of each stem, and the map scripts that are not entities.
 * The first call that needs the lookup builds it in one pass, and later calls read the same
 * unchanging result. The chain and name conversions work from their argument alone and do not need
 * the built lookup.
 */
#include "world/PropertyRecords.h"

#include <algorithm>
#include <initializer_list>
#include <unordered_map>
#include <utility>

namespace qw {

namespace {

// Holds what a class declares itself, not what it inherits; Build joins the entries along the
// chain. The key includes the prefix, so one stem can add different settings in each tree:
// ShDeathZone adds radius and deltaRate, SvDeathZone only damageAmount.
struct ClassFields {
  const char* cls;
  std::initializer_list<std::pair<const char*, const char*>> fields;
};

// The template settings each script class adds, in declaration order.
// Classes not listed add none.
const ClassFields kClassFields[] = {
    {"Serialized", {{"referencePrefab", "text"}}},
    {"AudioPlayer", {{"audioSource", "audio source"}}},
    {"Destructible", {{"rb", "rigid body"}}},
    {"Heightmap", {{"material", "material"}}},
    {"SpeedBoostZone", {{"boost", "float32"}}},
    {"SplineNode",
     {{"mesh", "mesh"}, {"meshFilter", "mesh display"}, {"meshCollider", "mesh collider"}}},
    {"Waypoint", {{"waypointType", "WaypointType"}}},
    {"ShAircraft",
     {{"uprightStrength", "float32"},
      {"stabilityStrength", "float32"},
      {"angleOfAttack", "float32"}}},
    {"ShAirplane", {{"wheelsParent", "object"}, {"thrustStrength", "float32"}}},
    {"ShApartment", {{"isGarage", "bool"}}},
    {"ShAttachment",
     {{"specialT", "transform"},
      {"usableGrips", "array of Grip"},
      {"accuracyBuff", "float32"},
      {"recoilBuff", "float32"},
      {"recoveryBuff", "float32"}}},
    {"ShBallistic", {{"muzzleVelocity", "float32"}}},
    {"ShBike", {{"leanForce", "float32"}, {"airControl", "float32"}, {"kickStand", "collider"}}},
    {"ShBoat", {{"motorT", "transform"}, {"engineFactor", "float32"}, {"turnFactor", "float32"}}},
    {"ShConsumable",
     {{"consumableIndex", "ConsumableType"},
      {"healedEffects", "array of BodyEffect"},
      {"canRevive", "bool"},
      {"healthBoost", "float32"},
      {"hungerBoost", "float32"},
      {"thirstBoost", "float32"},
      {"energyBoost", "float32"}}},
    {"ShDeathZone", {{"radius", "float32"}, {"deltaRate", "float32"}}},
    {"ShDestroyable", {{"maxStat", "float32"}}},
    {"ShDetonator", {{"charge", "ShReference"}}},
    {"ShDoor", {{"spawnPoint", "transform"}}},
    {"ShEntity",
     {{"animator", "animator"},
      {"syncAnimator", "bool"},
      {"availableApps", "array of AppIndex"},
      {"inventoryType", "InventoryType"},
      {"value", "int32"},
      {"collectedItems", "array of InventoryStruct"}}},
    {"ShEquipable",
     {{"characterType", "CharacterType"}, {"grip", "Grip"}, {"moveSpeed", "float32"}}},
    {"ShExtinguisher", {{"effectiveness", "float32"}}},
    {"ShFixedWing", {{"liftStrength", "float32"}}},
    {"ShGun",
     {{"attachmentPoints", "array of transforms"},
      {"accuracy", "float32"},
      {"recoil", "float32"},
      {"reloadSound", "audio source"},
      {"incrementalReload", "bool"}}},
    {"ShHelo", {{"rotorCollider", "box collider"}}},
    {"ShHitscan",
     {{"damageIndex", "DamageIndex"},
      {"range", "float32"},
      {"fireEffect", "FireEffect"},
      {"customFireEffect", "object"},
      {"customFireEffectLifespan", "float32"}}},
    {"ShItem",
     {{"itemName", "text"},
      {"needItem", "bool"},
      {"illegal", "bool"},
      {"license", "ShReference"},
      {"weight", "float32"},
      {"ammoItem", "ShReference"}}},
    {"ShLight", {{"lightObject", "object"}}},
    {"ShMountable",
     {{"mobsUpdate", "bool"},
      {"seats", "array of Seat"},
      {"hideInterior", "object"},
      {"exitTransform", "transform"},
      {"viewAngleLimit", "float32"},
      {"turretT", "transform"},
      {"barrelT", "transform"},
      {"thrownEntities", "array of ThrownEntity"},
      {"thrownDelay", "float32"},
      {"thrownSound", "audio source"},
      {"clipSize", "int32"}}},
    {"ShMovable", {{"maxSpeed", "float32"}}},
    {"ShMuzzle", {{"fireEffect", "FireEffect"}}},
    {"ShPhysical",
     {{"positionRB", "rigid body"}, {"spawnVelocity", "float32"}, {"waterDrag", "float32"}}},
    {"ShPlaceable", {{"placeableEntity", "ShReference"}, {"spawnDelay", "float32"}}},
    {"ShPlayer",
     {{"characterType", "CharacterType"},
      {"rotationT", "transform"},
      {"hands", "text"},
      {"surrender", "text"},
      {"wearableOptions", "array of WearableOptions"},
      {"capsule", "capsule collider"},
      {"boss", "bool"},
      {"weaponBone", "transform"},
      {"originT", "transform"}}},
    {"ShProcessor", {{"processOptions", "array of ProcessOption"}, {"processDuration", "float32"}}},
    {"ShSecurity", {{"triggerObject", "object"}}},
    {"ShSight", {{"zoom", "float32"}}},
    {"ShTerritory", {{"ownerIndex", "byte"}}},
    {"ShTracked", {{"rotateStrength", "float32"}, {"rotateLimit", "float32"}}},
    {"ShTransport",
     {{"state", "EntityState"},
      {"orientStrength", "3-vector"},
      {"wheels", "array of wheel colliders"},
      {"steeringCount", "int32"},
      {"maxSteeringAngle", "float32"}}},
    {"ShUnderbarrel", {{"laserRenderer", "line renderer"}}},
    {"ShUsable",
     {{"burstSize", "byte"},
      {"useDelay", "float32"},
      {"fireAnimation", "bool"},
      {"useSound", "audio source"}}},
    {"ShVault", {{"vaultTransform", "transform"}}},
    {"ShWeapon", {{"damage", "float32"}}},
    {"ShWearable",
     {{"characterType", "CharacterType"},
      {"skinnedMesh", "skinned mesh renderer"},
      {"type", "WearableType"},
      {"protection", "float32"}}},
    {"ShWheeled", {{"engineFactor", "float32"}, {"brakeFactor", "float32"}}},
    {"SvBullet", {{"damage", "float32"}}},
    {"SvContact", {{"spawnFire", "bool"}}},
    {"SvDamage", {{"radius", "float32"}, {"damageAmount", "float32"}}},
    {"SvDeathZone", {{"damageAmount", "float32"}}},
    {"SvEffect", {{"radius", "float32"}}},
    {"SvEntity",
     {{"destroyAfter", "float32"},
      {"destroyEmpty", "bool"},
      {"itemOptions", "array of ItemOption"}}},
    {"SvExplosion", {{"damage", "float32"}, {"range", "float32"}, {"primeTime", "float32"}}},
    {"SvMountable", {{"mountLicense", "ShReference"}}},
    {"SvPlayer", {{"spawnJobIndex", "byte"}, {"stop", "bool"}}},
    {"SvTerritory", {{"attackTime", "float32"}}},
    {"SvVault", {{"bombTimer", "float32"}}},
    {"ClAircraft", {{"rotors", "array of Rotor"}}},
    {"ClDeathZone", {{"particles", "particle system"}}},
    {"ClEmergencyVehicle", {{"policeLightsObject", "object"}}},
    {"ClEntity",
     {{"eventActions", "array of LabelID"},
      {"videoPlayer", "video player"},
      {"videoImage", "raw image element"}}},
    {"ClEquipable", {{"zoomFactor", "float32"}, {"zoomT", "transform"}}},
    {"ClMountable", {{"horn", "audio source"}}},
    {"ClPhysical",
     {{"collisionClips", "array of audio clips"}, {"collisionSource", "audio source"}}},
    {"ClPlayer",
     {{"skinnedMeshRenderer", "skinned mesh renderer"},
      {"headBone", "transform"},
      {"textTransform", "interface transform"},
      {"nameObject", "object"},
      {"messageObject", "object"},
      {"nameText", "text element"},
      {"messageText", "text element"},
      {"hurtSound", "audio source"},
      {"voice", "audio source"},
      {"footstepSource", "audio source"}}},
    {"ClSteerable", {{"skidSound", "audio source"}}},
    {"ClTerritory", {{"sprite", "sprite renderer"}}},
    {"ClThrown",
     {{"customDestroyEffect", "object"},
      {"customDestroyEffectLifespan", "float32"},
      {"destroyEffect", "DestroyEffect"},
      {"thrownEffect", "ThrownEffect"},
      {"effectParent", "transform"}}},
    {"ClTransport",
     {{"engineTransform", "transform"},
      {"lightsObject", "object"},
      {"engineSound", "audio source"},
      {"gears", "int32"},
      {"gearRatio", "float32"}}},
    {"ClTrigger", {{"meshRenderer", "mesh renderer"}}},
    {"ClVault",
     {{"bomb", "mesh renderer"},
      {"alarmSound", "audio source"},
      {"beepSound", "audio source"},
      {"bombSound", "audio source"},
      {"explosionParticles", "particle system"}}},
    {"ClVehicle", {{"wheelsModels", "array of transforms"}}},
};

// Stem -> the stem of its base in the shared tree ("Entity" is the root);
// the server and client trees have the same shape.
const std::pair<const char*, const char*> kStemBases[] = {
    {"Aircraft", "Transport"},
    {"Airplane", "FixedWing"},
    {"Apartment", "Door"},
    {"Attachment", "Item"},
    {"Ballistic", "Gun"},
    {"Bike", "Steerable"},
    {"Boat", "Transport"},
    {"Bullet", "Thrown"},
    {"Consumable", "Hitscan"},
    {"Contact", "Explosion"},
    {"Damage", "Destroyable"},
    {"DeathZone", "Entity"},
    {"Deployable", "Placeable"},
    {"Destroyable", "Mountable"},
    {"Detonator", "Usable"},
    {"Door", "Scalable"},
    {"Effect", "Thrown"},
    {"EmergencyVehicle", "Vehicle"},
    {"Entity", ""},
    {"Equipable", "Item"},
    {"Explosion", "Thrown"},
    {"Extinguisher", "Hitscan"},
    {"Fire", "Damage"},
    {"FixedWing", "Aircraft"},
    {"Furniture", "Placeable"},
    {"Gun", "Weapon"},
    {"Helo", "Aircraft"},
    {"Hitscan", "Usable"},
    {"Item", "Mountable"},
    {"Light", "Equipable"},
    {"MineAP", "Explosion"},
    {"MineAT", "Explosion"},
    {"Mountable", "Entity"},
    {"Movable", "Physical"},
    {"Muzzle", "Attachment"},
    {"Parachute", "FixedWing"},
    {"Phone", "Usable"},
    {"Physical", "Destroyable"},
    {"Placeable", "Usable"},
    {"Player", "Movable"},
    {"Processor", "Furniture"},
    {"Projectile", "Usable"},
    {"Restrained", "Usable"},
    {"Restraint", "Hitscan"},
    {"Scalable", "Entity"},
    {"Security", "Furniture"},
    {"Seed", "Placeable"},
    {"Shield", "Equipable"},
    {"Sight", "Attachment"},
    {"Steerable", "Wheeled"},
    {"Territory", "Entity"},
    {"Thrown", "Physical"},
    {"Tracked", "Wheeled"},
    {"Transport", "Movable"},
    {"Trigger", "Scalable"},
    {"Underbarrel", "Attachment"},
    {"Usable", "Equipable"},
    {"Vault", "Entity"},
    {"Vehicle", "Steerable"},
    {"Weapon", "Hitscan"},
    {"Wearable", "Item"},
    {"Wheeled", "Transport"},
};

// Map-stored scripts that are not entities; each derives from Serialized.
const char* const kMapObjects[] = {
    "Serialized",     "AudioPlayer", "Destructible",    "Heightmap",      "Jail",
    "MapMarker",      "RearmZone",   "RepairZone",      "RestrictedArea", "SpawnLocation",
    "SpeedBoostZone", "SplineNode",  "ThrowableTarget", "Waypoint",
};

// Callers must tell an empty result from null: empty marks the root, null a stem that is not
// listed. "Door" gives "Scalable", "Entity" gives an empty string and "Jail" gives null. The match
// is exact, including case.
const char* StemBase(std::string_view stem) {
  for (const auto& [s, base] : kStemBases)
    if (stem == s) return base;
  return nullptr;
}

// Se records use the bare script name, so they have no prefix; Build passes those names in
// directly.
std::string Prefix(RecordBase base) {
  switch (base) {
    case RecordBase::Sh:
      return "Sh";
    case RecordBase::Sv:
      return "Sv";
    case RecordBase::Cl:
      return "Cl";
    case RecordBase::Se:
      break;
  }
  return "";
}

// The list order in all is the order of registration. The pointers in fields stay valid because
// they point into kClassFields, which lives as long as the program.
struct Tables {
  std::vector<PropertyRecordClass> all;
  std::vector<std::string> stems;
  // Maps a record name to its position in all. A pointer would dangle when the vector grows during
  // the build; a position does not.
  std::unordered_map<std::string, std::size_t> byName;
  std::unordered_map<std::string, const ClassFields*> fields;
};

// Lists a script's classes from the root down to the script itself, or nothing for an unknown
// name. "ShApartment" is collected as ShApartment, ShDoor, ShScalable, ShEntity, Serialized and
// then reversed, so inherited settings come before the script's own.
std::vector<std::string> Chain(std::string_view script) {
  std::vector<std::string> out;
  for (const char* m : kMapObjects)
    if (script == m) {
      // "Serialized" is itself in the map object list; without this test its chain would name it
      // twice and its setting would be listed twice.
      if (script != "Serialized") out.emplace_back("Serialized");
      out.emplace_back(script);
      return out;
    }
  if (script.size() < 3) return out;
  const std::string prefix(script.substr(0, 2));
  if (prefix != "Sh" && prefix != "Sv" && prefix != "Cl") return out;
  std::string stem(script.substr(2));
  // Rejects an unknown stem before the walk. The root passes, since its base is an empty string
  // and not null.
  if (!StemBase(stem)) return out;
  // The walk ends when the root yields an empty stem; ShEmergencyVehicle needs ten steps. The
  // depth limit stops a loop in the base table from running forever.
  for (int depth = 0; !stem.empty() && depth < 64; ++depth) {
    out.push_back(prefix + stem);
    // Each base named in kStemBases must also have a row of its own there, since a null result
    // cannot be assigned to the string.
    stem = StemBase(stem);
  }
  // Only the Sh tree continues into Serialized, so Sv and Cl records do not get referencePrefab.
  // This must come before the reversal to end up first.
  if (prefix == "Sh") out.emplace_back("Serialized");
  std::reverse(out.begin(), out.end());
  return out;
}

// The static is initialised once, even if several threads arrive together, and is constant from
// then on. References and pointers into it therefore stay valid until the program shuts down.
const Tables& Build() {
  static const Tables tables = [] {
    Tables t;
    for (const auto& c : kClassFields) t.fields.emplace(c.cls, &c);
    auto add = [&t](std::string script, RecordBase base, std::string chainOf) {
      // Braced initialisers are evaluated left to right, so the record name is built from script
      // before script is moved into the third member. Swapping these members would build the name
      // from a moved-from string. The chain has its own copy of the name for the same reason.
      PropertyRecordClass record{
          script + std::string(PropertyRecords::kSuffix), base, std::move(script), {}};
      // Classes without an entry are skipped. For ShApartment this gives one setting from
      // Serialized, six from ShEntity, none from ShScalable, and one each from ShDoor and
      // ShApartment, nine in all. SvApartment gets just the three of SvEntity.
      for (const auto& cls : Chain(chainOf))
        if (auto it = t.fields.find(cls); it != t.fields.end())
          for (const auto& [name, type] : it->second->fields) record.fields.push_back({name, type});
      // Must run before the push, while the current size is still the position the new record will
      // take.
      t.byName.emplace(record.name, t.all.size());
      t.all.push_back(std::move(record));
    };
    for (const auto& [stem, base] : kStemBases) {
      t.stems.emplace_back(stem);
      // Each stem gets three neighbouring records, so the list opens with those for ShAircraft,
      // SvAircraft and ClAircraft.
      for (RecordBase b : {RecordBase::Sh, RecordBase::Sv, RecordBase::Cl})
        add(Prefix(b) + stem, b, Prefix(b) + stem);
    }
    // A map script without settings of its own still gets a record: Jail has only the inherited
    // referencePrefab.
    for (const char* m : kMapObjects) add(m, RecordBase::Se, m);
    // No script class of this name exists: its only field is the transform.
    PropertyRecordClass mod{
        std::string(PropertyRecords::kModRecord), RecordBase::Se, "", {{"mainT", "transform"}}};
    // Added by hand, as an empty script name has no chain to collect from.
    t.byName.emplace(mod.name, t.all.size());
    t.all.push_back(std::move(mod));
    return t;
  }();
  return tables;
}

}  // namespace

const std::vector<PropertyRecordClass>& PropertyRecords::All() { return Build().all; }
const std::vector<std::string>& PropertyRecords::Stems() { return Build().stems; }

// Takes the full record name, suffix included, and returns null when it is unknown. The lookup
// owns the record; callers must not free it.
const PropertyRecordClass* PropertyRecords::Find(std::string_view name) {
  const auto& t = Build();
  auto it = t.byName.find(std::string(name));
  return it == t.byName.end() ? nullptr : &t.all[it->second];
}

// Undoes PropertyScriptFromEntity. A name without the suffix comes back unchanged, and so does one
// that is nothing but the suffix, because the length test is strict; the result is empty only for
// empty input. Whether such a script exists is not checked.
std::string PropertyRecords::SerializedScriptFromProperty(std::string_view recordName) {
  if (recordName.size() > kSuffix.size() && recordName.ends_with(kSuffix))
    recordName.remove_suffix(kSuffix.size());
  return std::string(recordName);
}

// Appends the same suffix that Build gives its record names, so the result can be passed to Find,
// which returns null if the script has no record.
std::string PropertyRecords::PropertyScriptFromEntity(std::string_view scriptName) {
  return std::string(scriptName) + std::string(kSuffix);
}

std::vector<std::string> PropertyRecords::ScriptChain(std::string_view scriptName) {
  return Chain(scriptName);
}

}  // namespace qw
