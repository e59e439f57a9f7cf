// The requests of the client's admin menus and of the help and ping
// listings (see Wire.h for the form). Many share a form: a player's ID,
// or nothing; each id still has its one definition below.
#pragma once

#include <cstdint>

#include "foundation/SvPacket.h"
#include "foundation/messages/Wire.h"

namespace qw::msg::sv {

// A request about one player, named by its ID.
template <SvPacket Id>
struct AboutPlayer {
  static constexpr SvPacket kId = Id;
  std::int32_t playerID = 0;
  template <class V>
  void Fields(V& v) {
    v(playerID);
  }
};

// A player's ID and a reason.
template <SvPacket Id>
struct AboutPlayerWithReason {
  static constexpr SvPacket kId = Id;
  std::int32_t playerID = 0;
  Text reason;
  template <class V>
  void Fields(V& v) {
    v(playerID);
    v(reason);
  }
};

// A request without fields.
template <SvPacket Id>
struct Plain {
  static constexpr SvPacket kId = Id;
  template <class V>
  void Fields(V&) {}
};

struct TimeScale {
  static constexpr SvPacket kId = SvPacket::TimeScale;
  float timeScale = 1;
  template <class V>
  void Fields(V& v) {
    v(timeScale);
  }
};

using Kick = AboutPlayerWithReason<SvPacket::Kick>;
using Ban = AboutPlayerWithReason<SvPacket::Ban>;
using Restrain = AboutPlayer<SvPacket::Restrain>;
using Teleport = AboutPlayer<SvPacket::Teleport>;
using Summon = AboutPlayer<SvPacket::Summon>;
using RemoveJob = AboutPlayer<SvPacket::RemoveJob>;
using StopServer = Plain<SvPacket::StopServer>;
using GodMode = Plain<SvPacket::GodMode>;
using Help = Plain<SvPacket::Help>;
using SaveAll = Plain<SvPacket::SaveAll>;
using PlayerRecords = Plain<SvPacket::PlayerRecords>;
using BanRecords = Plain<SvPacket::BanRecords>;

struct BanAccount {
  static constexpr SvPacket kId = SvPacket::BanAccount;
  Text accountID;
  Text reason;
  template <class V>
  void Fields(V& v) {
    v(accountID);
    v(reason);
  }
};

struct UnbanIP {
  static constexpr SvPacket kId = SvPacket::UnbanIP;
  Text IP;
  template <class V>
  void Fields(V& v) {
    v(IP);
  }
};

using Heal = AboutPlayer<SvPacket::Heal>;
using ClearCrimes = AboutPlayer<SvPacket::ClearCrimes>;
using Spectate = AboutPlayer<SvPacket::Spectate>;
using Ping = Plain<SvPacket::Ping>;
using PingAll = Plain<SvPacket::PingAll>;

}  // namespace qw::msg::sv
