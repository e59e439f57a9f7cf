// SvPlayer: the phone's apps and the bank. Contacts and blocked accounts,
// the call history and live calls with their ring, conversations (stored
// at once in the receiver's account when it is offline), the bank with
// its history, service calls to the players of a job, and the relay of
// voice frames. Lists are JSON values in the shapes the client's screens
// read; times in them are ISO 8601 UTC, screen headers "d/M/yy HH:mm".
#include <algorithm>
#include <cstdint>
#include <limits>

#include "engine/log/Log.h"
#include "engine/time/Time.h"
#include "entities/core/EntityCollections.h"
#include "entities/core/ShEquipable.h"
#include "entities/core/ShPlayer.h"
#include "entities/items/ShRestraint.h"
#include "foundation/DeltaInv.h"
#include "foundation/Util.h"
#include "foundation/messages/ToClient.h"
#include "foundation/messages/ToClientPhone.h"
#include "server/RecordJson.h"
#include "server/SvManager.h"
#include "server/player/SvPlayer.h"
#include "server/plugin/JobInfo.h"
#include "server/plugin/QWAPI.h"
#include "world/Template.h"

namespace qw {

using engine::Json;
using engine::Log;

namespace {

// Ringing is timed on the unscaled clock, so a change of the game's time scale does not stretch or
// shorten it.
double Clock() { return engine::Time::Get().unscaledTime(); }

std::string Now() { return FormatDateTime(Util::CurrentTime()); }

bool Holds(const std::vector<std::string>& set, const std::string& name) {
  return std::find(set.begin(), set.end(), name) != set.end();
}

// A member of a stored record as the kind expected, else the fallback
// (records read back from the database are not trusted to be well formed).
int IntOf(const Json& j, const char* key) {
  // A fraction, or a number stored as text, counts as 0 just like a missing member.
  auto it = j.find(key);
  return it != j.end() && it->is_number_integer() ? it->get<int>() : 0;
}
std::string TextOf(const Json& j, const char* key) {
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A conversation record with every member of its shape; what is missing
// or of the wrong kind is made anew.
Json& Conversation(Json& conversations, const std::string& name) {
  // Indexing creates the entry when the name is new. Callers that merely want to read must test
  // contains first, or they leave an empty conversation behind.
  Json& c = conversations[name];
  if (!c.is_object()) c = Json::object();
  if (!c.contains("playerName") || !c["playerName"].is_string()) c["playerName"] = name;
  if (!c.contains("profileURL") || !c["profileURL"].is_string()) c["profileURL"] = "";
  if (!c.contains("unreadCount") || !c["unreadCount"].is_number_integer()) c["unreadCount"] = 0;
  if (!c.contains("messages") || !c["messages"].is_array()) c["messages"] = Json::array();
  return c;
}

// The same message is recorded once per side: SvAddMessage stores it with self false for the
// receiver and true for the sender.
Json MessageRecord(bool self, const std::string& message) {
  return Json{{"self", self}, {"time", Now()}, {"message", message}};
}

}  // namespace

// ---- the app check --------------------------------------------------------------

bool SvPlayer::CanUseApp(std::int32_t entityID, AppIndex app) const {
  // The app methods call this first and do nothing when it fails, and StartCall repeats it while a
  // call lasts. It therefore has to stay cheap and free of side effects.
  if (!player->IsMobile()) return false;
  const ShEntity* device = nullptr;
  // Entity 0 means the item in the player's hand. Any other ID names an entity in the world, which
  // must exist and be within reach.
  if (entityID == 0) {
    device = player->curEquipable.Get();
  } else {
    device = EntityCollections::FindByID(entityID);
    if (!device || !player->InActionRange(*device)) return false;
  }
  if (!device) return false;
  const auto& apps = device->availableApps;
  return std::find(apps.begin(), apps.end(), app) != apps.end();
}

std::string SvPlayer::GetLatestPlayerProfileURL(const std::string& playerName) const {
  // An online player's live profile comes first, since the stored account may be behind it. A name
  // found in neither place gives an empty text.
  if (auto it = EntityCollections::Accounts().find(playerName);
      it != EntityCollections::Accounts().end() && it->second)
    return it->second->profile;
  User stored;
  if (SvManager* manager = Manager(); manager && manager->TryGetUserData(playerName, stored))
    return stored.Profile;
  return {};
}

// ---- screens ------------------------------------------------------------------------

void SvPlayer::SvApps(std::int32_t entityID) {
  if (!CanUseApp(entityID, AppIndex::Apps)) return;
  const std::string time = Util::FormattedTime();
  Send(SvSendType::Self, Channel::Reliable, msg::cl::Apps{entityID, time});
}

Json SvPlayer::ContactList(std::vector<std::string>& set) {
  SvManager* manager = Manager();
  Json out = Json::array();
  // Names to drop are collected first and erased after the loop, because erasing from the vector
  // while it is being walked would invalidate the iteration. With a and b listed and b's account
  // gone, the screen shows a, and the player's own list shrinks to a as well.
  std::vector<std::string> gone;
  for (const std::string& name : set) {
    User stored;
    if (!manager || !manager->TryGetUserData(name, stored)) {
      // An account that cannot be read still exists: it stays listed.
      if (!manager || !manager->unreadableAccounts.contains(name)) gone.push_back(name);
      continue;
    }
    const bool online = EntityCollections::Accounts().contains(name);
    out.push_back(
        {{"playerName", name},
         {"profileURL", stored.Profile},
         {"lastSeen", online ? std::string("Online") : Util::FormatTime(stored.LastUpdated)}});
  }
  for (const std::string& name : gone) std::erase(set, name);
  return out;
}

void SvPlayer::SvAppContacts(std::int32_t entityID) {
  if (!CanUseApp(entityID, AppIndex::Contacts)) return;
  const std::string json = ContactList(appContacts).dump();
  const std::string time = Util::FormattedTime();
  Send(SvSendType::Self, Channel::Reliable, msg::cl::AppContacts{entityID, time, json});
}

void SvPlayer::SvAppBlocked(std::int32_t entityID) {
  if (!CanUseApp(entityID, AppIndex::Blocked)) return;
  const std::string json = ContactList(appBlocked).dump();
  const std::string time = Util::FormattedTime();
  Send(SvSendType::Self, Channel::Reliable, msg::cl::AppBlocked{entityID, time, json});
}

void SvPlayer::SvAppCalls(std::int32_t entityID) {
  if (!CanUseApp(entityID, AppIndex::Calls)) return;
  // The stored value may be of another kind, and appending or walking below needs an array. A
  // malformed history is replaced by an empty one.
  if (!appCalls.is_array()) appCalls = Json::array();
  // The picture is refreshed in the stored entries themselves on every opening, so a changed
  // profile also shows on old calls.
  for (Json& call : appCalls)
    if (call.is_object())
      call["profileURL"] = GetLatestPlayerProfileURL(TextOf(call, "playerName"));
  const std::string json = appCalls.dump();
  const std::string time = Util::FormattedTime();
  Send(SvSendType::Self, Channel::Reliable, msg::cl::AppCalls{entityID, time, json});
}

void SvPlayer::SvAppInbox(std::int32_t entityID) {
  if (!CanUseApp(entityID, AppIndex::Inbox)) return;
  Json out = Json::array();
  // RecordMessage puts the latest partner at the end, so the list goes out with the longest-silent
  // conversation first.
  for (const std::string& name : lastMessengers) {
    // The test comes before Conversation, which would otherwise create a record for a name that
    // has none.
    if (!appMessages.contains(name)) continue;
    Json& c = Conversation(appMessages, name);
    const Json& messages = c["messages"];
    // A conversation without messages still gets a row, with an empty preview and the current
    // time.
    std::string preview, time = Now();
    if (!messages.empty() && messages.back().is_object()) {
      preview = TextOf(messages.back(), "message");
      time = TextOf(messages.back(), "time");
    }
    out.push_back({{"playerName", name},
                   {"profileURL", GetLatestPlayerProfileURL(TextOf(c, "playerName"))},
                   {"unreadCount", IntOf(c, "unreadCount")},
                   {"preview", preview},
                   {"time", time}});
  }
  const std::string json = out.dump();
  const std::string time = Util::FormattedTime();
  Send(SvSendType::Self, Channel::Reliable, msg::cl::AppInbox{entityID, time, json});
}

void SvPlayer::SvAppServices(std::int32_t entityID) {
  if (!CanUseApp(entityID, AppIndex::Services)) return;
  const std::string time = Util::FormattedTime();
  Send(SvSendType::Self, Channel::Reliable, msg::cl::AppServices{entityID, time});
}

void SvPlayer::SendBankScreen(std::int32_t entityID, bool deposit) {
  // Both bank screens show the same balance and history and differ only in the message type that
  // opens them.
  if (!appTransactions.is_array()) appTransactions = Json::array();
  const std::string json = appTransactions.dump();
  const std::string time = Util::FormattedTime();
  if (deposit)
    Send(SvSendType::Self, Channel::Reliable,
         msg::cl::AppDeposit{entityID, time, bankBalance, json});
  else
    Send(SvSendType::Self, Channel::Reliable,
         msg::cl::AppWithdraw{entityID, time, bankBalance, json});
}

void SvPlayer::SvAppDeposit(std::int32_t entityID) {
  if (!CanUseApp(entityID, AppIndex::Deposit)) return;
  // SvDeposit checks the wanted level again, because it can rise while the screen is open.
  if (player->wantedLevel > 0) {
    SendGameMessage("Criminal Activity: Account Locked");
    return;
  }
  SendBankScreen(entityID, true);
}

void SvPlayer::SvAppWithdraw(std::int32_t entityID) {
  if (!CanUseApp(entityID, AppIndex::Withdraw)) return;
  if (player->wantedLevel > 0) {
    SendGameMessage("Criminal Activity: Account Locked");
    return;
  }
  SendBankScreen(entityID, false);
}

// ---- contacts and blocked accounts ------------------------------------------------------

bool SvPlayer::SvAddToSet(const std::string& nameOrID, std::vector<std::string>& set) {
  // The limit is tested before any lookup, so a full list costs no database read.
  if (set.size() >= kAppLimit) {
    SendGameMessage("List full");
    return false;
  }
  std::string name;
  ShPlayer* online = nullptr;
  // An online match counts only if it is human. A computer-controlled player falls through to the
  // stored accounts, where the name must exist.
  if (EntityCollections::TryGetPlayerByNameOrID(nameOrID, online) && online && online->isHuman) {
    if (online == player) return false;
    name = online->username;
  } else {
    User stored;
    SvManager* manager = Manager();
    if (!manager || !manager->TryGetUserData(nameOrID, stored)) {
      SendGameMessage("Player not found");
      return false;
    }
    // The player's own account is refused here too, since the online branch did not catch it.
    if (stored.ID == player->username) return false;
    // The account's own ID is stored, not the text that was typed, so the duplicate test below
    // compares like with like.
    name = stored.ID;
  }
  // A duplicate is refused without a message, and false keeps the caller from sending the list
  // again.
  if (Holds(set, name)) return false;
  set.push_back(name);
  return true;
}

void SvPlayer::SvAddContact(std::int32_t entityID, const std::string& nameOrID) {
  // The order matters: the app check runs first, so the list is not touched when the app may not
  // be used. The screen is sent again only after a real change.
  if (CanUseApp(entityID, AppIndex::Contacts) && SvAddToSet(nameOrID, appContacts))
    SvAppContacts(entityID);
}

void SvPlayer::SvAddBlocked(std::int32_t entityID, const std::string& nameOrID) {
  if (CanUseApp(entityID, AppIndex::Blocked) && SvAddToSet(nameOrID, appBlocked))
    SvAppBlocked(entityID);
}

void SvPlayer::SvRemoveContact(std::int32_t entityID, const std::string& playerName) {
  if (!CanUseApp(entityID, AppIndex::Contacts)) return;
  // The number of erased entries tells a removal from an unknown name.
  if (std::erase(appContacts, playerName) > 0)
    SvAppContacts(entityID);
  else
    SendGameMessage("Contact doesn't exist");
}

void SvPlayer::SvRemoveBlocked(std::int32_t entityID, const std::string& playerName) {
  if (!CanUseApp(entityID, AppIndex::Blocked)) return;
  if (std::erase(appBlocked, playerName) > 0)
    SvAppBlocked(entityID);
  else
    SendGameMessage("Contact doesn't exist");
}

// ---- conversations ---------------------------------------------------------------------------

int SvPlayer::RecordMessage(const std::string& playerName, const std::string& profileURL,
                            const std::string& message, bool self, Json& conversations,
                            std::vector<std::string>& messengers) {
  if (!conversations.is_object()) conversations = Json::object();
  // The result is the change in the owner's total of unread messages, which the caller adds to its
  // count. A received message starts at 1, one's own at 0, and the trimming below can push either
  // under zero.
  int result = self ? 0 : 1;
  if (conversations.contains(playerName)) {
    // The name is taken out here and appended again further down. That keeps it unique and makes
    // the list run from the oldest contact to the newest.
    std::erase(messengers, playerName);
    Json& c = Conversation(conversations, playerName);
    if (!self) c["unreadCount"] = IntOf(c, "unreadCount") + 1;
  } else {
    conversations[playerName] = Json{{"playerName", playerName},
                                     {"profileURL", profileURL},
                                     {"unreadCount", self ? 0 : 1},
                                     {"messages", Json::array()}};
  }
  // The current partner goes to the end before the trimming, which removes from the front, so the
  // conversation being written is the last one that could be dropped.
  messengers.push_back(playerName);
  while (messengers.size() > kAppLimit) {
    const std::string oldest = messengers.front();
    messengers.erase(messengers.begin());
    if (auto it = conversations.find(oldest); it != conversations.end()) {
      // A dropped conversation takes its unread messages out of the total. If it had 4 and the new
      // message counts 1, the result is 1 - 4 = -3.
      if (it->is_object()) result -= IntOf(*it, "unreadCount");
      conversations.erase(it);
    }
  }
  Json& c = Conversation(conversations, playerName);
  Json& messages = c["messages"];
  messages.push_back(MessageRecord(self, message));
  while (messages.size() > kAppLimit) {
    messages.erase(messages.begin());
    // A conversation cannot have more unread messages than it keeps. If the limit were 3 and all 3
    // were unread, a fourth would make the count 4; the oldest goes, the count returns to 3 and
    // the result from 1 to 0.
    if (!self && IntOf(c, "unreadCount") > static_cast<int>(kAppLimit)) {
      c["unreadCount"] = IntOf(c, "unreadCount") - 1;
      --result;
    }
  }
  return result;
}

void SvPlayer::SvAddMessage(std::int32_t entityID, const std::string& other,
                            const std::string& message) {
  if (!CanUseApp(entityID, AppIndex::Inbox)) return;
  // The size is tested before anything is stored or looked up, and the log gets the size, not the
  // text.
  if (message.size() > kMessageBytes) {
    if (MayWarn())
      Log::Warn("[SVR] {} sent a phone message of {} bytes; refused", player->username,
                message.size());
    return;
  }
  if (other == player->username) {
    SendGameMessage("Cannot message self");
    return;
  }
  SvManager* manager = Manager();
  // The limiter is asked only when the receiver is not in the online accounts, because such a
  // message costs a write to the database. It comes before the account is read, so a limited
  // sender causes no read either.
  auto online = EntityCollections::Accounts().find(other);
  if (manager && online == EntityCollections::Accounts().end() &&
      manager->offlineMessages.Limit(player->username))
    return;
  User stored;
  // The account is read even for an online receiver: its profile goes into the sender's copy at
  // the end.
  if (!manager || !manager->TryGetUserData(other, stored)) {
    SendGameMessage("Player doesn't exist");
    return;
  }
  const std::string& me = player->username;
  SvPlayer* receiver =
      online != EntityCollections::Accounts().end() ? SvPlayer::Of(online->second) : nullptr;
  if (receiver) {
    // A block stops the message before either side records it. An online receiver is told of the
    // attempt; for an offline one, further down, only the sender hears of it.
    if (Holds(receiver->appBlocked, me)) {
      SendGameMessage("Message Blocked");
      receiver->SendGameMessage("Message from " + me + " blocked");
      return;
    }
    // The receiver's total is updated before the message is sent, as the message carries the new
    // total.
    receiver->unreadMessages += RecordMessage(me, player->profile, message, false,
                                              receiver->appMessages, receiver->lastMessengers);
    const std::string json = MessageRecord(false, message).dump();
    receiver->Send(SvSendType::Self, Channel::Reliable,
                   msg::cl::AppAddMessage{me, player->ID, receiver->unreadMessages, json});
  } else {
    // This edits the copy of the account read above. Nothing reaches the database until the whole
    // record is written back.
    Persistent& p = stored.Persistent;
    if (Holds(p.AppBlocked, me)) {
      SendGameMessage("Message Blocked");
      return;
    }
    // With exceptions turned off, malformed text gives a discarded value instead of throwing, and
    // the conversations then start out empty.
    Json conversations = Json::parse(p.AppMessages, nullptr, false);
    if (conversations.is_discarded() || !conversations.is_object()) conversations = Json::object();
    // The sum is made in 64 bits so that the clamp sees the true value before it is narrowed. A
    // stored total of 2 with a change of -3 gives -1, which is kept as 0.
    const std::int64_t unread =
        std::int64_t{p.UnreadMessages} +
        RecordMessage(me, player->profile, message, false, conversations, p.LastMessengers);
    p.UnreadMessages = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(unread, 0, std::numeric_limits<std::int32_t>::max()));
    p.AppMessages = conversations.dump();
    try {
      // The write can throw. The method then returns before the sender's copy is made, so the
      // sender's history does not show a message that was not stored.
      manager->database->Users->Upsert(stored);
    } catch (const std::exception& e) {
      Log::Error("[DB] Message to {0} not stored: {1}", other, e.what());
      SendGameMessage("Player doesn't exist");
      return;
    }
  }
  // The sender's own message adds nothing unread, but recording it can push out an old
  // conversation, so the result is still added.
  unreadMessages +=
      RecordMessage(other, stored.Profile, message, true, appMessages, lastMessengers);
  const std::string json = MessageRecord(true, message).dump();
  Send(SvSendType::Self, Channel::Reliable,
       msg::cl::AppAddMessage{other, player->ID, unreadMessages, json});
}

void SvPlayer::ReadMessages(Json& conversation) {
  if (!conversation.is_object()) return;
  // This keeps the total in step with the separate counts. Calling it twice does no harm, as the
  // second call subtracts 0.
  unreadMessages -= IntOf(conversation, "unreadCount");
  conversation["unreadCount"] = 0;
}

void SvPlayer::SvMessage(std::int32_t entityID, const std::string& playerName) {
  if (!CanUseApp(entityID, AppIndex::Inbox)) return;
  if (playerName == player->username) {
    SendGameMessage("Cannot message self");
    return;
  }
  User stored;
  SvManager* manager = Manager();
  if (!manager || !manager->TryGetUserData(playerName, stored)) {
    SendGameMessage("Player doesn't exist");
    return;
  }
  Json shown;
  if (appMessages.contains(playerName)) {
    Json& c = Conversation(appMessages, playerName);
    // The conversation is marked as read before the reply is built. The unreadCount sent is thus
    // the total left over in all conversations, not the count of this one.
    ReadMessages(c);
    shown = Json{{"playerName", TextOf(c, "playerName")},
                 {"profileURL", GetLatestPlayerProfileURL(playerName)},
                 {"unreadCount", unreadMessages},
                 {"messages", c["messages"]}};
  } else {
    // Opening a conversation with someone new stores nothing; a record comes into being with the
    // first message.
    shown = Json{{"playerName", playerName},
                 {"profileURL", GetLatestPlayerProfileURL(playerName)},
                 {"unreadCount", unreadMessages},
                 {"messages", Json::array()}};
  }
  const std::string json = shown.dump();
  const std::string time = Util::FormattedTime();
  Send(SvSendType::Self, Channel::Reliable, msg::cl::AppMessage{entityID, time, json});
}

void SvPlayer::SvReadMessage(std::int32_t entityID, const std::string& playerName) {
  if (!CanUseApp(entityID, AppIndex::Inbox)) return;
  // The test for the name keeps Conversation from creating a record for a player who was never
  // written to.
  if (appMessages.is_object() && appMessages.contains(playerName))
    ReadMessages(Conversation(appMessages, playerName));
}

void SvPlayer::SvReadAll(std::int32_t entityID) {
  if (!CanUseApp(entityID, AppIndex::Inbox)) return;
  if (!appMessages.is_object()) appMessages = Json::object();
  // All counts go to zero along with the total, which is set directly instead of being counted
  // down.
  for (auto& [name, c] : appMessages.items())
    if (c.is_object()) c["unreadCount"] = 0;
  unreadMessages = 0;
  SvAppInbox(entityID);
}

// ---- calls ----------------------------------------------------------------------------------

void SvPlayer::AppendCall(ShPlayer* other, bool success) {
  // A null player adds no entry. CleanupCall leans on this when the callee has left, and StartCall
  // then writes the entry from the name it saved.
  if (other) AppendCall(other->username, other->profile, success);
}

void SvPlayer::AppendCall(const std::string& otherName, const std::string& otherProfile,
                          bool success) {
  // Both overloads end here. The newest call is at the end, and entries over the limit are removed
  // from the front.
  if (!appCalls.is_array()) appCalls = Json::array();
  appCalls.push_back({{"playerName", otherName},
                      {"profileURL", otherProfile},
                      {"status", success},
                      {"time", Now()}});
  while (appCalls.size() > kAppLimit) appCalls.erase(appCalls.begin());
}

void SvPlayer::MissedCallMessage(ShPlayer* other) {
  if (SvPlayer* o = SvPlayer::Of(other)) o->SendGameMessage("Missed call from " + player->username);
}

void SvPlayer::SvCall(std::int32_t entityID, const std::string& playerName) {
  if (!CanUseApp(entityID, AppIndex::Calls)) return;
  // A player with a call target is ringing, being rung or talking, and cannot start another call.
  if (playerName == player->username || callTarget.Get()) {
    SendGameMessage("Cannot call");
    return;
  }
  auto online = EntityCollections::Accounts().find(playerName);
  ShPlayer* callee = online != EntityCollections::Accounts().end() ? online->second : nullptr;
  SvPlayer* other = SvPlayer::Of(callee);
  if (!other) {
    SendGameMessage("Player isn't online");
    return;
  }
  const Template* phone = callee->GetCachedItem("ShPhone");
  // The first reason that applies is the one shown, so a blocked caller does not learn whether the
  // line is busy. The test for a phone also guards the use of its name below. A refused call adds
  // no history entry on either side.
  const char* refusal = nullptr;
  if (Holds(other->appBlocked, player->username))
    refusal = "Call blocked";
  else if (other->callTarget.Get())
    refusal = "Phone is busy";
  else if (!callee->IsMobile())
    refusal = "Player is incapacitated";
  else if (!phone)
    refusal = "Player doesn't have phone";
  if (refusal) {
    SendGameMessage(refusal);
    MissedCallMessage(callee);
    return;
  }
  // After a rejection callTarget is already empty while the old routine has yet to notice, so a
  // new call can get this far with that routine still listed.
  if (callRoutine_) StopRoutine(callRoutine_);
  // The routine outlives this method, so it is given a handle and a prefab index instead of
  // pointers.
  callRoutine_ = StartRoutine(
      StartCall(entityID, engine::Handle<ShPlayer>(callee), Util::GetPrefabIndex(phone->name())));
}

engine::Routine SvPlayer::StartCall(std::int32_t entityID, engine::Handle<ShPlayer> other,
                                    std::int32_t phoneIndex) {
  ShPlayer* callee = other.Get();
  SvPlayer* otherSv = SvPlayer::Of(callee);
  if (!otherSv) co_return;
  // A callee who leaves while it rings still gets its unanswered entry.
  const std::string calleeName = callee->username, calleeProfile = callee->profile;
  // Each way out of the call after this point goes through here. The routine's number is zeroed
  // first, as CleanupCall would otherwise stop the routine from inside itself.
  auto end = [&] {
    callRoutine_ = 0;
    // With the callee gone CleanupCall gets null and writes no entry for the caller, so it is
    // written here from the saved name.
    if (!other.Get() && caller && !callActive) AppendCall(calleeName, calleeProfile, false);
    CleanupCall(other.Get());
  };
  // Only the calling side has this set and runs the routine. The two targets point at each other,
  // and callActive is kept on both sides.
  caller = true;
  callTarget = callee;
  otherSv->callTarget = player;
  callActive = false;
  otherSv->callActive = false;
  // The flag tells the two clients apart: false goes to the one who calls, true to the one being
  // called.
  Send(SvSendType::Self, Channel::Reliable, msg::cl::Call{callee->ID, false});
  otherSv->Send(SvSendType::Self, Channel::Reliable, msg::cl::Call{player->ID, true});
  const double ringEnd = Clock() + kRingTime;
  // Tested anew each frame. The call ends when the caller can no longer use the Calls app, when
  // callTarget is cleared, as SvCallReject does, or when the callee is no longer mobile.
  auto continues = [&] {
    ShPlayer* target = callTarget.Get();
    return CanUseApp(entityID, AppIndex::Calls) && target && target->IsMobile();
  };
  while (continues() && !callActive && Clock() < ringEnd) co_await engine::NextFrame{};
  // The ringing loop stops for an answer, a timeout or a broken condition. Both tests are needed,
  // because a call may be accepted and fall apart before the routine runs again.
  if (!callActive || !continues()) {
    end();
    co_return;
  }
  Send(SvSendType::Self, Channel::Reliable, msg::cl::CallAccepted{});
  otherSv->Send(SvSendType::Self, Channel::Reliable, msg::cl::CallAccepted{});
  // The callee may have answered with something else in hand, so its phone is brought out. The
  // call then lasts as long as the callee still has a phone and the conditions above hold.
  otherSv->SvTrySetEquipable(phoneIndex, false);
  while (continues() && callee->GetCachedItem("ShPhone")) co_await engine::NextFrame{};
  end();
}

void SvPlayer::SvCallAccept() {
  ShPlayer* other = callTarget.Get();
  SvPlayer* otherSv = SvPlayer::Of(other);
  // Only the called side can accept. A second accept is ignored, or the history would get the call
  // twice.
  if (!otherSv || callActive || caller) return;
  callActive = true;
  // This is the flag the caller's routine is waiting on; the routine then tells both clients that
  // the call was accepted.
  otherSv->callActive = true;
  // Successful calls are entered here and unanswered ones in CleanupCall, which skips the entry
  // when callActive is set. Each call thus gets one entry per side.
  AppendCall(other, true);
  otherSv->AppendCall(player, true);
}

void SvPlayer::SvCallReject() {
  // Either side may use this, while ringing or while talking. It just clears the targets; the
  // caller's routine finds its target gone and does the rest through CleanupCall.
  ShPlayer* other = callTarget.Get();
  if (!other) return;
  // The other side may be in a new call already; that one is left alone.
  if (SvPlayer* otherSv = SvPlayer::Of(other); otherSv && otherSv->callTarget.Get() == player)
    otherSv->callTarget.Reset();
  callTarget.Reset();
}

void SvPlayer::CleanupCall() { CleanupCall(callTarget.Get()); }

void SvPlayer::CleanupCall(ShPlayer* other) {
  // Cleaning up is the caller's job, and caller is cleared below, so a second call of this method
  // does nothing.
  if (!caller) return;
  SvPlayer* otherSv = SvPlayer::Of(other);
  if (!callActive) {
    AppendCall(other, false);
    if (otherSv) otherSv->AppendCall(player, false);
  }
  // An empty target on the other side is still this call, since SvCallReject clears it but leaves
  // callActive set. A target that is somebody else means a newer call, which must not be ended
  // here.
  if (otherSv && (!otherSv->callTarget.Get() || otherSv->callTarget.Get() == player)) {
    otherSv->callTarget.Reset();
    otherSv->callActive = false;
    otherSv->Send(SvSendType::Self, Channel::Reliable, msg::cl::CallCanceled{});
  }
  caller = false;
  callTarget.Reset();
  callActive = false;
  // This applies when the cleanup comes from outside the routine, which would otherwise go on with
  // cleared state. When the routine ends by itself the number is already 0.
  if (callRoutine_) {
    const int routine = callRoutine_;
    callRoutine_ = 0;
    StopRoutine(routine);
  }
  Send(SvSendType::Self, Channel::Reliable, msg::cl::CallCanceled{});
}

// ---- voice ------------------------------------------------------------------------------------

bool SvPlayer::TakeVoice(std::size_t bytes) {
  // Frames and bytes each have an allowance that refills with time up to a short burst. At a rate
  // of 50 frames per second and a burst of 2 seconds, 0.1 seconds would add 5 frames and the store
  // would stop at 100.
  const double now = engine::Time::Get().unscaledTime();
  // A negative time means no frame has come yet, so nothing is credited for the time before it.
  const double elapsed = voiceAt_ < 0 ? 0 : std::max(0.0, now - voiceAt_);
  voiceAt_ = now;
  voiceFrames_ = std::min(voiceFrames_ + elapsed * kVoiceFramesPerSecond,
                          kVoiceFramesPerSecond * kVoiceBurstSeconds);
  voiceBytes_ = std::min(voiceBytes_ + elapsed * kVoiceBytesPerSecond,
                         kVoiceBytesPerSecond * kVoiceBurstSeconds);
  // Both allowances must cover the frame. A refused frame uses up neither, and the time credited
  // above is kept.
  if (voiceFrames_ < 1 || voiceBytes_ < static_cast<double>(bytes)) return false;
  voiceFrames_ -= 1;
  voiceBytes_ -= static_cast<double>(bytes);
  return true;
}

void SvPlayer::SvVoiceChat(std::span<const std::uint8_t> voiceData) {
  if (voiceData.size() > kVoiceFrameBytes) return;  // no client sends one that long
  if (!TakeVoice(voiceData.size())) return;
  // Voice goes to the partner alone once the call is accepted. While it still rings, speech is
  // heard nearby as usual. Frames are sent unreliably, as one that arrives late is of no use.
  ShPlayer* partner = callTarget.Get();
  if (partner && callActive) {
    if (partner->svEntity)
      partner->svEntity->Send(SvSendType::Self, Channel::Unreliable,
                              msg::cl::VoiceCall{msg::Bytes(voiceData)});
    return;
  }
  Send(SvSendType::LocalOthers, Channel::Unreliable,
       msg::cl::VoiceChat{player->ID, msg::Bytes(voiceData)});
}

// ---- the bank ---------------------------------------------------------------------------------

void SvPlayer::AppendTransaction(std::int32_t amount) {
  if (!appTransactions.is_array()) appTransactions = Json::array();
  // The sign gives the direction: deposits are stored as positive amounts, withdrawals as negative
  // ones.
  appTransactions.push_back({{"amount", amount}, {"time", Now()}});
  while (appTransactions.size() > kAppLimit) appTransactions.erase(appTransactions.begin());
}

// The sum is made in 64 bits before it is compared. A balance of 2147483000 and a deposit of 1000
// give 2147484000, which is over 2147483647, so the deposit is refused.
void SvPlayer::SvDeposit(std::int32_t entityID, std::int32_t amount) {
  // A balance past the 32-bit range would wrap: such a deposit is refused.
  if (!CanUseApp(entityID, AppIndex::Deposit) || amount <= 0 || player->wantedLevel > 0 ||
      player->MyMoneyCount() < amount ||
      std::int64_t{bankBalance} + amount > std::numeric_limits<std::int32_t>::max()) {
    SendGameMessage("Fraudulent activity detected");
    return;
  }
  // Cash is taken and the balance raised by the same amount, with no way out in between, so the
  // two stay matched.
  player->TransferMoney(DeltaInv::RemoveFromMe, amount, true);
  bankBalance += amount;
  AppendTransaction(amount);
  // Sending the screen again shows the client the new balance and the new entry.
  SvAppDeposit(entityID);
}

void SvPlayer::SvWithdraw(std::int32_t entityID, std::int32_t amount) {
  // Cash past the 32-bit range would wrap: such a withdrawal is refused.
  if (!CanUseApp(entityID, AppIndex::Withdraw) || amount <= 0 || player->wantedLevel > 0 ||
      bankBalance < amount ||
      std::int64_t{player->MyMoneyCount()} + amount > std::numeric_limits<std::int32_t>::max()) {
    SendGameMessage("Fraudulent activity detected");
    return;
  }
  // The mirror of a deposit, with the checks swapped: the balance must cover the amount and the
  // cash must have room for it. The amount is above zero here, so negating it for the history
  // cannot overflow.
  player->TransferMoney(DeltaInv::AddToMe, amount, true);
  bankBalance -= amount;
  AppendTransaction(-amount);
  SvAppWithdraw(entityID);
}

// ---- service calls ----------------------------------------------------------------------------

void SvPlayer::SvServiceCall(std::uint8_t jobIndex) {
  // Unlike the apps, which also work on a device within reach, a service call needs a phone in the
  // player's hand.
  if (!dynamic_cast<const ShPhone*>(player->curEquipable.Get())) return;
  // The marker of the previous call doubles as the waiting time: as long as it exists no further
  // call goes out.
  if (selfMarker.Get()) {
    SendGameMessage("Please wait");
    return;
  }
  SvManager* manager = Manager();
  // Job indexes under requiredJobs cannot be called, and the upper test guards the access to Jobs
  // below, since the index is an argument of the request.
  if (!manager || !manager->api || jobIndex < Util::requiredJobs ||
      jobIndex >= manager->api->Jobs.size())
    return;
  const JobInfo& job = *manager->api->Jobs[jobIndex];
  const std::string message =
      player->username + " requesting " + job.shared.jobName + " (Marked Red)";
  IDCollection<ShPlayer> responders;
  for (ShPlayer* member : job.members) {
    // A caller who belongs to the job does not count as a responder, so the only member on duty
    // gets the "no responders" answer.
    if (member == player) continue;
    if (SvPlayer* sv = SvPlayer::Of(member)) sv->SendGameMessage(message);
    responders.Add(member);
  }
  // Returning before the marker is made lets the player try another service at once, without the
  // wait.
  if (responders.empty()) {
    SendGameMessage("No responders available");
    return;
  }
  // The marker is started for the collected members, the same ones the message was meant for.
  StartSelfMarker(responders);
  SendGameMessage("Call sent");
}

}  // namespace qw
