// The messages of the hacking and cracking games that the server sends to
// the player who plays (see Wire.h for the form).
#pragma once

#include <cstdint>

#include "engine/math/Vector.h"
#include "foundation/ClPacket.h"
#include "foundation/messages/Wire.h"

namespace qw::msg::cl {

// The start of a game; the difficulty is the one given, not clamped.
template <ClPacket Id>
struct MinigameMenu {
  static constexpr ClPacket kId = Id;
  Text title;
  std::int32_t targetID = 0;
  Text menuID;
  Text optionID;
  float difficulty = 0;
  template <class V>
  void Fields(V& v) {
    v(title, targetID, menuID, optionID, difficulty);
  }
};
using HackingMenu = MinigameMenu<ClPacket::HackingMenu>;
using CrackingMenu = MinigameMenu<ClPacket::CrackingMenu>;

// A probe placed: its distance to the nearest bug and whether that bug was
// already found.
struct HackingProbe {
  static constexpr ClPacket kId = ClPacket::HackingProbe;
  engine::Vector2 location;
  float distance = 0;
  bool discovered = false;
  std::uint8_t probeID = 0;
  template <class V>
  void Fields(V& v) {
    v(location, distance, discovered, probeID);
  }
};

// A mark on found bugs: the probes that had detected them.
struct HackingMark {
  static constexpr ClPacket kId = ClPacket::HackingMark;
  engine::Vector2 location;
  Bytes probeIDs;
  template <class V>
  void Fields(V& v) {
    v(location, probeIDs);
  }
};

// A guess (radians, as received) and how close it came: 1 opens the lock.
struct CrackingAttempt {
  static constexpr ClPacket kId = ClPacket::CrackingAttempt;
  float attempt = 0;
  float accuracy = 0;
  template <class V>
  void Fields(V& v) {
    v(attempt, accuracy);
  }
};

// The end of a game; after a lost hacking game one BugLocation per bug not
// found follows, up to the end, without a count.
struct MinigameOver {
  static constexpr ClPacket kId = ClPacket::MinigameOver;
  bool successful = false;
  template <class V>
  void Fields(V& v) {
    v(successful);
  }
};

struct BugLocation {
  engine::Vector2 location;
  template <class V>
  void Fields(V& v) {
    v(location);
  }
};

}  // namespace qw::msg::cl
