// The requests of crime, timed actions and named actions that a joined
// player sends (see Wire.h for the form); the handler table reads them.
// The self action's request is in ToServer.h, the progress action's in
// ToServerProperty.h.
#pragma once

#include <cstdint>

#include "foundation/SvPacket.h"
#include "foundation/messages/Wire.h"

namespace qw::msg::sv {

struct ShowCrimes {
  static constexpr SvPacket kId = SvPacket::ShowCrimes;
  std::int32_t playerID = 0;
  template <class V>
  void Fields(V& v) {
    v(playerID);
  }
};

struct Free {
  static constexpr SvPacket kId = SvPacket::Free;
  std::int32_t restrainedID = 0;
  template <class V>
  void Fields(V& v) {
    v(restrainedID);
  }
};

struct JailCriminal {
  static constexpr SvPacket kId = SvPacket::JailCriminal;
  std::int32_t criminalID = 0;
  template <class V>
  void Fields(V& v) {
    v(criminalID);
  }
};

struct DrugTest {
  static constexpr SvPacket kId = SvPacket::DrugTest;
  std::int32_t testeeID = 0;
  template <class V>
  void Fields(V& v) {
    v(testeeID);
  }
};

struct HandsUp {
  static constexpr SvPacket kId = SvPacket::HandsUp;
  std::int32_t victimID = 0;
  template <class V>
  void Fields(V& v) {
    v(victimID);
  }
};

struct ProcessAction {
  static constexpr SvPacket kId = SvPacket::ProcessAction;
  std::int32_t entityID = 0;
  std::int32_t processIndex = 0;
  template <class V>
  void Fields(V& v) {
    v(entityID, processIndex);
  }
};

struct TriggerEvent {
  static constexpr SvPacket kId = SvPacket::TriggerEvent;
  Text eventName;
  Text jsonString;
  template <class V>
  void Fields(V& v) {
    v(eventName, jsonString);
  }
};

struct EntityAction {
  static constexpr SvPacket kId = SvPacket::EntityAction;
  std::int32_t targetID = 0;
  Text eventName;
  template <class V>
  void Fields(V& v) {
    v(targetID, eventName);
  }
};

}  // namespace qw::msg::sv
