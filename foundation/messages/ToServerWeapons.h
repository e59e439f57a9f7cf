// The requests of a player's client about guns, explosives and furniture,
// one definition each (see Wire.h for the form).
#pragma once

#include <cstdint>

#include "foundation/SvPacket.h"
#include "foundation/messages/Wire.h"

namespace qw::msg::sv {

// Reload the held gun.
struct Reload {
  static constexpr SvPacket kId = SvPacket::Reload;
  template <class V>
  void Fields(V&) {}
};

// Disarm an explosive lying in the world.
struct Disarm {
  static constexpr SvPacket kId = SvPacket::Disarm;
  std::int32_t explosiveID = 0;
  template <class V>
  void Fields(V& v) {
    v(explosiveID);
  }
};

// Sell a placed piece of furniture of the player's own apartment.
struct SellFurniture {
  static constexpr SvPacket kId = SvPacket::SellFurniture;
  std::int32_t furnitureID = 0;
  template <class V>
  void Fields(V& v) {
    v(furnitureID);
  }
};

// Buy a piece of furniture (its template) to place it.
struct BuyFurniture {
  static constexpr SvPacket kId = SvPacket::BuyFurniture;
  std::int32_t furnitureIndex = 0;
  template <class V>
  void Fields(V& v) {
    v(furnitureIndex);
  }
};

}  // namespace qw::msg::sv
