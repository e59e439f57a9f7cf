// The enumerations shared by the entity core, the entity families and the
// server and client halves. Values are fixed: they travel on the wire, sit in
// saved files and index tables, so never renumber them.
// Plain data; any thread.
#pragma once

#include <cstdint>

namespace qw {

// Body postures of a character; indexes the stance table.
enum class StanceIndex : int {
  Stand = 0,
  Crouch = 1,
  SitMovable = 2,
  SitFixed = 3,
  SitMotorcycle = 4,
  SitKart = 5,
  Parachute = 6,
  Gunner = 7,
  Sleep = 8,
  KnockedDown = 9,
  Recovering = 10,
  KnockedOut = 11,
  Dead = 12,
  StandStill = 13,
  CrouchStill = 14,
  StandFixed = 15,
  CrouchFixed = 16,
};

enum class DamageIndex : int { Null = 0, Melee = 1, Gun = 2, Random = 3, Collision = 4, Stun = 5 };

// Job groups.
enum class GroupIndex : int {
  Citizen = 0,
  Criminal = 1,
  LawEnforcement = 2,
  Prisoner = 3,
  Gang = 4
};

// Injured body part; Count is the number of parts.
enum class BodyPart : int {
  Null = -1,
  Head = 0,
  Chest = 1,
  Abdomen = 2,
  Arms = 3,
  Legs = 4,
  Count = 5
};

enum class BodyEffect : int {
  Null = -1,
  Temporary = 0,
  Drugged = 1,
  Pain = 2,
  Bloodloss = 3,
  Fracture = 4,
};

// Kind of a character, and what a job, equipable or wearable is for; All
// matches both.
enum class CharacterType : int { All = -1, Human = 0, Mob = 1 };

// The eight wearable slots.
enum class WearableType : int {
  Head = 0,
  Face = 1,
  Body = 2,
  Back = 3,
  Armor = 4,
  Legs = 5,
  Feet = 6,
  Hands = 7,
};
inline constexpr int kWearableSlotCount = 8;

enum class ConsumableType : int { Food = 0, Drink = 1, Drug = 2, Medical = 3 };

enum class InventoryType : int { None = 0, Normal = 1, Locked = 2, Shop = 3 };

// State of a transport (its current and its initial state).
enum class EntityState : int { Unlocked = 0, Locked = 1, ForSale = 2 };

// Kind of waypoint network.
enum class WaypointType : int { Player = 0, Vehicle = 1, Aircraft = 2, Boat = 3 };

// Phone screens; an entity lists the ones it offers.
enum class AppIndex : int {
  Apps = 0,
  Contacts = 1,
  Blocked = 2,
  Calls = 3,
  Inbox = 4,
  Services = 5,
  Deposit = 6,
  Withdraw = 7,
};

// Hand pose of a held item.
enum class Grip : int {
  None = 0,
  Surrender = 1,
  Restrained = 2,
  Pistol = 3,
  Rifle = 4,
  Shotgun = 5,
  TwoHand = 6,
  Device = 7,
};

// The client's effect pools.
enum class EffectPrefab : int {
  None = 0,
  Blocked = 1,
  Blood = 2,
  BoomBig = 3,
  BoomSmall = 4,
  Debris = 5,
  FireEffect = 6,
  Flash = 7,
  LightParticle = 8,
  SmokeTrail = 9,
  Sparks = 10,
  Flare = 11,
  Smoke = 12,
  HitscanTrail = 13,
  Tracer = 14,
  MuzzleFlash = 15,
  TaserFlash = 16,
  Exinguisher = 17,
  WaterStream = 18,
  Laser = 19,
  SkidMark = 20,
  ProjectileTrail = 21,
  SmokePuff = 22,
  DamageMarker = 23,
};

// Effect shown when an item fires.
enum class FireEffect : int {
  None = 0,
  MuzzleFlash = 1,
  TaserFlash = 2,
  Exinguisher = 3,
  WaterStream = 4,
  SmokePuff = 5,
};

// Effect shown when a thrown object ends.
enum class DestroyEffect : int { None = 0, BoomBig = 1, BoomSmall = 2, Flash = 3 };

// Effect that follows a thrown object.
enum class ThrownEffect : int { None = 0, Flare = 1, Smoke = 2, ProjectileTrail = 3 };

// Kinds of things that offer actions; selects the list of translated action
// labels.
enum class ButtonIndex : int {
  Door = 0,
  Processor = 1,
  ProcessButton = 2,
  Equipable = 3,
  Attachment = 4,
  Furniture = 5,
  ControlButton = 6,
  Apartment = 7,
  Item = 8,
  Consumable = 9,
  Entity = 10,
  Mountable = 11,
  Vault = 12,
  Transport = 13,
  ServerButton = 14,
  EmergencyVehicle = 15,
  Wearable = 16,
  PlayerButton = 17,
  AppContactButton = 18,
  Player = 19,
  ActionMenu = 20,
  PlayerRecord = 21,
  BanRecord = 22,
  Explosion = 23,
  HackingButton = 24,
  CrackingButton = 25,
};
inline constexpr int kButtonIndexCount = 26;

// Behaviour states of computer-controlled characters.
enum class StateIndex : int {
  Null = 0,
  Freeze = 1,
  Restrained = 2,
  Wait = 3,
  AirAttack = 4,
  Unstuck = 5,
  PullOver = 6,
  Stop = 7,
  Waypoint = 8,
  Flee = 9,
  TakeCover = 10,
  Follow = 11,
  Rob = 12,
  Free = 13,
  Attack = 14,
  Revive = 15,
  Extinguish = 16,
  Wander = 17,
};

// Administrative permissions; Util::permArray lists all of them in order.
enum class PermEnum : int {
  PingAll = 0,
  Save = 1,
  TimeScale = 2,
  PlayerRecords = 3,
  BanRecords = 4,
  VoteStart = 5,
  Kick = 6,
  Ban = 7,
  BanAccount = 8,
  DeleteAccount = 9,
  UnbanIP = 10,
  Restrain = 11,
  Teleport = 12,
  Summon = 13,
  RemoveJob = 14,
  Heal = 15,
  ClearCrimes = 16,
  Spectate = 17,
  StopServer = 18,
  GodMode = 19,
  VideoStop = 20,
  VideoDefault = 21,
  VideoCustom = 22,
};
inline constexpr int kPermEnumCount = 23;

}  // namespace qw
