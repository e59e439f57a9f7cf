// The codes of an inventory move, seen from the acting player (me), the entity
// it has open (the other) and the trade offers, and the two tables that
// translate a move for the other participants. The player's inventory moves
// use them to tell each party what it saw. Plain data; any thread.
#pragma once

#include <array>
#include <cstdint>

namespace qw {

struct DeltaInv {
  static constexpr uint8_t Null = 0;
  static constexpr uint8_t AddToMe = 1;          // items appear in my inventory
  static constexpr uint8_t RemoveFromMe = 2;     // items leave my inventory
  static constexpr uint8_t AddToOther = 3;       // items appear in the other's inventory
  static constexpr uint8_t RemoveFromOther = 4;  // items leave the other's inventory
  static constexpr uint8_t MeToOther = 5;
  static constexpr uint8_t OtherToMe = 6;
  static constexpr uint8_t MeToTrade = 7;        // from my inventory to my trade offer
  static constexpr uint8_t TradeToMe = 8;        // from my trade offer back to my inventory
  static constexpr uint8_t OtherToTrade = 9;     // the other's inventory to its trade offer
  static constexpr uint8_t TradeToOther = 10;    // the other's offer back to its inventory
  static constexpr uint8_t StealFromOther = 11;  // from the other's inventory to me, taken
  static constexpr int Count = 12;

  // The same move seen by the other party.
  static constexpr std::array<uint8_t, Count> InverseDelta = {
      Null,      Null,         Null,         Null, Null, OtherToMe,
      MeToOther, OtherToTrade, TradeToOther, Null, Null, MeToTrade};
  // The move seen by a player viewing the entity's inventory: what enters
  // the entity is AddToOther, what leaves it RemoveFromOther.
  static constexpr std::array<uint8_t, Count> ViewerDelta = {
      Null,       AddToOther,      RemoveFromOther, Null, Null, RemoveFromOther,
      AddToOther, RemoveFromOther, AddToOther,      Null, Null, AddToOther};

  // Table lookups that read a code from the network safely: an unknown code
  // translates to Null.
  static constexpr uint8_t Inverse(uint8_t code) {
    return code < Count ? InverseDelta[code] : Null;
  }
  static constexpr uint8_t Viewer(uint8_t code) { return code < Count ? ViewerDelta[code] : Null; }
};

}  // namespace qw
