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

// The contact list.
struct AppContacts {
  static constexpr SvPacket kId = SvPacket::AppContacts;
  std::int32_t entityID = 0;
  template <class V>
  void Fields(V& v) {
    v(entityID);
  }
};

// The blocked accounts.
struct AppBlocked {
  static constexpr SvPacket kId = SvPacket::AppBlocked;
  std::int32_t entityID = 0;
  template <class V>
  void Fields(V& v) {
    v(entityID);
  }
};

// The call history.
struct AppCalls {
  static constexpr SvPacket kId = SvPacket::AppCalls;
  std::int32_t entityID = 0;
  template <class V>
  void Fields(V& v) {
    v(entityID);
  }
};

// The conversations, least recent first.
struct AppInbox {
  static constexpr SvPacket kId = SvPacket::AppInbox;
  std::int32_t entityID = 0;
  template <class V>
  void Fields(V& v) {
    v(entityID);
  }
};

// The service-call screen.
struct AppServices {
  static constexpr SvPacket kId = SvPacket::AppServices;
  std::int32_t entityID = 0;
  template <class V>
  void Fields(V& v) {
    v(entityID);
  }
};

// The bank's deposit screen.
struct AppDeposit {
  static constexpr SvPacket kId = SvPacket::AppDeposit;
  std::int32_t entityID = 0;
  template <class V>
  void Fields(V& v) {
    v(entityID);
  }
};

// The bank's withdrawal screen.
struct AppWithdraw {
  static constexpr SvPacket kId = SvPacket::AppWithdraw;
  std::int32_t entityID = 0;
  template <class V>
  void Fields(V& v) {
    v(entityID);
  }
};

// Opens the conversation with an account.
struct AppMessage {
  static constexpr SvPacket kId = SvPacket::AppMessage;
  std::int32_t entityID = 0;
  Text playerName;
  template <class V>
  void Fields(V& v) {
    v(entityID, playerName);
  }
};

// Adds an account (its name, or an online player's entity ID).
struct AppAddContact {
  static constexpr SvPacket kId = SvPacket::AppAddContact;
  std::int32_t entityID = 0;
  Text nameOrID;
  template <class V>
  void Fields(V& v) {
    v(entityID, nameOrID);
  }
};

// Removes an account from the contacts.
struct AppRemoveContact {
  static constexpr SvPacket kId = SvPacket::AppRemoveContact;
  std::int32_t entityID = 0;
  Text playerName;
  template <class V>
  void Fields(V& v) {
    v(entityID, playerName);
  }
};

// Blocks an account (its name, or an online player's entity ID).
struct AppAddBlocked {
  static constexpr SvPacket kId = SvPacket::AppAddBlocked;
  std::int32_t entityID = 0;
  Text nameOrID;
  template <class V>
  void Fields(V& v) {
    v(entityID, nameOrID);
  }
};

// Unblocks an account.
struct AppRemoveBlocked {
  static constexpr SvPacket kId = SvPacket::AppRemoveBlocked;
  std::int32_t entityID = 0;
  Text playerName;
  template <class V>
  void Fields(V& v) {
    v(entityID, playerName);
  }
};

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

// Marks one conversation read.
struct ReadMessage {
  static constexpr SvPacket kId = SvPacket::ReadMessage;
  std::int32_t entityID = 0;
  Text playerName;
  template <class V>
  void Fields(V& v) {
    v(entityID, playerName);
  }
};

// Marks every conversation read.
struct ReadAll {
  static constexpr SvPacket kId = SvPacket::ReadAll;
  std::int32_t entityID = 0;
  template <class V>
  void Fields(V& v) {
    v(entityID);
  }
};

// Places a call to an account.
struct Call {
  static constexpr SvPacket kId = SvPacket::Call;
  std::int32_t entityID = 0;
  Text playerName;
  template <class V>
  void Fields(V& v) {
    v(entityID, playerName);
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

// Cash into the bank.
struct Deposit {
  static constexpr SvPacket kId = SvPacket::Deposit;
  std::int32_t entityID = 0;
  std::int32_t amount = 0;
  template <class V>
  void Fields(V& v) {
    v(entityID, amount);
  }
};

// Money out of the bank.
struct Withdraw {
  static constexpr SvPacket kId = SvPacket::Withdraw;
  std::int32_t entityID = 0;
  std::int32_t amount = 0;
  template <class V>
  void Fields(V& v) {
    v(entityID, amount);
  }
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
