// Named constant sets shared across the entity code: attachment slots, crime
// indices, hit effects, vault states, movement modes, the physics and
// rendering layers and their masks, path-finder area masks and the object
// tags the code tests. They are plain numbers (layers are combined into masks,
// crime indices travel as bytes), so they are constants, not enumerations.
// Plain data; any thread.
#pragma once

#include <cstdint>
#include <string_view>

namespace qw {

// Attachment slots of a weapon.
struct AttachmentType {
  static constexpr int Muzzle = 0;
  static constexpr int Sight = 1;
  static constexpr int Underbarrel = 2;
  static constexpr int Count = 3;
};

// Index into the crime table.
struct CrimeIndex {
  static constexpr uint8_t Null = 0;
  static constexpr uint8_t Obstruction = 1;
  static constexpr uint8_t Intoxication = 2;
  static constexpr uint8_t Intimidation = 3;
  static constexpr uint8_t FalseArrest = 4;
  static constexpr uint8_t Contraband = 5;
  static constexpr uint8_t AutoTheft = 6;
  static constexpr uint8_t Theft = 7;
  static constexpr uint8_t Assault = 8;
  static constexpr uint8_t PrisonBreak = 9;
  static constexpr uint8_t ArmedAssault = 10;
  static constexpr uint8_t Bombing = 11;
  static constexpr uint8_t Robbery = 12;
  static constexpr uint8_t Murder = 13;
  static constexpr uint8_t NoLicense = 14;
  static constexpr uint8_t Trespassing = 15;
  static constexpr uint8_t AnimalCruelty = 16;
  static constexpr uint8_t AnimalKilling = 17;
  static constexpr int Count = 18;
};

// Effect where a shot hits.
struct HitEffectIndex {
  static constexpr int Blood = 0;
  static constexpr int Sparks = 1;
  static constexpr int Blocked = 2;
  static constexpr int Count = 3;
};

struct VaultState {
  static constexpr uint8_t Open = 0;
  static constexpr uint8_t Locked = 1;
  static constexpr uint8_t Bombing = 2;
};

// A player's movement mode.
struct MoveMode {
  static constexpr uint8_t Normal = 0;
  static constexpr uint8_t Positive = 1;
  static constexpr uint8_t Negative = 2;
  static constexpr uint8_t Zoom = 3;
};

// Physics and rendering layer numbers.
struct LayerIndex {
  static constexpr int world = 0;
  static constexpr int transparent = 1;
  static constexpr int playerFP = 2;
  static constexpr int UI = 5;
  static constexpr int onlyRaycast = 8;
  static constexpr int player = 9;
  static constexpr int physical = 10;
  static constexpr int simple = 11;
  static constexpr int map = 12;
  static constexpr int prop = 13;
  static constexpr int shield = 14;
  static constexpr int bullet = 16;
  static constexpr int fire = 17;
  static constexpr int onlyRaycastFP = 18;
};

// Layer masks for ray casts, collision tests and cameras: one bit per layer
// number.
struct MaskIndex {
  static constexpr int world = 1 << LayerIndex::world;
  static constexpr int transparent = 1 << LayerIndex::transparent;
  static constexpr int firstPerson = 1 << LayerIndex::playerFP;
  static constexpr int onlyRaycast = 1 << LayerIndex::onlyRaycast;
  static constexpr int player = 1 << LayerIndex::player;
  static constexpr int physical = 1 << LayerIndex::physical;
  static constexpr int prop = 1 << LayerIndex::prop;
  static constexpr int shield = 1 << LayerIndex::shield;
  static constexpr int fire = 1 << LayerIndex::fire;
  // Seen only by cameras looking down on the map.
  static constexpr int map = 1 << LayerIndex::map;
  static constexpr int hard = world | physical | prop;
  static constexpr int hitscan = world | onlyRaycast | player | physical | prop;
  static constexpr int autoAim = world | onlyRaycast | player;
  // The stored value 26373 also holds the first-person layer (bit 2).
  static constexpr int allHitscan = hitscan | shield | firstPerson;
  static constexpr int entityJunction = transparent | player | physical;
};
static_assert(MaskIndex::hard == 9217 && MaskIndex::hitscan == 9985 && MaskIndex::autoAim == 769 &&
              MaskIndex::allHitscan == 26373 && MaskIndex::entityJunction == 1538 &&
              MaskIndex::fire == 131072);

// Area masks of the path finder.
struct NavMaskIndex {
  static constexpr int allMask = -1;
  static constexpr int waterMask = 2;
};

// Object tags the code tests.
struct ObjectTag {
  static constexpr std::string_view untagged = "Untagged";
  static constexpr std::string_view nonStaticTag = "NonStatic";
  static constexpr std::string_view grassTag = "Grass";
  static constexpr std::string_view climbableTag = "Climbable";
  static constexpr std::string_view junctionTag = "Junction";
  static constexpr std::string_view intersectionTag = "Intersection";
  static constexpr std::string_view trafficLightTag = "TrafficLight";
  static constexpr std::string_view folderTag = "Folder";
  static constexpr std::string_view raycastTarget = "RaycastTarget";
};

struct Consts {
  // Layers 0 to 7 always count as named.
  static constexpr int fixedLayerCount = 8;
};

}  // namespace qw
