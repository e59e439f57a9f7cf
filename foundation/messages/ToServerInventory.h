// The inventory, shop and trade requests of a player's client, one
// definition each (see Wire.h for the form).
#pragma once

#include <cstdint>

#include "foundation/SvPacket.h"
#include "foundation/messages/Wire.h"

namespace qw::msg::sv {

// A move within the open view, search, shop or trade; deltaType is a DeltaInv code.
template <SvPacket Id>
struct InventoryMove {
  static constexpr SvPacket kId = Id;
  std::uint8_t deltaType = 0;
  std::int32_t itemIndex = 0;
  std::int32_t amount = 0;
  template <class V>
  void Fields(V& v) {
    v(deltaType, itemIndex, amount);
  }
};
using TransferView = InventoryMove<SvPacket::TransferView>;
using TransferSearch = InventoryMove<SvPacket::TransferSearch>;
using TransferShop = InventoryMove<SvPacket::TransferShop>;
using TransferTrade = InventoryMove<SvPacket::TransferTrade>;

// A request naming one other entity by ID.
template <SvPacket Id>
struct InventoryOnEntity {
  static constexpr SvPacket kId = Id;
  std::int32_t otherID = 0;
  template <class V>
  void Fields(V& v) {
    v(otherID);
  }
};
using View = InventoryOnEntity<SvPacket::View>;
using TradeRequest = InventoryOnEntity<SvPacket::TradeRequest>;
using Search = InventoryOnEntity<SvPacket::Search>;
using Shop = InventoryOnEntity<SvPacket::Shop>;

// A request without fields.
template <SvPacket Id>
struct InventoryBare {
  static constexpr SvPacket kId = Id;
  template <class V>
  void Fields(V&) {}
};
using Drop = InventoryBare<SvPacket::Drop>;
using FinalizeTrade = InventoryBare<SvPacket::FinalizeTrade>;
using ConfirmTrade = InventoryBare<SvPacket::ConfirmTrade>;
using StopInventory = InventoryBare<SvPacket::StopInventory>;

}  // namespace qw::msg::sv
