// The requests of a player's client about doors, apartments and vaults
// (see Wire.h for the form).
#pragma once

#include <cstdint>

#include "foundation/SvPacket.h"
#include "foundation/messages/Wire.h"

namespace qw::msg::sv {

struct EnterDoor {
  static constexpr SvPacket kId = SvPacket::EnterDoor;
  std::int32_t doorID = 0;
  template <class V>
  void Fields(V& v) {
    v(doorID);
  }
};

struct SecurityPanel {
  static constexpr SvPacket kId = SvPacket::SecurityPanel;
  std::int32_t apartmentID = 0;
  template <class V>
  void Fields(V& v) {
    v(apartmentID);
  }
};

struct BuyApartment {
  static constexpr SvPacket kId = SvPacket::BuyApartment;
  std::int32_t apartmentID = 0;
  template <class V>
  void Fields(V& v) {
    v(apartmentID);
  }
};

struct SellApartment {
  static constexpr SvPacket kId = SvPacket::SellApartment;
  std::int32_t apartmentID = 0;
  template <class V>
  void Fields(V& v) {
    v(apartmentID);
  }
};

// Starts a timed progress action on an entity (index 0: planting a bomb
// on a vault).
struct ProgressAction {
  static constexpr SvPacket kId = SvPacket::ProgressAction;
  std::int32_t entityID = 0;
  std::int32_t progressIndex = 0;
  template <class V>
  void Fields(V& v) {
    v(entityID, progressIndex);
  }
};

// Property: prices, visitors and the video panel.

// Asks the price of an entity.
struct GetEntityValue {
  static constexpr SvPacket kId = SvPacket::GetEntityValue;
  std::int32_t entityID = 0;
  template <class V>
  void Fields(V& v) {
    v(entityID);
  }
};

// Invites another player into the own apartment.
struct Invite {
  static constexpr SvPacket kId = SvPacket::Invite;
  std::int32_t otherID = 0;
  template <class V>
  void Fields(V& v) {
    v(otherID);
  }
};

// Sends another player out of the own apartment.
struct KickOut {
  static constexpr SvPacket kId = SvPacket::KickOut;
  std::int32_t otherID = 0;
  template <class V>
  void Fields(V& v) {
    v(otherID);
  }
};

// Opens the video panel of an entity.
struct VideoPanel {
  static constexpr SvPacket kId = SvPacket::VideoPanel;
  std::int32_t entityID = 0;
  template <class V>
  void Fields(V& v) {
    v(entityID);
  }
};

}  // namespace qw::msg::sv
