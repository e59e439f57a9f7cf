// One account of the user database: the account fields, the phone data
// that belongs to the account and the saved character. The account name is
// the key. The password is kept only as a salted digest of the value the
// client sends (SetPassword / CheckPassword); what the client sent is never
// stored. Main thread (the database, login handlers of plugins, saves).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "server/Character.h"
#include "server/RecordJson.h"

namespace qw {

// The account's phone data.
struct Persistent {
  std::vector<std::string> AppContacts;
  std::vector<std::string> AppBlocked;
  // JSON texts of the call history and the conversations.
  std::string AppCalls;
  std::string AppMessages;
  std::vector<std::string> LastMessengers;
  int32_t UnreadMessages = 0;

  template <class V>
  void VisitFields(V& v) {
    v("AppContacts", AppContacts);
    v("AppBlocked", AppBlocked);
    v("AppCalls", AppCalls);
    v("AppMessages", AppMessages);
    v("LastMessengers", LastMessengers);
    v("UnreadMessages", UnreadMessages);
  }
};

struct User {
  // The account name; the record's key, compared with letter case.
  std::string ID;
  std::string IP;
  // Salted PBKDF2 digest of the client's password value (see
  // engine::PasswordDigest); empty until a password is set.
  std::string PasswordHash;
  std::string Profile;
  DateTime LastUpdated{};
  qw::Persistent Persistent;
  qw::Character Character;

  // Stores a fresh digest of the value the client sent.
  void SetPassword(int32_t passwordValue);
  // The check plugins use at login: whether the value the client sent
  // matches the stored digest. False when no password is set.
  bool CheckPassword(int32_t passwordValue) const;

  template <class V>
  void VisitFields(V& v) {
    v("ID", ID);
    v("IP", IP);
    v("PasswordHash", PasswordHash);
    v("Profile", Profile);
    v("LastUpdated", LastUpdated);
    v("Persistent", Persistent);
    v("Character", Character);
  }
};

}  // namespace qw
