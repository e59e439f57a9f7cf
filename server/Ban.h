// One banned address in the user database, keyed by the address text as the
// transport reports it (compared exactly). Admins receive the ban list as a
// JSON array of objects with these four names. Main thread.
#pragma once

#include <string>

#include "server/RecordJson.h"

namespace qw {

struct Ban {
  std::string IP;
  std::string Username;
  std::string Reason;
  DateTime Time{};

  template <class V>
  void VisitFields(V& v) {
    v("IP", IP);
    v("Username", Username);
    v("Reason", Reason);
    v("Time", Time);
  }
};

}  // namespace qw
