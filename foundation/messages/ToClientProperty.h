// The messages of scalables, doors, apartments, territories and vaults
// that the server sends to clients (see Wire.h for the form).
#pragma once

#include <cstdint>

#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "foundation/ClPacket.h"
#include "foundation/messages/Wire.h"

namespace qw::msg::cl {

// A scalable's new local scale.
struct SetScale {
  static constexpr ClPacket kId = ClPacket::SetScale;
  std::int32_t entityID = 0;
  engine::Vector3 scale;
  template <class V>
  void Fields(V& v) {
    v(entityID, scale);
  }
};

// A trigger's colour.
struct SetColor {
  static constexpr ClPacket kId = ClPacket::SetColor;
  std::int32_t entityID = 0;
  engine::Color color;
  template <class V>
  void Fields(V& v) {
    v(entityID, color);
  }
};

struct SellApartment {
  static constexpr ClPacket kId = ClPacket::SellApartment;
  std::int32_t apartmentID = 0;
  template <class V>
  void Fields(V& v) {
    v(apartmentID);
  }
};

// To the buyer: the apartment is its own, its copy is that place.
struct BuyApartment {
  static constexpr ClPacket kId = ClPacket::BuyApartment;
  std::int32_t apartmentID = 0;
  std::int32_t copyPlace = 0;
  template <class V>
  void Fields(V& v) {
    v(apartmentID, copyPlace);
  }
};

// A territory's owning and attacking job (255: no war).
struct SetTerritory {
  static constexpr ClPacket kId = ClPacket::SetTerritory;
  std::int32_t territoryID = 0;
  std::uint8_t ownerIndex = 0;
  std::uint8_t attackerIndex = 0;
  template <class V>
  void Fields(V& v) {
    v(territoryID, ownerIndex, attackerIndex);
  }
};

// The running gang war's lives left on each side and its seconds left.
struct TerritoryStats {
  static constexpr ClPacket kId = ClPacket::TerritoryStats;
  std::int32_t defenderLives = 0;
  std::int32_t attackerLives = 0;
  std::int32_t secondsLeft = 0;
  template <class V>
  void Fields(V& v) {
    v(defenderLives, attackerLives, secondsLeft);
  }
};

// A vault's state (VaultState).
struct SetVault {
  static constexpr ClPacket kId = ClPacket::SetVault;
  std::int32_t vaultID = 0;
  std::uint8_t state = 0;
  template <class V>
  void Fields(V& v) {
    v(vaultID, state);
  }
};

// An owner's apartment copy was removed: its place index.
struct DestroyApartment {
  static constexpr ClPacket kId = ClPacket::DestroyApartment;
  std::int32_t placeIndex = 0;
  template <class V>
  void Fields(V& v) {
    v(placeIndex);
  }
};

}  // namespace qw::msg::cl
