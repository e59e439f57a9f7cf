// The phone's answers that the server sends to one player: the app
// screens with their JSON lists, a new message, and the states of a call
// (see Wire.h for the form). The time is the server's UTC "d/M/yy HH:mm".
// The voice frames are in ToClient.h.
#pragma once

#include <cstdint>

#include "foundation/ClPacket.h"
#include "foundation/messages/Wire.h"

namespace qw::msg::cl {

// The app list of a device.
struct Apps {
  static constexpr ClPacket kId = ClPacket::Apps;
  std::int32_t entityID = 0;
  Text time;
  template <class V>
  void Fields(V& v) {
    v(entityID, time);
  }
};

// The service-call screen.
struct AppServices {
  static constexpr ClPacket kId = ClPacket::AppServices;
  std::int32_t entityID = 0;
  Text time;
  template <class V>
  void Fields(V& v) {
    v(entityID, time);
  }
};

// The contacts: a JSON array of contact records.
struct AppContacts {
  static constexpr ClPacket kId = ClPacket::AppContacts;
  std::int32_t entityID = 0;
  Text time;
  Text json;
  template <class V>
  void Fields(V& v) {
    v(entityID, time, json);
  }
};

// The blocked accounts: a JSON array of contact records.
struct AppBlocked {
  static constexpr ClPacket kId = ClPacket::AppBlocked;
  std::int32_t entityID = 0;
  Text time;
  Text json;
  template <class V>
  void Fields(V& v) {
    v(entityID, time, json);
  }
};

// The call history, oldest first: a JSON array of call records.
struct AppCalls {
  static constexpr ClPacket kId = ClPacket::AppCalls;
  std::int32_t entityID = 0;
  Text time;
  Text json;
  template <class V>
  void Fields(V& v) {
    v(entityID, time, json);
  }
};

// The conversations, least recent first: a JSON array of inbox records.
struct AppInbox {
  static constexpr ClPacket kId = ClPacket::AppInbox;
  std::int32_t entityID = 0;
  Text time;
  Text json;
  template <class V>
  void Fields(V& v) {
    v(entityID, time, json);
  }
};

// The deposit screen: the balance and the transactions, oldest first.
struct AppDeposit {
  static constexpr ClPacket kId = ClPacket::AppDeposit;
  std::int32_t entityID = 0;
  Text time;
  std::int32_t balance = 0;
  Text json;
  template <class V>
  void Fields(V& v) {
    v(entityID, time, balance, json);
  }
};

// The withdrawal screen: the balance and the transactions, oldest first.
struct AppWithdraw {
  static constexpr ClPacket kId = ClPacket::AppWithdraw;
  std::int32_t entityID = 0;
  Text time;
  std::int32_t balance = 0;
  Text json;
  template <class V>
  void Fields(V& v) {
    v(entityID, time, balance, json);
  }
};

// One conversation: a JSON object (its unread count is the player's total).
struct AppMessage {
  static constexpr ClPacket kId = ClPacket::AppMessage;
  std::int32_t entityID = 0;
  Text time;
  Text json;
  template <class V>
  void Fields(V& v) {
    v(entityID, time, json);
  }
};

// A new message of a conversation; unread is the receiver's total after it.
struct AppAddMessage {
  static constexpr ClPacket kId = ClPacket::AppAddMessage;
  Text partner;
  std::int32_t authorID = 0;
  std::int32_t unread = 0;
  Text json;
  template <class V>
  void Fields(V& v) {
    v(partner, authorID, unread, json);
  }
};

// A call rings: the other party, and whether this player is the callee.
struct Call {
  static constexpr ClPacket kId = ClPacket::Call;
  std::int32_t otherID = 0;
  bool incoming = false;
  template <class V>
  void Fields(V& v) {
    v(otherID, incoming);
  }
};

// The call was answered.
struct CallAccepted {
  static constexpr ClPacket kId = ClPacket::CallAccepted;
  template <class V>
  void Fields(V&) {}
};

// The call ended or was never answered.
struct CallCanceled {
  static constexpr ClPacket kId = ClPacket::CallCanceled;
  template <class V>
  void Fields(V&) {}
};

}  // namespace qw::msg::cl
