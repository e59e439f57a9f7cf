// What a computer-controlled character buys in a trade: the item class it
// accepts (a registered class name; empty: it buys nothing) and the line it
// answers a trade request with. The server manager holds the four built-in
// ones. Plain data; main thread.
#pragma once

#include <array>
#include <string>

namespace qw {

struct BuyerType {
  std::string type;
  std::string buyMessage;
};

inline const std::array<BuyerType, 4>& BuiltInBuyerTypes() {
  static const std::array<BuyerType, 4> types{{
      {"", "Outta my face!"},
      {"Quenwick.Entities.ShWearable", "I'll buy any clothes you got"},
      {"Quenwick.Entities.ShConsumable", "I need some food or drugs!"},
      {"Quenwick.Entities.ShWeapon", "What weapons you got?"},
  }};
  return types;
}

}  // namespace qw
