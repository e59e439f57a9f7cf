// The movement, mounting, equipment and health requests of a player's
// client that the server reads, one definition each (see Wire.h for the
// form).
#pragma once

#include <cstdint>

#include "engine/math/Vector.h"
#include "foundation/SvPacket.h"
#include "foundation/messages/Wire.h"

namespace qw::msg::sv {

// ---- poses -------------------------------------------------------------------

// A pose of the own body (Physical: of the driven mount); Water: the
// height is above the water surface.
template <SvPacket Id>
struct Pose {
  static constexpr SvPacket kId = Id;
  engine::Vector3 position;
  engine::Quaternion rotation;
  template <class V>
  void Fields(V& v) {
    v(position, rotation);
  }
};
using UpdatePlayer = Pose<SvPacket::UpdatePlayer>;
using UpdatePlayerWater = Pose<SvPacket::UpdatePlayerWater>;
using UpdatePhysical = Pose<SvPacket::UpdatePhysical>;
using UpdatePhysicalWater = Pose<SvPacket::UpdatePhysicalWater>;

// A pose relative to a ground entity: its position plus the offset, its
// rotation times the rotation.
template <SvPacket Id>
struct OffsetPose {
  static constexpr SvPacket kId = Id;
  std::int32_t groundID = 0;
  engine::Vector3 position;
  engine::Quaternion rotation;
  template <class V>
  void Fields(V& v) {
    v(groundID, position, rotation);
  }
};
using UpdatePlayerOffset = OffsetPose<SvPacket::UpdatePlayerOffset>;
using UpdatePhysicalOffset = OffsetPose<SvPacket::UpdatePhysicalOffset>;

// ---- body and mounting ------------------------------------------------------------

struct Jump {
  static constexpr SvPacket kId = SvPacket::Jump;
  template <class V>
  void Fields(V&) {}
};

struct Crouch {
  static constexpr SvPacket kId = SvPacket::Crouch;
  bool crouch = false;
  template <class V>
  void Fields(V& v) {
    v(crouch);
  }
};

struct Point {
  static constexpr SvPacket kId = SvPacket::Point;
  bool pointing = false;
  template <class V>
  void Fields(V& v) {
    v(pointing);
  }
};

struct Alert {
  static constexpr SvPacket kId = SvPacket::Alert;
  template <class V>
  void Fields(V&) {}
};

struct Mount {
  static constexpr SvPacket kId = SvPacket::Mount;
  std::int32_t mountableID = 0;
  template <class V>
  void Fields(V& v) {
    v(mountableID);
  }
};

// The escorted player is put into the mount.
struct Embark {
  static constexpr SvPacket kId = SvPacket::Embark;
  std::int32_t mountID = 0;
  template <class V>
  void Fields(V& v) {
    v(mountID);
  }
};

struct Disembark {
  static constexpr SvPacket kId = SvPacket::Disembark;
  std::int32_t passengerID = 0;
  template <class V>
  void Fields(V& v) {
    v(passengerID);
  }
};

struct MoveSeatUp {
  static constexpr SvPacket kId = SvPacket::MoveSeatUp;
  template <class V>
  void Fields(V&) {}
};

struct MoveSeatDown {
  static constexpr SvPacket kId = SvPacket::MoveSeatDown;
  template <class V>
  void Fields(V&) {}
};

// ---- equipment and health ------------------------------------------------------------

// Drop the held equipable.
struct DropEquipable {
  static constexpr SvPacket kId = SvPacket::DropEquipable;
  template <class V>
  void Fields(V&) {}
};

struct UseBind {
  static constexpr SvPacket kId = SvPacket::UseBind;
  std::uint8_t bindIndex = 0;
  template <class V>
  void Fields(V& v) {
    v(bindIndex);
  }
};

// The health and injuries of another player.
struct ShowHealth {
  static constexpr SvPacket kId = SvPacket::ShowHealth;
  std::int32_t playerID = 0;
  template <class V>
  void Fields(V& v) {
    v(playerID);
  }
};

}  // namespace qw::msg::sv
