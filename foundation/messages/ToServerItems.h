// The item and equipment requests of a player's client, one definition
// each (see Wire.h for the form).
#pragma once

#include <cstdint>

#include "engine/math/Vector.h"
#include "foundation/SvPacket.h"
#include "foundation/messages/Wire.h"

namespace qw::msg::sv {

// The price the viewed shop pays for an item; answered with a game message.
struct GetItemValue {
  static constexpr SvPacket kId = SvPacket::GetItemValue;
  std::int32_t itemIndex = 0;
  template <class V>
  void Fields(V& v) {
    v(itemIndex);
  }
};

// Drop one carried unit in front of the eyes.
struct DropItem {
  static constexpr SvPacket kId = SvPacket::DropItem;
  std::int32_t itemIndex = 0;
  template <class V>
  void Fields(V& v) {
    v(itemIndex);
  }
};

// Bind an equipable to binding slot 0 or 1.
struct Bind {
  static constexpr SvPacket kId = SvPacket::Bind;
  std::int32_t equipableIndex = 0;
  std::uint8_t slot = 0;
  template <class V>
  void Fields(V& v) {
    v(equipableIndex, slot);
  }
};

struct Unbind {
  static constexpr SvPacket kId = SvPacket::Unbind;
  std::uint8_t slot = 0;
  template <class V>
  void Fields(V& v) {
    v(slot);
  }
};

// Hold an equipable.
struct TrySetEquipable {
  static constexpr SvPacket kId = SvPacket::TrySetEquipable;
  std::int32_t equipableIndex = 0;
  template <class V>
  void Fields(V& v) {
    v(equipableIndex);
  }
};

// Bind an attachment to binding slot 0 or 1.
struct BindAttachment {
  static constexpr SvPacket kId = SvPacket::BindAttachment;
  std::int32_t attachmentIndex = 0;
  std::uint8_t slot = 0;
  template <class V>
  void Fields(V& v) {
    v(attachmentIndex, slot);
  }
};

struct UnbindAttachment {
  static constexpr SvPacket kId = SvPacket::UnbindAttachment;
  std::int32_t attachmentIndex = 0;
  std::uint8_t slot = 0;
  template <class V>
  void Fields(V& v) {
    v(attachmentIndex, slot);
  }
};

// Fit an attachment (the empty one of a type detaches).
struct SetAttachment {
  static constexpr SvPacket kId = SvPacket::SetAttachment;
  std::int32_t attachmentIndex = 0;
  template <class V>
  void Fields(V& v) {
    v(attachmentIndex);
  }
};

// Toggle the underbarrel's switch.
struct Underbarrel {
  static constexpr SvPacket kId = SvPacket::Underbarrel;
  template <class V>
  void Fields(V&) {}
};

// Put a wearable on (the empty one of a slot takes off).
struct SetWearable {
  static constexpr SvPacket kId = SvPacket::SetWearable;
  std::int32_t wearableIndex = 0;
  template <class V>
  void Fields(V& v) {
    v(wearableIndex);
  }
};

// The own player fires a mountable, with its view.
struct Fire {
  static constexpr SvPacket kId = SvPacket::Fire;
  engine::Quaternion rotation;
  std::int32_t mountableIndex = 0;
  template <class V>
  void Fields(V& v) {
    v(rotation, mountableIndex);
  }
};

// A hitscan hit the shooter's client reports: the target and the shot of the burst.
struct CheckHitscan {
  static constexpr SvPacket kId = SvPacket::CheckHitscan;
  std::int32_t targetID = 0;
  std::uint8_t burst = 0;
  template <class V>
  void Fields(V& v) {
    v(targetID, burst);
  }
};

// Opens the phone's apps of an entity (0: the item in the hands).
struct Apps {
  static constexpr SvPacket kId = SvPacket::Apps;
  std::int32_t entityID = 0;
  template <class V>
  void Fields(V& v) {
    v(entityID);
  }
};

// Collect a world item (and consume it at once when consume is set).
struct Collect {
  static constexpr SvPacket kId = SvPacket::Collect;
  std::int32_t entityID = 0;
  bool consume = false;
  template <class V>
  void Fields(V& v) {
    v(entityID, consume);
  }
};

// Consume one carried consumable.
struct Consume {
  static constexpr SvPacket kId = SvPacket::Consume;
  std::int32_t itemIndex = 0;
  template <class V>
  void Fields(V& v) {
    v(itemIndex);
  }
};

}  // namespace qw::msg::sv
