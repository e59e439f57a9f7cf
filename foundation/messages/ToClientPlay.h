// The messages about a player in play that a server sends: jumps, stances,
// move modes and sirens; the held, fitted and worn items and the bound
// attachments; murders, health, injuries and consuming; the stats and the
// expiry of offenses. One definition each (see Wire.h for the form).
#pragma once

#include <cstdint>

#include "foundation/ClPacket.h"
#include "foundation/messages/Wire.h"

namespace qw::msg::cl {

// ---- movement -----------------------------------------------------------------

struct Jump {
  static constexpr ClPacket kId = ClPacket::Jump;
  std::int32_t playerID = 0;
  template <class V>
  void Fields(V& v) {
    v(playerID);
  }
};

struct Stance {
  static constexpr ClPacket kId = ClPacket::Stance;
  std::int32_t playerID = 0;
  std::uint8_t stanceIndex = 0;
  template <class V>
  void Fields(V& v) {
    v(playerID, stanceIndex);
  }
};

// The move mode as the player asked for it.
struct UpdateMode {
  static constexpr ClPacket kId = ClPacket::UpdateMode;
  std::int32_t playerID = 0;
  std::uint8_t mode = 0;
  template <class V>
  void Fields(V& v) {
    v(playerID, mode);
  }
};

// ---- equipment ------------------------------------------------------------------

struct SetEquipable {
  static constexpr ClPacket kId = ClPacket::SetEquipable;
  std::int32_t playerID = 0;
  std::int32_t equipableIndex = 0;
  template <class V>
  void Fields(V& v) {
    v(playerID, equipableIndex);
  }
};

struct SetAttachment {
  static constexpr ClPacket kId = ClPacket::SetAttachment;
  std::int32_t playerID = 0;
  std::int32_t attachmentIndex = 0;
  template <class V>
  void Fields(V& v) {
    v(playerID, attachmentIndex);
  }
};

struct SetWearable {
  static constexpr ClPacket kId = ClPacket::SetWearable;
  std::int32_t playerID = 0;
  std::int32_t wearableIndex = 0;
  template <class V>
  void Fields(V& v) {
    v(playerID, wearableIndex);
  }
};

struct BindAttachment {
  static constexpr ClPacket kId = ClPacket::BindAttachment;
  std::int32_t attachmentIndex = 0;
  std::uint8_t slot = 0;
  template <class V>
  void Fields(V& v) {
    v(attachmentIndex, slot);
  }
};

struct UnbindAttachment {
  static constexpr ClPacket kId = ClPacket::UnbindAttachment;
  std::int32_t attachmentIndex = 0;
  std::uint8_t slot = 0;
  template <class V>
  void Fields(V& v) {
    v(attachmentIndex, slot);
  }
};

// The player's underbarrel was switched.
struct Underbarrel {
  static constexpr ClPacket kId = ClPacket::Underbarrel;
  std::int32_t playerID = 0;
  template <class V>
  void Fields(V& v) {
    v(playerID);
  }
};

// ---- health ------------------------------------------------------------------------

struct Murder {
  static constexpr ClPacket kId = ClPacket::Murder;
  std::int32_t attackerID = 0;
  std::int32_t victimID = 0;
  template <class V>
  void Fields(V& v) {
    v(attackerID, victimID);
  }
};

// A player takes a seat; the driver's seat carries the mount's clip.
struct Mount {
  static constexpr ClPacket kId = ClPacket::Mount;
  std::int32_t playerID = 0;
  std::int32_t mountID = 0;
  std::uint8_t seat = 0;
  std::int32_t ammo = 0;
  template <class V>
  void Fields(V& v) {
    v(playerID, mountID, seat, ammo);
  }
};

struct Dismount {
  static constexpr ClPacket kId = ClPacket::Dismount;
  std::int32_t playerID = 0;
  template <class V>
  void Fields(V& v) {
    v(playerID);
  }
};

// The receiver is told to put its hands up.
struct HandsUp {
  static constexpr ClPacket kId = ClPacket::HandsUp;
  template <class V>
  void Fields(V&) {}
};

struct AddInjury {
  static constexpr ClPacket kId = ClPacket::AddInjury;
  std::uint8_t part = 0;
  std::uint8_t effect = 0;
  std::uint8_t amount = 0;
  template <class V>
  void Fields(V& v) {
    v(part, effect, amount);
  }
};

// Ammunition handed back or added; index 0 is the armed mount's clip.
struct UpdateAmmo {
  static constexpr ClPacket kId = ClPacket::UpdateAmmo;
  std::int32_t delta = 0;
  std::int32_t ammoIndex = 0;
  template <class V>
  void Fields(V& v) {
    v(delta, ammoIndex);
  }
};

struct Point {
  static constexpr ClPacket kId = ClPacket::Point;
  std::int32_t playerID = 0;
  bool pointing = false;
  template <class V>
  void Fields(V& v) {
    v(playerID, pointing);
  }
};

// A driver's horn.
struct Alert {
  static constexpr ClPacket kId = ClPacket::Alert;
  std::int32_t playerID = 0;
  template <class V>
  void Fields(V& v) {
    v(playerID);
  }
};

// The second value is always 0; clients read the health only.
struct UpdateHealth {
  static constexpr ClPacket kId = ClPacket::UpdateHealth;
  std::int32_t entityID = 0;
  float health = 0;
  float unused = 0;
  template <class V>
  void Fields(V& v) {
    v(entityID, health, unused);
  }
};

// The stats as big-endian floats, then part, effect and amount per injury.
struct ShowHealth {
  static constexpr ClPacket kId = ClPacket::ShowHealth;
  std::int32_t playerID = 0;
  Bytes health;
  template <class V>
  void Fields(V& v) {
    v(playerID, health);
  }
};

struct ClearInjuries {
  static constexpr ClPacket kId = ClPacket::ClearInjuries;
  template <class V>
  void Fields(V&) {}
};

struct Consume {
  static constexpr ClPacket kId = ClPacket::Consume;
  std::int32_t playerID = 0;
  std::int32_t consumableIndex = 0;
  template <class V>
  void Fields(V& v) {
    v(playerID, consumableIndex);
  }
};

// ---- upkeep ---------------------------------------------------------------------------

// The offense at that position of the receiver's list has expired.
struct RemoveCrime {
  static constexpr ClPacket kId = ClPacket::RemoveCrime;
  std::int32_t index = 0;
  template <class V>
  void Fields(V& v) {
    v(index);
  }
};

// Hunger, thirst and energy.
struct Stats {
  static constexpr ClPacket kId = ClPacket::Stats;
  float hunger = 0, thirst = 0, energy = 0;
  template <class V>
  void Fields(V& v) {
    v(hunger, thirst, energy);
  }
};

}  // namespace qw::msg::cl
