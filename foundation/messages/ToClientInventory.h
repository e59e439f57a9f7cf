// The inventory, search and trade answers of the server, one definition
// each (see Wire.h for the form). The inventory blobs are the big-endian
// records of ShEntity::SerializeMyItems.
#pragma once

#include <cstdint>

#include "foundation/ClPacket.h"
#include "foundation/messages/Wire.h"

namespace qw::msg::cl {

// The viewed entity's inventory.
struct View {
  static constexpr ClPacket kId = ClPacket::View;
  std::int32_t entityID = 0;
  Bytes inventory;
  template <class V>
  void Fields(V& v) {
    v(entityID, inventory);
  }
};

// The searched player's inventory.
struct Searching {
  static constexpr ClPacket kId = ClPacket::Searching;
  std::int32_t playerID = 0;
  Bytes inventory;
  template <class V>
  void Fields(V& v) {
    v(playerID, inventory);
  }
};

// The trade window with that partner opens.
struct ShowTradeInventory {
  static constexpr ClPacket kId = ClPacket::ShowTradeInventory;
  std::int32_t partnerID = 0;
  template <class V>
  void Fields(V& v) {
    v(partnerID);
  }
};

template <ClPacket Id>
struct InventorySignal {
  static constexpr ClPacket kId = Id;
  template <class V>
  void Fields(V&) {}
};
// The receiver has just become searched.
using ShowSearchedInventory = InventorySignal<ClPacket::ShowSearchedInventory>;
using OtherConfirmed = InventorySignal<ClPacket::OtherConfirmed>;
using SelfFinalized = InventorySignal<ClPacket::SelfFinalized>;
using OtherFinalized = InventorySignal<ClPacket::OtherFinalized>;

// The trade ended: carried out (true) or called off (false).
struct FinishTrade {
  static constexpr ClPacket kId = ClPacket::FinishTrade;
  bool isGood = false;
  template <class V>
  void Fields(V& v) {
    v(isGood);
  }
};

}  // namespace qw::msg::cl
