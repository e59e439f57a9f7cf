// The messages of crime, timed actions and named actions that the server
// sends to players: a player's offenses on request, a cleared record, a
// witness that left, the start and end of a timed action, and the named
// actions offered to a player (see Wire.h for the form; the offenses blob
// inside its byte array is big-endian).
#pragma once

#include <cstdint>

#include "foundation/ClPacket.h"
#include "foundation/messages/Wire.h"

namespace qw::msg::cl {

// ---- crime ------------------------------------------------------------------

// A player's offenses: per offense the crime byte, a template index per
// wearable slot, the witness ID (0 for none) and the age in seconds.
struct ShowCrimes {
  static constexpr ClPacket kId = ClPacket::ShowCrimes;
  std::int32_t playerID = 0;
  Bytes offenses;
  template <class V>
  void Fields(V& v) {
    v(playerID, offenses);
  }
};

struct ClearCrimes {
  static constexpr ClPacket kId = ClPacket::ClearCrimes;
  template <class V>
  void Fields(V&) {}
};

struct AddCrime {
  static constexpr ClPacket kId = ClPacket::AddCrime;
  std::uint8_t crimeIndex = 0;
  std::int32_t witnessID = 0;
  template <class V>
  void Fields(V& v) {
    v(crimeIndex, witnessID);
  }
};

// A witness of the receiver's offenses left the game.
struct RemoveWitness {
  static constexpr ClPacket kId = ClPacket::RemoveWitness;
  std::int32_t witnessID = 0;
  template <class V>
  void Fields(V& v) {
    v(witnessID);
  }
};

// ---- timed actions ------------------------------------------------------------

struct StartProgress {
  static constexpr ClPacket kId = ClPacket::StartProgress;
  std::int32_t playerID = 0;
  float duration = 0;  // s
  template <class V>
  void Fields(V& v) {
    v(playerID, duration);
  }
};

struct StopProgress {
  static constexpr ClPacket kId = ClPacket::StopProgress;
  std::int32_t playerID = 0;
  template <class V>
  void Fields(V& v) {
    v(playerID);
  }
};

// ---- named actions --------------------------------------------------------------

struct AddSelfAction {
  static constexpr ClPacket kId = ClPacket::AddSelfAction;
  Text eventName;
  Text label;
  template <class V>
  void Fields(V& v) {
    v(eventName, label);
  }
};

struct RemoveSelfAction {
  static constexpr ClPacket kId = ClPacket::RemoveSelfAction;
  Text eventName;
  template <class V>
  void Fields(V& v) {
    v(eventName);
  }
};

// Offered on every entity with a component of the type (class name).
struct AddTypeAction {
  static constexpr ClPacket kId = ClPacket::AddTypeAction;
  Text eventName;
  Text type;
  Text label;
  template <class V>
  void Fields(V& v) {
    v(eventName, type, label);
  }
};

struct RemoveTypeAction {
  static constexpr ClPacket kId = ClPacket::RemoveTypeAction;
  Text eventName;
  template <class V>
  void Fields(V& v) {
    v(eventName);
  }
};

}  // namespace qw::msg::cl
