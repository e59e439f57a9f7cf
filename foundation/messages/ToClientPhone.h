// The phone's answers that the server sends to one player: the app
// screens with their JSON lists, a new message, and the states of a call
// (see Wire.h for the form). The time is the server's UTC "d/M/yy HH:mm".
// The voice frames are in ToClient.h.
#pragma once

#include <cstdint>

#include "foundation/ClPacket.h"
#include "foundation/messages/Wire.h"

namespace qw::msg::cl {

// An app screen of a device, with the server's time.
template <ClPacket Id>
struct AppScreen {
  static constexpr ClPacket kId = Id;
  std::int32_t entityID = 0;
  Text time;
  template <class V>
  void Fields(V& v) {
    v(entityID, time);
  }
};

// An app screen with a JSON list or object.
template <ClPacket Id>
struct AppListScreen {
  static constexpr ClPacket kId = Id;
  std::int32_t entityID = 0;
  Text time;
  Text json;
  template <class V>
  void Fields(V& v) {
    v(entityID, time, json);
  }
};

// A bank screen: the balance and the transactions, oldest first.
template <ClPacket Id>
struct AppBankScreen {
  static constexpr ClPacket kId = Id;
  std::int32_t entityID = 0;
  Text time;
  std::int32_t balance = 0;
  Text json;
  template <class V>
  void Fields(V& v) {
    v(entityID, time, balance, json);
  }
};

// The app list of a device, and the service-call screen.
using Apps = AppScreen<ClPacket::Apps>;
using AppServices = AppScreen<ClPacket::AppServices>;
// Contacts and blocked accounts: JSON arrays of contact records.
using AppContacts = AppListScreen<ClPacket::AppContacts>;
using AppBlocked = AppListScreen<ClPacket::AppBlocked>;
// The call history, oldest first: a JSON array of call records.
using AppCalls = AppListScreen<ClPacket::AppCalls>;
// The conversations, least recent first: a JSON array of inbox records.
using AppInbox = AppListScreen<ClPacket::AppInbox>;
// One conversation: a JSON object (its unread count is the player's total).
using AppMessage = AppListScreen<ClPacket::AppMessage>;
using AppDeposit = AppBankScreen<ClPacket::AppDeposit>;
using AppWithdraw = AppBankScreen<ClPacket::AppWithdraw>;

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
