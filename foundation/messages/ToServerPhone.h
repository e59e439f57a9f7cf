// The requests of a player's client to the apps of its phone or of a
// device in the world: contacts, blocked accounts, calls, conversations,
// the bank and service calls (see Wire.h for the form). The entity ID is
// the device the app runs on, 0 for the item in the hands. Apps itself is
// in ToServerItems.h, the voice frame in ToServer.h.
#pragma once

#include <cstdint>

#include "foundation/SvPacket.h"
#include "foundation/messages/Wire.h"

namespace qw::msg::sv {

// A request to an app of a device.
template <SvPacket Id>
struct AppRequest {
  static constexpr SvPacket kId = Id;
  std::int32_t entityID = 0;
  template <class V>
  void Fields(V& v) {
    v(entityID);
  }
};

// A request about one account, by name.
template <SvPacket Id>
struct AppAccountRequest {
  static constexpr SvPacket kId = Id;
  std::int32_t entityID = 0;
  Text playerName;
  template <class V>
  void Fields(V& v) {
    v(entityID, playerName);
  }
};

// Adds an account (its name, or an online player's entity ID).
template <SvPacket Id>
struct AppAddAccountRequest {
  static constexpr SvPacket kId = Id;
  std::int32_t entityID = 0;
  Text nameOrID;
  template <class V>
  void Fields(V& v) {
    v(entityID, nameOrID);
  }
};

// Money into or out of the bank.
template <SvPacket Id>
struct AppMoneyRequest {
  static constexpr SvPacket kId = Id;
  std::int32_t entityID = 0;
  std::int32_t amount = 0;
  template <class V>
  void Fields(V& v) {
    v(entityID, amount);
  }
};

// The screens: contacts, blocked accounts, call history, conversations
// (least recent first), service calls and the two bank screens.
using AppContacts = AppRequest<SvPacket::AppContacts>;
using AppBlocked = AppRequest<SvPacket::AppBlocked>;
using AppCalls = AppRequest<SvPacket::AppCalls>;
using AppInbox = AppRequest<SvPacket::AppInbox>;
using AppServices = AppRequest<SvPacket::AppServices>;
using AppDeposit = AppRequest<SvPacket::AppDeposit>;
using AppWithdraw = AppRequest<SvPacket::AppWithdraw>;
// Marks every conversation read.
using ReadAll = AppRequest<SvPacket::ReadAll>;

// Opens the conversation with an account, removes it from the contacts or
// the blocked list, marks its conversation read, or calls it.
using AppMessage = AppAccountRequest<SvPacket::AppMessage>;
using AppRemoveContact = AppAccountRequest<SvPacket::AppRemoveContact>;
using AppRemoveBlocked = AppAccountRequest<SvPacket::AppRemoveBlocked>;
using ReadMessage = AppAccountRequest<SvPacket::ReadMessage>;
using Call = AppAccountRequest<SvPacket::Call>;

using AppAddContact = AppAddAccountRequest<SvPacket::AppAddContact>;
using AppAddBlocked = AppAddAccountRequest<SvPacket::AppAddBlocked>;

// Cash into the bank, and money out of it.
using Deposit = AppMoneyRequest<SvPacket::Deposit>;
using Withdraw = AppMoneyRequest<SvPacket::Withdraw>;

// A text message to an account.
struct AppAddMessage {
  static constexpr SvPacket kId = SvPacket::AppAddMessage;
  std::int32_t entityID = 0;
  Text otherUsername;
  Text message;
  template <class V>
  void Fields(V& v) {
    v(entityID, otherUsername, message);
  }
};

// Answers a ringing call.
struct CallAccept {
  static constexpr SvPacket kId = SvPacket::CallAccept;
  template <class V>
  void Fields(V&) {}
};

// Refuses, cancels or hangs up a call.
struct CallReject {
  static constexpr SvPacket kId = SvPacket::CallReject;
  template <class V>
  void Fields(V&) {}
};

// Calls the players of a job to the caller.
struct ServiceCall {
  static constexpr SvPacket kId = SvPacket::ServiceCall;
  std::uint8_t jobIndex = 0;
  template <class V>
  void Fields(V& v) {
    v(jobIndex);
  }
};

}  // namespace qw::msg::sv
