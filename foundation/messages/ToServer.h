// The messages a server receives that it reads today (the join
// handshake), one definition each (see Wire.h for the form).
#pragma once

#include <cstdint>

#include "foundation/SvPacket.h"
#include "foundation/messages/Wire.h"

namespace qw::msg::sv {

// ---- the client's streams -------------------------------------------------

// Push-to-talk: one encoded voice frame (its length, then its bytes).
struct VoiceChat {
  static constexpr SvPacket kId = SvPacket::VoiceChat;
  Bytes frame;
  template <class V>
  void Fields(V& v) {
    v(frame);
  }
};

// The input vector and movement mode, when they change.
struct UpdateInput {
  static constexpr SvPacket kId = SvPacket::UpdateInput;
  float x = 0, y = 0, z = 0;
  std::uint8_t mode = 0;
  template <class V>
  void Fields(V& v) {
    v(x, y, z, mode);
  }
};

// A ballistic projectile's hit, claimed by the shooter's client.
struct CheckBallistic {
  static constexpr SvPacket kId = SvPacket::CheckBallistic;
  std::int32_t targetID = 0;
  std::uint8_t burstIndex = 0, fireIndex = 0;
  template <class V>
  void Fields(V& v) {
    v(targetID, burstIndex, fireIndex);
  }
};

// The client's platform (ClientPlatform).
struct Ready {
  static constexpr SvPacket kId = SvPacket::Ready;
  std::uint8_t platform = 0;
  template <class V>
  void Fields(V& v) {
    v(platform);
  }
};

// Per offered asset pack a non-zero byte when cached, then whether the map is.
struct Cache {
  static constexpr SvPacket kId = SvPacket::Cache;
  Bytes cachedAssets;
  bool cachedMap = false;
  template <class V>
  void Fields(V& v) {
    v(cachedAssets, cachedMap);
  }
};

// The client took a window of file chunks; the next may come.
struct ResetPacketCounter {
  static constexpr SvPacket kId = SvPacket::ResetPacketCounter;
  template <class V>
  void Fields(V&) {}
};

struct Register {
  static constexpr SvPacket kId = SvPacket::Register;
  Text username;
  std::int32_t passwordHash = 0;
  std::uint8_t skinIndex = 0;
  Bytes wearableIndices;
  std::uint8_t languageIndex = 0;
  Text deviceID;
  Text profileURL;
  template <class V>
  void Fields(V& v) {
    v(username, passwordHash, skinIndex, wearableIndices, languageIndex, deviceID, profileURL);
  }
};

struct Login {
  static constexpr SvPacket kId = SvPacket::Login;
  Text username;
  std::int32_t passwordHash = 0;
  std::uint8_t languageIndex = 0;
  Text deviceID;
  Text profileURL;
  template <class V>
  void Fields(V& v) {
    v(username, passwordHash, languageIndex, deviceID, profileURL);
  }
};

// The client holds every file and has built the world.
struct Loaded {
  static constexpr SvPacket kId = SvPacket::Loaded;
  template <class V>
  void Fields(V&) {}
};

// ---- menus, dialogs and chat -----------------------------------------------

// A self action the server registered, by its event name.
struct SelfAction {
  static constexpr SvPacket kId = SvPacket::SelfAction;
  Text eventName;
  template <class V>
  void Fields(V& v) {
    v(eventName);
  }
};

struct KillSelf {
  static constexpr SvPacket kId = SvPacket::KillSelf;
  template <class V>
  void Fields(V&) {}
};

struct Dismount {
  static constexpr SvPacket kId = SvPacket::Dismount;
  template <class V>
  void Fields(V&) {}
};

struct Deploy {
  static constexpr SvPacket kId = SvPacket::Deploy;
  template <class V>
  void Fields(V&) {}
};

}  // namespace qw::msg::sv
